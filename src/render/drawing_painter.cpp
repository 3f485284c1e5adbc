/*
 * Paints one frame's strokes in layers and works out which part of the canvas differs between two
 * frames. Painting goes from the finished strokes through the laser strokes to the stroke in
 * progress, all aged against the same time. The comparison gathers the paint boxes of strokes that
 * came, went or faded into one region, and gives up once there are too many. For the stroke in
 * progress it relies on a LiveStroke that stands at the old frame's stroke and is moved on to the
 * new one.
 */
#include "render/drawing_painter.h"

#include "render/live_stroke.h"
#include "render/stroke_geometry.h"
#include "render/stroke_painting.h"

#include <QPainter>

namespace inkvale {

DrawingPainter::DrawingPainter(QList<Stroke> strokes, QList<Stroke> laserStrokes,
                               std::optional<StrokeSnapshot> strokeInProgress, quint64 version, qint64 nowUs)
    : m_strokes(std::move(strokes)), m_laserStrokes(std::move(laserStrokes)),
      m_strokeInProgress(std::move(strokeInProgress)), m_version(version), m_nowUs(nowUs) {}

void DrawingPainter::paint(QPainter& canvas, QSizeF size) const {
    // The size is the canvas's; each stroke says where it draws, so nothing depends on it.
    Q_UNUSED(size);
    for (const Stroke& stroke : m_strokes)
        drawStroke(canvas, stroke, m_nowUs);
    paintLaserStrokes(canvas);
    if (m_strokeInProgress)
        drawStroke(canvas, m_strokeInProgress->toStroke(), m_nowUs);
}

void DrawingPainter::paintLaserStrokes(QPainter& canvas) const {
    for (const Stroke& stroke : m_laserStrokes)
        drawStroke(canvas, stroke, m_nowUs);
}

namespace {

// Beyond this many boxes the whole canvas is simply repainted.
constexpr qsizetype maxTrackedBoxes = 256;
// Far beyond any screen; keeps a corrupt coordinate from overflowing integer rectangles.
const QRectF trackedArea(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);

// Compares identity pair by pair, so the same strokes in another order count as a change.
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

// Builds a temporary LiveStroke from the old stroke in progress, which costs a pass over its
// samples on each call.
std::optional<QRegion> DrawingPainter::changedRegion(const DrawingPainter& old) const {
    LiveStroke drawn;
    drawn.follow(old.m_strokeInProgress);
    return changedRegion(old, drawn);
}

std::optional<QRegion> DrawingPainter::changedRegion(const DrawingPainter& old, LiveStroke& drawn) const {
    QRegion region;
    qsizetype boxes = 0;
    // Counts a box before clipping it, so boxes outside the tracked area use up the limit too. The
    // extra pixel on each side takes in antialiased edges.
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
    // Lists of equal size that share one buffer are identical, which spares comparing them stroke
    // by stroke.
    if (n != m || before.constData() != after.constData()) {
        qsizetype prefix = 0;
        while (prefix < n && prefix < m && after[prefix].isSameObject(before[prefix]))
            ++prefix;
        qsizetype suffix = 0;
        // The bounds keep the suffix from overlapping the prefix. From A B C D to A X D, prefix
        // and suffix are both 1, leaving B, C and X to repaint.
        while (suffix < n - prefix && suffix < m - prefix &&
               after[m - 1 - suffix].isSameObject(before[n - 1 - suffix]))
            ++suffix;
        // This counts strokes, before any box is computed; a stroke can have several boxes, hence
        // the second check at the end.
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
    // A laser stroke in progress fades as time moves, like the finished ones.
    if (timeMoved) {
        // An unchanged stroke gives no boxes from follow(), so its fading has to be added here.
        for (const std::optional<StrokeSnapshot>* live : {&old.m_strokeInProgress, &m_strokeInProgress}) {
            if (*live && (*live)->tool() == DrawingTool::laserPointer)
                add((*live)->toStroke());
        }
    }
    for (const QRectF& box : drawn.follow(m_strokeInProgress))
        addBox(box);
    if (boxes > maxTrackedBoxes)
        return std::nullopt;
    return region;
}

} // namespace inkvale
