#include "screens/click_through_controller.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/window_control.h"
#include "screens/click_through_rule.h"
#include "screens/overlay_geometry.h"

#include <utility>

namespace inkvale {

ClickThroughController::ClickThroughController(MultiWorkspaceState& workspace, SettingsState& settings,
                                               OverlayUiState& ui, WindowControl& window, Hooks hooks,
                                               Clock clock, ClickThroughTiming timing, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_settings(settings), m_ui(ui), m_window(window),
      m_hooks(std::move(hooks)), m_clock(std::move(clock)), m_timing(timing) {
    m_penPrimeTimer.setSingleShot(true);
    connect(&m_penPrimeTimer, &QTimer::timeout, this, [this] {
        if (!m_mounted)
            return;
        m_penPrimeDeadline.reset();
        updateClickThrough();
    });
    connect(&m_cursorPollTimer, &QTimer::timeout, this, &ClickThroughController::pollPointerOverPanels);
}

void ClickThroughController::updateClickThrough() {
    if (!m_mounted)
        return;
    // When the toolbar's hover events take over again, the pointer may have left the toolbar
    // while they were ignored (a tool chosen from a menu away from it, a region selected over
    // it): one look at where it is, or it counts as over the toolbar until it next crosses it,
    // and the overlay keeps the clicks the hold keys should let through.
    const bool hover = hoverDecides();
    const bool overBefore = m_ui.isPointerOverUi;
    if (hover && !m_hoverDecided)
        m_ui.isPointerOverUi = pointerOverPanelsNow();
    m_hoverDecided = hover;
    const qint64 now = m_clock();
    if (m_penPrimeDeadline && now >= *m_penPrimeDeadline)
        m_penPrimeDeadline.reset();
    const ClickThroughInputs in{
        .isDrawingMode = m_workspace.pen().isDrawingMode(),
        .currentTool = m_workspace.pen().currentTool(),
        .isHoldToInteractActive = m_ui.isHoldToInteractActive,
        .isPrimed = m_penPrimeDeadline.has_value(),
        .openPopupCount = m_ui.openPopupCount,
        .isCapturingScreenshot = m_ui.isCapturingScreenshot,
        .isPreviewShown = m_ui.previewImagePath.has_value(),
        .isSnackBarVisible = m_ui.isSnackBarVisible,
        .isPointerOverUi = m_ui.isPointerOverUi,
    };
    // The panels first: letting the pointer through then leaves them hittable at once.
    m_panelsInRegion = m_window.setInputPanels(panelsRegion(panelLayout()));
    // Issued on every evaluation, also when nothing changed: the last evaluation always wins.
    const bool takes = windowTakesInput(in);
    m_window.setIgnoreMouseEvents(!takes);
    // With the cursor tool and the pointer going through, the overlay needs no keys, unless a
    // window of its own is typed into: the slides get the keyboard back. (While drawing the keys
    // stay: the hold keys, Escape and the shortcuts are the overlay's.)
    const bool cursorLike = !in.isDrawingMode || in.currentTool == DrawingTool::cursor;
    if (!takes && cursorLike && !m_ui.isSettingsOpen && !m_ui.isRecordingShortcut &&
        !m_workspace.chrome().isTextEntryActive())
        m_window.releaseFocus();
    if (m_ui.isPointerOverUi != overBefore)
        syncHotkeyScope();
}

void ClickThroughController::primePenInputCapture() {
    if (!m_mounted)
        return;
    m_penPrimeDeadline = m_clock() + qint64(m_timing.primeMs) * 1000;
    m_penPrimeTimer.start(m_timing.primeCleanupMs);
    updateClickThrough();
}

void ClickThroughController::startCursorPoll() {
    m_panelsInRegion = m_window.setInputPanels(panelsRegion(panelLayout()));
    // The panels get their own hover: nothing needs to ask the server where the pointer is.
    if (m_panelsInRegion)
        return;
    m_cursorPollTimer.start(m_timing.pollMs);
}

bool ClickThroughController::pollMayRun() const {
    const bool cursorLike =
        !m_workspace.pen().isDrawingMode() || m_workspace.pen().currentTool() == DrawingTool::cursor;
    return m_mounted && cursorLike && m_ui.openPopupCount < 1 && !m_ui.isCapturingScreenshot &&
           !m_ui.isSelectingRegion && !m_ui.isRegionDragActive;
}

void ClickThroughController::pollPointerOverPanels() {
    // Twenty times a second for the whole session: only plain field reads until the pointer
    // is actually needed.
    const bool mayRun = pollMayRun();
    // The window watches the pointer only while this poll may ask for it: the watch wakes the
    // program on every motion of the mouse, drawing included.
    if (mayRun != m_cursorWatched) {
        m_cursorWatched = mayRun;
        m_window.setCursorWatched(mayRun);
    }
    if (!mayRun)
        return;
    const bool over = pointerOverPanelsNow();
    if (over != m_ui.isPointerOverUi)
        setPointerOverUi(over);
}

bool ClickThroughController::hoverDecides() const {
    // With the cursor tool the poll decides unless the panels are in the window's input region;
    // a region selection covers the toolbar.
    return m_mounted && !m_ui.isSelectingRegion && !m_ui.isRegionDragActive &&
           (m_panelsInRegion || m_workspace.pen().currentTool() != DrawingTool::cursor);
}

bool ClickThroughController::pointerOverPanelsNow() const {
    const QPoint pointer = m_window.cursorPosition() - m_window.windowPosition();
    return isPointerOverPanels(QPointF(pointer), panelLayout());
}

PanelLayout ClickThroughController::panelLayout() const {
    const auto& state = m_workspace.drawingState();
    return PanelLayout{
        .toolbarPosition = state.chrome().toolbarPosition(),
        .toolbarHorizontal = m_settings.values().isToolbarHorizontal,
        .toolbarCollapsed = state.chrome().isToolbarCollapsed(),
        .toolbarSize = m_ui.toolbarSize,
        .settingsWindowPosition =
            m_ui.isSettingsOpen ? m_ui.settingsWindowPosition : std::optional<QPointF>(),
    };
}

void ClickThroughController::setPointerOverUi(bool over) {
    m_ui.isPointerOverUi = over;
    // Just seen: nothing older to look past.
    m_hoverDecided = hoverDecides();
    updateClickThrough();
    syncHotkeyScope();
}

void ClickThroughController::onToolbarHoverEnter() {
    if (hoverDecides())
        setPointerOverUi(true);
}

void ClickThroughController::onToolbarHoverExit() {
    if (hoverDecides())
        setPointerOverUi(false);
}

void ClickThroughController::onWindowFocus() {
    if (!m_mounted)
        return;
    if (!m_ui.isWindowFocused) {
        m_ui.isWindowFocused = true;
        if (m_hooks.rebuild)
            m_hooks.rebuild();
    }
    primePenInputCapture();
    syncHotkeyScope();
}

void ClickThroughController::onWindowBlur() {
    if (!m_mounted)
        return;
    if (m_ui.isWindowFocused) {
        m_ui.isWindowFocused = false;
        if (m_hooks.rebuild)
            m_hooks.rebuild();
    }
    syncHotkeyScope();
    // A combination released while another window had the focus never reaches us.
    if (m_ui.isHoldToInteractActive) {
        m_ui.isHoldToInteractActive = false;
        m_workspace.chrome().setModifierClickThroughActive(false);
        updateClickThrough();
    }
}

void ClickThroughController::onWindowRestore() {
    primePenInputCapture();
}

void ClickThroughController::onWindowSetUp() {
    if (!m_mounted)
        return;
    // The focus was asked for during set-up; a desktop that refused it (focus-stealing
    // prevention, a start at log-in) sends no event at all, and believing we had it would let
    // shortcuts such as a bare "m" grab keys from the program that does have it.
    const bool focused = m_window.isActive();
    if (focused != m_ui.isWindowFocused) {
        m_ui.isWindowFocused = focused;
        if (m_hooks.rebuild)
            m_hooks.rebuild();
        syncHotkeyScope();
    }
    updateClickThrough();
}

void ClickThroughController::dispose() {
    m_mounted = false;
    m_cursorPollTimer.stop();
    m_penPrimeTimer.stop();
    if (std::exchange(m_cursorWatched, false))
        m_window.setCursorWatched(false);
}

void ClickThroughController::syncHotkeyScope() {
    if (m_hooks.syncHotkeyScope)
        m_hooks.syncHotkeyScope(false);
}

} // namespace inkvale
