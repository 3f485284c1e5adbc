#include "render/live_stroke.h"

#include "render/stroke_painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace inkvale {

namespace {

using penpaint::piecesPerChunk;

// The side of the cells the open run's joins are filed by, in logical pixels.
constexpr double joinCellSide = 64;

bool isPen(DrawingTool tool) {
    return tool == DrawingTool::freehand || tool == DrawingTool::highlighter;
}

qint64 cellOf(double coordinate) {
    return static_cast<qint64>(std::floor(coordinate / joinCellSide));
}

quint64 cellKey(qint64 column, qint64 row) {
    return (static_cast<quint64>(static_cast<quint32>(column)) << 32) | static_cast<quint32>(row);
}

QRectF grownBy(const QRectF& box, double by) {
    return box.adjusted(-by, -by, by, by);
}

// The box around `box` and `p` (QRectF::united would skip a box of no size, a single point).
QRectF including(const std::optional<QRectF>& box, QPointF p) {
    if (!box)
        return QRectF(p, QSizeF(0, 0));
    return QRectF(QPointF(std::min(box->left(), p.x()), std::min(box->top(), p.y())),
                  QPointF(std::max(box->right(), p.x()), std::max(box->bottom(), p.y())));
}

QSize deviceSizeOf(QSize size, qreal devicePixelRatio) {
    return QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                 static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
}

// An image whose pixels start transparent without being written: zeroed memory is transparent
// in premultiplied ARGB, and the system hands it out untouched, so rows no stroke reaches never
// take up memory and a stroke's first chunk does not wait for a whole screen to be cleared.
QImage transparentImage(QSize size) {
    if (size.isEmpty())
        return {};
    const qsizetype bytesPerLine = static_cast<qsizetype>(size.width()) * 4;
    void* data = std::calloc(static_cast<size_t>(bytesPerLine) * static_cast<size_t>(size.height()), 1);
    if (!data)
        return {};
    return QImage(
        static_cast<uchar*>(data), size.width(), size.height(), bytesPerLine,
        QImage::Format_ARGB32_Premultiplied, [](void* memory) { std::free(memory); }, data);
}

// The box of the control points of pieces [from, to), which holds those pieces.
QRectF boxOfPieces(const penpaint::RunView& run, qsizetype from, qsizetype to) {
    double left = run[from].p0.x(), right = left, top = run[from].p0.y(), bottom = top;
    for (qsizetype i = from; i < to; ++i) {
        for (QPointF p : {run[i].p0, run[i].c1, run[i].c2, run[i].p3}) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF boxOfPieces(const penpaint::RunView& run) {
    return boxOfPieces(run, 0, run.size());
}

} // namespace

LiveStroke::Layout LiveStroke::layout() const {
    Layout l;
    l.closing = m_path.closingLine();
    const QList<PathRun>& curves = m_path.curves();
    const qsizetype n = curves.size();
    if (l.closing)
        l.runs = l.closing->continuesLastRun && n > 0 ? n : n + 1;
    else
        l.runs = n > 0 && curves.last().pieces.isEmpty() ? n - 1 : n;
    l.pieces = m_path.curveCount() + (l.closing ? 1 : 0);
    return l;
}

penpaint::RunView LiveStroke::runView(const Layout& layout, qsizetype index) const {
    const QList<PathRun>& curves = m_path.curves();
    if (index < curves.size()) {
        const bool withClosing =
            layout.closing && layout.closing->continuesLastRun && index == curves.size() - 1;
        return {&curves[index], withClosing ? &layout.closing->piece : nullptr};
    }
    return {nullptr, &layout.closing->piece};
}

QList<QRectF> LiveStroke::follow(const std::optional<StrokeSnapshot>& next) {
    if (!m_stroke && !next)
        return {};
    if (m_stroke && next) {
        if (m_stroke->isSameAs(*next))
            return {};
        if (isPen(next->tool()) && m_stroke->isStartOf(*next))
            return grow(*next);
    }
    QList<QRectF> boxes = wholeBoxes();
    forgetPath();
    if (next) {
        m_stroke = next;
        if (isPen(next->tool())) {
            for (qsizetype i = 0; i < next->size(); ++i)
                add(next->at(i));
        }
        boxes += wholeBoxes();
    }
    return boxes;
}

void LiveStroke::add(const DrawingPoint& sample) {
    const QPointF p = sample.position;
    if (m_path.sampleCount() == 0)
        m_allAtFirst = isDrawablePoint(p);
    else
        m_allAtFirst = m_allAtFirst && p == m_stroke->at(0).position;
    m_path.add(p);
    if (isDrawablePoint(p))
        m_hull = including(m_hull, p);
}

QList<QRectF> LiveStroke::grow(const StrokeSnapshot& next) {
    const qsizetype before = m_stroke->size();
    const Layout was = layout();
    const auto openRun = [this](const Layout& l) {
        return l.runs > 0 ? runView(l, l.runs - 1) : penpaint::RunView{};
    };
    const qsizetype wasOpenSize = openRun(was).size();
    const bool wasClosed = openRun(was).isClosed();
    m_stroke = next;
    for (qsizetype i = before; i < next.size(); ++i)
        add(next.at(i));
    const std::optional<double> width = drawableWidth(next.brush().width);
    if (!width)
        return {};
    const double reach = penpaint::reachOf(*width);
    const Layout now = layout();
    const penpaint::RunView open = openRun(now);

    QList<QRectF> boxes;
    // The old end (its last line and cap) and everything after it lie within the samples from
    // the second-to-last old one on.
    std::optional<QRectF> end;
    for (qsizetype i = std::max<qsizetype>(0, before - 2); i < next.size(); ++i) {
        const QPointF p = next.at(i).position;
        if (isDrawablePoint(p))
            end = including(end, p);
    }
    if (end)
        boxes.append(grownBy(*end, reach));
    // Drawn as one path, the whole stroke is drawn afresh each frame.
    if (now.pieces <= piecesPerChunk) {
        if (m_hull)
            boxes.append(grownBy(*m_hull, reach));
        return boxes;
    }
    // The stroke changes how it is drawn (one path or chunks), a sample that cannot be drawn ended
    // a run, or the open run became too short for the chunks kept of it: all of it may change.
    const bool openShrankBelowChunks = wasOpenSize > piecesPerChunk && open.size() <= piecesPerChunk;
    if (was.pieces <= piecesPerChunk || was.runs != now.runs || openShrankBelowChunks) {
        dropImage();
        boxes += wholeBoxes();
        return boxes;
    }
    // The open run goes from one path to chunks.
    if (wasOpenSize <= piecesPerChunk && open.size() > piecesPerChunk)
        boxes.append(grownBy(boxOfPieces(open), reach));
    // Its end met its start or left it again: the start gets a join instead of a cap, or back.
    if (wasClosed != open.isClosed())
        boxes.append(grownBy(QRectF(open[0].p0, QSizeF(0, 0)), reach));
    return boxes;
}

QList<QRectF> LiveStroke::wholeBoxes() const {
    return m_stroke ? strokePaintBoxes(m_stroke->toStroke()) : QList<QRectF>{};
}

void LiveStroke::forgetPath() {
    m_stroke.reset();
    m_path = FreehandPathBuilder();
    m_hull.reset();
    m_allAtFirst = false;
    dropImage();
}

void LiveStroke::dropImage() {
    m_image = QImage();
    m_keptBox = QRectF();
    m_keptRuns = 0;
    m_keptChunks = 0;
    m_keptChunksTotal = 0;
    m_joinCells.clear();
    m_joinsRun = -1;
    m_joinsFiled = 0;
}

void LiveStroke::clear() {
    forgetPath();
}

void LiveStroke::paint(QPainter& painter, QSize size, qreal devicePixelRatio, qint64 nowUs) {
    if (!m_stroke)
        return;
    if (!isPen(m_stroke->tool()) || m_stroke->size() < 2) {
        drawStroke(painter, m_stroke->toStroke(), nowUs);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintPen(painter, size, devicePixelRatio);
    painter.restore();
}

void LiveStroke::paintPen(QPainter& painter, QSize size, qreal devicePixelRatio) {
    const std::optional<double> width = drawableWidth(m_stroke->brush().width);
    if (!width)
        return;
    const std::optional<QRectF> visible = penpaint::visibleArea(painter);
    if (visible && visible->isEmpty())
        return;
    const double reach = penpaint::reachOf(*width);
    const QRectF window = penpaint::windowFor(visible, reach);
    StrokePaint brush = m_stroke->brush().paint();
    brush.width = *width;
    const QPen pen = brush.pen();
    const Layout l = layout();

    if (l.pieces == 0) {
        if (m_allAtFirst)
            penpaint::fillZeroLength(painter, m_stroke->at(0).position, pen, false);
        return;
    }
    if (pen.color().alpha() == 0)
        return;
    const QRectF bounds = m_hull ? grownBy(*m_hull, reach) : QRectF();
    if (l.pieces <= piecesPerChunk) {
        penpaint::strokeWhole(painter, m_path.runs(), pen, window);
        return;
    }
    if (!keepFinalChunks(l, pen, size, devicePixelRatio)) {
        // Without the image, everything is drawn afresh.
        penpaint::strokeRuns(painter, m_path.runs(), pen, window, visible, bounds);
        return;
    }
    if (pen.color().alpha() == 255) {
        if (!m_image.isNull()) {
            // A read-only view that tells the painter its pixel ratio: the blit is one to one.
            QImage view(m_image.constBits(), m_image.width(), m_image.height(), m_image.bytesPerLine(),
                        m_image.format());
            view.setDevicePixelRatio(m_imageRatio);
            // Only where chunks were kept: the rest of the image is memory never written, and
            // reading it would cost a page fault per row the pointer moves into. Outside the box
            // the image is transparent, so where the clip's edge rounds to changes nothing.
            painter.save();
            painter.setClipRect(m_keptBox, Qt::IntersectClip);
            painter.drawImage(QPointF(0, 0), view);
            painter.restore();
        }
        drawOpenRun(painter, l, pen, window);
        return;
    }
    // The kept coverage goes into the scratch first, exactly as it lies in the image (the image's
    // origin is the painter's, in device pixels), then the rest of the run is drawn over it.
    const QPoint origin = painter.deviceTransform().map(QPointF(0, 0)).toPoint();
    const auto drawCoverage = [&](QPainter& scratch, const QRect& deviceBox) {
        if (!m_image.isNull()) {
            scratch.save();
            scratch.resetTransform();
            scratch.setCompositionMode(QPainter::CompositionMode_Source);
            scratch.drawImage(QPointF(0, 0), m_image, QRectF(deviceBox.translated(-origin)));
            scratch.restore();
        }
        drawOpenRun(scratch, l, penpaint::opaque(pen), window);
    };
    const bool done = visible && penpaint::paintThroughCoverage(painter, visible->intersected(bounds),
                                                                pen.color().alpha(), drawCoverage);
    if (!done)
        penpaint::strokeRuns(painter, m_path.runs(), pen, window, visible, bounds);
}

bool LiveStroke::keepFinalChunks(const Layout& l, const QPen& pen, QSize size, qreal devicePixelRatio) {
    // The image follows the canvas: a new size or resolution starts it afresh.
    if (!m_image.isNull() && (size != m_imageSize || devicePixelRatio != m_imageRatio))
        dropImage();
    const qsizetype openIndex = l.runs - 1;
    const penpaint::RunView open = runView(l, openIndex);
    // Only chunks made of curves alone are final; the closing line is never.
    const qsizetype finalChunks =
        open.size() > piecesPerChunk ? (open.size() - (open.closing ? 1 : 0)) / piecesPerChunk : 0;
    if (m_keptRuns == openIndex && m_keptChunks >= finalChunks)
        return true;
    if (m_image.isNull()) {
        m_image = transparentImage(deviceSizeOf(size, devicePixelRatio));
        if (m_image.isNull())
            return false;
        m_imageSize = size;
        m_imageRatio = devicePixelRatio;
    }
    QPainter kept(&m_image);
    kept.setRenderHint(QPainter::Antialiasing, true);
    kept.scale(devicePixelRatio, devicePixelRatio);
    // The window of a full repaint of the canvas, so that the kept pieces are cut exactly as such
    // a repaint would cut them.
    const QRectF window = penpaint::windowFor(penpaint::visibleArea(kept), penpaint::reachOf(pen.widthF()));
    const QPen opaquePen = penpaint::opaque(pen);
    // What the kept pieces can cover: the pen's reach and a pixel of antialiasing on each side.
    const double keptReach = penpaint::reachOf(pen.widthF()) + 2;
    // Runs before the open one are complete: the rest of their chunks, their joins and ends.
    while (m_keptRuns < openIndex) {
        const penpaint::RunView run = runView(l, m_keptRuns);
        m_keptBox |= grownBy(boxOfPieces(run), keptReach);
        if (run.size() <= piecesPerChunk) {
            penpaint::strokeOpaqueRun(kept, run, opaquePen, window);
        } else {
            const qsizetype chunks = penpaint::chunkCount(run.size());
            for (qsizetype k = m_keptChunks; k < chunks; ++k, ++m_keptChunksTotal)
                penpaint::strokeChunk(kept, run, k, opaquePen, window);
            for (qsizetype k = 1; k < chunks; ++k)
                penpaint::fillJoin(kept, penpaint::chunkJoin(run, k), opaquePen, window);
            penpaint::fillEnds(kept, run, opaquePen, window);
        }
        ++m_keptRuns;
        m_keptChunks = 0;
    }
    if (m_keptChunks < finalChunks)
        m_keptBox |= grownBy(boxOfPieces(open, m_keptChunks * piecesPerChunk,
                                         std::min(finalChunks * piecesPerChunk, open.size())),
                             keptReach);
    for (; m_keptChunks < finalChunks; ++m_keptChunks, ++m_keptChunksTotal)
        penpaint::strokeChunk(kept, open, m_keptChunks, opaquePen, window);
    return true;
}

void LiveStroke::drawOpenRun(QPainter& painter, const Layout& l, const QPen& pen, const QRectF& window) {
    const qsizetype openIndex = l.runs - 1;
    const penpaint::RunView run = runView(l, openIndex);
    if (run.size() <= piecesPerChunk) {
        penpaint::strokeOpaqueRun(painter, run, pen, window);
        return;
    }
    const qsizetype chunks = penpaint::chunkCount(run.size());
    const qsizetype from = m_keptRuns == openIndex ? m_keptChunks : 0;
    for (qsizetype k = from; k < chunks; ++k)
        penpaint::strokeChunk(painter, run, k, pen, window);
    // Unlike chunks, joins are drawn after the last chunk and so are never kept in the image.
    fillOpenJoins(painter, run, pen, window, openIndex);
    penpaint::fillEnds(painter, run, pen, window);
}

void LiveStroke::fillOpenJoins(QPainter& painter, const penpaint::RunView& run, const QPen& pen,
                               const QRectF& window, qsizetype runIndex) {
    if (m_joinsRun != runIndex) {
        m_joinCells.clear();
        m_joinsRun = runIndex;
        m_joinsFiled = 0;
    }
    const qsizetype chunks = penpaint::chunkCount(run.size());
    // A join is where a chunk's first piece starts: it stays put once that piece exists.
    for (qsizetype k = m_joinsFiled + 1; k < chunks; ++k) {
        const QPointF at = penpaint::chunkJoin(run, k);
        m_joinCells[cellKey(cellOf(at.x()), cellOf(at.y()))].append(k);
        m_joinsFiled = k;
    }
    QList<qsizetype> near;
    const qint64 left = cellOf(window.left()), right = cellOf(window.right());
    const qint64 top = cellOf(window.top()), bottom = cellOf(window.bottom());
    if ((right - left + 1) * (bottom - top + 1) > m_joinsFiled) {
        for (qsizetype k = 1; k <= m_joinsFiled; ++k)
            near.append(k);
    } else {
        for (qint64 column = left; column <= right; ++column) {
            for (qint64 row = top; row <= bottom; ++row) {
                const auto cell = m_joinCells.constFind(cellKey(column, row));
                if (cell != m_joinCells.constEnd())
                    near += *cell;
            }
        }
        // In the order drawStroke fills them.
        std::sort(near.begin(), near.end());
    }
    for (const qsizetype k : std::as_const(near)) {
        if (k < chunks)
            penpaint::fillJoin(painter, penpaint::chunkJoin(run, k), pen, window);
    }
}

} // namespace inkvale
