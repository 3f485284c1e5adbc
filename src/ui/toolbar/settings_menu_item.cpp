/*
 * Chooses the colours of a settings menu row and runs its action on the press, without waiting for
 * the release. Colours come from a free function of look, kind and hover state, which the row's
 * style() calls with its own values.
 */
#include "ui/toolbar/settings_menu_item.h"

#include <QMouseEvent>

namespace inkvale {

MenuRowStyle settingsMenuItemStyle(const ToolbarLook& look, bool destructive, bool hovered) {
    const QColor fill = hovered ? look.rowHoverFill() : QColor(Qt::transparent);
    if (destructive)
        return {.panel = look.panelBackground(),
                .fill = fill,
                .icon = ToolbarLook::destructive(),
                .label = ToolbarLook::destructive(),
                .weight = 400};
    return {.panel = look.panelBackground(),
            .fill = fill,
            .icon = look.settingsRowIconColor(),
            .label = look.rowLabelColor(),
            .weight = 400};
}

SettingsMenuItem::SettingsMenuItem(ToolbarIcon icon, const QString& label, std::function<void()> onTap,
                                   bool destructive, const ToolbarLook& look, QWidget* parent)
    : MenuRow(icon, label, parent), m_onTap(std::move(onTap)), m_destructive(destructive), m_look(look) {
    setCursor(Qt::PointingHandCursor);
    // Cannot move to the base constructor: style() is still pure virtual there, and the look and
    // the destructive flag it reads are not set yet.
    restyle();
}

void SettingsMenuItem::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (m_onTap) {
        const auto onTap = m_onTap; // the tap may close the menu and with it this row
        onTap();
    }
}

} // namespace inkvale
