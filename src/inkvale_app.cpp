/*
 * Ties settings, drawing and theme to the overlay window. Changes in the settings or in the
 * desktop's brightness both lead to applyTheme(), which gives m_theme a new target; its
 * themeChanged signal then recolours the window. The workspace is built on first use, which run()
 * triggers at the latest, so setScreenshots() has to come before either.
 */
#include "inkvale_app.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/dbus/portal_color_scheme.h"
#include "render/annotation_compositor.h"
#include "screens/overlay_screen.h"
#include "screens/overlay_window.h"
#include "services/multi_monitor_service.h"
#include "services/tray_service.h"

#include <QLocale>

namespace inkvale {

InkvaleApp::InkvaleApp(SettingsState& settings, WebSocketBridgeService& bridge, QObject* parent)
    : QObject(parent), m_settings(settings), m_bridge(bridge) {
    // Default-constructed QLocale objects made from here on format in US English, whatever the
    // system locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_colorScheme = new PortalColorScheme(this);
    connect(m_colorScheme, &ColorSchemeSource::brightnessChanged, this, &InkvaleApp::applyTheme);
    connect(&m_settings, &SettingsState::changed, this, &InkvaleApp::applyTheme);
    connect(&m_theme, &ThemeTransition::themeChanged, this, [this](const AppTheme& theme) {
        // Our own windows only: the desktop's palette for other programs stays untouched.
        if (m_window)
            m_window->setPalette(theme.palette());
    });
    applyTheme();
}

InkvaleApp::~InkvaleApp() {
    // The interface goes first, then the drawing it showed.
    delete m_screen;
    // Null when nobody ever called workspace(); the destructor must not create one just to dispose
    // of it.
    if (m_workspace)
        m_workspace->dispose();
}

MultiWorkspaceState& InkvaleApp::workspace() {
    if (!m_workspace) {
        DrawingStateEnvironment env;
        // Copied once, here: a later setScreenshots() changes m_capture but not a workspace that
        // already exists.
        env.capture = m_capture;
        env.compositor = [this]() -> AnnotationComposer {
            // Taken at the moment of the picture, so the lens shows what is drawn now; the lists
            // are shared copies of immutable elements, safe to draw from another thread.
            const MultiWorkspaceState& ws = *m_workspace;
            // The size is read along with the snapshot, so the returned function holds values only
            // and never touches this object. With no window, the desktop image's own size stands
            // in.
            const std::optional<QSizeF> window =
                m_window ? std::optional<QSizeF>(QSizeF(m_window->size())) : std::nullopt;
            return
                [window, snapshot = AnnotationSnapshot{ws.chrome().areDrawingsVisible(),
                                                       ws.document().strokes(), ws.document().textElements(),
                                                       ws.document().blurRegions()}](const QImage& desktop) {
                    return compositeAnnotationsOnDesktop(desktop, snapshot,
                                                         window.value_or(QSizeF(desktop.size())));
                };
        };
        m_workspace = std::make_unique<MultiWorkspaceState>(std::move(env));
    }
    return *m_workspace;
}

void InkvaleApp::setScreenshots(ScreenshotOperations* operations, DesktopCapture* capture,
                                FileLauncher* files) {
    m_screenshots = operations;
    m_capture = capture;
    m_files = files;
}

void InkvaleApp::run(OverlayWindow& window, WindowControl& control, GlobalHotkeyFacility& hotkeys,
                     const MultiMonitorService& displays, ShutdownSteps shutdown) {
    m_window = &window;
    // Theme changes signalled before m_window was set reached no window, so the current palette is
    // applied by hand once.
    window.setPalette(m_theme.shown().palette());
    auto* screen = new OverlayScreen(
        OverlayScreenEnvironment{
            .workspace = workspace(),
            .settings = m_settings,
            .bridge = m_bridge,
            .windowControl = control,
            .tray = TrayService::instance(),
            .hotkeys = hotkeys,
            .displays = displays,
            .shutdown = std::move(shutdown),
            .colorScheme = m_colorScheme,
            .screenshots = m_screenshots,
            .files = m_files,
        },
        &window, &window);
    // A QPointer, so it turns null if the screen is destroyed elsewhere first, and the
    // destructor's delete then does nothing.
    m_screen = screen;
    window.setScreen(screen);
}

// Works out the whole theme afresh from current values, so either signal can call it without
// saying what changed.
void InkvaleApp::applyTheme() {
    const QRgb accent = m_settings.values().accentColor;
    const bool dark = m_settings.isDarkModeActive(m_colorScheme->brightness());
    m_theme.setTarget(dark ? AppTheme::getDark(accent) : AppTheme::getLight(accent));
}

} // namespace inkvale
