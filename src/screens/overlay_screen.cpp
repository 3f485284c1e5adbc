#include "screens/overlay_screen.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "screens/overlay_window.h"
#include "screens/tray_menu_updater.h"
#include "services/multi_monitor_service.h"
#include "ui/drawing_canvas.h"
#include "ui/frame_scheduler.h"
#include "ui/whiteboard_background.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace inkvale {

OverlayScreen::OverlayScreen(OverlayScreenEnvironment env, OverlayWindow* window, QWidget* parent)
    : QWidget(parent), m_env(std::move(env)),
      m_whiteboard(new WhiteboardBackground(m_env.settings, m_env.displays, this)),
      m_canvas(new DrawingCanvas(m_env.workspace, m_env.settings, this, m_env.clock)),
      m_frames(new FrameScheduler(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The focus holder: keys reach the overlay even when no child wants them.
    setFocusPolicy(Qt::StrongFocus);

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
    });

    if (window) {
        // The controller is the context, so nothing reaches it once it is gone.
        OverlayController* c = m_controller.get();
        connect(window, &OverlayWindow::closeRequested, c, [c] { c->onWindowClose(); });
        connect(window, &OverlayWindow::focused, c, [c] { c->clickThrough().onWindowFocus(); });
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

    m_controller->setUp();
    rebuild();
    setFocus(Qt::OtherFocusReason);
}

OverlayScreen::~OverlayScreen() {
    m_controller->dispose();
}

void OverlayScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_whiteboard->setGeometry(rect());
    m_canvas->setGeometry(rect());
}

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

void OverlayScreen::onChromeChanged() {
    m_whiteboard->setActive(m_env.workspace.chrome().isWhiteboardMode());
}

void OverlayScreen::rebuild() {
    m_whiteboard->setActive(m_env.workspace.chrome().isWhiteboardMode());
    m_whiteboard->setColor(m_env.settings.values().whiteboardColor);
}

} // namespace inkvale
