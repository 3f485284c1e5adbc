#pragma once

#include "base/clock.h"
#include "models/drawing_tool.h"
#include "models/settings_drawing_binding.h"
#include "models/shortcut_refusals.h"
#include "screens/click_through_controller.h"
#include "screens/hotkey_actions.h"
#include "screens/hotkey_scope.h"
#include "screens/keyboard_controller.h"
#include "screens/overlay_ui_state.h"
#include "screens/screenshot_flows.h"
#include "screens/shutdown_flow.h"
#include "services/tray_action.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace inkvale {

class FileLauncher;
class FrameCallbacks;
class NotificationBarHost;
class ScreenshotOperations;
class GlobalHotkeyFacility;
class MultiMonitorService;
class MultiWorkspaceState;
class SettingsState;
class TrayService;
class WebSocketBridgeService;
class WindowControl;

struct OverlayEnvironment {
    MultiWorkspaceState& workspace;
    SettingsState& settings;
    WebSocketBridgeService& bridge;
    WindowControl& window;
    TrayService& tray;
    GlobalHotkeyFacility& hotkeys;
    // Where the displays are, to keep the toolbar on one of them; may be null in tests.
    const MultiMonitorService* displays = nullptr;
    // Runs the first-frame set-up once the overlay has drawn itself.
    FrameCallbacks* frames = nullptr;
    // Tells the screen to show the interface state again (whiteboard, panels, pop-ups).
    std::function<void()> rebuild;
    ShutdownSteps shutdown;
    Clock clock = systemClock();
    ClickThroughTiming timing;
    // Screenshots, the programs that show their files, and the notification bars; may be null.
    ScreenshotOperations* screenshots = nullptr;
    FileLauncher* files = nullptr;
    NotificationBarHost* bars = nullptr;
};

// The overlay's central driver: it listens to the drawing, the settings, the browser bridge,
// the tray and the window, and turns each into calls on the drawing, the settings or the
// window. Click-through and focus live in ClickThroughController; quitting in ShutdownFlow.
class OverlayController : public QObject {
    Q_OBJECT
public:
    explicit OverlayController(OverlayEnvironment env, QObject* parent = nullptr);
    ~OverlayController() override;

    void setUp();
    void dispose();
    bool isMounted() const { return m_mounted; }

    // The pen or the chrome changed: the tool, drawing mode, collapse and text entry decide
    // whether the window takes the pointer and whether shortcuts are ours.
    void handleStateChange();
    void onSettingsChanged();
    void onBridgeChanged();
    void openSettingsTab(int tab);
    void refreshTrayMenu();
    void handleTrayAction(TrayAction value);
    QCoro::Task<> locateToolbar();
    QCoro::Task<> onWindowClose();
    QCoro::Task<> exitFromTray();
    void syncHotkeyScope(bool forceRefresh = false);
    void toggleWhiteboard();
    void takeScreenshot();
    void takeRegionScreenshot();
    // Between the cursor and the last drawing tool; shows the overlay first when it is hidden.
    void toggleDrawing();

    // The toolbar's reports. Each changes the controller's own state and re-runs what depends
    // on it; the toolbar never writes the controller's fields itself.
    void onToolbarMenuOpened();
    void onToolbarMenuClosed();
    void onToolbarSizeChanged(QSizeF size);
    void onToolbarDragEnded();
    // The settings window's reports, named like the toolbar's.
    void onSettingsClosed();
    void onSettingsHoverEnter();
    void onSettingsHoverExit();
    void onSettingsPopupOpened();
    void onSettingsPopupClosed();
    void onSettingsPositionChanged(QPointF position);
    // The Shortcuts tab started or stopped recording: the hotkeys stand aside meanwhile.
    void onShortcutRecordingChanged(bool recording);
    // While a region is being chosen the toolbar must not open menus under the passing pointer.
    bool toolbarSuppressesHover() const;
    // Moves the toolbar back onto a display when the one it stood on is gone.
    void onDisplaysChanged();

    OverlayUiState& ui() { return m_ui; }
    const OverlayUiState& ui() const { return m_ui; }
    ClickThroughController& clickThrough() { return m_clickThrough; }
    KeyboardController& keyboard() { return m_keyboard; }
    ScreenshotFlows& screenshots() { return m_screenshots; }
    // The shortcuts held while the overlay is in use.
    HotkeyService& hotkeyService() { return m_hotkeyScope->service(); }
    // The presenter's toggle, held whenever the program runs.
    HotkeyService& presenterHotkeyService() { return m_presenterScope->service(); }
    bool areScopedHotkeysRegistered() const { return m_hotkeyScope->isRegistered(); }
    // What the desktop refused of either, for the Shortcuts tab.
    ShortcutRefusals& shortcutRefusals() { return m_shortcutRefusals; }
    const HotkeyActions& hotkeyActions() const { return m_hotkeyActions; }
    // Resolves when the first-frame set-up (including loading a kept drawing) is done.
    bool isInitialized() const { return m_initialized; }

signals:
    void initialized();
    // A display was plugged in, taken away or moved; the window already covers the new union.
    void displaysChanged();

private:
    QCoro::Task<> initializeAfterFirstFrame();
    HotkeyScopeInputs hotkeyScopeInputs() const;
    void rebuild();
    void keepToolbarOnDisplays();
    void onPopupCountChanged();
    QCoro::Task<> updateClickThroughOnServer();
    QCoro::Task<> settleScreen();
    QCoro::Task<> showAndDraw();

    OverlayEnvironment m_env;
    OverlayUiState m_ui;
    ClickThroughController m_clickThrough;
    ShutdownFlow m_shutdown;
    KeyboardController m_keyboard;
    HotkeyActions m_hotkeyActions;
    ShortcutRefusals m_shortcutRefusals;
    std::unique_ptr<HotkeyScope> m_hotkeyScope;
    std::unique_ptr<HotkeyScope> m_presenterScope;
    QList<QMetaObject::Connection> m_connections;
    SettingsDrawingBinding m_settingsBinding;
    ScreenshotFlows m_screenshots;
    bool m_mounted = false;
    bool m_initialized = false;
    bool m_contentLoaded = false; // the kept drawing is taken in (or there is none to take)
};

} // namespace inkvale
