/*
 * Builds, hit-tests and stores drawn strokes. Creating, copying and loading all end in the one
 * constructor, which computes the padded hit box once and freezes it together with the values in
 * shared const data, so the box cannot drift from the points. hitTest uses that box as a cheap
 * rejection before the outline test. writeJson and fromJson are a pair: a key changed in one must
 * change in the other.
 */
#include "models/stroke.h"

#include "base/json_read.h"
#include "base/json_writer.h"
#include "models/edge_rect.h"
#include "models/element_limits.h"
#include "models/hit_testing.h"

#include <QLineF>

#include <cmath>
#include <limits>

namespace inkvale {

namespace {

constexpr double highlighterAlpha = 0.3;
constexpr double tol = strokeHitTolerance;

// Tools whose box follows from the first and last point alone. The circle is missing here because
// computeHitBounds treats it earlier, by its own rule.
bool isTwoPointShape(DrawingTool t) {
    switch (t) {
    case DrawingTool::line:
    case DrawingTool::arrow:
    case DrawingTool::rectangle:
    case DrawingTool::blur:
    case DrawingTool::ellipse:
        return true;
    default:
        return false;
    }
}

// Starts from an inverted infinite box, so the first comparable coordinate on an axis sets both
// its minimum and its maximum.
QRectF pointsBounds(const QList<DrawingPoint>& points) {
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    // NaN never compares, so such a point simply does not widen the box.
    for (const auto& pt : points) {
        const double x = pt.position.x(), y = pt.position.y();
        if (x < minX)
            minX = x;
        if (x > maxX)
            maxX = x;
        if (y < minY)
            minY = y;
        if (y > maxY)
            maxY = y;
    }
    // Still inverted means that no point gave a usable value on that axis.
    if (minX > maxX || minY > maxY)
        return {};
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

// The padding does not depend on the stroke width. A line from (100, 50) to (40, 90) normalizes to
// x 40..100 and y 50..90, and the 30-pixel tolerance widens that to x 10..130 and y 20..120.
QRectF computeHitBounds(const QList<DrawingPoint>& points, DrawingTool tool) {
    if (points.isEmpty())
        return {};
    QRectF box;
    if (points.size() == 1) {
        box = QRectF(points.first().position, points.first().position);
    } else if (tool == DrawingTool::circle) {
        // The two points are the ends of a diameter: (0, 0) and (6, 8) give centre (3, 4), radius
        // 5 and a box from (-2, -1) to (8, 9) before padding.
        const QPointF c = (points.first().position + points.last().position) / 2;
        const double r = QLineF(points.first().position, points.last().position).length() / 2;
        box = QRectF(c - QPointF(r, r), c + QPointF(r, r));
    } else if (isTwoPointShape(tool)) {
        // A drag up or left gives a negative size, and the padding would then move the edges
        // inwards; normalizing first prevents that.
        box = QRectF(points.first().position, points.last().position).normalized();
    } else {
        box = pointsBounds(points);
    }
    return box.adjusted(-tol, -tol, tol, tol);
}

} // namespace

QPen StrokePaint::pen() const {
    // Indexed by the value of StrokeCap, so the order must follow the enum and a new cap needs an
    // entry here.
    static constexpr Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
    QPen p(color, width, Qt::SolidLine, caps[static_cast<int>(cap)], Qt::RoundJoin);
    return p;
}

Stroke::Stroke(QList<DrawingPoint> points, QRgb color, double strokeWidth, StrokeCap strokeCap,
               DrawingTool tool, std::optional<double> blurIntensity) {
    // Must come before the move below, which takes the points away.
    QRectF bounds = computeHitBounds(points, tool);
    d = std::make_shared<const Data>(
        Data{std::move(points), color, strokeWidth, strokeCap, tool, blurIntensity, bounds});
}

StrokePaint StrokePaint::of(DrawingTool tool, QRgb color, double width, StrokeCap cap) {
    if (tool == DrawingTool::highlighter) {
        QColor c = QColor::fromRgba(color);
        c.setAlphaF(highlighterAlpha); // absolute, not a factor of the colour's own alpha
        // The given cap is ignored for this tool, though the stroke keeps and stores its own.
        return {c, width, StrokeCap::square};
    }
    return {QColor::fromRgba(color), width, cap};
}

StrokePaint Stroke::paint() const {
    return StrokePaint::of(d->tool, d->color, d->strokeWidth, d->strokeCap);
}

// Makes a new object even when nothing changes, so isSameObject is false against the source.
// blurIntensity is doubly optional: an empty outer value keeps the current one, an outer value
// holding nullopt clears it.
Stroke Stroke::copyWith(const StrokeChanges& c) const {
    return Stroke(c.points.value_or(d->points), c.color.value_or(d->color),
                  c.strokeWidth.value_or(d->strokeWidth), c.strokeCap.value_or(d->strokeCap),
                  c.tool.value_or(d->tool), c.blurIntensity.value_or(d->blurIntensity));
}

bool Stroke::hitTest(QPointF p) const {
    const auto& pts = d->points;
    // An outline rule that reaches further than the tolerance must also widen computeHitBounds, or
    // this check cuts its hits off.
    if (pts.isEmpty() || !d->hitBounds.contains(p))
        return false;
    return touchesStrokeOutline(pts, d->tool, p);
}

// The hit box is left out because it follows from the points and the tool.
bool Stroke::hasSameValue(const Stroke& o) const {
    return d->points == o.d->points && d->color == o.d->color && d->strokeWidth == o.d->strokeWidth &&
           d->strokeCap == o.d->strokeCap && d->tool == o.d->tool && d->blurIntensity == o.d->blurIntensity;
}

void Stroke::writeJson(JsonWriter& out) const {
    out.beginObject();
    out.key(u"points");
    out.beginArray();
    for (const auto& p : d->points)
        p.writeJson(out);
    out.endArray();
    // Widened from unsigned 32 bits, so opaque colours stay positive: 0xFFFF0000 is written as
    // 4294901760.
    out.field(u"color", qint64(d->color));
    out.field(u"strokeWidth", d->strokeWidth);
    out.field(u"strokeCap", qint64(static_cast<int>(d->strokeCap)));
    out.field(u"tool", QStringView(drawingToolName(d->tool)));
    if (d->blurIntensity)
        out.field(u"blurIntensity", *d->blurIntensity);
    out.endObject();
}

Stroke Stroke::fromJson(const QJsonObject& json) {
    const QJsonArray rawPoints = json::array(json, QLatin1StringView("points"));
    QList<DrawingPoint> points;
    points.reserve(rawPoints.size());
    for (const QJsonValue& v : rawPoints)
        points.append(DrawingPoint::fromJson(json::asObject(v, QLatin1StringView("a point"))));
    // Keeps the low 32 bits, so a colour stored as a signed number works too: -65536 becomes
    // 0xFFFF0000.
    const auto color = static_cast<QRgb>(json::integer(json, QLatin1StringView("color")) & 0xFFFFFFFF);
    const double width =
        json::numberWithin(json, QLatin1StringView("strokeWidth"), 0, elementLimits::maxStrokeWidth);
    const qint64 cap = json::integer(json, QLatin1StringView("strokeCap"));
    // Checked before the cast below, since pen() uses the cap as an index into a table of three.
    if (cap < 0 || cap > 2)
        throw JsonReadError(QStringLiteral("strokeCap %1 is out of range").arg(cap));
    const QJsonValue toolValue = json.value(QLatin1StringView("tool"));
    // An unknown tool name falls back to freehand, whereas a cap out of range rejects the stroke.
    const DrawingTool tool = drawingToolFromName(toolValue.toString()).value_or(DrawingTool::freehand);
    const auto blur = json::optionalNumber(json, QLatin1StringView("blurIntensity"));
    return Stroke(std::move(points), color, width, static_cast<StrokeCap>(cap), tool, blur);
}

} // namespace inkvale
