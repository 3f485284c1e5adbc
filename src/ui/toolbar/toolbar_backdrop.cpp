/*
 * Renders what lies under the toolbar's frame into a sharp and a blurred image and keeps both
 * until they go stale. changed() marks them stale, prepare() calls render() if needed, and
 * render() runs the owner's paint callback once and cuts both images from that one picture. The
 * two paint methods only draw the kept images, so prepare() has to run before them.
 */
#include "ui/toolbar/toolbar_backdrop.h"

#include "ui/toolbar/soft_blur.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace inkvale {

ToolbarBackdrop::ToolbarBackdrop(double blurSigma, double cornerRadius,
                                 std::function<void(QPainter&, const QRect&)> paintBeneath)
    : m_blurSigma(blurSigma), m_cornerRadius(cornerRadius), m_paintBeneath(std::move(paintBeneath)) {}

int ToolbarBackdrop::reach() const {
    // Three sigmas, rounded up: a sigma of 2.5 gives ceil(7.5) = 8 pixels. The area tested for
    // changes and the area painted share this margin.
    return static_cast<int>(std::ceil(3 * m_blurSigma));
}

bool ToolbarBackdrop::changed(const QRegion& area, const QRect& frame) {
    const int reach = this->reach();
    if (!area.intersects(frame.adjusted(-reach, -reach, reach, reach)))
        return false;
    m_stale = true;
    return true;
}

void ToolbarBackdrop::prepare(const QRect& frame, qreal devicePixelRatio, const QColor& background) {
    // QImage::size() counts device pixels, so a new ratio alone renders again. A move at equal
    // size or a new background is not noticed here and needs invalidate().
    if (m_stale || m_sharp.size() != frame.size() * devicePixelRatio)
        render(frame, devicePixelRatio, background);
}

void ToolbarBackdrop::render(const QRect& frame, qreal ratio, const QColor& background) {
    // Cleared before the callback runs, so a change reported during painting stays pending for the
    // next prepare().
    m_stale = false;
    ++m_renders;
    const int reach = this->reach();
    const QRect area = frame.adjusted(-reach, -reach, reach, reach);

    QImage below(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    below.setDevicePixelRatio(ratio);
    below.fill(Qt::transparent);
    if (m_paintBeneath) {
        QPainter painter(&below);
        painter.translate(-area.topLeft());
        m_paintBeneath(painter, area);
    }
    // copy() works in device pixels: a reach of 8 at ratio 2 starts the cut at 16, 16.
    const QRect inside(QPoint(reach, reach) * ratio, frame.size() * ratio);
    m_sharp = below.copy(inside);
    m_sharp.setDevicePixelRatio(ratio);

    // Blurred before cropping, so pixels from outside the frame still mix into its edges.
    QImage blurred = softBlurred(below, m_blurSigma * ratio).copy(inside);
    blurred.setDevicePixelRatio(ratio);
    {
        QPainter painter(&blurred);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(frame.size())), background);
        // Only the rounded inside: the corners show what lies beneath.
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), QSizeF(frame.size())));
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(frame.size())), m_cornerRadius, m_cornerRadius);
        // DestinationOut erases where the black fill is opaque, which makes the corners
        // transparent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.fillPath(outside.subtracted(rounded), Qt::black);
    }
    m_blurredInside = std::move(blurred);
}

void ToolbarBackdrop::paintBeneath(QPainter& painter) const {
    // Source replaces the target's pixels, so transparent parts of the image overwrite as well.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), m_sharp);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void ToolbarBackdrop::paintInside(QPainter& painter) const {
    painter.drawImage(QPointF(0, 0), m_blurredInside);
}

} // namespace inkvale
