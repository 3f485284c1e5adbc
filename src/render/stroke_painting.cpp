#include "render/stroke_painting.h"

#include "render/pen_painting.h"
#include "render/stroke_geometry.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {

using penpaint::fillDisc;
using penpaint::reachOf;

// Samples per box of strokePaintBoxes.
constexpr qsizetype samplesPerBox = 16;

bool isDrawnShapeOrPen(DrawingTool tool) {
    switch (tool) {
    case DrawingTool::freehand:
    case DrawingTool::highlighter:
    case DrawingTool::line:
    case DrawingTool::rectangle:
    case DrawingTool::circle:
    case DrawingTool::ellipse:
    case DrawingTool::arrow:
        return true;
    default:
        return false;
    }
}

// Tools whose strokes never show, whatever their points: the privacy region draws itself, and
// text, cursor and magnifier leave no ink.
bool neverDraws(DrawingTool tool) {
    return tool == DrawingTool::blur || tool == DrawingTool::text || tool == DrawingTool::cursor ||
           tool == DrawingTool::magnifier;
}

// Whether a stroke of this tool shows at all: a single point is a dot for any tool that can
// draw; longer strokes only for the pens and shapes.
bool showsStroke(const Stroke& stroke) {
    const DrawingTool tool = stroke.tool();
    if (tool == DrawingTool::laserPointer)
        return true;
    if (neverDraws(tool))
        return false;
    return stroke.points().size() == 1 || isDrawnShapeOrPen(tool);
}

QRectF grown(const QRectF& box, double by) {
    return box.adjusted(-by, -by, by, by);
}

// The smallest box around the points (which may all be the same point).
QRectF boxAround(const QList<QPointF>& points) {
    double left = points.first().x(), right = left, top = points.first().y(), bottom = top;
    for (QPointF p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool isClosedShape(DrawingTool tool) {
    return tool == DrawingTool::rectangle || tool == DrawingTool::circle || tool == DrawingTool::ellipse;
}

QColor withAlphaFactor(QColor color, double factor) {
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

void drawLaserTrail(QPainter& painter, const Stroke& stroke, double width, qint64 nowUs,
                    const QRectF& window) {
    const QColor color = QColor::fromRgba(stroke.color());
    const double nowMs = static_cast<double>(millisFromMicros(nowUs));
    const auto ageOf = [&](const TrailPoint& p) { return nowMs - static_cast<double>(p.ms); };

    // A sample that cannot be drawn splits the trail; each part is smoothed on its own.
    QList<QList<TrailPoint>> parts(1);
    for (const DrawingPoint& p : stroke.points()) {
        if (isDrawablePoint(p.position))
            parts.last().append({p.position, millisFromMicros(p.timestampUs)});
        else if (!parts.last().isEmpty())
            parts.append(QList<TrailPoint>{});
    }
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    for (const QList<TrailPoint>& part : parts) {
        if (part.size() < 2)
            continue;
        const QList<TrailPoint> trail = laserTrail(part);
        for (qsizetype i = 0; i + 1 < trail.size(); ++i) {
            const LaserSegmentStyle style = laserSegmentStyle(ageOf(trail[i]), ageOf(trail[i + 1]));
            // A zero width would turn into Qt's one-pixel cosmetic pen.
            if (!style.visible || !(style.widthFactor > 0))
                continue;
            const std::optional<QLineF> line =
                clipToWindow(QLineF(trail[i].position, trail[i + 1].position), window);
            if (!line)
                continue;
            pen.setWidthF(width * style.widthFactor);
            pen.setColor(withAlphaFactor(color, style.alphaFactor));
            painter.setPen(pen);
            painter.drawLine(*line);
        }
    }

    // The head follows the newest real sample, not the smoothed trail.
    const DrawingPoint& last = stroke.points().last();
    const double headAge = nowMs - static_cast<double>(millisFromMicros(last.timestampUs));
    if (isDrawablePoint(last.position) && headAge <= laserFadeMs)
        fillDisc(painter, last.position, width, withAlphaFactor(color, laserRemaining(headAge)));
}

// The centre line of a pen or shape stroke, as runs of pieces; the arrow's head is filled
// separately.
QList<PathRun> outlineOf(const Stroke& stroke, double width) {
    const QList<DrawingPoint>& points = stroke.points();
    if (stroke.tool() == DrawingTool::freehand || stroke.tool() == DrawingTool::highlighter)
        return freehandRuns(points);
    // The shapes use only the first and the last point.
    const QPointF p = points.first().position;
    const QPointF q = points.last().position;
    QPainterPath path;
    if (!isDrawablePoint(p) || !isDrawablePoint(q))
        return {};
    switch (stroke.tool()) {
    case DrawingTool::line:
        path.moveTo(p);
        path.lineTo(q);
        break;
    case DrawingTool::rectangle:
        path.addRect(spannedRect(p, q));
        break;
    case DrawingTool::circle: {
        const Circle c = circleThrough(p, q);
        path.addEllipse(c.centre, c.radius, c.radius);
        break;
    }
    case DrawingTool::ellipse:
        path.addEllipse(spannedRect(p, q));
        break;
    case DrawingTool::arrow:
        path = arrowShaftPath(arrowGeometry(p, q, width));
        break;
    default:
        break;
    }
    return runsOf(path);
}

// The one place all samples of a stroke with several of them are at (a press and a move that
// went nowhere), when they are; for a shape, its first and last point. None when any sample
// cannot be drawn or two differ.
std::optional<QPointF> soleSpot(const Stroke& stroke) {
    const QList<DrawingPoint>& points = stroke.points();
    const bool pen = stroke.tool() == DrawingTool::freehand || stroke.tool() == DrawingTool::highlighter;
    const QPointF spot = points.first().position;
    if (!isDrawablePoint(spot))
        return std::nullopt;
    if (!pen)
        return points.last().position == spot ? std::optional(spot) : std::nullopt;
    for (const DrawingPoint& p : points) {
        if (p.position != spot)
            return std::nullopt;
    }
    return spot;
}

} // namespace

void drawStroke(QPainter& painter, const Stroke& stroke, qint64 nowUs) {
    const QList<DrawingPoint>& points = stroke.points();
    if (points.isEmpty())
        return;
    const bool laser = stroke.tool() == DrawingTool::laserPointer;
    if (!showsStroke(stroke))
        return;
    const std::optional<double> width = drawableWidth(stroke.strokeWidth());
    if (!width)
        return;
    const std::optional<QRectF> visible = penpaint::visibleArea(painter);
    if (visible && visible->isEmpty())
        return;
    // Geometry beyond the window never shows; without a known device, nothing is cut.
    const QRectF window = penpaint::windowFor(visible, reachOf(*width));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (laser) {
        drawLaserTrail(painter, stroke, *width, nowUs, window);
    } else if (points.size() == 1) {
        // A click without movement leaves a dot in the brush's colour (a highlighter's at 30 %).
        if (isDrawablePoint(points.first().position))
            fillDisc(painter, points.first().position, *width, stroke.paint().color);
    } else {
        StrokePaint paint = stroke.paint();
        paint.width = *width;
        const QPen pen = paint.pen();
        const QRectF bounds = strokePaintBounds(stroke);
        const QList<PathRun> runs = outlineOf(stroke, *width);
        if (!runs.isEmpty())
            penpaint::strokeRuns(painter, runs, pen, window, visible, bounds);
        else if (const std::optional<QPointF> spot = soleSpot(stroke))
            penpaint::fillZeroLength(painter, *spot, pen, isClosedShape(stroke.tool()));
        if (stroke.tool() == DrawingTool::arrow && isDrawablePoint(points.first().position) &&
            isDrawablePoint(points.last().position)) {
            const QPainterPath head =
                arrowHeadPath(arrowGeometry(points.first().position, points.last().position, *width));
            if (head.boundingRect().intersects(window)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(paint.color);
                painter.drawPath(head);
            }
        }
    }
    painter.restore();
}

QRectF strokePaintBounds(const Stroke& stroke) {
    const QList<DrawingPoint>& points = stroke.points();
    const bool laser = stroke.tool() == DrawingTool::laserPointer;
    if (points.isEmpty() || !showsStroke(stroke))
        return {};
    const std::optional<double> width = drawableWidth(stroke.strokeWidth());
    if (!width)
        return {};
    const double reach = reachOf(*width);
    const bool pen = stroke.tool() == DrawingTool::freehand || stroke.tool() == DrawingTool::highlighter;
    if (laser || pen || points.size() == 1) {
        // The pen's curves stay inside the hull of the samples and their midpoints; the laser's
        // corner cutting only ever moves towards neighbours.
        QList<QPointF> usable;
        for (const DrawingPoint& p : points) {
            if (isDrawablePoint(p.position))
                usable.append(p.position);
        }
        return usable.isEmpty() ? QRectF() : grown(boxAround(usable), reach);
    }

    const QPointF p = points.first().position;
    const QPointF q = points.last().position;
    if (!isDrawablePoint(p) || !isDrawablePoint(q))
        return {};
    switch (stroke.tool()) {
    case DrawingTool::circle: {
        const Circle c = circleThrough(p, q);
        return grown(boxAround({c.centre}), c.radius + reach);
    }
    case DrawingTool::arrow: {
        const ArrowGeometry a = arrowGeometry(p, q, *width);
        return grown(boxAround({a.tail, a.tip, a.barb1, a.barb2, a.shaftEnd}), reach);
    }
    default:
        return grown(boxAround({p, q}), reach);
    }
}

QList<QRectF> strokePaintBoxes(const Stroke& stroke) {
    const QRectF bounds = strokePaintBounds(stroke);
    if (bounds.isEmpty())
        return {};
    const QList<DrawingPoint>& points = stroke.points();
    const DrawingTool tool = stroke.tool();
    const bool sampled = tool == DrawingTool::freehand || tool == DrawingTool::highlighter ||
                         tool == DrawingTool::laserPointer;
    const qsizetype n = points.size();
    if (!sampled || n <= samplesPerBox + 2)
        return {bounds};
    // A pen piece depends on three neighbouring samples, and a laser trail segment lies within
    // three neighbouring samples too: boxes over overlapping stretches (one sample either side)
    // therefore hold every piece whole.
    const double reach = reachOf(*drawableWidth(stroke.strokeWidth()));
    QList<QRectF> boxes;
    for (qsizetype from = 0; from + 1 < n; from += samplesPerBox) {
        QList<QPointF> stretch;
        for (qsizetype i = std::max<qsizetype>(0, from - 1); i <= std::min(n - 1, from + samplesPerBox + 1);
             ++i) {
            if (isDrawablePoint(points[i].position))
                stretch.append(points[i].position);
        }
        if (!stretch.isEmpty())
            boxes.append(grown(boxAround(stretch), reach));
    }
    return boxes;
}

} // namespace inkvale
