#include "ui/stroke_layer.h"

#include "ui/frame_pacer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace inkvale {

StrokeLayer::StrokeLayer(QWidget* parent, qint64 pieceBudgetUs) : QWidget(parent), m_cache(pieceBudgetUs) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void StrokeLayer::setFramePacer(FramePacer* pacer) {
    m_pacer = pacer;
}

void StrokeLayer::setFrame(DrawingPainter frame) {
    if (!frame.shouldRepaint(m_frame))
        return;
    const std::optional<QRegion> changed = frame.changedRegion(m_frame, m_cache.liveStroke());
    // The lists are shared, not copied, while nothing is added or taken away.
    const bool finishedChanged = frame.strokes().constData() != m_frame.strokes().constData() ||
                                 frame.strokes().size() != m_frame.strokes().size();
    // Both comparisons above need the old frame, so it is replaced only after them.
    m_frame = std::move(frame);
    // No region means the extent of the change is unknown, so the whole widget is repainted.
    const QRegion area = changed ? *changed & rect() : QRegion(rect());
    if (area.isEmpty())
        return;
    if (finishedChanged)
        emit areaChanged(area);
    requestRepaint(area);
}

void StrokeLayer::renderCached(QPainter& painter, const QRect& area) {
    if (size().isEmpty())
        return;
    m_cache.paintFinished(painter, m_frame.strokes(), size(), devicePixelRatioF(), m_frame.nowUs(), area);
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    m_frame.paintLaserStrokes(painter);
    painter.restore();
}

void StrokeLayer::requestRepaint(const QRegion& area) {
    if (m_pacer)
        m_pacer->update(this, area);
    else
        update(area);
}

void StrokeLayer::paintEvent(QPaintEvent* event) {
    const bool wasBuilding = m_cache.isBuilding();
    {
        QPainter painter(this);
        m_cache.paint(painter, m_frame, size(), devicePixelRatioF(), event->region());
    }
    // A large drawing's layer is built a piece per frame: the next piece, and the strokes the
    // last one painted outside this repaint's area, show with the next frame.
    if (m_cache.isBuilding() || (wasBuilding && !event->region().contains(rect()))) {
        const bool done = !m_cache.isBuilding();
        QTimer::singleShot(0, this, [this, done] {
            if (done)
                emit areaChanged(rect());
            requestRepaint(rect());
        });
    }
}

} // namespace inkvale
