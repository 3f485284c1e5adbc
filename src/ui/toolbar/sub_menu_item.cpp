/*
 * Picks a row's colours from its state and turns a press into a coroutine that first waits for
 * window focus, if a way to get it is set, and then runs the tap.
 */
#include "ui/toolbar/sub_menu_item.h"

#include <QMouseEvent>

namespace inkvale {

MenuRowStyle subMenuItemStyle(const ToolbarLook& look, bool selected, bool hovered) {
    if (selected) {
        const QColor accent = QColor::fromRgb(look.accent);
        return {.panel = look.panelBackground(),
                .fill = look.selectedFill(),
                .icon = accent,
                .label = accent,
                .weight = 600};
    }
    return {.panel = look.panelBackground(),
            .fill = hovered ? look.rowHoverFill() : QColor(Qt::transparent),
            .icon = look.rowIconColor(),
            .label = look.rowLabelColor(),
            .weight = 400};
}

SubMenuItem::SubMenuItem(ToolbarIcon icon, const QString& label, bool selected, std::function<void()> onTap,
                         const ToolbarLook& look, QWidget* parent)
    : MenuRow(icon, label, parent), m_selected(selected), m_onTap(std::move(onTap)), m_look(look) {
    // The members that style() reads are set only after MenuRow's constructor has run, so the
    // style is applied here.
    restyle();
}

void SubMenuItem::mousePressEvent(QMouseEvent* event) {
    event->accept();
    press();
}

QCoro::Task<> SubMenuItem::press() {
    // The row may be deleted while the coroutine is suspended; this tells before a member is
    // touched again.
    const QPointer<SubMenuItem> self(this);
    if (m_focusWindow) {
        // The local copy lives in the coroutine, so the callable outlasts the row while it is
        // awaited.
        const FocusWindow focusWindow = m_focusWindow;
        co_await focusWindow();
        if (!self)
            co_return;
    }
    if (m_onTap) {
        const auto onTap = m_onTap; // the tap may close the menu and with it this row
        onTap();
    }
}

} // namespace inkvale
