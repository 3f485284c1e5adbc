#pragma once

#include "base/clock.h"
#include "screens/overlay_geometry.h"
#include "screens/overlay_ui_state.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace inkvale {

class MultiWorkspaceState;
class SettingsState;
class WindowControl;

struct ClickThroughTiming {
    int pollMs = 50;
    int primeMs = 1200;
    int primeCleanupMs = 1300;
};

// Keeps the overlay window's pointer pass-through in step with what the overlay needs: drawing,
// panels under the pointer, pop-ups, screenshots, and a short priming window after the overlay
// comes back so a pen stroke started at once lands on it. While the window lets the pointer
// through, its panels (the toolbar, the settings window) stay in its input region, so they get
// their own hover and clicks. Where the desktop cannot keep such a region, the window receives
// no motion at all, and a cheap poll of the cursor finds the panels instead.
class ClickThroughController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> rebuild;
        std::function<void(bool forceRefresh)> syncHotkeyScope;
    };

    ClickThroughController(MultiWorkspaceState& workspace, SettingsState& settings, OverlayUiState& ui,
                           WindowControl& window, Hooks hooks, Clock clock = systemClock(),
                           ClickThroughTiming timing = {}, QObject* parent = nullptr);

    void updateClickThrough();
    void primePenInputCapture();
    // Only where the window cannot keep its panels in its input region: every 50 ms the poll
    // compares the pointer with the panels' rectangles and takes the pointer over a panel.
    void startCursorPoll();
    void pollPointerOverPanels();
    void onToolbarHoverEnter();
    void onToolbarHoverExit();
    void onWindowFocus();
    void onWindowBlur();
    void onWindowRestore();
    // The window's set-up has ended: from now on the overlay's own rule decides, and the focus
    // is what the window really has.
    void onWindowSetUp();
    // Cancels both timers; nothing runs afterwards.
    void dispose();

    std::optional<qint64> penPrimeDeadline() const { return m_penPrimeDeadline; }
    bool isPolling() const { return m_cursorPollTimer.isActive(); }

private:
    bool pollMayRun() const;
    bool hoverDecides() const;
    bool pointerOverPanelsNow() const;
    PanelLayout panelLayout() const;
    void setPointerOverUi(bool over);
    void syncHotkeyScope();

    MultiWorkspaceState& m_workspace;
    SettingsState& m_settings;
    OverlayUiState& m_ui;
    WindowControl& m_window;
    Hooks m_hooks;
    Clock m_clock;
    ClickThroughTiming m_timing;
    std::optional<qint64> m_penPrimeDeadline; // microseconds since the epoch
    QTimer m_penPrimeTimer;
    QTimer m_cursorPollTimer;
    bool m_mounted = true;
    bool m_cursorWatched = false;  // what the window was last told
    bool m_hoverDecided = false;   // hoverDecides() at the last evaluation
    bool m_panelsInRegion = false; // the window keeps the panels in its input region
};

} // namespace inkvale
