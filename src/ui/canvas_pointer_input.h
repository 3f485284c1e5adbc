#pragma once

#include "models/drawing_tool.h"
#include "ui/pen_eraser_rule.h"

#include <QPoint>
#include <QPointF>

#include <functional>
#include <optional>

class QMouseEvent;
class QTabletEvent;

namespace inkvale {

class MultiWorkspaceState;
class SettingsState;

// The mouse and pen input that reaches the canvas, turned into the drawing's operations: a
// gesture from press to release starts, extends and ends the stroke, lends the eraser for its
// length when a pen's button or its eraser end asks for it, and opens the text entry where the
// text tool presses. Positions are the canvas's.
class CanvasPointerInput {
public:
    struct Hooks {
        // Where the pointer is now, for the ring and the lens.
        std::function<void(std::optional<QPointF>)> hover;
        std::function<void(QPointF)> openTextEntry;
        // Whether one of the canvas's own widgets (a text, the entry box) lies at a point.
        std::function<bool(QPoint)> hitsChild;
    };

    CanvasPointerInput(MultiWorkspaceState& drawing, SettingsState& settings, Hooks hooks);

    void mousePress(QMouseEvent& event);
    void mouseMove(QMouseEvent& event);
    void mouseRelease(QMouseEvent& event);
    void tablet(QTabletEvent& event);
    // Ends the gesture whatever holds: no release is coming.
    void finishGesture();

    bool isPointerActive() const { return m_isPointerActive; }
    bool isStroking() const { return m_isStroking; }
    bool isTemporaryEraserActive() const { return m_isTemporaryEraserActive; }

private:
    // buttons: the pressed buttons as the eraser rules count them.
    void pointerDown(QPointF position, const PointerDeviceKind& device, int buttons);
    void pointerMove(QPointF position);
    void pointerUp();

    MultiWorkspaceState& m_drawing;
    SettingsState& m_settings;
    Hooks m_hooks;

    bool m_isPointerActive = false;
    bool m_isStroking = false;
    std::optional<DrawingTool> m_toolBeforeTemporaryEraser;
    bool m_isTemporaryEraserActive = false;
    bool m_penGestureIsMouse = false;
};

} // namespace inkvale
