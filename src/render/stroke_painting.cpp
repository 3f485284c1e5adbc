#include "render/stroke_painting.h"

#include "render/stroke_geometry.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {

// Qt's anti-aliasing rasteriser slows down with the square of the edges that cross one scan
// line, which a long path crossing itself (a scribble) piles up: stroked as one path, a 200-point
// scribble took tens of milliseconds and a zig-zag far off screen seconds. Long runs are
// therefore stroked in chunks; the chunks meet in discs, which is exactly the round join the
// whole path would have had there. Where chunks overlap within a pixel their anti-aliased edges
// add up a little differently from one path's: a few rim pixels, a step or two apart.
constexpr qsizetype piecesPerChunk = strokePiecesPerChunk;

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

// How far the brush reaches from the centre line: a square cap's corner lies w/2 * sqrt(2) out,
// and one more pixel covers the anti-aliased edge.
double reachOf(double width) {
    return width / 2 * std::sqrt(2.0) + 1;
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

// The area of the device the painter can reach, in its current coordinates; none when the device
// does not say how large it is.
std::optional<QRectF> visibleArea(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    if (!device)
        return std::nullopt;
    // The combined transform takes the painter's coordinates to the device's own (an image's
    // pixels, a widget's coordinates), in which the device reports its size.
    const QSizeF size(device->width(), device->height());
    if (!(size.width() > 0 && size.height() > 0))
        return std::nullopt;
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!invertible)
        return QRectF();
    QRectF area = toLogical.mapRect(QRectF(QPointF(0, 0), size));
    if (painter.hasClipping())
        area = area.intersected(painter.clipBoundingRect());
    return area;
}

QColor withAlphaFactor(QColor color, double factor) {
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

// A filled circle: a click without movement, the laser's head, a round cap or join.
void fillDisc(QPainter& painter, QPointF centre, double width, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, width / 2, width / 2);
}

// The unit direction in which the run leaves its start (atStart) or its end, from the nearest
// control point that differs from that end; to the left and right when the run has no length.
QPointF outwardAt(const PathRun& run, bool atStart) {
    const QPointF end = atStart ? run.pieces.first().p0 : run.pieces.last().p3;
    const qsizetype n = run.pieces.size();
    for (qsizetype k = 0; k < n; ++k) {
        const PathPiece& piece = run.pieces[atStart ? k : n - 1 - k];
        const QPointF order[] = {piece.p0, piece.c1, piece.c2, piece.p3};
        for (int j = 0; j < 4; ++j) {
            const QPointF q = order[atStart ? j : 3 - j];
            if (q != end) {
                const QPointF d = end - q;
                return d / std::hypot(d.x(), d.y());
            }
        }
    }
    return atStart ? QPointF(-1, 0) : QPointF(1, 0);
}

void fillCap(QPainter& painter, const PathRun& run, bool atStart, const QPen& pen) {
    const QPointF end = atStart ? run.pieces.first().p0 : run.pieces.last().p3;
    const double w = pen.widthF();
    switch (pen.capStyle()) {
    case Qt::RoundCap:
        fillDisc(painter, end, w, pen.color());
        break;
    case Qt::SquareCap: {
        const QPointF out = outwardAt(run, atStart) * (w / 2);
        const QPointF side(-out.y(), out.x());
        painter.setPen(Qt::NoPen);
        painter.setBrush(pen.color());
        painter.drawPolygon(QPolygonF({end + side, end + side + out, end - side + out, end - side}));
        break;
    }
    default:
        break;
    }
}

// Strokes the runs, cut to `window`, with an opaque pen; the result is the one of stroking them
// as one path. Long runs go in chunks that always start at the same pieces, whatever the window,
// so that a stroke repainted in part comes out exactly as drawn whole.
void strokeOpaqueRuns(QPainter& painter, const QList<PathRun>& runs, const QPen& pen, const QRectF& window) {
    QPen flat = pen;
    flat.setCapStyle(Qt::FlatCap);
    const auto strokeInWindow = [&](const QList<PathRun>& part, const QPen& with) {
        const QList<PathRun> kept = clipToWindow(part, window);
        if (!kept.isEmpty())
            painter.strokePath(pathOf(kept), with);
    };
    // A disc centred outside the window (the visible area grown by the brush's reach) never shows.
    const auto discAt = [&](QPointF centre) {
        if (window.contains(centre))
            fillDisc(painter, centre, pen.widthF(), pen.color());
    };
    for (const PathRun& run : runs) {
        const qsizetype n = run.pieces.size();
        if (n <= piecesPerChunk) {
            strokeInWindow({run}, pen);
            continue;
        }
        for (qsizetype from = 0; from < n; from += piecesPerChunk) {
            PathRun chunk;
            chunk.pieces = run.pieces.mid(from, piecesPerChunk);
            strokeInWindow({chunk}, flat);
        }
        for (qsizetype from = piecesPerChunk; from < n; from += piecesPerChunk)
            discAt(run.pieces[from].p0);
        if (run.isClosed()) {
            discAt(run.pieces.first().p0);
        } else {
            if (window.contains(run.pieces.first().p0))
                fillCap(painter, run, true, pen);
            if (window.contains(run.pieces.last().p3))
                fillCap(painter, run, false, pen);
        }
    }
}

// A translucent brush must not darken where the stroke covers itself, so its chunks are drawn
// opaque into a scratch image that then goes onto the canvas at the brush's alpha: the look of
// one path stroked once. `area` (painter coordinates) bounds what can show.
bool strokeTranslucentRuns(QPainter& painter, const QList<PathRun>& runs, const QPen& pen,
                           const QRectF& window, const QRectF& area) {
    const QTransform toDevice = painter.deviceTransform();
    const QRect deviceBox = toDevice.mapRect(area).toAlignedRect();
    if (deviceBox.isEmpty())
        return true;
    QImage scratch(deviceBox.size(), QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return false;
    scratch.fill(Qt::transparent);
    {
        QPainter sp(&scratch);
        sp.setRenderHint(QPainter::Antialiasing, true);
        sp.setTransform(toDevice * QTransform::fromTranslate(-deviceBox.x(), -deviceBox.y()));
        QPen opaque = pen;
        QColor color = pen.color();
        color.setAlpha(255);
        opaque.setColor(color);
        strokeOpaqueRuns(sp, runs, opaque, window);
        // Scale the coverage by the brush's alpha exactly as a translucent pen would (an
        // opacity of 0.3 would be rounded to 77/256 and come out a step lighter).
        sp.resetTransform();
        sp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        sp.fillRect(scratch.rect(), QColor(0, 0, 0, pen.color().alpha()));
    }
    painter.save();
    painter.resetTransform();
    // What is left is the device pixel ratio and, for a widget, its offset in the window.
    const QTransform base = painter.deviceTransform();
    scratch.setDevicePixelRatio(base.m11());
    painter.drawImage(base.inverted().map(QPointF(deviceBox.topLeft())), scratch);
    painter.restore();
    return true;
}

// Strokes the runs, as far as they can show within `window`, as if they were one path stroked
// once with `pen`.
void strokeRuns(QPainter& painter, const QList<PathRun>& runs, const QPen& pen, const QRectF& window,
                const std::optional<QRectF>& visible, const QRectF& bounds) {
    qsizetype pieces = 0;
    for (const PathRun& run : runs)
        pieces += run.pieces.size();
    if (pieces == 0 || pen.color().alpha() == 0)
        return;
    const auto asOnePath = [&] {
        const QList<PathRun> kept = clipToWindow(runs, window);
        if (!kept.isEmpty())
            painter.strokePath(pathOf(kept), pen);
    };
    if (pieces <= piecesPerChunk) {
        asOnePath();
        return;
    }
    if (pen.color().alpha() == 255) {
        strokeOpaqueRuns(painter, runs, pen, window);
        return;
    }
    // The scratch image needs a bounded area and a device mapping without rotation.
    if (visible && painter.deviceTransform().type() <= QTransform::TxScale &&
        strokeTranslucentRuns(painter, runs, pen, window, visible->intersected(bounds)))
        return;
    asOnePath();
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

// The centre line of a pen or shape stroke; the arrow's head is filled separately.
QPainterPath outlineOf(const Stroke& stroke, double width) {
    const QList<DrawingPoint>& points = stroke.points();
    if (stroke.tool() == DrawingTool::freehand || stroke.tool() == DrawingTool::highlighter)
        return freehandPath(positionsOf(points));
    // The shapes use only the first and the last point.
    const QPointF p = points.first().position;
    const QPointF q = points.last().position;
    QPainterPath path;
    if (!isDrawablePoint(p) || !isDrawablePoint(q))
        return path;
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
    return path;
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

// A path of no length, which Qt's path would drop: the brush still leaves its mark. A closed
// shape shrunk to a point is the round join all around, a disc; an open line shows its caps, a
// disc for round ones, a square for square ones, nothing for butt ones.
void drawZeroLength(QPainter& painter, DrawingTool tool, QPointF spot, const QPen& pen) {
    const bool closed =
        tool == DrawingTool::rectangle || tool == DrawingTool::circle || tool == DrawingTool::ellipse;
    if (closed) {
        fillDisc(painter, spot, pen.widthF(), pen.color());
        return;
    }
    const double half = pen.widthF() / 2;
    if (pen.capStyle() == Qt::RoundCap) {
        fillDisc(painter, spot, pen.widthF(), pen.color());
    } else if (pen.capStyle() == Qt::SquareCap) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(pen.color());
        painter.drawRect(QRectF(spot - QPointF(half, half), spot + QPointF(half, half)));
    }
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
    const std::optional<QRectF> visible = visibleArea(painter);
    if (visible && visible->isEmpty())
        return;
    // Geometry beyond the window never shows; without a known device, nothing is cut.
    const double reach = reachOf(*width);
    const double everything = maxDrawableCoordinate + 4 * reach;
    const QRectF window =
        visible ? grown(*visible, reach) : QRectF(-everything, -everything, 2 * everything, 2 * everything);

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
        const QList<PathRun> runs = runsOf(outlineOf(stroke, *width));
        if (!runs.isEmpty())
            strokeRuns(painter, runs, pen, window, visible, bounds);
        else if (const std::optional<QPointF> spot = soleSpot(stroke))
            drawZeroLength(painter, stroke.tool(), *spot, pen);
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
