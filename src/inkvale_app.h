#pragma once

#include "screens/overlay_screen.h"
#include "screens/shutdown_flow.h"
#include "theme/theme_transition.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace inkvale {

class ColorSchemeSource;
class DesktopCapture;
class FileLauncher;
class ScreenshotOperations;
class MultiMonitorService;
class MultiWorkspaceState;
class OverlayWindow;
class SettingsState;
class WebSocketBridgeService;
class WindowControl;

// The application object: it shares the three long-lived objects (settings, drawing, bridge)
// with the interface, puts the overlay screen into the window, and keeps the theme in step
// with the settings and the desktop's light or dark preference.
class InkvaleApp : public QObject {
    Q_OBJECT
public:
    InkvaleApp(SettingsState& settings, WebSocketBridgeService& bridge, QObject* parent = nullptr);
    ~InkvaleApp() override;

    // Made the first time the interface asks for it.
    MultiWorkspaceState& workspace();

    // Screenshots and the desktop stills; set before run() (none: the program takes none).
    void setScreenshots(ScreenshotOperations* operations, DesktopCapture* capture, FileLauncher* files);

    void run(OverlayWindow& window, WindowControl& control, GlobalHotkeyFacility& hotkeys,
             const MultiMonitorService& displays, ShutdownSteps shutdown);
    OverlayScreen* screen() const { return m_screen; }

private:
    void applyTheme();

    SettingsState& m_settings;
    WebSocketBridgeService& m_bridge;
    std::unique_ptr<MultiWorkspaceState> m_workspace;
    ColorSchemeSource* m_colorScheme = nullptr;
    ScreenshotOperations* m_screenshots = nullptr;
    DesktopCapture* m_capture = nullptr;
    FileLauncher* m_files = nullptr;
    ThemeTransition m_theme;
    QPointer<OverlayWindow> m_window;
    QPointer<OverlayScreen> m_screen;
};

} // namespace inkvale
