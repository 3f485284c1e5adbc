/*
 * Paints a colour swatch whose border fades between states. The setters and the hover events store
 * their value and go through lookChanged, which asks tinySwatchBorder for the wanted border and
 * starts a fade when it differs from the current target. paintEvent draws whatever mix the
 * transition has reached.
 */
#include "ui/toolbar/tiny_color_button.h"

#include "ui/toolbar/color_rules.h"

#include <QMouseEvent>
#include <QPainter>

namespace inkvale {

SwatchBorder tinySwatchBorder(QRgb color, bool selected, bool hovered, const ToolbarLook& look) {
    if (selected)
        return {look.selectedSwatchBorder(), 1.5};
    if (hovered)
        return {ToolbarLook::greyAt(0.5), 1};
    if (isVeryLightColor(color))
        return {ToolbarLook::greyAt(0.4), 1};
    // The width stays 1, so a fade between this and the hovered border changes only the colour.
    return {QColor(Qt::transparent), 1};
}

TinyColorButton::TinyColorButton(QRgb color, const ToolbarLook& look, QWidget* parent)
    : QWidget(parent), m_color(color), m_look(look), m_transition(this) {
    setFixedSize(sizeHint());
    // Equal ends let the swatch appear with its border already in place.
    m_to = m_from = tinySwatchBorder(m_color, m_selected, m_hovered, m_look);
}

void TinyColorButton::setColor(QRgb color) {
    if (color == m_color)
        return;
    m_color = color;
    lookChanged();
}

void TinyColorButton::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    lookChanged();
}

void TinyColorButton::setLook(const ToolbarLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    lookChanged();
}

void TinyColorButton::lookChanged() {
    const SwatchBorder target = tinySwatchBorder(m_color, m_selected, m_hovered, m_look);
    if (target != m_to) {
        // Taken before m_to is replaced, because shownBorder mixes both ends; an interrupted fade
        // continues from what is on screen.
        m_from = shownBorder();
        m_to = target;
        m_transition.restart();
    }
    // Needed even when the border stays the same, as a new colour changes the fill.
    update();
}

SwatchBorder TinyColorButton::shownBorder() const {
    const qreal t = m_transition.progress();
    // Halfway from the hovered to the selected border the width is 1.25.
    return {mixColors(m_from.color, m_to.color, t), mixValues(m_from.width, m_to.width, t)};
}

void TinyColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(1, 0, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(m_color));
    p.drawRoundedRect(square, 3, 3);
    const SwatchBorder border = shownBorder();
    if (border.color.alpha() == 0 || border.width <= 0)
        return;
    // The border lies inside the square, as a decoration's border would.
    const qreal inset = border.width / 2;
    p.setPen(QPen(border.color, border.width));
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so half the width is taken off: at 1.5 the inset is 0.75 and the
    // radius 2.25, which puts the line's outer edge on the square's own corner of 3.
    p.drawRoundedRect(square.adjusted(inset, inset, -inset, -inset), 3 - inset, 3 - inset);
}

void TinyColorButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    lookChanged();
}

void TinyColorButton::leaveEvent(QEvent*) {
    m_hovered = false;
    lookChanged();
}

void TinyColorButton::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class, which leaves them for the parent.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    // A copy: the tap may rebuild the toolbar and take this swatch away.
    if (auto onTap = m_onTap)
        onTap();
}

} // namespace inkvale
