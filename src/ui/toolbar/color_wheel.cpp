/*
 * Shows a colour as a hue ring around a square of saturation and value, and lets the user drag in
 * either. ColorWheelGeometry maps points to colour parts and back, so each handle sits where a
 * press would give the same values. A press fixes the zone, and dragTo then applies each position
 * to that zone until the release. The state is kept as hue, saturation and value, since a grey in
 * RGB would lose its hue.
 */
#include "ui/toolbar/color_wheel.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace inkvale {

namespace {
// How far outside the ring or the square a press still counts, in the widget's coordinates.
constexpr qreal slack = 4;
constexpr qreal ringHandleRadius = 7;
constexpr qreal squareHandleRadius = 6;
} // namespace

QRectF ColorWheelGeometry::square() {
    const qreal half = squareSide / 2;
    return QRectF(center() - QPointF(half, half), QSizeF(squareSide, squareSide));
}

ColorWheelGeometry::Zone ColorWheelGeometry::zoneAt(QPointF p) {
    const QPointF d = p - center();
    const qreal distance = std::hypot(d.x(), d.y());
    // The ring is tested first, so it wins wherever its slack overlaps that of the square.
    if (distance >= innerRadius() - slack && distance <= outerRadius() + slack)
        return Zone::ring;
    if (square().adjusted(-slack, -slack, slack, slack).contains(p))
        return Zone::square;
    return Zone::none;
}

// Only the direction from the centre matters, so a ring drag may wander to any distance. Straight
// up gives 0.25; straight down comes out as -0.25 and becomes 0.75.
qreal ColorWheelGeometry::hueAt(QPointF p) {
    const QPointF d = p - center();
    // Screen y grows downwards; the ring's angles grow counter-clockwise.
    qreal turns = std::atan2(-d.y(), d.x()) / (2 * std::numbers::pi);
    if (turns < 0)
        turns += 1;
    return std::clamp(turns, 0.0, 1.0);
}

QPointF ColorWheelGeometry::saturationValueAt(QPointF p) {
    const QRectF sq = square();
    const qreal s = (p.x() - sq.left()) / sq.width();
    const qreal v = (sq.bottom() - p.y()) / sq.height();
    // A drag that runs past the square holds at its nearest edge, so both parts stay within 0 to
    // 1.
    return {std::clamp(s, 0.0, 1.0), std::clamp(v, 0.0, 1.0)};
}

// The inverse of hueAt, placed on the middle line of the ring: hue 0 lies to the right of the
// centre and 0.25 above it.
QPointF ColorWheelGeometry::ringPoint(qreal hue) {
    const qreal angle = hue * 2 * std::numbers::pi;
    const qreal r = outerRadius() - ringWidth / 2;
    return center() + QPointF(r * std::cos(angle), -r * std::sin(angle));
}

QPointF ColorWheelGeometry::squarePoint(qreal saturation, qreal value) {
    const QRectF sq = square();
    return {sq.left() + saturation * sq.width(), sq.bottom() - value * sq.height()};
}

ColorWheel::ColorWheel(QRgb color, QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setCursor(Qt::CrossCursor);
    setColor(color);
}

QSize ColorWheel::sizeHint() const {
    return QSize(int(ColorWheelGeometry::diameter), int(ColorWheelGeometry::diameter));
}

QRgb ColorWheel::color() const {
    return QColor::fromHsvF(m_hue, m_saturation, m_value).rgb();
}

// Does not emit colorChanged, so a caller that sets the colour does not hear its own change; that
// signal comes from dragTo.
void ColorWheel::setColor(QRgb color) {
    const QColor c = QColor::fromRgb(color);
    if (c.hsvHueF() >= 0) // greys have no hue: keep the one the ring shows
        m_hue = c.hsvHueF();
    m_saturation = c.hsvSaturationF();
    m_value = c.valueF();
    update();
}

void ColorWheel::paintEvent(QPaintEvent*) {
    using G = ColorWheelGeometry;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The gradient starts at the right and runs counter-clockwise, as hueAt measures. The seventh
    // stop wraps round to hue 0, so the circle closes without a seam.
    QConicalGradient hues(G::center(), 0);
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsvF(std::fmod(i / 6.0, 1.0), 1, 1));
    // Under the path's default odd-even fill rule the inner ellipse cuts a hole in the outer one.
    QPainterPath ring;
    ring.addEllipse(G::center(), G::outerRadius(), G::outerRadius());
    ring.addEllipse(G::center(), G::innerRadius(), G::innerRadius());
    p.setPen(Qt::NoPen);
    p.fillPath(ring, hues);

    const QRectF sq = G::square();
    QPainterPath rounded;
    rounded.addRoundedRect(sq, G::squareCornerRadius, G::squareCornerRadius);
    // Three layers build the square: the pure hue, white fading out to the right for saturation,
    // then black growing downwards for value. Black comes last so that the whole bottom edge is
    // black; the top right corner keeps the pure hue.
    p.fillPath(rounded, QColor::fromHsvF(m_hue, 1, 1));
    QLinearGradient whiteToHue(sq.topLeft(), sq.topRight());
    whiteToHue.setColorAt(0, Qt::white);
    whiteToHue.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(rounded, whiteToHue);
    QLinearGradient toBlack(sq.topLeft(), sq.bottomLeft());
    toBlack.setColorAt(0, QColor(0, 0, 0, 0));
    toBlack.setColorAt(1, Qt::black);
    p.fillPath(rounded, toBlack);

    // Handles: a white ring with a thin dark edge reads on every colour.
    auto handle = [&](QPointF at, qreal radius, const QColor& fill) {
        p.setBrush(fill);
        // The dark line is 3 wide and the white one over it 2, which leaves half a pixel of dark
        // showing around the outside.
        p.setPen(QPen(QColor(0, 0, 0, 90), 3));
        p.drawEllipse(at, radius, radius);
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(at, radius, radius);
    };
    handle(G::ringPoint(m_hue), ringHandleRadius, QColor::fromHsvF(m_hue, 1, 1));
    handle(G::squarePoint(m_saturation, m_value), squareHandleRadius, QColor::fromRgb(color()));
}

void ColorWheel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The zone stays fixed until the release, so a drag begun on the ring goes on changing the hue
    // even when the pointer crosses the square.
    m_dragging = ColorWheelGeometry::zoneAt(event->position());
    if (m_dragging == ColorWheelGeometry::Zone::none)
        return event->ignore();
    dragTo(event->position());
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging != ColorWheelGeometry::Zone::none)
        dragTo(event->position());
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging != ColorWheelGeometry::Zone::none)
        dragTo(event->position());
    // Cleared only after the last position is applied, because dragTo reads m_dragging to choose
    // the zone.
    m_dragging = ColorWheelGeometry::Zone::none;
}

void ColorWheel::dragTo(QPointF p) {
    const QRgb before = color();
    if (m_dragging == ColorWheelGeometry::Zone::ring) {
        m_hue = ColorWheelGeometry::hueAt(p);
    } else {
        // The callers have ruled out Zone::none, so the only zone left here is the square.
        const QPointF sv = ColorWheelGeometry::saturationValueAt(p);
        m_saturation = sv.x();
        m_value = sv.y();
    }
    // Repaints even when the colour stays the same: on a grey, turning the ring moves its handle
    // and the square's hue, but the RGB result does not change and no signal is sent.
    update();
    if (color() != before)
        emit colorChanged(color());
}

} // namespace inkvale
