#include "render/drawing_painter.h"

#include "render/stroke_geometry.h"
#include "render/stroke_painting.h"

#include <QPainter>

namespace inkvale {

DrawingPainter::DrawingPainter(QList<Stroke> strokes, QList<Stroke> laserStrokes,
                               std::optional<Stroke> currentStroke, quint64 version, qint64 nowUs)
    : m_strokes(std::move(strokes)), m_laserStrokes(std::move(laserStrokes)),
      m_currentStroke(std::move(currentStroke)), m_version(version), m_nowUs(nowUs) {}

void DrawingPainter::paint(QPainter& canvas, QSizeF size) const {
    // The size is the canvas's; each stroke says where it draws, so nothing depends on it.
    Q_UNUSED(size);
    for (const Stroke& stroke : m_strokes)
        drawStroke(canvas, stroke, m_nowUs);
    paintLive(canvas);
}

void DrawingPainter::paintLive(QPainter& canvas) const {
    for (const Stroke& stroke : m_laserStrokes)
        drawStroke(canvas, stroke, m_nowUs);
    if (m_currentStroke)
        drawStroke(canvas, *m_currentStroke, m_nowUs);
}

namespace {

// Beyond this many boxes the whole canvas is simply repainted.
constexpr qsizetype maxTrackedBoxes = 256;
// Far beyond any screen; keeps a corrupt coordinate from overflowing integer rectangles.
const QRectF trackedArea(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);

// The stroke in progress grew by samples appended at its end, and is long enough to be drawn in
// chunks: then only its end can look different.
bool grewAtTheEnd(const Stroke& before, const Stroke& after) {
    const QList<DrawingPoint>& a = before.points();
    const QList<DrawingPoint>& b = after.points();
    const bool pen = after.tool() == DrawingTool::freehand || after.tool() == DrawingTool::highlighter;
    if (!pen || before.tool() != after.tool() || before.color() != after.color() ||
        before.strokeWidth() != after.strokeWidth() || before.strokeCap() != after.strokeCap() ||
        b.size() <= a.size())
        return false;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (!isDrawablePoint(b[i].position) || (i < a.size() && a[i].position != b[i].position))
            return false;
    }
    // Pieces of no length drop out of the path, so count what is there: past one chunk the
    // earlier chunks stay as they are.
    qsizetype pieces = 0;
    for (const PathRun& run : runsOf(freehandPath(positionsOf(a))))
        pieces += run.pieces.size();
    return pieces > strokePiecesPerChunk;
}

bool sameStrokes(const QList<Stroke>& a, const QList<Stroke>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a[i].isSameObject(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<QRegion> DrawingPainter::changedRegion(const DrawingPainter& old) const {
    QRegion region;
    qsizetype boxes = 0;
    const auto addBox = [&](const QRectF& box) {
        ++boxes;
        const QRectF kept = box.intersected(trackedArea);
        if (!kept.isEmpty())
            region += kept.toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    const auto add = [&](const Stroke& stroke) {
        for (const QRectF& box : strokePaintBoxes(stroke))
            addBox(box);
    };

    const QList<Stroke>& before = old.m_strokes;
    const QList<Stroke>& after = m_strokes;
    const qsizetype n = before.size();
    const qsizetype m = after.size();
    if (n != m || before.constData() != after.constData()) {
        qsizetype prefix = 0;
        while (prefix < n && prefix < m && after[prefix].isSameObject(before[prefix]))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < n - prefix && suffix < m - prefix &&
               after[m - 1 - suffix].isSameObject(before[n - 1 - suffix]))
            ++suffix;
        if ((n - prefix - suffix) + (m - prefix - suffix) > maxTrackedBoxes)
            return std::nullopt;
        for (qsizetype i = prefix; i < n - suffix; ++i)
            add(before[i]);
        for (qsizetype i = prefix; i < m - suffix; ++i)
            add(after[i]);
    }
    if (m_nowUs != old.m_nowUs) {
        // A laser stroke among the finished ones (only an edited file can put one there) fades too.
        for (const QList<Stroke>* list : {&before, &after}) {
            for (const Stroke& stroke : *list) {
                if (stroke.tool() == DrawingTool::laserPointer)
                    add(stroke);
            }
        }
    }
    const bool timeMoved = m_nowUs != old.m_nowUs;
    if (timeMoved || !sameStrokes(old.m_laserStrokes, m_laserStrokes)) {
        for (const QList<Stroke>* list : {&old.m_laserStrokes, &m_laserStrokes}) {
            for (const Stroke& stroke : *list)
                add(stroke);
        }
    }
    if (old.m_currentStroke && m_currentStroke && old.m_currentStroke->isSameObject(*m_currentStroke) &&
        !(timeMoved && m_currentStroke->tool() == DrawingTool::laserPointer)) {
        // The same stroke at a time that does not matter to it.
    } else if (old.m_currentStroke && m_currentStroke &&
               grewAtTheEnd(*old.m_currentStroke, *m_currentStroke)) {
        // The old end (its last line and cap) and everything after it: the pieces from the
        // second-to-last old sample on.
        const QList<DrawingPoint>& points = m_currentStroke->points();
        const qsizetype from = old.m_currentStroke->points().size() - 2;
        addBox(strokePaintBounds(m_currentStroke->copyWith({.points = points.mid(from)})));
    } else {
        if (old.m_currentStroke)
            add(*old.m_currentStroke);
        if (m_currentStroke)
            add(*m_currentStroke);
    }
    if (boxes > maxTrackedBoxes)
        return std::nullopt;
    return region;
}

} // namespace inkvale
