/*
 * Maps tray actions and menu items to fixed strings; both functions can return the same one, such
 * as "exit", so a string alone does not tell which kind it names.
 */
#include "services/tray_action.h"

namespace inkvale {

QString trayActionName(TrayAction action) {
    // There is no default case, so a compiler that checks enum switches can point out an
    // enumerator without a name.
    switch (action) {
    case TrayAction::toggleToolbar:
        return QStringLiteral("toggle_toolbar");
    case TrayAction::toggleOrientation:
        return QStringLiteral("toggle_orientation");
    case TrayAction::locateToolbar:
        return QStringLiteral("locate_toolbar");
    case TrayAction::openSettings:
        return QStringLiteral("open_settings");
    case TrayAction::exit:
        return QStringLiteral("exit");
    case TrayAction::appHidden:
        return QStringLiteral("app_hidden");
    case TrayAction::appShown:
        return QStringLiteral("app_shown");
    case TrayAction::trayIconClick:
        return QStringLiteral("tray_icon_click");
    case TrayAction::refreshTrayMenu:
        return QStringLiteral("refresh_tray_menu");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

QString trayMenuItemKey(TrayMenuItem item) {
    switch (item) {
    case TrayMenuItem::toggleToolbar:
        return QStringLiteral("toggle_toolbar");
    case TrayMenuItem::toggleOrientation:
        return QStringLiteral("toggle_orientation");
    case TrayMenuItem::locateToolbar:
        return QStringLiteral("locate_toolbar");
    // No action shares this key: choosing the item leads to "app_hidden" or "app_shown", depending
    // on the current state.
    case TrayMenuItem::toggleVisibility:
        return QStringLiteral("toggle_visibility");
    case TrayMenuItem::openSettings:
        return QStringLiteral("open_settings");
    case TrayMenuItem::exit:
        return QStringLiteral("exit");
    }
    return {};
}

} // namespace inkvale
