/*
 * Stacks the whiteboard, the canvas, the screenshot layers, the toolbar and the settings window in
 * one widget and ties them to the overlay controller. Window events, keys and panel reports go
 * down to the controller, which changes its state and calls back into rebuild; rebuild then reads
 * that state and the settings afresh and hands them to the children. The controller must exist
 * before the toolbar and the settings window, whose callbacks hold a guarded pointer to it, and it
 * is disposed before the children are deleted.
 */
#include "screens/overlay_screen.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "platform/color_scheme_source.h"
#include "platform/global_hotkey_facility.h"
#include "platform/window_control.h"
#include "screens/overlay_window.h"
#include "screens/screenshot_layers.h"
#include "screens/tray_menu_updater.h"
#include "services/multi_monitor_service.h"
#include "services/tray_service.h"
#include "ui/drawing_canvas.h"
#include "ui/frame_scheduler.h"
#include "ui/settings/settings_window.h"
#include "ui/toolbar/floating_toolbar.h"
#include "ui/whiteboard_background.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <qcoro/qcorosignal.h>

#include <chrono>
#include <utility>

namespace inkvale {

// The children are built from m_env, not from the parameter, which has been moved from by then;
// this works because m_env is declared before them. The order of creation is also the stacking
// order: the canvas, made after the whiteboard, lies above it.
OverlayScreen::OverlayScreen(OverlayScreenEnvironment env, OverlayWindow* window, QWidget* parent)
    : QWidget(parent), m_env(std::move(env)),
      m_whiteboard(new WhiteboardBackground(m_env.settings, m_env.displays, this)),
      m_canvas(new DrawingCanvas(m_env.workspace, m_env.settings, this, m_env.clock)),
      m_frames(new FrameScheduler(this)), m_window(window) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The focus holder: keys reach the overlay even when no child wants them.
    setFocusPolicy(Qt::StrongFocus);
    // Made before the controller, whose environment takes the address of its notification bars.
    // The link back follows through setController, once there is a controller to point to.
    m_screenshotLayers = new ScreenshotLayers(this);

    m_controller = std::make_unique<OverlayController>(OverlayEnvironment{
        .workspace = m_env.workspace,
        .settings = m_env.settings,
        .bridge = m_env.bridge,
        .window = m_env.windowControl,
        .tray = m_env.tray,
        .hotkeys = m_env.hotkeys,
        .displays = &m_env.displays,
        .frames = m_frames,
        .rebuild = [this] { rebuild(); },
        .shutdown = m_env.shutdown,
        .clock = m_env.clock,
        .timing = m_env.timing,
        .screenshots = m_env.screenshots,
        .files = m_env.files,
        .bars = &m_screenshotLayers->bars(),
    });
    m_screenshotLayers->setController(m_controller.get());
    // A changed set of displays can leave an open settings window outside all of them, so it gets
    // the chance to move back. When it is closed there is nothing to do.
    connect(m_controller.get(), &OverlayController::displaysChanged, this, [this] {
        if (m_settingsWindow)
            m_settingsWindow->keepOnDisplays();
    });

    if (window) {
        // The controller is the context, so nothing reaches it once it is gone.
        OverlayController* c = m_controller.get();
        connect(window, &OverlayWindow::closeRequested, c, [c] { c->onWindowClose(); });
        connect(window, &OverlayWindow::focused, c, [c] { c->clickThrough().onWindowFocus(); });
        // Once the focus is gone, key releases go to another window. Held keys are therefore
        // dropped first, so that click-through is not decided on a key that only seems to be down.
        connect(window, &OverlayWindow::blurred, c, [c] {
            c->keyboard().forgetHeldKeys();
            c->clickThrough().onWindowBlur();
        });
        connect(window, &OverlayWindow::restored, c, [c] { c->clickThrough().onWindowRestore(); });
        // The set-up's final "let through" must not outvote what the overlay decided meanwhile
        // (the pointer resting on the toolbar, the moment after start that takes a pen).
        connect(window, &OverlayWindow::setupFinished, c, [c] { c->clickThrough().onWindowSetUp(); });
    }
    // The whiteboard follows whiteboard mode and the settings, nothing else.
    connect(&m_env.workspace.chrome(), &OverlayChrome::changed, this, &OverlayScreen::onChromeChanged);

    // Invisible: it only keeps the tray menu's labels in step with the toolbar.
    new TrayMenuUpdater(m_env.workspace, m_env.settings, m_env.tray, m_frames, this);

    // Comes after the controller because the toolbar's callbacks take a pointer to it here. Until
    // this assignment m_toolbar is null, which rebuild allows for.
    m_toolbar = makeToolbar();
    if (m_env.colorScheme)
        connect(m_env.colorScheme, &ColorSchemeSource::brightnessChanged, this, &OverlayScreen::rebuild);

    // Set up first, so that the rebuild after it shows the state the controller has arrived at.
    m_controller->setUp();
    rebuild();
    setFocus(Qt::OtherFocusReason);
}

OverlayScreen::~OverlayScreen() {
    // The children go after this body, in the order they were made: the canvas, going, closes an
    // open text box, and the change it announces must not reach the whiteboard, already gone.
    disconnect(&m_env.workspace.chrome(), nullptr, this, nullptr);
    // Runs while the frame scheduler and the bars lent to the controller still exist. The
    // controller itself goes next, as a member, and the child widgets after it in QWidget's
    // destructor; a late report from the toolbar then finds its guarded pointer null.
    m_controller->dispose();
}

// The whiteboard and the canvas both fill the screen and so share one origin, which keeps the
// drawing aligned with the board. The toolbar and the settings window are not resized here.
void OverlayScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_whiteboard->setGeometry(rect());
    m_canvas->setGeometry(rect());
    m_screenshotLayers->place();
}

// A key the controller does not want goes to the base class, which ignores it and so lets Qt offer
// it to the parent window.
void OverlayScreen::keyPressEvent(QKeyEvent* event) {
    if (m_controller->keyboard().handleFocusKey(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void OverlayScreen::wheelEvent(QWheelEvent* event) {
    // The canvas leaves the wheel to us; over a panel the panel has it first.
    if (m_controller->keyboard().handlePointerSignal(*event))
        event->accept();
    else
        event->ignore();
}

// A lighter path than rebuild: a chrome change touches just the whiteboard's active flag and
// leaves the toolbar, layers and settings window alone.
void OverlayScreen::onChromeChanged() {
    m_whiteboard->setActive(m_env.workspace.chrome().isWhiteboardMode());
}

// Safe to call repeatedly, since it hands over current values instead of changes. It can also be
// entered again from within itself: hiding the settings window may report a hover exit, which
// leads back here.
void OverlayScreen::rebuild() {
    m_whiteboard->setActive(m_env.workspace.chrome().isWhiteboardMode());
    m_whiteboard->setColor(m_env.settings.values().whiteboardColor);
    m_canvas->setDarkMode(isDarkModeActive());
    if (m_toolbar) {
        m_toolbar->setSuppressHover(m_controller->toolbarSuppressesHover());
        m_toolbar->setWindowFocused(m_controller->ui().isWindowFocused);
        m_toolbar->setDarkMode(isDarkModeActive());
    }
    // Before the settings window, because a layer raises itself when it appears and the settings
    // window must then be put back on top.
    m_screenshotLayers->sync(m_controller->ui());
    showSettingsWindow();
}

// Brings the window in line with isSettingsOpen, which it reads but does not change. There are
// three cases: closed, so an existing window is taken down; open with a window, so that one is
// refreshed and kept; open without one, so a new one is made.
void OverlayScreen::showSettingsWindow() {
    const OverlayUiState& ui = m_controller->ui();
    const SettingsLook look{.dark = isDarkModeActive(), .accent = m_env.settings.values().accentColor};
    if (!ui.isSettingsOpen) {
        // Let go of it first: hiding it under the pointer reports the pointer leaving, which
        // rebuilds the screen and comes back here before hide() returns.
        const QPointer<SettingsWindow> closing = std::exchange(m_settingsWindow, nullptr);
        if (closing) {
            // The nested call finds m_settingsWindow already null, skips this block and returns,
            // so the window is hidden and scheduled for deletion once.
            closing->hide();
            // Later: this runs inside the close button's own click.
            closing->deleteLater();
        }
        return;
    }
    // Qt keeps sibling widgets in stacking order, so the last child is the topmost one. Comparing
    // with it avoids restacking on every rebuild.
    if (m_settingsWindow) {
        m_settingsWindow->setInitialTab(ui.settingsInitialTab);
        m_settingsWindow->setLook(look);
        // Above the screenshot layers, which raise themselves as they appear.
        if (children().constLast() != m_settingsWindow)
            m_settingsWindow->raise();
        return;
    }
    // The window outlives its closing until the event loop deletes it, so a callback may come
    // late. The guarded pointer covers a controller that is gone, isMounted one that no longer
    // takes reports.
    QPointer<OverlayController> c(m_controller.get());
    const auto call = [c](void (OverlayController::*method)()) {
        return [c, method] {
            if (c && c->isMounted())
                (c.data()->*method)();
        };
    };
    // The lambdas below refer to the service itself, not to this local name, so they stay valid
    // after the method returns. They ask it at each call and thus see displays that changed while
    // the window was open.
    const MultiMonitorService& displays = m_env.displays;
    m_settingsWindow =
        new SettingsWindow(m_env.workspace, m_env.settings,
                           SettingsDesktop{
                               .primaryDisplay = [&displays] { return displays.getPrimaryDisplay(); },
                               .totalOffset = [&displays] { return displays.getTotalOffset(); },
                               .allDisplays = [&displays] { return displays.getAllDisplays(); },
                               .chooseFolder = chooseFolderWithDialog,
                               .openUrl = launchUrl,
                               .shortcutRefusals = &m_controller->shortcutRefusals(),
                               .shortcutsLimitation = m_env.hotkeys.limitation(),
                               .onShortcutRecordingChanged =
                                   [c](bool recording) {
                                       // Written out because the helper above fits methods without
                                       // arguments only; the position report below does the same.
                                       if (c && c->isMounted())
                                           c->onShortcutRecordingChanged(recording);
                                   },
                           },
                           SettingsWindowInputs{
                               .initialTab = ui.settingsInitialTab,
                               .onClose = call(&OverlayController::onSettingsClosed),
                               .onHoverEnter = call(&OverlayController::onSettingsHoverEnter),
                               .onHoverExit = call(&OverlayController::onSettingsHoverExit),
                               .onPopupOpened = call(&OverlayController::onSettingsPopupOpened),
                               .onPopupClosed = call(&OverlayController::onSettingsPopupClosed),
                               .onPositionChanged =
                                   [c](QPointF position) {
                                       if (c && c->isMounted())
                                           c->onSettingsPositionChanged(position);
                                   },
                           },
                           look, this);
}

// Without a colour scheme source the desktop counts as light. Canvas, toolbar and settings window
// all take their look from this one answer, so they switch together.
bool OverlayScreen::isDarkModeActive() const {
    return m_env.settings.isDarkModeActive(m_env.colorScheme ? m_env.colorScheme->brightness()
                                                             : Brightness::light);
}

FloatingToolbar* OverlayScreen::makeToolbar() {
    // The controller is the context of every report, so nothing reaches it once it is gone.
    QPointer<OverlayController> c(m_controller.get());
    const auto call = [c](void (OverlayController::*method)()) {
        return [c, method] {
            if (c && c->isMounted())
                (c.data()->*method)();
        };
    };
    // Undo, redo and clear go straight to the workspace, past the controller. The document is
    // looked up at the click, so undo reaches whichever one the workspace returns then.
    MultiWorkspaceState& ws = m_env.workspace;
    auto* toolbar =
        new FloatingToolbar(ws, m_env.settings,
                            FloatingToolbarInputs{
                                .onUndo = [&ws] { ws.document().undo(); },
                                .onRedo = [&ws] { ws.document().redo(); },
                                .onClear = [&ws] { ws.clearAll(); },
                                .onScreenshot = call(&OverlayController::takeScreenshot),
                                .onRegionScreenshot = call(&OverlayController::takeRegionScreenshot),
                                .onHoverEnter =
                                    [c] {
                                        // Hover reports go to the click-through part, which the
                                        // helper cannot reach, as it takes methods of the
                                        // controller itself.
                                        if (c && c->isMounted())
                                            c->clickThrough().onToolbarHoverEnter();
                                    },
                                .onHoverExit =
                                    [c] {
                                        if (c && c->isMounted())
                                            c->clickThrough().onToolbarHoverExit();
                                    },
                                .onMenuOpened = call(&OverlayController::onToolbarMenuOpened),
                                .onMenuClosed = call(&OverlayController::onToolbarMenuClosed),
                                .onToggleWhiteboard = call(&OverlayController::toggleWhiteboard),
                                .onSizeChanged =
                                    [c](QSizeF size) {
                                        // Passed on whatever isMounted says, as are opening the
                                        // settings and quitting; these need just a living
                                        // controller.
                                        if (c)
                                            c->onToolbarSizeChanged(size);
                                    },
                                .onDragEnded = call(&OverlayController::onToolbarDragEnded),
                                .onOpenSettings =
                                    [c](int tab) {
                                        if (c)
                                            c->openSettingsTab(tab);
                                    },
                                .onHide = [this] { m_env.tray.hideApp(); },
                                .onQuit =
                                    [c] {
                                        if (c)
                                            c->exitFromTray();
                                    },
                                .focusWindow = [this] { return focusWindow(); },
                                .paintBackdrop =
                                    [this](QPainter& painter, const QRect& area) {
                                        // Board first and strokes over it, as on the screen; the
                                        // other way round the board would cover the drawing.
                                        m_whiteboard->paintBoard(painter);
                                        m_canvas->renderLayers(painter, area);
                                    },
                            },
                            this);
    connect(m_canvas, &DrawingCanvas::layersChanged, toolbar, &FloatingToolbar::backdropChanged);
    // A board change concerns its whole area, so the full geometry is reported as changed.
    connect(m_whiteboard, &WhiteboardBackground::boardChanged, toolbar,
            [this, toolbar] { toolbar->backdropChanged(m_whiteboard->geometry()); });
    return toolbar;
}

// Asks for the focus and waits until it arrives or 300 ms have passed; the caller carries on in
// both cases. An already active window would send no new focus signal, so that case returns at
// once.
QCoro::Task<> OverlayScreen::focusWindow() {
    QPointer<OverlayScreen> self(this);
    if (m_env.windowControl.isActive())
        co_return;
    // Held in the coroutine's own frame, so nothing of this screen is needed after the wait.
    // Without a window the focus is still requested, but there is no signal to wait for.
    QPointer<OverlayWindow> window = m_window;
    m_env.windowControl.focus();
    if (!window)
        co_return;
    // A desktop that refuses the focus sends nothing; the menu opens anyway after a moment.
    co_await qCoro(window.data(), &OverlayWindow::focused, std::chrono::milliseconds(300));
}

} // namespace inkvale
