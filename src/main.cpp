// Inkvale's entry point: brings the desktop services up in a fixed order, makes sure only one
// instance runs, and hands over to the overlay screen.
#include "base/command_line.h"
#include "base/log.h"
#include "base/log_file.h"
#include "base/version.h"
#include "inkvale_app.h"
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/app_files.h"
#include "platform/dbus/desktop_file_launcher.h"
#include "platform/dbus/kwin_compositing.h"
#include "platform/dbus/portal_global_shortcuts.h"
#include "platform/dbus/portal_screen_capture.h"
#include "platform/dbus/remote_control.h"
#include "platform/json_preferences_store.h"
#include "platform/posix/termination_signals.h"
#include "platform/qt/qt_display_facility.h"
#include "platform/qt/qt_image_clipboard.h"
#include "platform/qt/qt_platform_choice.h"
#include "platform/qt/qt_window_control.h"
#include "platform/routed_global_hotkeys.h"
#include "platform/unavailable_global_hotkeys.h"
#include "platform/wayland/wl_copy_clipboard.h"
#include "platform/x11/x11_compositor_watch.h"
#include "platform/x11/x11_global_hotkeys.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/x11_window_control.h"
#include "platform/xdg/xdg_autostart_entry.h"
#include "screens/hotkey_scope.h"
#include "screens/overlay_screen.h"
#include "screens/overlay_window.h"
#include "services/crash_reporter.h"
#include "services/multi_monitor_service.h"
#include "services/screenshot_service.h"
#include "services/single_instance_service.h"
#include "services/tray_service.h"
#include "services/websocket_bridge_service.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace inkvale {
namespace {

// Everything start-up makes, kept until the event loop ends and destroyed in reverse order
// (the preferences file writes what is still pending as it goes).
struct Program {
    QString platformNote; // written once the log file is open
    std::unique_ptr<LogFile> logFile;
    std::unique_ptr<TerminationSignals> termination;
    std::unique_ptr<QtDisplayFacility> displayFacility;
    std::unique_ptr<MultiMonitorService> displays;
    std::unique_ptr<OverlayWindow> window;
    std::unique_ptr<WindowControl> windowControl;
    std::unique_ptr<X11CompositorWatch> compositorWatch;
    std::unique_ptr<KWinCompositing> kwinCompositing;
    // Under Wayland with the portal: what the router below hands the shortcuts to.
    std::unique_ptr<GlobalHotkeyFacility> portalHotkeys;
    std::unique_ptr<GlobalHotkeyFacility> x11HotkeysBeside;
    std::unique_ptr<GlobalHotkeyFacility> hotkeys;
    std::unique_ptr<ScreenAreaCapture> screenArea;
    std::unique_ptr<X11CaptureExclusion> captureExclusion;
    std::unique_ptr<QtImageClipboard> clipboard;
    std::unique_ptr<ImageClipboard> waylandClipboard; // the X11 one and Wayland's, in a Wayland session
    std::unique_ptr<ScreenshotService> screenshots;
    std::unique_ptr<DesktopFileLauncher> fileLauncher;
    std::unique_ptr<SettingsState> settings;
    std::unique_ptr<WebSocketBridgeService> bridge;
    std::unique_ptr<CrashReporter> crashReporter;
    std::unique_ptr<InkvaleApp> app;
    std::unique_ptr<RemoteControlService> remoteControl;
    // An action from the command line: handed to the running instance, or done by this one
    // once it has started.
    std::optional<QString> pendingAction;
    QElapsedTimer sinceStart;
};

// The ids inkvale --action takes: every shortcut action the program performs itself. Hold to
// interact works only while held, and the browser mode's shortcut is the extension's.
QStringList commandLineActions() {
    QStringList ids;
    for (const ShortcutConfig& shortcut : defaultShortcutTable()) {
        if (shortcut.action != QLatin1String("hold_to_interact") &&
            shortcut.action != QLatin1String("toggle_browser_mode"))
            ids.append(shortcut.action);
    }
    return ids;
}

bool isWaylandSession() {
    return qgetenv("XDG_SESSION_TYPE") == "wayland";
}

// How long start-up waits for the desktop portal to say whether it binds shortcuts (it may have
// to be started first).
constexpr int portalProbeMs = 3000;

QString waylandShortcutsLimitation() {
    return QStringLiteral(
        "Shortcuts work here only while an Inkvale or other X11 window has the keyboard; "
        "for the rest, bind \u201cinkvale --action ID\u201d in the desktop's keyboard settings.");
}

// How long a second start waits for an instance that said it is quitting: saving a large
// drawing takes a moment, and giving up leaves the user with no Inkvale at all.
constexpr std::chrono::seconds takeOverWait{10};
// How long a command-line action waits for an instance that is still starting: 25 x 200 ms.
constexpr int startingInstanceTries = 25;
constexpr std::chrono::milliseconds startingInstancePause{200};

std::unique_ptr<WindowControl> makeWindowControl(OverlayWindow* window) {
    if (X11WindowControl::available()) {
        if (!X11WindowControl::compositorRunning())
            logLine(
                QStringLiteral("No compositing manager is running on this display: only what Inkvale draws "
                               "covers the desktop, and its edges are not smoothed"));
        return std::make_unique<X11WindowControl>(window);
    }
    return std::make_unique<QtWindowControl>(window);
}

// A plain function, not a lambda: the values it needs are kept in its own frame while it waits.
QCoro::Task<> releaseShared(WebSocketBridgeService* bridge, GlobalHotkeyFacility* keys,
                            std::shared_ptr<JsonPreferencesStore> store) {
    co_await bridge->stop();
    if (keys)
        keys->releaseAll();
    store->flush();
}

QCoro::Task<> startUp(Program& p) {
    // The log-in entry is only named here; the settings decide whether it exists. Its icon is the
    // installed theme icon, or the build tree's file when run from there.
    auto loginEntry = std::make_shared<XdgAutostartEntry>(
        QStringLiteral("Inkvale"), QCoreApplication::applicationFilePath(),
        findAppFiles(QCoreApplication::applicationDirPath()).iconName);

    if (p.pendingAction) {
        const RemoteAnswer answer = askRunningInstance(applicationId(), *p.pendingAction);
        // One that is quitting did not do it: this start takes over below, once its lock is free,
        // and does it then.
        if (answer.outcome != RemoteAnswer::Outcome::noInstance &&
            answer.outcome != RemoteAnswer::Outcome::quitting) {
            if (answer.outcome == RemoteAnswer::Outcome::refused)
                std::fprintf(stderr, "Inkvale did not do %s: %s\n", qPrintable(*p.pendingAction),
                             qPrintable(answer.message));
            QCoreApplication::exit(answer.outcome == RemoteAnswer::Outcome::done ? 0 : 1);
            co_return;
        }
    }
    if (!co_await SingleInstanceService::acquireLock()) {
        // The one running came forward: this start is done. One that is quitting (or does not
        // answer) is going away: take over once its lock is free, so one Inkvale runs after all.
        if (co_await SingleInstanceService::requestExistingInstanceFocus()) {
            int status = 0;
            if (p.pendingAction) {
                // The running one takes its name on the bus only once it is up, which may be a few
                // seconds after it started (the desktop portal's probe).
                RemoteAnswer answer;
                for (int tries = 0; tries < startingInstanceTries; ++tries) {
                    answer = askRunningInstance(applicationId(), *p.pendingAction);
                    if (answer.outcome != RemoteAnswer::Outcome::noInstance)
                        break;
                    co_await QCoro::sleepFor(startingInstancePause);
                }
                if (answer.outcome == RemoteAnswer::Outcome::noInstance)
                    std::fprintf(
                        stderr,
                        "Inkvale runs, but could not be reached over the session bus: %s was not done\n",
                        qPrintable(*p.pendingAction));
                else if (answer.outcome != RemoteAnswer::Outcome::done)
                    std::fprintf(stderr, "Inkvale did not do %s: %s\n", qPrintable(*p.pendingAction),
                                 qPrintable(answer.message));
                status = answer.outcome == RemoteAnswer::Outcome::done ? 0 : 1;
            }
            QCoreApplication::exit(status);
            co_return;
        }
        if (!co_await SingleInstanceService::waitForLock(takeOverWait)) {
            QCoreApplication::exit(0);
            co_return;
        }
        logLine(QStringLiteral("The running instance was quitting; this one takes over"));
    }
    p.logFile = std::make_unique<LogFile>(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                          QStringLiteral("/inkvale.log"));
    if (!p.platformNote.isEmpty())
        logLine(p.platformNote);

    p.window = std::make_unique<OverlayWindow>();
    QPointer<OverlayWindow> window = p.window.get();
    QObject::connect(window, &OverlayWindow::firstFramePainted, window, [&p] {
        logLine(QStringLiteral("Overlay shown: first frame after %1 ms").arg(p.sinceStart.elapsed()));
    });
    SingleInstanceService::FocusAction bringForward = [&p]() -> QCoro::Task<bool> {
        if (TrayService::instance().isQuitting())
            co_return false;
        if (co_await TrayService::instance().bringForward())
            co_return true;
        // Before the tray knows the window.
        if (p.windowControl) {
            p.windowControl->show();
            p.windowControl->focus();
        }
        co_return true;
    };
    // A named function, and not awaited (the server runs it on each request): g++ 12 destroys a lambda turned
    // into a std::function argument of an awaited call twice, which here released the window's weak reference
    // one time too many and corrupted the heap at exit.
    SingleInstanceService::startFocusServer(bringForward);

    p.windowControl = makeWindowControl(p.window.get());
    if (X11WindowControl::available()) {
        // A compositor can go away mid-talk (a crash, kwin suspending itself for a video): the
        // window then shows only what it draws, and blends again once one is back. The selection's
        // owner tells for every compositor; kwin also says on the bus, since it keeps the
        // selection while it does not composite.
        struct Compositing {
            bool owned = X11WindowControl::compositorRunning();
            std::optional<bool> kwinActive;
            bool running = owned;
        };
        auto compositing = std::make_shared<Compositing>();
        auto* x11 = static_cast<X11WindowControl*>(p.windowControl.get());
        const auto decide = [compositing, x11] {
            const bool running = compositing->owned && compositing->kwinActive.value_or(true);
            // Told also when nothing changed: the window's own first reading may be older.
            x11->setCompositorRunning(running);
            if (running == compositing->running)
                return;
            compositing->running = running;
            logLine(running ? QStringLiteral("A compositing manager runs again: the overlay is transparent")
                            : QStringLiteral(
                                  "The compositing manager went away: only what Inkvale draws covers the "
                                  "desktop, and its edges are not smoothed"));
        };
        p.compositorWatch = std::make_unique<X11CompositorWatch>([compositing, decide](bool owned) {
            compositing->owned = owned;
            decide();
        });
        p.kwinCompositing =
            std::make_unique<KWinCompositing>([compositing, decide](std::optional<bool> active) {
                compositing->kwinActive = active;
                decide();
            });
        p.kwinCompositing->start();
        p.compositorWatch->start();
    }
    // Under Wayland the compositor gives X11 key grabs only what goes to X11 windows: the
    // desktop's portal binds the shortcuts where it offers that.
    bool portalShortcuts = false;
    if (isWaylandSession()) {
        // Before any other call to the portal, which names the application from the first one.
        PortalGlobalShortcuts::registerApplication(QDBusConnection::sessionBus(), applicationId());
    }
    if (isWaylandSession())
        portalShortcuts =
            co_await PortalGlobalShortcuts::offered(QDBusConnection::sessionBus(), portalProbeMs);
    if (portalShortcuts && X11GlobalHotkeys::available()) {
        // The portal binds only what must work whatever window has the keyboard: the others are
        // wanted only while the overlay has it, where the X11 grabs work, and binding them through
        // the portal each time the overlay comes into use would have the desktop ask each time.
        logLine(
            QStringLiteral("Wayland session: the shortcut that toggles drawing is bound through the desktop "
                           "portal; the others work while Inkvale has the keyboard"));
        p.portalHotkeys = std::make_unique<PortalGlobalShortcuts>();
        p.x11HotkeysBeside = std::make_unique<X11GlobalHotkeys>();
        p.hotkeys = std::make_unique<RoutedGlobalHotkeys>(*p.portalHotkeys, *p.x11HotkeysBeside,
                                                          QSet<QString>{alwaysOnShortcutAction()});
    } else if (portalShortcuts) {
        logLine(QStringLiteral("Wayland session: shortcuts are bound through the desktop portal"));
        p.hotkeys = std::make_unique<PortalGlobalShortcuts>();
    } else if (X11GlobalHotkeys::available()) {
        auto keys = std::make_unique<X11GlobalHotkeys>();
        if (isWaylandSession()) {
            keys->setLimitation(waylandShortcutsLimitation());
            logLine(QStringLiteral("Wayland session without global shortcuts in the desktop portal: ") +
                    waylandShortcutsLimitation());
        }
        p.hotkeys = std::move(keys);
    } else {
        p.hotkeys = std::make_unique<UnavailableGlobalHotkeys>();
    }
    // Global key grabs die with the process that made them; quitting lets go of them earlier, for
    // an instance that takes over.
    GlobalHotkeyFacility* sharedHotkeys = p.hotkeys.get();
    TrayService::instance().init();

    p.displayFacility = std::make_unique<QtDisplayFacility>(
        X11WindowControl::available() ? std::function<QSize()>(&X11WindowControl::rootSize)
                                      : std::function<QSize()>());
    p.displays = std::make_unique<MultiMonitorService>(*p.displayFacility);
    TrayService::instance().attachWindow(*p.windowControl, *p.displays);
    QRect bounds(0, 0, 1920, 1080);
    try {
        bounds = p.displays->getTotalBounds().toRectF().toAlignedRect();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error measuring the displays: ") + QString::fromUtf8(e.what()));
    }
    p.window->runSetup(bounds, *p.windowControl); // not awaited

    auto store = std::make_shared<JsonPreferencesStore>(JsonPreferencesStore::defaultFilePath());
    p.settings = std::make_unique<SettingsState>(SettingsEnvironment{
        .obtainStore = [store] { return store; },
        .loginRegistration = loginEntry,
    });
    p.settings->loadSettings();

    p.bridge = std::make_unique<WebSocketBridgeService>();
    if (p.settings->values().enableBrowserExtension)
        co_await p.bridge->start();
    SettingsState* settings = p.settings.get();
    WebSocketBridgeService* bridge = p.bridge.get();
    QObject::connect(settings, &SettingsState::changed, bridge, [settings, bridge] {
        // Unguarded on purpose: both do nothing when there is nothing to do, and a bridge still
        // stopping counts as running, so a guard would drop "on again" said during the stop.
        if (settings->values().enableBrowserExtension)
            bridge->start();
        else
            bridge->stop();
    });

    // Consent is read as each item leaves, so switching it takes effect without a restart.
    p.crashReporter = std::make_unique<CrashReporter>(CrashReporterOptions{
        .endpoint = CrashReporter::buildEndpoint(),
        .consent = [settings] { return settings->values().sendCrashData; },
    });
    p.crashReporter->installHandlers();
    p.crashReporter->sendPending(); // not awaited: the network must not hold the overlay back
    const auto startUpTransaction = p.crashReporter->startTransaction(QStringLiteral("start-up"));

    // In a Wayland session XWayland refuses the root window's pixels: the desktop's portal takes
    // the pictures, and waiting for the overlay to leave the screen cannot look at pixels.
    const bool wayland = isWaylandSession();
    if (wayland) {
        logLine(QStringLiteral("Wayland session: screen pictures are taken through the desktop portal"));
        // XWayland hands the compositor no input region for an X11 window: the whole overlay
        // takes the pointer from native windows, whatever its shape lets through to X11 ones.
        logLine(QStringLiteral(
            "Wayland session: with the cursor tool, clicks outside the toolbar reach X11 windows beneath the "
            "overlay but not Wayland windows (XWayland gives the compositor no input region); to use a "
            "Wayland "
            "window, choose Hide in the toolbar's menu, and bring Inkvale back with \u201cinkvale "
            "--toggle\u201d "
            "or its tray icon"));
        p.screenArea = std::make_unique<PortalScreenAreaCapture>(&X11WindowControl::rootSize);
    } else {
        p.screenArea = std::make_unique<X11ScreenAreaCapture>();
    }
    p.captureExclusion = std::make_unique<X11CaptureExclusion>(p.window.get(), !wayland);
    p.clipboard = std::make_unique<QtImageClipboard>();
    if (wayland)
        p.waylandClipboard = std::make_unique<WlCopyClipboard>(*p.clipboard);
    p.screenshots = std::make_unique<ScreenshotService>(ScreenshotServiceEnvironment{
        .displays = *p.displays,
        .screen = *p.screenArea,
        .exclusion = *p.captureExclusion,
        .clipboard = p.waylandClipboard ? *p.waylandClipboard : static_cast<ImageClipboard&>(*p.clipboard),
    });
    p.fileLauncher = std::make_unique<DesktopFileLauncher>();

    p.app = std::make_unique<InkvaleApp>(*p.settings, *p.bridge);
    p.app->setScreenshots(p.screenshots.get(), p.screenshots.get(), p.fileLauncher.get());
    OverlayWindow* w = p.window.get();
    WindowControl* control = p.windowControl.get();
    p.app->run(*p.window, *p.windowControl, *p.hotkeys, *p.displays,
               ShutdownSteps{
                   .beginQuitting = [] { TrayService::instance().setQuitting(); },
                   .hideWindow = [control] { control->hide(); },
                   .shouldSaveContent = [settings] { return settings->values().rememberContentAfterExit; },
                   .saveContent = [app = p.app.get()] { return app->workspace().saveContent(); },
                   .releaseShared = [bridge, sharedHotkeys,
                                     store] { return releaseShared(bridge, sharedHotkeys, store); },
                   .releaseLock = [] { return SingleInstanceService::releaseLock(); },
                   .destroyWindow = [w] { w->setScreen(nullptr); },
                   .exitProcess = [](int code) { QCoreApplication::exit(code); },
               });

    InkvaleApp* app = p.app.get();
    OverlayController& controller = app->screen()->controller();
    const auto perform = [&controller](const QString& action) {
        const auto it = controller.hotkeyActions().constFind(action);
        if (it == controller.hotkeyActions().constEnd())
            return RemoteControlService::Result::unknown;
        // Its actions do nothing once quitting has begun; a new start does this one instead.
        if (TrayService::instance().isQuitting())
            return RemoteControlService::Result::quitting;
        (*it)();
        return RemoteControlService::Result::done;
    };
    p.remoteControl = std::make_unique<RemoteControlService>(applicationId(), perform);
    p.remoteControl->start();
    // Started for a command-line action: done once the overlay is up, as the running one would.
    if (const std::optional<QString> action = std::exchange(p.pendingAction, std::nullopt)) {
        const auto performPending = [perform, action = *action] {
            if (perform(action) == RemoteControlService::Result::unknown)
                logLine(QStringLiteral("Unknown action from the command line: ") + action);
        };
        if (controller.isInitialized())
            performPending();
        else
            QObject::connect(&controller, &OverlayController::initialized, &controller, performPending,
                             Qt::SingleShotConnection);
    }
    // Start-up ends when the overlay has drawn its first frame and loaded a kept drawing.
    CrashReporter* reporter = p.crashReporter.get();
    QObject::connect(&app->screen()->controller(), &OverlayController::initialized, reporter,
                     [reporter, startUpTransaction] { reporter->finishTransaction(startUpTransaction); });
}

} // namespace
} // namespace inkvale

int main(int argc, char** argv) {
    // Qt sees only the program name and the back end chosen here; the rest of the command line
    // is ours.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const inkvale::CommandLine command = inkvale::parseCommandLine(arguments, inkvale::commandLineActions());
    switch (command.kind) {
    case inkvale::CommandLine::Kind::help:
        std::fputs(qPrintable(inkvale::commandLineHelp(inkvale::commandLineActions())), stdout);
        return 0;
    case inkvale::CommandLine::Kind::version:
        std::printf("Inkvale %s\n", qPrintable(inkvale::programVersion()));
        return 0;
    case inkvale::CommandLine::Kind::invalid:
        std::fprintf(stderr, "inkvale: %s\n", qPrintable(command.error));
        return inkvale::invalidCommandLineStatus;
    case inkvale::CommandLine::Kind::action:
    case inkvale::CommandLine::Kind::run:
        break;
    }
    QElapsedTimer sinceLaunch; // start-up is timed from here to the overlay's first frame
    sinceLaunch.start();
    const inkvale::QtPlatformChoice platform = inkvale::chooseQtPlatform({
        .sessionType = qgetenv("XDG_SESSION_TYPE"),
        .requestedPlatform = qgetenv("QT_QPA_PLATFORM"),
        .x11Display = qgetenv("DISPLAY"),
    });
    // Handed to Qt as its -platform option rather than through QT_QPA_PLATFORM: the environment
    // passes on to the programs we start (a browser, a file manager), which must keep their own
    // Wayland back end.
    QByteArray platformOption("-platform");
    QByteArray platformName = platform.platform;
    std::vector<char*> qtArgv{argv[0]};
    if (!platformName.isEmpty())
        qtArgv.insert(qtArgv.end(), {platformOption.data(), platformName.data()});
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArgv.size()) - 1;
    inkvale::XcbRepaintsThroughSocket repaintsThroughSocket;
    QApplication application(qtArgc, qtArgv.data());
    repaintsThroughSocket.applicationMade();
    QCoreApplication::setApplicationName(QStringLiteral("Inkvale"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Inkvale"));
    QGuiApplication::setDesktopFileName(inkvale::applicationId()); // the installed desktop entry
    // Whether Inkvale starts with the session is its log-in entry's to say. A session manager
    // that restored it as well would start it after the user turned that off, and with Qt's own
    // options, which Inkvale's command line refuses.
    QObject::connect(&application, &QGuiApplication::saveStateRequest, &application,
                     [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    // The tray keeps the program alive while the overlay is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    inkvale::Program program;
    if (command.kind == inkvale::CommandLine::Kind::action)
        program.pendingAction = command.action;
    program.platformNote = platform.note;
    program.sinceStart = sinceLaunch;
    program.termination = std::make_unique<inkvale::TerminationSignals>();
    // Logout and kill take the close request's path, so the drawing is saved; before the overlay
    // exists there is nothing to save.
    QObject::connect(program.termination.get(), &inkvale::TerminationSignals::terminationRequested,
                     &application, [&program] {
                         if (program.app && program.app->screen())
                             program.app->screen()->controller().onWindowClose();
                         else
                             QCoreApplication::exit(0);
                     });
    // Inside the event loop, so that quitting during start-up (a second instance) takes effect.
    QTimer::singleShot(0, &application, [&program] { inkvale::startUp(program); });
    const int status = QApplication::exec();
    program.app.reset();
    return status;
}
