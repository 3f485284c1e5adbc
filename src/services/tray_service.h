#pragma once

#include "services/tray_action.h"

#include <QCoro/QCoroTask>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;

namespace inkvale {

class MultiMonitorService;
class WindowControl;

struct TrayServiceOptions {
    // The running program's folder: the icon is looked for there (see tray_icon_path.h).
    QString executableDir;
    // false in tests: everything but the icon on the desktop itself.
    bool createSystemTrayIcon = true;
};

// The icon in the desktop's tray and its menu. It does not act on the drawing or the settings:
// what the user picks becomes a TrayAction on action(), which the overlay's controller handles.
// Only hiding and showing the overlay window are done here.
//
// Values are delivered in a later turn of the event loop, in the order they were emitted, so a
// listener sees them after the operation that emitted them has gone on. Hiding and showing
// likewise make their window calls in a later turn, after the "app_hidden" / "app_shown" value:
// a left click on a hidden overlay therefore reports "app_shown", "tray_icon_click", then
// "refresh_tray_menu" once the window is back, and two operations started in one turn touch
// the window in the order they were started.
//
// On X11 Qt docks the icon with any tray host (XEmbed), also one that starts after us, and shows
// the context menu itself on a right click; a StatusNotifierItem host shows the exported menu.
class TrayService : public QObject {
    Q_OBJECT
public:
    // The program's one service: made on first use (after the application object), never
    // destroyed.
    static TrayService& instance();

    explicit TrayService(TrayServiceOptions options, QObject* parent = nullptr);
    ~TrayService() override;

    // Once, at start-up: the icon (when asked for in the options), its picture and tooltip, and
    // the menu for an expanded, horizontal toolbar. Later calls do nothing.
    void init();
    // The overlay window to hide and show, and the displays it must cover again when shown.
    // Until then showing and hiding do nothing. Both must outlive this service or be replaced.
    void attachWindow(WindowControl& window, const MultiMonitorService& displays);

    // Relabels the menu from the two flags and isAppVisible(). The menu and its items stay the
    // same objects, so a menu that is open just changes its text.
    void updateContextMenuState(bool toolbarCollapsed, bool toolbarHorizontal);
    bool isToolbarCollapsed() const { return m_toolbarCollapsed; }
    bool isToolbarHorizontal() const { return m_toolbarHorizontal; }

    // Whether this service believes the overlay is shown; only hideApp and showApp change it.
    bool isAppVisible() const { return m_appVisible; }
    QCoro::Task<> toggleAppVisibility();
    QCoro::Task<> hideApp();
    // Shows and focuses the window, spreads it over every display again (they may have changed
    // while it was hidden) and keeps it above other windows.
    QCoro::Task<> showApp();
    // Another start of the program asks for this one. The overlay comes forward; when the tray
    // hid it, through showApp, so that its shortcuts, the menu's label and its bounds follow.
    // Nothing while quitting: the window is on its way out. Answers false without a window.
    QCoro::Task<bool> bringForward();

    // What the desktop reports about the icon. A left click (or a double click, which the desktop
    // sends in place of the second press) shows the overlay; the right button shows the menu
    // (Qt or the host does, or we do when the host asks); the middle button does nothing.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);
    // The right button's menu, shown where the pointer is when the host asked us to show it.
    void showMenuIfNobodyDid();
    void handleMenuItem(TrayMenuItem item);

    // The program is quitting (a save may take a while): from now on clicks on the icon and its
    // menu do nothing, and a show still waiting for its turn does not happen. There is no way
    // back: the process ends.
    void setQuitting() { m_quitting = true; }
    bool isQuitting() const { return m_quitting; }

    // Null until init().
    QMenu* contextMenu() const { return m_menu.get(); }
    // Null when no icon could be loaded.
    const QIcon& icon() const { return m_icon; }
    const QString& toolTip() const { return m_toolTip; }

signals:
    void action(inkvale::TrayAction value);

private:
    void emitLater(TrayAction value);
    bool windowAttached();
    void buildMenu();
    void loadIcon();

    TrayServiceOptions m_options;
    WindowControl* m_window = nullptr;
    const MultiMonitorService* m_displays = nullptr;
    bool m_initialized = false;
    bool m_loggedMissingWindow = false;
    bool m_appVisible = true;
    bool m_quitting = false;
    bool m_toolbarCollapsed = false;
    bool m_toolbarHorizontal = true;
    QIcon m_icon;
    QString m_toolTip;
    std::unique_ptr<QMenu> m_menu;
    QList<QAction*> m_items; // owned by the menu, in menu order
    // Declared after the menu: goes first, while the menu it shows still exists.
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
};

} // namespace inkvale
