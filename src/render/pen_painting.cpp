/*
 * Strokes runs of line and curve pieces so that long paths stay cheap to rasterise and translucent
 * ones keep an even tone. strokeRuns chooses the way: one path for few pieces, flat-ended chunks
 * for a long opaque pen, and for a long translucent pen the same chunks drawn opaque on a scratch
 * image that is then scaled by the alpha. Geometry is first cut to a window, the visible area
 * grown by the brush's reach. No state is kept between calls, but the fill helpers leave the
 * painter's pen and brush changed.
 */
#include "render/pen_painting.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace inkvale::penpaint {

namespace {

// The unit direction in which the run leaves its start (atStart) or its end, from the nearest
// control point that differs from that end; to the left and right when the run has no length.
QPointF outwardAt(const RunView& run, bool atStart) {
    const qsizetype n = run.size();
    const QPointF end = atStart ? run[0].p0 : run[n - 1].p3;
    for (qsizetype k = 0; k < n; ++k) {
        const PathPiece& piece = run[atStart ? k : n - 1 - k];
        const QPointF order[] = {piece.p0, piece.c1, piece.c2, piece.p3};
        for (int j = 0; j < 4; ++j) {
            const QPointF q = order[atStart ? j : 3 - j];
            // Control points that coincide with the end are passed over, since a straight piece
            // repeats its ends as control points; this also keeps the length divided by above
            // zero.
            if (q != end) {
                const QPointF d = end - q;
                return d / std::hypot(d.x(), d.y());
            }
        }
    }
    return atStart ? QPointF(-1, 0) : QPointF(1, 0);
}

void fillCap(QPainter& painter, const RunView& run, bool atStart, const QPen& pen) {
    const QPointF end = atStart ? run[0].p0 : run[run.size() - 1].p3;
    const double w = pen.widthF();
    switch (pen.capStyle()) {
    case Qt::RoundCap:
        fillDisc(painter, end, w, pen.color());
        break;
    case Qt::SquareCap: {
        // For a width of 10 and a run ending towards the right, out is (5, 0) and side is (0, 5),
        // so the polygon reaches 5 beyond the end and 5 to either side.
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

} // namespace

double reachOf(double width) {
    return width / 2 * std::sqrt(2.0) + 1;
}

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
    // A transform without an inverse gives an empty area rather than nullopt, which windowFor
    // would take as "unknown" and answer with the largest window.
    if (!invertible)
        return QRectF();
    QRectF area = toLogical.mapRect(QRectF(QPointF(0, 0), size));
    if (painter.hasClipping())
        area = area.intersected(painter.clipBoundingRect());
    return area;
}

QRectF windowFor(const std::optional<QRectF>& visible, double reach) {
    if (visible)
        return visible->adjusted(-reach, -reach, reach, reach);
    const double everything = maxDrawableCoordinate + 4 * reach;
    return QRectF(-everything, -everything, 2 * everything, 2 * everything);
}

void fillDisc(QPainter& painter, QPointF centre, double width, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, width / 2, width / 2);
}

void strokeWhole(QPainter& painter, const QList<PathRun>& runs, const QPen& pen, const QRectF& window) {
    // Clipping can open gaps, and the pen caps the path at each. Such an end lies outside the
    // window, so with a window grown by the brush's reach the cap stays out of sight.
    const QList<PathRun> kept = clipToWindow(runs, window);
    if (!kept.isEmpty())
        painter.strokePath(pathOf(kept), pen);
}

void strokeChunk(QPainter& painter, const RunView& run, qsizetype index, const QPen& pen,
                 const QRectF& window) {
    QPen flat = pen;
    // The pen's own square caps would stick out where chunks meet; fillJoin and fillEnds add what
    // belongs there.
    flat.setCapStyle(Qt::FlatCap);
    PathRun chunk;
    const qsizetype from = index * piecesPerChunk;
    // The last chunk may be short: if piecesPerChunk were 10, a run of 25 pieces would have 3
    // chunks, and chunk 2 would take pieces 20 to 24.
    const qsizetype to = std::min(run.size(), from + piecesPerChunk);
    chunk.pieces.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        chunk.pieces.append(run[i]);
    strokeWhole(painter, {chunk}, flat, window);
}

QPointF chunkJoin(const RunView& run, qsizetype index) {
    return run[index * piecesPerChunk].p0;
}

void fillJoin(QPainter& painter, QPointF centre, const QPen& pen, const QRectF& window) {
    // A disc centred outside the window (the visible area grown by the brush's reach) never shows.
    if (window.contains(centre))
        fillDisc(painter, centre, pen.widthF(), pen.color());
}

// Needs a run with at least one piece, as it reads the first and the last.
void fillEnds(QPainter& painter, const RunView& run, const QPen& pen, const QRectF& window) {
    if (run.isClosed()) {
        fillJoin(painter, run[0].p0, pen, window);
        return;
    }
    if (window.contains(run[0].p0))
        fillCap(painter, run, true, pen);
    if (window.contains(run[run.size() - 1].p3))
        fillCap(painter, run, false, pen);
}

// Chunks and discs overlap, so the pen has to be opaque: a translucent one would darken each
// overlap.
void strokeOpaqueRun(QPainter& painter, const RunView& run, const QPen& pen, const QRectF& window) {
    const qsizetype n = run.size();
    // An empty run ends here too, with nothing drawn, and so never reaches fillEnds.
    if (n <= piecesPerChunk) {
        PathRun whole;
        for (qsizetype i = 0; i < n; ++i)
            whole.pieces.append(run[i]);
        strokeWhole(painter, {whole}, pen, window);
        return;
    }
    const qsizetype chunks = chunkCount(n);
    for (qsizetype k = 0; k < chunks; ++k)
        strokeChunk(painter, run, k, pen, window);
    for (qsizetype k = 1; k < chunks; ++k)
        fillJoin(painter, chunkJoin(run, k), pen, window);
    fillEnds(painter, run, pen, window);
}

void fillZeroLength(QPainter& painter, QPointF spot, const QPen& pen, bool closedShape) {
    if (closedShape) {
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

void strokeRuns(QPainter& painter, const QList<PathRun>& runs, const QPen& pen, const QRectF& window,
                const std::optional<QRectF>& visible, const QRectF& bounds) {
    // Counted over all runs together, so many short runs can exceed the limit; strokeOpaqueRun
    // then decides again for each run.
    qsizetype pieces = 0;
    for (const PathRun& run : runs)
        pieces += run.pieces.size();
    if (pieces == 0 || pen.color().alpha() == 0)
        return;
    if (pieces <= piecesPerChunk) {
        strokeWhole(painter, runs, pen, window);
        return;
    }
    const auto opaqueRuns = [&](QPainter& target, const QPen& with) {
        for (const PathRun& run : runs)
            strokeOpaqueRun(target, RunView{&run}, with, window);
    };
    if (pen.color().alpha() == 255) {
        opaqueRuns(painter, pen);
        return;
    }
    // The scratch image needs a bounded area.
    if (visible &&
        paintThroughCoverage(painter, visible->intersected(bounds), pen.color().alpha(),
                             [&](QPainter& scratch, const QRect&) { opaqueRuns(scratch, opaque(pen)); }))
        return;
    // Reached without a known visible area or when the coverage could not be made. One path still
    // lays its alpha down once, only more slowly.
    strokeWhole(painter, runs, pen, window);
}

QPen opaque(QPen pen) {
    QColor color = pen.color();
    color.setAlpha(255);
    pen.setColor(color);
    return pen;
}

bool paintThroughCoverage(QPainter& painter, const QRectF& area, int alpha,
                          const std::function<void(QPainter& scratch, const QRect& deviceBox)>& drawOpaque) {
    const QTransform toDevice = painter.deviceTransform();
    // Rotation, shear and perspective are turned down, because the scratch is laid back as an
    // upright box of device pixels.
    if (toDevice.type() > QTransform::TxScale)
        return false;
    const QRect deviceBox = toDevice.mapRect(area).toAlignedRect();
    // Nothing to draw counts as success, so that the caller does not go on to its fallback.
    if (deviceBox.isEmpty())
        return true;
    QImage scratch(deviceBox.size(), QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return false;
    scratch.fill(Qt::transparent);
    {
        // The inner block ends this painter before the scratch is drawn onto the target.
        QPainter sp(&scratch);
        sp.setRenderHint(QPainter::Antialiasing, true);
        // Device mapping first, then the shift: with deviceBox at (100, 40), that device pixel
        // becomes (0, 0) of the scratch.
        sp.setTransform(toDevice * QTransform::fromTranslate(-deviceBox.x(), -deviceBox.y()));
        drawOpaque(sp, deviceBox);
        // Scale the coverage by the brush's alpha exactly as a translucent pen would (an
        // opacity of 0.3 would be rounded to 77/256 and come out a step lighter).
        sp.resetTransform();
        // DestinationIn keeps what is drawn and multiplies it by the source's alpha: with an alpha
        // of 128, full coverage of 255 becomes 128 and empty pixels stay empty.
        sp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        sp.fillRect(scratch.rect(), QColor(0, 0, 0, alpha));
    }
    painter.save();
    painter.resetTransform();
    // What is left is the device pixel ratio and, for a widget, its offset in the window.
    const QTransform base = painter.deviceTransform();
    // With a ratio of 2, a box at device (100, 40) and 60 pixels wide is drawn at (50, 20) and 30
    // units wide, which is again one scratch pixel per device pixel.
    scratch.setDevicePixelRatio(base.m11());
    painter.drawImage(base.inverted().map(QPointF(deviceBox.topLeft())), scratch);
    painter.restore();
    return true;
}

} // namespace inkvale::penpaint
