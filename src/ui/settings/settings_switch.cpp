/*
 * Draws a checkable button as a sliding switch in one of two fixed sizes; the base button holds
 * the checked state, and painting reads it afresh.
 */
#include "ui/settings/settings_switch.h"

#include <QPainter>

namespace inkvale {

SettingsSwitch::SettingsSwitch(const SettingsLook& look, bool small, QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_small(small) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize SettingsSwitch::sizeHint() const {
    return m_small ? QSize(32, 18) : QSize(40, 22);
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const bool on = isChecked();
    p.setPen(Qt::NoPen);
    p.setBrush(on ? m_look.accentAt(0.2) : m_look.switchOffTrack());
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = height() - 2;
    // The thumb stands one pixel inside the widget's edges: at 40 x 22, d is 20 and its left edge
    // is 1 when off, 19 when on.
    const QRectF thumb(on ? width() - d - 1 : 1, 1, d, d);
    p.setBrush(on ? m_look.accentColor() : m_look.switchOffThumb());
    p.drawEllipse(thumb);
}

} // namespace inkvale
