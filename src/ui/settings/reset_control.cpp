/*
 * Shows a reset control in one of two fixed forms, chosen when it is built: a single label, or a
 * question with two buttons. Clicks do not change the form; they report the wanted state through
 * onConfirmingChanged, and the owner has to build a new control to show it. The reset itself runs
 * only through onConfirm, from the confirm button.
 */
#include "ui/settings/reset_control.h"

#include "ui/settings/section_card.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace inkvale {

namespace {

// Writes the alpha as well, on the 0 to 255 scale, which the plain name() of a colour would leave
// out.
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

ResetControl::ResetControl(bool confirming, std::function<void(bool)> onConfirmingChanged,
                           std::function<void()> onConfirm, const SettingsLook& look, QWidget* parent)
    : QWidget(parent), m_confirming(confirming), m_onConfirmingChanged(std::move(onConfirmingChanged)),
      m_look(look) {
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    if (!confirming) {
        column->addWidget(settingsLabel(QStringLiteral("Reset to Default Settings"), 12, 500,
                                        SettingsLook::danger(), this),
                          0, Qt::AlignHCenter);
        // In the idle form both button pointers stay null, so callers of cancelButton() and
        // confirmButton() must check isConfirming() or the pointer first.
        return;
    }
    auto* question = settingsLabel(QStringLiteral("Are you sure? This cannot be undone."), 12, 500,
                                   SettingsLook::danger(), this);
    column->addWidget(question, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_confirm = new QPushButton(QStringLiteral("Confirm Reset"), this);
    for (QPushButton* b : {m_cancel, m_confirm}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(settingsFont(12, 500));
        // Without this, a button inside a dialog could become its default and be pressed by Enter.
        b->setAutoDefault(false);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                           " border-radius: 6px; padding: 5px 14px; }")
                                .arg(rgba(look.text()), rgba(look.cardBackground()), rgba(look.line())));
    // The padding is 6 here and 5 on the cancel button, whose border adds 1, so both come out
    // equally high.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                            " border-radius: 6px; padding: 6px 14px; }")
                                 .arg(rgba(SettingsLook::danger())));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_onConfirmingChanged)
            m_onConfirmingChanged(false);
    });
    // The handler owns the function, as no member keeps it. It does not report a change of the
    // confirming state, so leaving the question after a reset is up to the owner.
    connect(m_confirm, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] {
        if (onConfirm)
            onConfirm();
    });
}

void ResetControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(SettingsLook::danger(), 1));
    p.setBrush(m_confirming ? m_look.dangerFill() : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// Acts on release, and the rect() test drops a press that was dragged out of the control before
// letting go. The new state is passed on as the opposite of m_confirming, which itself stays as it
// was.
void ResetControl::mouseReleaseEvent(QMouseEvent* event) {
    // Only clicks outside the two buttons reach here: theirs stay with them.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_onConfirmingChanged)
        m_onConfirmingChanged(!m_confirming);
    event->accept();
}

} // namespace inkvale
