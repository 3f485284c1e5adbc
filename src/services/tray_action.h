#pragma once

#include <QString>

namespace inkvale {

// What the tray tells the overlay, in one stream so that the order holds between them.
enum class TrayAction {
    // Commands: menu items the overlay carries out.
    toggleToolbar,
    toggleOrientation,
    locateToolbar,
    openSettings,
    exit,
    // Notices: what the tray did itself.
    appHidden,
    appShown,
    trayIconClick,
    refreshTrayMenu,
};

// The items of the tray's menu, top to bottom.
enum class TrayMenuItem {
    toggleToolbar,
    toggleOrientation,
    locateToolbar,
    toggleVisibility, // done by the tray itself: it hides or shows the window
    openSettings,
    exit,
};

inline constexpr TrayMenuItem trayMenuItems[] = {
    TrayMenuItem::toggleToolbar,    TrayMenuItem::toggleOrientation, TrayMenuItem::locateToolbar,
    TrayMenuItem::toggleVisibility, TrayMenuItem::openSettings,      TrayMenuItem::exit,
};

// Short names ("toggle_toolbar", "app_hidden", ...) for logs and tests.
QString trayActionName(TrayAction action);
// The key each item of the menu carries as its data.
QString trayMenuItemKey(TrayMenuItem item);

} // namespace inkvale
