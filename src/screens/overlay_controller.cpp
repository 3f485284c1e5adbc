#include "screens/overlay_controller.h"

#include "base/log.h"
#include "models/frame_callbacks.h"
#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/window_control.h"
#include "screens/bridge_actions.h"
#include "screens/overlay_geometry.h"
#include "services/hotkey_service.h"
#include "services/multi_monitor_service.h"
#include "services/tray_service.h"
#include "services/websocket_bridge_service.h"

#include <QGuiApplication>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>

namespace inkvale {

namespace {
QString boolText(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Until the kept drawing has been loaded, the overlay shows less than the file holds: saving
// then would replace the user's drawing with an empty one.
ShutdownSteps savingOnlyOnceLoaded(ShutdownSteps steps, const bool& loaded) {
    // The old callback is copied into the lambda before the new one replaces it. loaded is held by
    // reference because it is still false when the steps are built and must be read at shutdown. A
    // missing callback counts as no wish to save.
    steps.shouldSaveContent = [wanted = steps.shouldSaveContent, &loaded] {
        return loaded && wanted && wanted();
    };
    return steps;
}
} // namespace

OverlayController::OverlayController(OverlayEnvironment env, QObject* parent)
    : QObject(parent), m_env(std::move(env)),
      m_clickThrough(m_env.workspace, m_env.settings, m_ui, m_env.window,
                     ClickThroughController::Hooks{
                         .rebuild = [this] { rebuild(); },
                         .syncHotkeyScope = [this](bool force) { syncHotkeyScope(force); },
                     },
                     m_env.clock, m_env.timing),
      m_shutdown(savingOnlyOnceLoaded(m_env.shutdown, m_contentLoaded)),
      m_keyboard(m_env.workspace, m_env.settings, m_ui,
                 KeyboardController::Hooks{
                     .updateClickThrough = [this] { m_clickThrough.updateClickThrough(); },
                     .queryModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); },
                 }),
      m_settingsBinding(m_env.workspace, m_env.settings),
      m_screenshots(m_ui, m_env.settings, m_env.screenshots, m_env.files, m_env.bars,
                    ScreenshotFlows::Hooks{
                        .isMounted = [this] { return m_mounted; },
                        .rebuild = [this] { rebuild(); },
                        .updateClickThrough = [this] { return updateClickThroughOnServer(); },
                        .settleScreen = [this] { return settleScreen(); },
                    }) {
    QPointer<OverlayController> self(this);
    m_hotkeyActions = buildHotkeyActions({
        .workspace = m_env.workspace,
        .settings = m_env.settings,
        .takeScreenshot = [this] { takeScreenshot(); },
        .takeRegionScreenshot = [this] { takeRegionScreenshot(); },
        .toggleWhiteboard = [this] { toggleWhiteboard(); },
    });
    // A hotkey may fire while the screen is going away; then it does nothing.
    m_hotkeyActions.insert(QStringLiteral("toggle_drawing"), [this] { toggleDrawing(); });
    for (auto& action : m_hotkeyActions)
        action = [self, run = std::move(action)] {
            if (self && self->m_mounted)
                run();
        };
    // Two sets on one facility: the presenter's toggle whenever the program runs, every other
    // shortcut only while the overlay is in use (bare keys such as "m" and Ctrl+Z belong to the
    // slides otherwise).
    HotkeyActionTable scoped = m_hotkeyActions;
    HotkeyActionTable always;
    always.insert(alwaysOnShortcutAction(), scoped.take(alwaysOnShortcutAction()));
    auto service = std::make_shared<HotkeyService>(m_env.hotkeys, std::move(scoped), &m_shortcutRefusals);
    auto presenter = std::make_shared<HotkeyService>(m_env.hotkeys, std::move(always), &m_shortcutRefusals);
    service->setSettings(&m_env.settings);
    presenter->setSettings(&m_env.settings);
    m_hotkeyScope = std::make_unique<HotkeyScope>(
        std::move(service), [this] { return shouldEnableScopedHotkeys(hotkeyScopeInputs()); });
    // Aside only while a shortcut is recorded, which must see every key.
    m_presenterScope = std::make_unique<HotkeyScope>(
        std::move(presenter), [this] { return m_mounted && !m_ui.isRecordingShortcut; });
    m_env.hotkeys.setPressedHandler([self](const QString& id) {
        if (self && !self->m_hotkeyScope->service().handlePressed(id))
            self->m_presenterScope->service().handlePressed(id);
    });
}

OverlayController::~OverlayController() {
    dispose();
    m_env.hotkeys.setPressedHandler({});
}

void OverlayController::setUp() {
    if (m_mounted)
        return;
    // Set before the steps below: syncHotkeyScope and rebuild do nothing while it is false, so the
    // first sync would be lost.
    m_mounted = true;
    auto& ws = m_env.workspace;
    auto& settings = m_env.settings;

    // The window's events (close, focus, blur, restore) reach us through the screen.
    m_connections << connect(&m_env.tray, &TrayService::action, this, &OverlayController::handleTrayAction);

    QPointer<OverlayController> self(this);
    m_keyboard.watchApplicationKeys();

    m_connections << connect(&ws.pen(), &DrawingPen::changed, this, &OverlayController::handleStateChange);
    m_connections << connect(&ws.chrome(), &OverlayChrome::changed, this,
                             &OverlayController::handleStateChange);
    m_connections << connect(&settings, &SettingsState::changed, this, &OverlayController::onSettingsChanged);
    m_settingsBinding.start();

    auto firstFrame = [self] {
        if (self && self->m_mounted)
            self->initializeAfterFirstFrame();
    };
    // Without frame callbacks the work is queued on the event loop instead, so it still runs after
    // setUp has returned.
    if (m_env.frames)
        m_env.frames->afterNextFrame(firstFrame);
    else
        QMetaObject::invokeMethod(this, firstFrame, Qt::QueuedConnection);

    syncHotkeyScope();

    m_connections << connect(&m_env.bridge, &WebSocketBridgeService::changed, this,
                             &OverlayController::onBridgeChanged);
    // The bridge lives outside this controller, so its callbacks hold a guarded pointer and can
    // ask whether the screen is still mounted.
    m_env.bridge.setCallbacks(makeBridgeActions(
        ws,
        [self](int tab) {
            if (self)
                self->openSettingsTab(tab);
        },
        [self] { return self && self->m_mounted; }));

    m_clickThrough.startCursorPoll();
    if (m_env.displays)
        m_env.displays->onDisplaysChanged([self] {
            if (self)
                self->onDisplaysChanged();
        });
}

QCoro::Task<> OverlayController::initializeAfterFirstFrame() {
    QPointer<OverlayController> self(this);
    m_settingsBinding.applyAll();
    keepToolbarOnDisplays();
    const bool remember = m_env.settings.values().rememberContentAfterExit;
    if (remember)
        co_await m_env.workspace.loadContent();
    if (!self)
        co_return;
    // Taken in: from now on a save keeps it, even while the regions' still is still awaited.
    m_contentLoaded = true;
    if (remember)
        co_await m_env.workspace.freezeLoadedRegions();
    if (!self)
        co_return;
    m_initialized = true;
    emit initialized();
}

void OverlayController::dispose() {
    if (!m_mounted)
        return;
    m_mounted = false;
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_clickThrough.dispose();
    m_keyboard.dispose();
    // Not awaited: the hotkeys go even if the screen is gone by the time the desktop answers.
    m_hotkeyScope->dispose();
    m_presenterScope->dispose();
    m_settingsBinding.stop();
    m_env.bridge.setCallbacks({});
    if (m_env.displays)
        m_env.displays->onDisplaysChanged({});
}

void OverlayController::handleStateChange() {
    if (!m_mounted)
        return;
    m_clickThrough.updateClickThrough();
    syncHotkeyScope();
}

void OverlayController::onSettingsChanged() {
    if (!m_mounted)
        return;
    // Also while the first registration runs: it may have read the shortcuts before this edit.
    if (m_mounted) {
        m_hotkeyScope->syncHotkeyScope(m_hotkeyScope->isRegistered() || m_hotkeyScope->isSyncRunning());
        m_presenterScope->syncHotkeyScope(m_presenterScope->isRegistered() ||
                                          m_presenterScope->isSyncRunning());
    }
    rebuild();
}

void OverlayController::onBridgeChanged() {
    if (!m_mounted)
        return;
    // The bridge's state is no input of the hotkey rule, so only click-through is updated here,
    // with no hotkey sync.
    logLine(QStringLiteral("[OverlayScreen] Bridge state changed — browserDrawMode: ") +
            boolText(m_env.bridge.browserDrawMode()) + QStringLiteral(", connected: ") +
            boolText(m_env.bridge.connectedClients() > 0));
    m_clickThrough.updateClickThrough();
}

void OverlayController::openSettingsTab(int tab) {
    if (!m_mounted)
        return;
    // With the cursor tool the hotkey rule asks for the pointer over the interface or an open
    // pop-up, so the drawing shortcuts step back while the user works in the settings.
    m_env.workspace.setTool(DrawingTool::cursor);
    m_ui.settingsInitialTab = tab;
    m_ui.isSettingsOpen = true;
    rebuild();
    m_clickThrough.updateClickThrough();
}

void OverlayController::refreshTrayMenu() {
    if (!m_mounted)
        return;
    m_env.tray.updateContextMenuState(m_env.workspace.chrome().isToolbarCollapsed(),
                                      m_env.settings.values().isToolbarHorizontal);
}

void OverlayController::handleTrayAction(TrayAction value) {
    // While quitting, a click on the icon must not bring the overlay back to life.
    if (!m_mounted || m_shutdown.isRunning())
        return;
    auto& ws = m_env.workspace;
    switch (value) {
    case TrayAction::toggleToolbar:
        ws.toggleToolbarCollapse();
        return;
    case TrayAction::toggleOrientation:
        m_env.settings.setToolbarHorizontal(!m_env.settings.values().isToolbarHorizontal);
        return;
    case TrayAction::locateToolbar:
        locateToolbar();
        return;
    case TrayAction::openSettings:
        openSettingsTab(generalSettingsTab);
        return;
    case TrayAction::exit:
        exitFromTray();
        return;
    case TrayAction::trayIconClick:
        m_ui.isAppVisible = true;
        // A collapsed toolbar keeps the hotkeys off, so a click on the icon opens it as well;
        // appShown leaves it as it is.
        if (ws.chrome().isToolbarCollapsed())
            ws.toggleToolbarCollapse();
        m_clickThrough.primePenInputCapture();
        syncHotkeyScope();
        return;
    case TrayAction::appHidden:
        // Written before the sync, which reads it: a hidden app makes the rule false and the
        // hotkeys are given up. Drawing mode is switched off too, so the app does not come back
        // still drawing.
        m_ui.isAppVisible = false;
        ws.pen().setDrawingMode(false);
        syncHotkeyScope();
        return;
    case TrayAction::appShown:
        m_ui.isAppVisible = true;
        m_clickThrough.primePenInputCapture();
        syncHotkeyScope();
        return;
    case TrayAction::refreshTrayMenu:
        refreshTrayMenu();
        return;
    }
}

QCoro::Task<> OverlayController::locateToolbar() {
    if (!m_mounted)
        co_return;
    const QPointF position =
        locateToolbarPosition(QSizeF(m_env.window.windowSize()), m_env.window.reservedInsets(),
                              m_env.settings.values().isToolbarHorizontal);
    // Stored right away rather than after the glow, so quitting during it keeps the place.
    auto glow = m_env.workspace.chrome().triggerLocateToolbar(position);
    m_env.settings.setToolbarPosition(position);
    // The glow has been running since its task was made; awaiting it only makes this coroutine end
    // with it. No member is used afterwards.
    co_await std::move(glow);
}

// This and exitFromTray share one ShutdownFlow and differ only in the flag they pass. Its
// isRunning is what makes handleTrayAction ignore the tray during a quit.
QCoro::Task<> OverlayController::onWindowClose() {
    return m_shutdown.run(true);
}

QCoro::Task<> OverlayController::exitFromTray() {
    return m_shutdown.run(false);
}

void OverlayController::onShortcutRecordingChanged(bool recording) {
    if (recording == m_ui.isRecordingShortcut)
        return;
    // Must change before the sync, which reads it through hotkeyScopeInputs. While it is true the
    // rule answers false, so the hotkeys are unregistered and the recorder can see the keys.
    m_ui.isRecordingShortcut = recording;
    syncHotkeyScope();
}

void OverlayController::syncHotkeyScope(bool forceRefresh) {
    if (!m_mounted)
        return;
    m_hotkeyScope->syncHotkeyScope(forceRefresh);
    m_presenterScope->syncHotkeyScope(forceRefresh);
}

void OverlayController::toggleDrawing() {
    if (!m_mounted || m_shutdown.isRunning())
        return;
    if (m_ui.isAppVisible) {
        m_env.workspace.toggleDrawing();
        return;
    }
    // Hidden through the tray: shown the tray's way (its menu and shortcuts follow), drawing.
    showAndDraw();
}

QCoro::Task<> OverlayController::showAndDraw() {
    QPointer<OverlayController> self(this);
    co_await m_env.tray.showApp();
    if (self && self->m_mounted)
        m_env.workspace.toggleDrawing(true);
}

// The scope calls this on each pass of its sync, so a request that waited behind a running one is
// decided by the state of that moment. hasWorkspace is constant because the environment holds the
// workspace by reference.
HotkeyScopeInputs OverlayController::hotkeyScopeInputs() const {
    const auto& ws = m_env.workspace;
    return HotkeyScopeInputs{
        .isAppVisible = m_ui.isAppVisible,
        .hasWorkspace = true,
        .isWindowFocused = m_ui.isWindowFocused,
        .isToolbarCollapsed = ws.chrome().isToolbarCollapsed(),
        .currentTool = ws.pen().currentTool(),
        .isDrawingMode = ws.pen().isDrawingMode(),
        .isPointerOverUi = m_ui.isPointerOverUi,
        .openPopupCount = m_ui.openPopupCount,
        .isTextEntryActive = ws.chrome().isTextEntryActive(),
        .isRecordingShortcut = m_ui.isRecordingShortcut,
    };
}

void OverlayController::toggleWhiteboard() {
    if (!m_mounted)
        return;
    // The tab index outlives the window, so only an open window on its whiteboard tab counts:
    // there the user is choosing the board's look and wants to keep drawing with the same tool.
    m_env.workspace.toggleWhiteboardMode(m_ui.isSettingsOpen &&
                                         m_env.settings.values().activeSettingsTab == whiteboardSettingsTab);
}

void OverlayController::takeScreenshot() {
    if (m_mounted)
        m_screenshots.takeScreenshot();
}

void OverlayController::takeRegionScreenshot() {
    if (m_mounted)
        m_screenshots.takeRegionScreenshot();
}

QCoro::Task<> OverlayController::updateClickThroughOnServer() {
    m_clickThrough.updateClickThrough();
    // The input shape must be in force on the server before a capture or a drag relies on it.
    co_await m_env.window.flushRequests();
}

QCoro::Task<> OverlayController::settleScreen() {
    QPointer<OverlayController> self(this);
    if (m_env.frames) {
        // Shared with the callback, which may fire after the loop below has given up and this
        // coroutine's frame is gone.
        auto painted = std::make_shared<bool>(false);
        m_env.frames->afterNextFrame([painted] { *painted = true; });
        // Waits about 100 ms at most (20 sleeps of 5 ms), then goes on even without a painted
        // frame, so a screenshot cannot hang on a window that never draws. The loop uses only
        // locals, so the controller may go meanwhile; the check after it covers that.
        for (int i = 0; i < 20 && !*painted; ++i)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    if (!self)
        co_return;
    co_await m_env.window.flushRequests();
    // A compositor shows the new frame on its next one of its own.
    co_await QCoro::sleepFor(std::chrono::milliseconds(40));
}

void OverlayController::onToolbarMenuOpened() {
    if (!m_mounted)
        return;
    // A count rather than a flag, since menus can overlap: with two open, closing one leaves 1 and
    // the pop-up rule still holds.
    ++m_ui.openPopupCount;
    onPopupCountChanged();
}

void OverlayController::onToolbarMenuClosed() {
    if (!m_mounted)
        return;
    // A close report without a matching open must not go below zero: from -1 the next menu to open
    // would give 0 and count as none.
    if (m_ui.openPopupCount > 0)
        --m_ui.openPopupCount;
    onPopupCountChanged();
}

void OverlayController::onSettingsClosed() {
    if (!m_mounted)
        return;
    m_ui.isSettingsOpen = false;
    // The pointer may have been over the window as it closed. Left true, this would keep hotkeys
    // registered with the cursor tool and stop the wheel from changing the stroke width.
    m_ui.isPointerOverUi = false;
    rebuild();
    m_clickThrough.updateClickThrough();
    syncHotkeyScope();
}

void OverlayController::onSettingsHoverEnter() {
    if (!m_mounted)
        return;
    // While this is true, KeyboardController leaves the wheel alone, so scrolling in the settings
    // does not change the stroke width.
    m_ui.isPointerOverUi = true;
    rebuild();
    m_clickThrough.updateClickThrough();
}

void OverlayController::onSettingsHoverExit() {
    if (!m_mounted)
        return;
    m_ui.isPointerOverUi = false;
    rebuild();
    m_clickThrough.updateClickThrough();
}

void OverlayController::onSettingsPopupOpened() {
    if (!m_mounted)
        return;
    ++m_ui.openPopupCount;
    m_clickThrough.updateClickThrough();
}

void OverlayController::onSettingsPopupClosed() {
    if (!m_mounted)
        return;
    if (m_ui.openPopupCount > 0)
        --m_ui.openPopupCount;
    m_clickThrough.updateClickThrough();
}

void OverlayController::onSettingsPositionChanged(QPointF position) {
    if (!m_mounted)
        return;
    // In the window's input region (and read by the cursor poll where there is no region).
    m_ui.settingsWindowPosition = position;
    m_clickThrough.updateClickThrough();
}

void OverlayController::onPopupCountChanged() {
    m_clickThrough.updateClickThrough();
    syncHotkeyScope();
}

void OverlayController::onToolbarSizeChanged(QSizeF size) {
    if (!m_mounted)
        return;
    // The window's input region holds the toolbar's area (the cursor poll reads it where the
    // region cannot).
    m_ui.toolbarSize = size;
    m_clickThrough.updateClickThrough();
    // Grown (expanded, turned, wider), the toolbar may reach past its display's edge. Not while
    // it is dragged: the hand decides until it lets go.
    if (!m_env.workspace.chrome().isDraggingToolbar())
        keepToolbarOnDisplays();
}

void OverlayController::onToolbarDragEnded() {
    if (m_mounted)
        keepToolbarOnDisplays();
}

bool OverlayController::toolbarSuppressesHover() const {
    return m_ui.isSelectingRegion || m_ui.isRegionDragActive;
}

void OverlayController::onDisplaysChanged() {
    if (!m_mounted)
        return;
    // A projector plugged in during the talk must be drawn on like the others, and the overlay
    // must not stretch over a display taken away: it covers the new union, as when it is shown.
    try {
        // toAlignedRect rounds outwards, so no strip of a display is lost: an offset of 0.5 with a
        // width of 100 becomes 0 to 101.
        const QRect bounds =
            QRectF(m_env.displays->getTotalOffset(), m_env.displays->getTotalSize()).toAlignedRect();
        // An empty union gives nothing to cover, so the window keeps the bounds it has.
        if (!bounds.isEmpty())
            m_env.window.setBounds(bounds);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error measuring the displays: ") + QString::fromUtf8(e.what()));
    }
    // Comes after setBounds because it measures the displays from the window's position. It also
    // runs when the measuring above failed.
    keepToolbarOnDisplays();
    emit displaysChanged();
}

void OverlayController::keepToolbarOnDisplays() {
    if (!m_env.displays)
        return;
    QList<QRectF> displays;
    try {
        const QPointF origin(m_env.window.windowPosition());
        for (const EdgeRect& bounds : m_env.displays->getAllDisplayBounds())
            displays.append(bounds.toRectF().translated(-origin));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error measuring the displays: ") + QString::fromUtf8(e.what()));
        return;
    }
    const QPointF position = m_env.workspace.chrome().toolbarPosition();
    // Until the toolbar has measured itself, its handle at least must be reachable.
    const QSizeF size = m_env.workspace.chrome().isToolbarCollapsed() || !m_ui.toolbarSize
                            ? QSizeF(toolbarThickness, toolbarThickness)
                            : *m_ui.toolbarSize;
    const auto rescued = keepToolbarOnDisplay(QRectF(position, size), displays);
    if (!rescued)
        return;
    logLine(QStringLiteral(
                "[OverlayScreen] The toolbar reached past the edge of the displays; moved it to (%1, %2)")
                .arg(rescued->x())
                .arg(rescued->y()));
    m_env.workspace.chrome().setToolbarPosition(*rescued);
    m_env.settings.setToolbarPosition(*rescued);
}

void OverlayController::rebuild() {
    // The environment's callback may be empty, and calls before setUp or after dispose are
    // dropped.
    if (m_mounted && m_env.rebuild)
        m_env.rebuild();
}

} // namespace inkvale
