#pragma once

#include "base/json_writer.h"

#include "models/drawing_point.h"
#include "models/drawing_tool.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPen>
#include <QRectF>
#include <QRgb>

#include <memory>
#include <optional>

namespace inkvale {

// Index order is stored in files: only ever append.
enum class StrokeCap { butt = 0, round = 1, square = 2 };

// The brush a stroke is drawn with, derived from the stroke. Outline style, round join,
// anti-aliased, source-over; a renderer filling a one-point dot switches it to fill.
struct StrokePaint {
    QColor color;
    double width = 0;
    StrokeCap cap = StrokeCap::round;

    QPen pen() const;

    // The brush of a stroke with these values.
    static StrokePaint of(DrawingTool tool, QRgb color, double width, StrokeCap cap);
};

struct StrokeChanges {
    std::optional<QList<DrawingPoint>> points;
    std::optional<QRgb> color;
    std::optional<double> strokeWidth;
    std::optional<StrokeCap> strokeCap;
    std::optional<DrawingTool> tool;
    std::optional<std::optional<double>> blurIntensity;
};

// One drawn element. Immutable behind a shared handle: copies are the same object, which
// the history relies on, and what is derived from the points (the hit box) is computed once.
class Stroke {
public:
    Stroke(QList<DrawingPoint> points, QRgb color, double strokeWidth, StrokeCap strokeCap, DrawingTool tool,
           std::optional<double> blurIntensity = std::nullopt);

    const QList<DrawingPoint>& points() const { return d->points; }
    QRgb color() const { return d->color; }
    double strokeWidth() const { return d->strokeWidth; }
    StrokeCap strokeCap() const { return d->strokeCap; }
    DrawingTool tool() const { return d->tool; }
    std::optional<double> blurIntensity() const { return d->blurIntensity; }

    StrokePaint paint() const;

    Stroke copyWith(const StrokeChanges& changes) const;

    // Whether p touches the stroke, with a fixed 30-pixel tolerance.
    bool hitTest(QPointF p) const;
    // Everything hitTest can answer true for lies strictly inside this box.
    const QRectF& hitBounds() const { return d->hitBounds; }

    bool isSameObject(const Stroke& other) const { return d == other.d; }
    // What isSameObject compares, for sets of strokes.
    const void* identity() const { return d.get(); }
    bool hasSameValue(const Stroke& other) const;

    void writeJson(JsonWriter& out) const;
    QByteArray toJson() const { return toJsonText(*this); }
    static Stroke fromJson(const QJsonObject& json);

private:
    struct Data {
        QList<DrawingPoint> points;
        QRgb color;
        double strokeWidth;
        StrokeCap strokeCap;
        DrawingTool tool;
        std::optional<double> blurIntensity;
        QRectF hitBounds;
    };
    std::shared_ptr<const Data> d;
};

} // namespace inkvale
