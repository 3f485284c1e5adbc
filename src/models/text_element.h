#pragma once

#include "base/json_writer.h"

#include <QJsonObject>
#include <QPointF>
#include <QRgb>
#include <QString>

#include <memory>
#include <optional>

namespace inkvale {

struct TextElementChanges {
    std::optional<QString> text;
    std::optional<QPointF> position;
    std::optional<QRgb> color;
    std::optional<double> fontSize;
};

// One text annotation. An immutable value behind a shared handle: copies are the same
// object, which is how the history finds "that element" again after the list changed.
class TextElement {
public:
    TextElement(QString id, QString text, QPointF position, QRgb color, double fontSize, qint64 timestampUs);

    const QString& id() const { return d->id; }
    const QString& text() const { return d->text; }
    QPointF position() const { return d->position; }
    QRgb color() const { return d->color; }
    double fontSize() const { return d->fontSize; }
    qint64 timestampUs() const { return d->timestampUs; }

    // Keeps id and timestamp; the result is a new object.
    TextElement copyWith(const TextElementChanges& changes) const;

    // The box is estimated from the character count, not measured, so the model needs no fonts.
    bool hitTest(QPointF p) const;

    bool isSameObject(const TextElement& other) const { return d == other.d; }
    bool hasSameValue(const TextElement& other) const;

    void writeJson(JsonWriter& out) const;
    QByteArray toJson() const { return toJsonText(*this); }
    // A missing or null "id" gets a fresh one from nowMs.
    static TextElement fromJson(const QJsonObject& json, qint64 nowMs);
    static TextElement fromJson(const QJsonObject& json);

private:
    struct Data {
        QString id;
        QString text;
        QPointF position;
        QRgb color;
        double fontSize;
        qint64 timestampUs;
    };
    std::shared_ptr<const Data> d;
};

// Text is sized from the stroke width: four times it, kept within 16 to 72 pixels (the entry box
// shows the same range).
inline constexpr double textFontSizePerWidth = 4.0;
inline constexpr double minTextFontSize = 16.0;
inline constexpr double maxTextFontSize = 72.0;

// Ids of new elements: the creation time in milliseconds, as decimal text.
QString newElementId(qint64 nowUs);

} // namespace inkvale
