/*
 * Paints a round colour button with an optional outline, a ring when chosen, and either a label or
 * a check mark in the middle. The setters only keep their value and ask for a repaint; paintEvent
 * works everything out from the fields.
 */
#include "ui/settings/color_swatch.h"

#include "ui/settings/section_card.h"
#include "ui/toolbar/color_rules.h"

#include <QPainter>
#include <QPainterPath>

namespace inkvale {

ColorSwatch::ColorSwatch(QRgb color, int diameter, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_diameter(diameter) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setToolTip(QStringLiteral("#") + hexFieldText(color));
}

QSize ColorSwatch::sizeHint() const {
    // The extra 6 leave 3 pixels on each side for the ring of a chosen swatch.
    return {m_diameter + 6, m_diameter + 6};
}

void ColorSwatch::setChosen(bool chosen, QColor markColor) {
    m_chosen = chosen;
    m_markColor = markColor;
    update();
}

void ColorSwatch::setLabel(const QString& label) {
    m_label = label;
    update();
}

void ColorSwatch::setOutline(QColor outline) {
    m_outline = outline;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(m_outline.isValid() ? QPen(m_outline, 1) : QPen(Qt::NoPen));
    p.setBrush(QColor::fromRgba(m_color));
    p.drawEllipse(circle);
    const QColor readable = checkMarkColor(m_color);
    if (m_chosen) {
        // The 3 pixel pen runs 1.5 outside the circle, so the ring starts at the circle's edge and
        // ends at the widget's edge without covering the colour.
        p.setPen(QPen(m_markColor, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(-1.5, -1.5, 1.5, 1.5));
    }
    // A label takes the place of the check mark; a chosen swatch with a label is told apart by its
    // ring alone.
    if (!m_label.isEmpty()) {
        p.setPen(readable);
        p.setFont(settingsFont(13, 700));
        p.drawText(circle, Qt::AlignCenter, m_label);
    } else if (m_chosen) {
        const QPointF c = circle.center();
        // The check mark is laid out for a circle of 28 and scaled from there: at 40 the factor is
        // about 1.43.
        const qreal s = circle.width() / 28.0;
        QPainterPath check;
        check.moveTo(c + QPointF(-6 * s, 0));
        check.lineTo(c + QPointF(-2 * s, 4 * s));
        check.lineTo(c + QPointF(6 * s, -4 * s));
        p.setPen(QPen(readable, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
    }
}

} // namespace inkvale
