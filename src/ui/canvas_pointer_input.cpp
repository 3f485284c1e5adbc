#include "ui/canvas_pointer_input.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"

#include <QMouseEvent>
#include <QTabletEvent>

#include <utility>

namespace inkvale {

namespace {

PointerDeviceKind deviceOf(const QPointerEvent& event) {
    const QPointingDevice* device = event.pointingDevice();
    if (!device)
        return {};
    return {device->type(), device->pointerType()};
}

int penButtons(Qt::MouseButtons buttons) {
    // X11 numbers a pen's buttons as a mouse's: the tip is button 1 (left), the first side
    // button 2 (middle) and the second 3 (right). The eraser rules count the tip as 1 and the
    // first side button as 2.
    int mask = 0;
    if (buttons.testFlag(Qt::LeftButton))
        mask |= penTipButton;
    if (buttons.testFlag(Qt::MiddleButton))
        mask |= penBarrelButton;
    if (buttons.testFlag(Qt::RightButton))
        mask |= 4;
    const int others = static_cast<int>(buttons & ~(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton));
    return mask | (others << 1);
}

} // namespace

CanvasPointerInput::CanvasPointerInput(MultiWorkspaceState& drawing, SettingsState& settings, Hooks hooks)
    : m_drawing(drawing), m_settings(settings), m_hooks(std::move(hooks)) {}

void CanvasPointerInput::mousePress(QMouseEvent& event) {
    // A second button pressed during a gesture belongs to that gesture.
    if (event.buttons() == event.button())
        pointerDown(event.position(), deviceOf(event), static_cast<int>(event.buttons()));
    event.accept();
}

void CanvasPointerInput::mouseMove(QMouseEvent& event) {
    if (event.buttons() != Qt::NoButton) {
        pointerMove(event.position());
    } else {
        // The release went elsewhere (another program's grab): the gesture ended there.
        if (m_isStroking)
            pointerUp();
        m_hooks.hover(event.position());
    }
    event.accept();
}

void CanvasPointerInput::mouseRelease(QMouseEvent& event) {
    if (event.buttons() == Qt::NoButton)
        pointerUp();
    event.accept();
}

void CanvasPointerInput::tablet(QTabletEvent& event) {
    // The gesture is the tip's contact; side buttons pressed in the air only change what the
    // contact will do.
    const bool tipDown = event.buttons().testFlag(Qt::LeftButton);
    switch (event.type()) {
    case QEvent::TabletPress:
        if (event.button() != Qt::LeftButton)
            break;
        // Over a text or the entry box the pen acts as a mouse: left unhandled here, Qt turns
        // it into mouse events for the widget under it, for the whole gesture.
        m_penGestureIsMouse = m_hooks.hitsChild(event.position().toPoint());
        if (m_penGestureIsMouse) {
            event.ignore();
            return;
        }
        pointerDown(event.position(), deviceOf(event), penButtons(event.buttons()));
        break;
    case QEvent::TabletMove:
        if (m_penGestureIsMouse && tipDown) {
            event.ignore();
            return;
        }
        if (tipDown)
            pointerMove(event.position());
        else
            m_hooks.hover(event.position());
        break;
    case QEvent::TabletRelease:
        if (event.button() != Qt::LeftButton)
            break;
        if (std::exchange(m_penGestureIsMouse, false)) {
            event.ignore();
            return;
        }
        pointerUp();
        break;
    default:
        event.ignore();
        return;
    }
    // Handled here, so Qt does not also turn the pen into mouse events.
    event.accept();
}

void CanvasPointerInput::pointerDown(QPointF position, const PointerDeviceKind& device, int buttons) {
    if (m_drawing.chrome().isModifierClickThroughActive())
        return;
    m_isStroking = false;
    m_hooks.hover(position);
    if (m_drawing.chrome().isDraggingToolbar())
        return;
    m_isPointerActive = device.type != QInputDevice::DeviceType::TouchPad;
    if (m_drawing.document().selectedBlurRegionId())
        m_drawing.document().clearSelectedBlurRegion();
    if (m_drawing.document().selectedTextElementId())
        m_drawing.document().clearSelectedTextElement();
    // A trackpad press only clears selections.
    if (!m_isPointerActive)
        return;

    const Settings& settings = m_settings.values();
    if (wantsTemporaryEraser(device, buttons, settings.stylusButtonEraser, settings.invertedStylusEraser) &&
        m_drawing.pen().currentTool() != DrawingTool::eraser) {
        m_toolBeforeTemporaryEraser = m_drawing.pen().currentTool();
        m_isTemporaryEraserActive = true;
        m_drawing.setTool(DrawingTool::eraser);
    }

    const DrawingTool tool = m_drawing.pen().currentTool();
    if (tool == DrawingTool::text) {
        m_hooks.openTextEntry(position);
        return;
    }
    if (tool != DrawingTool::cursor && tool != DrawingTool::magnifier) {
        m_drawing.startStroke(position);
        m_isStroking = true;
    }
    m_hooks.hover(position);
}

void CanvasPointerInput::pointerMove(QPointF position) {
    if (m_drawing.chrome().isModifierClickThroughActive())
        return;
    // The point first, then the ring: the ring's move may send the frame that is due, and it
    // must carry this event's own ink rather than leave it for the next frame.
    const DrawingTool tool = m_drawing.pen().currentTool();
    if (m_isStroking && !m_drawing.chrome().isDraggingToolbar() && tool != DrawingTool::text &&
        tool != DrawingTool::cursor)
        m_drawing.addPointToStroke(position);
    m_hooks.hover(position);
}

void CanvasPointerInput::pointerUp() {
    // A gesture still open is finished even while click-through holds: the release would
    // otherwise leave a stroke the user saw unfinished, and the next press would drop it.
    if (m_drawing.chrome().isModifierClickThroughActive() && !m_isStroking && !m_isTemporaryEraserActive)
        return;
    finishGesture();
}

void CanvasPointerInput::finishGesture() {
    m_isPointerActive = false;
    if (m_isStroking) {
        m_isStroking = false;
        m_drawing.endStroke();
    }
    if (m_isTemporaryEraserActive && m_toolBeforeTemporaryEraser) {
        const DrawingTool previous = *m_toolBeforeTemporaryEraser;
        m_toolBeforeTemporaryEraser.reset();
        m_isTemporaryEraserActive = false;
        m_drawing.setTool(previous);
    }
}

} // namespace inkvale
