#include "services/tray_service.h"

#include "base/log.h"
#include "platform/app_files.h"
#include "platform/window_control.h"
#include "services/multi_monitor_service.h"
#include "services/tray_icon_path.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace inkvale {
namespace {

// Resumes the awaiting coroutine in a later turn of the event loop, behind every event posted
// before it, so values emitted before the wait reach their listeners first. Posted to the
// application object, which outlives any service; the coroutine checks its owner itself.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

TrayService& TrayService::instance() {
    // Lives as long as the process: the icon must not vanish while anything still runs.
    static TrayService* service = new TrayService(TrayServiceOptions{
        .executableDir = QCoreApplication::applicationDirPath(),
    });
    return *service;
}

TrayService::TrayService(TrayServiceOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {}

TrayService::~TrayService() = default;

void TrayService::init() {
    if (m_initialized)
        return;
    m_initialized = true;

    if (m_options.createSystemTrayIcon) {
        m_trayIcon = std::make_unique<QSystemTrayIcon>();
        connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, &TrayService::handleActivation);
        // Qt docks the icon as soon as a tray host appears, so a missing one is not fatal.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            logLine(QStringLiteral("No system tray is available: the tray icon will appear when one starts"));
    }
    loadIcon();
    m_toolTip = QStringLiteral("Inkvale");
    buildMenu();
    updateContextMenuState(false, true);
    if (m_trayIcon) {
        m_trayIcon->setIcon(m_icon);
        m_trayIcon->setToolTip(m_toolTip);
        // Qt pops this menu up on a right click (and exports it to a StatusNotifierItem host),
        // so the service never pops it up itself: that would show it twice.
        m_trayIcon->setContextMenu(m_menu.get());
        if (!m_icon.isNull())
            m_trayIcon->show();
    }
}

void TrayService::attachWindow(WindowControl& window, const MultiMonitorService& displays) {
    m_window = &window;
    m_displays = &displays;
}

void TrayService::loadIcon() {
    const AppFiles files = findAppFiles(m_options.executableDir);
    // Installed, the icon theme holds our icon at every size a tray may ask for, and a
    // StatusNotifierItem host is handed its name instead of a picture. A prefix the desktop does
    // not search still has the icon file in the program's data folder.
    if (files.installed) {
        const QIcon themed = QIcon::fromTheme(files.iconName);
        if (!themed.isNull()) {
            logLine(QStringLiteral("Using tray icon from the icon theme: ") + files.iconName);
            m_icon = themed;
            return;
        }
    }
    const TrayIconChoice choice =
        chooseTrayIconPath(m_options.executableDir, files.assetDir,
                           [](const QString& path) { return QFileInfo(path).isFile(); });
    if (!choice.found) {
        logLine(QStringLiteral("Tray icon not found in any of: [") +
                choice.candidates.join(QStringLiteral(", ")) + u']');
    }
    logLine(QStringLiteral("Using tray icon path: ") + choice.path);

    // QIcon accepts any path without complaint (and then draws nothing), so the file is read
    // first to learn whether it holds a picture at all.
    QImageReader reader(choice.resolvedPath);
    QString error;
    if (!reader.canRead()) {
        error = QStringLiteral("cannot read %1: %2").arg(choice.resolvedPath, reader.errorString());
    } else {
        QIcon icon(choice.resolvedPath);
        if (icon.availableSizes().isEmpty())
            error = QStringLiteral("no picture in %1").arg(choice.resolvedPath);
        else
            m_icon = icon;
    }
    if (!error.isEmpty())
        logLine(QStringLiteral("Failed to set tray icon: ") + error);
}

void TrayService::buildMenu() {
    m_menu = std::make_unique<QMenu>();
    for (const TrayMenuItem which : trayMenuItems) {
        auto* item = m_menu->addAction(QString());
        item->setData(trayMenuItemKey(which));
        connect(item, &QAction::triggered, this, [this, which] { handleMenuItem(which); });
        m_items.append(item);
    }
}

void TrayService::updateContextMenuState(bool toolbarCollapsed, bool toolbarHorizontal) {
    m_toolbarCollapsed = toolbarCollapsed;
    m_toolbarHorizontal = toolbarHorizontal;
    if (!m_menu)
        return;
    const QString labels[] = {
        toolbarCollapsed ? QStringLiteral("Expand Toolbar") : QStringLiteral("Collapse Toolbar"),
        toolbarHorizontal ? QStringLiteral("Switch to Vertical") : QStringLiteral("Switch to Horizontal"),
        QStringLiteral("Locate Toolbar"),
        m_appVisible ? QStringLiteral("Hide Toolbar") : QStringLiteral("Show Toolbar"),
        QStringLiteral("Settings"),
        QStringLiteral("Quit"),
    };
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_items[i]->setText(labels[i]);
        m_items[i]->setEnabled(true);
    }
}

void TrayService::emitLater(TrayAction value) {
    QMetaObject::invokeMethod(
        this, [this, value] { emit action(value); }, Qt::QueuedConnection);
}

bool TrayService::windowAttached() {
    if (m_window)
        return true;
    if (!m_loggedMissingWindow) {
        m_loggedMissingWindow = true;
        logLine(QStringLiteral("Tray action ignored: the overlay window does not exist yet"));
    }
    return false;
}

namespace {
// Nobody awaits what a click on the icon or its menu starts, so its failure is told here.
QCoro::Task<> loggingFailure(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Tray action failed: ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

QCoro::Task<> TrayService::toggleAppVisibility() {
    return m_appVisible ? hideApp() : showApp();
}

QCoro::Task<> TrayService::hideApp() {
    if (!windowAttached())
        co_return;
    QPointer<TrayService> self(this);
    m_appVisible = false;
    emitLater(TrayAction::appHidden);
    co_await NextTurn{};
    if (!self)
        co_return;
    m_window->hide();
    emitLater(TrayAction::refreshTrayMenu);
}

QCoro::Task<> TrayService::showApp() {
    if (!windowAttached())
        co_return;
    QPointer<TrayService> self(this);
    m_appVisible = true;
    emitLater(TrayAction::appShown);
    co_await NextTurn{};
    if (!self || m_quitting)
        co_return;
    m_window->show();
    m_window->focus();
    const QSizeF size = m_displays->getTotalSize();
    const QPointF offset = m_displays->getTotalOffset();
    m_window->setBounds(QRectF(offset, size).toAlignedRect());
    m_window->setAlwaysOnTop();
    emitLater(TrayAction::refreshTrayMenu);
}

QCoro::Task<bool> TrayService::bringForward() {
    if (!m_window)
        co_return false;
    if (m_quitting)
        co_return true;
    if (!m_appVisible) {
        co_await showApp();
        co_return true;
    }
    m_window->show();
    m_window->focus();
    co_return true;
}

void TrayService::handleActivation(QSystemTrayIcon::ActivationReason reason) {
    // The quitting overlay is hidden, and this service may still believe it shown: a click
    // would show it again for the rest of the save.
    if (m_quitting)
        return;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick:
        break;
    case QSystemTrayIcon::Context:
        showMenuIfNobodyDid();
        return;
    case QSystemTrayIcon::MiddleClick: // nothing to do
    case QSystemTrayIcon::Unknown:
        return;
    }
    if (!windowAttached())
        return;
    if (m_appVisible) {
        // Brought forward where it is: the bounds stay as they are.
        m_window->show();
        m_window->focus();
    } else {
        loggingFailure(showApp()); // not awaited: the click's own value goes out behind "app_shown"
    }
    emitLater(TrayAction::trayIconClick);
}

void TrayService::showMenuIfNobodyDid() {
    // An XEmbed tray (trayer, tint2) has Qt show the menu on the press itself, and a
    // StatusNotifierItem host that reads the exported menu shows it on its own without asking.
    // A host that asks (swaybar sends ContextMenu) gets nothing unless we show it: looked at in
    // the next turn, once Qt has done whatever it does for the click.
    QTimer::singleShot(0, this, [this] {
        if (m_menu && !m_menu->isVisible() && !m_quitting)
            m_menu->popup(QCursor::pos());
    });
}

void TrayService::handleMenuItem(TrayMenuItem item) {
    if (m_quitting)
        return;
    switch (item) {
    case TrayMenuItem::toggleVisibility:
        loggingFailure(toggleAppVisibility()); // hiding and showing emit their own values
        return;
    case TrayMenuItem::toggleToolbar:
        emitLater(TrayAction::toggleToolbar);
        return;
    case TrayMenuItem::toggleOrientation:
        emitLater(TrayAction::toggleOrientation);
        return;
    case TrayMenuItem::locateToolbar:
        emitLater(TrayAction::locateToolbar);
        return;
    case TrayMenuItem::openSettings:
        emitLater(TrayAction::openSettings);
        return;
    case TrayMenuItem::exit:
        emitLater(TrayAction::exit);
        return;
    }
}

} // namespace inkvale
