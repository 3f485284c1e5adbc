#pragma once

#include "base/clock.h"
#include "screens/overlay_controller.h"
#include "ui/settings/settings_window.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace inkvale {

class ColorSchemeSource;
class FileLauncher;
class ScreenshotOperations;
class DrawingCanvas;
class FloatingToolbar;
class FrameScheduler;
class GlobalHotkeyFacility;
class MultiMonitorService;
class OverlayWindow;
class WhiteboardBackground;

struct OverlayScreenEnvironment {
    MultiWorkspaceState& workspace;
    SettingsState& settings;
    WebSocketBridgeService& bridge;
    WindowControl& windowControl;
    TrayService& tray;
    GlobalHotkeyFacility& hotkeys;
    const MultiMonitorService& displays;
    ShutdownSteps shutdown;
    // The desktop's light or dark preference, for the "system" theme; may be null (light).
    ColorSchemeSource* colorScheme = nullptr;
    // Screenshots and the programs that show their files; may be null (none are taken).
    ScreenshotOperations* screenshots = nullptr;
    FileLauncher* files = nullptr;
    Clock clock = systemClock();
    ClickThroughTiming timing;
};

// The program's only screen, filling the overlay window. From bottom to top: the whiteboard,
// the drawing canvas, then the panels (toolbar, region selection, screenshot preview, settings
// window) as they arrive. The controller decides; this widget only stacks and shows.
class OverlayScreen : public QWidget {
    Q_OBJECT
public:
    // window: where focus, restore and close requests come from (may be null in tests).
    OverlayScreen(OverlayScreenEnvironment env, OverlayWindow* window, QWidget* parent = nullptr);
    ~OverlayScreen() override;

    OverlayController& controller() { return *m_controller; }
    DrawingCanvas* canvas() const { return m_canvas; }
    WhiteboardBackground* whiteboard() const { return m_whiteboard; }
    FloatingToolbar* toolbar() const { return m_toolbar; }
    // The settings window while it is open, otherwise null.
    SettingsWindow* settingsWindow() const { return m_settingsWindow; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuild();
    void onChromeChanged();
    FloatingToolbar* makeToolbar();
    void showSettingsWindow();
    QCoro::Task<> focusWindow();
    bool isDarkModeActive() const;

    OverlayScreenEnvironment m_env;
    WhiteboardBackground* m_whiteboard;
    DrawingCanvas* m_canvas;
    FrameScheduler* m_frames;
    QPointer<OverlayWindow> m_window;
    std::unique_ptr<OverlayController> m_controller;
    FloatingToolbar* m_toolbar = nullptr;
    QPointer<SettingsWindow> m_settingsWindow;
};

} // namespace inkvale
