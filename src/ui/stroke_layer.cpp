/*
 * Shows the current drawing frame as a transparent overlay widget that ignores the mouse. A new
 * frame is compared with the shown one, stored, and turned into a region to repaint, through the
 * pacer if one is set. On-screen painting and drawing onto another painter share one layer cache.
 */
#include "ui/stroke_layer.h"

#include "ui/frame_pacer.h"

#include <QPaintEvent>
#include <QPainter>

namespace inkvale {

StrokeLayer::StrokeLayer(QWidget* parent) : QWidget(parent) {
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
    // No paint event need have run since the last frame arrived, so the layer is brought up to
    // date first.
    m_cache.update(m_frame.strokes(), size(), devicePixelRatioF(), m_frame.nowUs());
    const QImage& layer = m_cache.layer();
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    const qreal ratio = devicePixelRatioF();
    // The layer is in device pixels: at ratio 1.5, x 10 and width 20 read from 15 across 30.
    const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
    painter.drawImage(QRectF(area), layer, source);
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
    QPainter painter(this);
    m_cache.paint(painter, m_frame, size(), devicePixelRatioF(), event->region());
}

} // namespace inkvale
