/*
 * A fixed-size button that paints itself as an icon, a coloured dot or a dot sized by a width. The
 * setters store a value and ask for a repaint, and paintEvent works out the whole appearance from
 * what is stored. Presses and wheel turns leave through onPress and onWheel, either of which may
 * be empty.
 */
#include "ui/toolbar/stand_in_controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace inkvale {

StandInButton::StandInButton(Face face, QWidget* parent) : QWidget(parent), m_face(face) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize StandInButton::sizeHint() const {
    return QSize(36, 34); // the compact button's box and margin
}

void StandInButton::setIcon(ToolbarIcon icon) {
    if (icon != m_icon) {
        m_icon = icon;
        update();
    }
}

void StandInButton::setColor(QRgb color) {
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void StandInButton::setWidthValue(double width) {
    if (width != m_width) {
        m_width = width;
        update();
    }
}

void StandInButton::setHighlighted(bool on) {
    if (on != m_highlighted) {
        m_highlighted = on;
        update();
    }
}

void StandInButton::setLook(const ToolbarLook& look) {
    if (!(look == m_look)) {
        m_look = look;
        update();
    }
}

void StandInButton::setSuppressHover(bool on) {
    m_suppressHover = on;
    update();
}

void StandInButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath box;
    box.addRoundedRect(inner, 8, 8);
    // The highlight wins over hovering. Suppression only hides the hover fill: m_hovered is still
    // tracked, so the fill returns at once when suppression ends under the pointer.
    if (m_highlighted)
        painter.fillPath(box, m_look.selectedFill());
    else if (m_hovered && !m_suppressHover)
        painter.fillPath(box, m_look.hoverFill());
    const QColor ink = m_highlighted ? QColor::fromRgb(m_look.accent) : m_look.iconColor();
    switch (m_face) {
    case Face::icon: {
        const QPixmap glyph = toolbarIconPixmap(m_icon, ink, 20, devicePixelRatioF());
        // Half of the 20-pixel glyph is taken off each way to centre it.
        painter.drawPixmap(QPointF(inner.center().x() - 10, inner.center().y() - 10), glyph);
        break;
    }
    case Face::colorDot: {
        QPainterPath dot;
        dot.addEllipse(inner.center(), 11, 11);
        painter.fillPath(dot, QColor::fromRgba(m_color));
        break;
    }
    case Face::widthDot: {
        QPainterPath dot;
        // The radius is half the width within limits: 4 gives 2, 1 is raised to 1, and 30 is held
        // at 12 so the dot fits the box.
        const double r = std::clamp(m_width / 2, 1.0, 12.0);
        dot.addEllipse(inner.center(), r, r);
        painter.fillPath(dot, QColor::fromRgba(m_color));
        break;
    }
    }
}

void StandInButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void StandInButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void StandInButton::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from the parent and makes the matching release arrive here,
    // even when the pointer has moved off.
    event->accept();
}

void StandInButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Releasing outside the button cancels the press, and other buttons are swallowed without
    // effect.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPress)
        onPress();
}

void StandInButton::wheelEvent(QWheelEvent* event) {
    if (!onWheel) {
        // With no handler the event is passed on, so a parent can still scroll.
        event->ignore();
        return;
    }
    event->accept();
    onWheel(event);
}

} // namespace inkvale
