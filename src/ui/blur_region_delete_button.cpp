/*
 * Draws a round button with a soft shadow and a bin icon, and runs a callback when a left click
 * both starts and ends inside the circle. placeOver comes first: it splits the circle's position
 * into a whole-pixel widget origin and a fractional offset. Painting, hit testing and circle() all
 * work from that offset, so what is drawn and what reacts stay aligned.
 */
#include "ui/blur_region_delete_button.h"

#include "render/gaussian_blur.h"
#include "ui/privacy_region_geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace inkvale {

namespace {

constexpr double side = privacy_region::deleteButtonSide;
// The shadow: black at 20 %, blur radius 4 (a Gaussian of sigma 0.58 x radius + 0.5).
constexpr double shadowBlurRadius = 4;
constexpr double shadowOpacity = 0.2;
constexpr int margin = 8; // room for the shadow around the circle
constexpr double iconSide = 16;

double shadowSigma() {
    return shadowBlurRadius * 0.57735 + 0.5;
}

// The shadow never changes, so it is made once.
const QImage& shadowImage() {
    static const QImage image = [] {
        const int size = static_cast<int>(side) + 2 * margin;
        QImage disc(size, size, QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, static_cast<int>(std::lround(255 * shadowOpacity))));
        p.drawEllipse(QRectF(margin, margin, side, side));
        p.end();
        return gaussianBlurred(disc, shadowSigma());
    }();
    return image;
}

// A waste bin drawn as an outline on a 16-pixel square: lid, handle, body and two slats.
void drawBinIcon(QPainter& painter, const QRectF& box) {
    // One unit of the 16-unit design grid, so lines and pen width scale together: in a box 8 wide,
    // u is 0.5 and the pen 0.75.
    const double u = box.width() / 16;
    const QPointF o = box.topLeft();
    const auto at = [&](double x, double y) { return o + QPointF(x * u, y * u); };
    QPen pen(Qt::white, 1.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(at(2.5, 4), at(13.5, 4));
    QPainterPath handle;
    handle.moveTo(at(6, 4));
    handle.lineTo(at(6, 2.5));
    handle.lineTo(at(10, 2.5));
    handle.lineTo(at(10, 4));
    painter.drawPath(handle);
    QPainterPath body;
    body.moveTo(at(3.8, 4));
    body.lineTo(at(4.6, 13.2));
    body.quadTo(at(4.7, 14), at(5.5, 14));
    body.lineTo(at(10.5, 14));
    body.quadTo(at(11.3, 14), at(11.4, 13.2));
    body.lineTo(at(12.2, 4));
    painter.drawPath(body);
    painter.drawLine(at(6.8, 6.5), at(6.8, 11.5));
    painter.drawLine(at(9.2, 6.5), at(9.2, 11.5));
}

} // namespace

BlurRegionDeleteButton::BlurRegionDeleteButton(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

void BlurRegionDeleteButton::placeOver(const QRectF& region) {
    const QRectF circle = privacy_region::deleteButtonRect(region);
    // Widgets sit on whole pixels, so the fraction moves into the offset: a left edge of 100.4
    // gives origin 92 and offset 8.4. Rounding down, also below zero, keeps the offset at least
    // the margin.
    const QPoint origin(static_cast<int>(std::floor(circle.left())) - margin,
                        static_cast<int>(std::floor(circle.top())) - margin);
    m_circleOffset = circle.topLeft() - QPointF(origin);
    // The extra pixel holds the fractional part of the offset, which would otherwise clip the
    // shadow at the right and bottom.
    const int size = static_cast<int>(side) + 2 * margin + 1;
    setGeometry(QRect(origin, QSize(size, size)));
    // Moving by less than a pixel can leave the geometry unchanged, yet the circle must still be
    // redrawn at its new offset.
    update();
}

QRectF BlurRegionDeleteButton::circle() const {
    return QRectF(QPointF(pos()) + m_circleOffset, QSizeF(side, side));
}

bool BlurRegionDeleteButton::isOnCircle(QPointF at) const {
    const QPointF centre = m_circleOffset + QPointF(side / 2, side / 2);
    const QPointF d = at - centre;
    return d.x() * d.x() + d.y() * d.y() <= side * side / 4;
}

void BlurRegionDeleteButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc starts one margin inside its image, so stepping back by the margin puts the shadow
    // exactly under the circle.
    painter.drawImage(m_circleOffset - QPointF(margin, margin), shadowImage());
    const QRectF circle(m_circleOffset, QSizeF(side, side));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(fill));
    painter.drawEllipse(circle);
    // The white border, 2 wide, inside the circle.
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so insetting by half its width keeps the border's outer edge
    // on the circle.
    painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    const QPointF c = circle.center();
    drawBinIcon(painter, QRectF(c.x() - iconSide / 2, c.y() - iconSide / 2, iconSide, iconSide));
}

void BlurRegionDeleteButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isOnCircle(event->position())) {
        // Around the circle the canvas takes the press.
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void BlurRegionDeleteButton::mouseReleaseEvent(QMouseEvent* event) {
    // The button is tested first, so releasing another button leaves a left press pending; a left
    // release always ends it, wherever it lands.
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false))
        return;
    // A press dragged off the button and released elsewhere is a change of mind.
    if (isOnCircle(event->position()) && onPressed) {
        // The copy keeps the callable alive if the call destroys this widget along with onPressed;
        // no member may be touched after it.
        const auto pressed = onPressed; // it removes this button
        pressed();
    }
}

} // namespace inkvale
