#include "screens/keyboard_controller.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "screens/wheel_stroke_width.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace inkvale {

KeyboardController::KeyboardController(MultiWorkspaceState& workspace, SettingsState& settings,
                                       OverlayUiState& ui, Hooks hooks, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_settings(settings), m_ui(ui), m_hooks(std::move(hooks)) {}

void KeyboardController::watchApplicationKeys() {
    if (m_watching || !QCoreApplication::instance())
        return;
    // Set only once the filter goes in, so a call made before the application object exists can be
    // repeated later.
    m_watching = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void KeyboardController::dispose() {
    m_mounted = false;
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_watching = false;
}

bool KeyboardController::eventFilter(QObject* watched, QEvent* event) {
    // Only events on their way to a window: a key event travels up the widget chain and would
    // otherwise be counted once per widget it passes.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType())
        handleHardwareKey(static_cast<const QKeyEvent&>(*event));
    return false;
}

void KeyboardController::handleHardwareKey(const QKeyEvent& event) {
    if (!m_mounted)
        return;
    // Synthetic events carry no scan code; their key stands in for it.
    const quint32 place =
        event.nativeScanCode() ? event.nativeScanCode() : 0x80000000u | quint32(event.key());
    if (event.type() == QEvent::KeyPress) {
        const QString name = heldKeyName(event.key(), event.modifiers());
        if (!name.isEmpty())
            m_namesDown.insert(place, name);
    } else if (!event.isAutoRepeat()) {
        m_namesDown.remove(place);
    }
    m_held.names = QSet<QString>(m_namesDown.cbegin(), m_namesDown.cend());
    const Qt::KeyboardModifiers mods = m_hooks.queryModifiers ? m_hooks.queryModifiers() : event.modifiers();
    m_held.meta = mods.testFlag(Qt::MetaModifier);
    m_held.control = mods.testFlag(Qt::ControlModifier);
    m_held.alt = mods.testFlag(Qt::AltModifier);
    m_held.shift = mods.testFlag(Qt::ShiftModifier);

    bool held = false;
    for (const ShortcutConfig& shortcut : m_settings.values().shortcuts) {
        if (shortcut.action == u"hold_to_interact") {
            held = isKeyComboHeld(shortcut.keyCombo, m_held);
            break;
        }
    }
    if (held == m_ui.isHoldToInteractActive)
        return;
    m_ui.isHoldToInteractActive = held;
    m_workspace.chrome().setModifierClickThroughActive(held);
    if (m_hooks.updateClickThrough)
        m_hooks.updateClickThrough();
}

bool KeyboardController::handleFocusKey(const QKeyEvent& event) {
    if (!m_mounted || event.type() != QEvent::KeyPress)
        return false;
    if (event.key() == Qt::Key_Escape)
        return leaveDrawing(event);
    if (event.key() != Qt::Key_Delete && event.key() != Qt::Key_Backspace)
        return false;
    const std::optional<QString> selected = m_workspace.document().selectedBlurRegionId();
    if (!selected)
        return false;
    m_workspace.document().removeBlurRegion(*selected);
    return true;
}

bool KeyboardController::leaveDrawing(const QKeyEvent& event) {
    // A text box, a region selection, a recording row and a dialog each take Escape first (it
    // reaches the overlay only when none of them accepted it); the flags are for the moments
    // in between, when one of them is open but has not taken the focus yet.
    if (event.modifiers() & ~Qt::KeypadModifier)
        return false;
    if (!m_workspace.pen().isDrawingMode() || m_workspace.pen().currentTool() == DrawingTool::cursor)
        return false;
    if (m_ui.isSelectingRegion || m_ui.isRecordingShortcut || m_ui.openPopupCount > 0)
        return false;
    // Back to the cursor: clicks go to the slides again.
    m_workspace.setTool(DrawingTool::cursor);
    return true;
}

bool KeyboardController::handlePointerSignal(const QWheelEvent& event) {
    if (!m_mounted)
        return false;
    // Phase-only events (a touchpad lifting its fingers) carry no movement and are no scroll.
    if (event.angleDelta().isNull() && event.pixelDelta().isNull())
        return false;
    if (!m_workspace.pen().isDrawingMode() || m_ui.isPointerOverUi)
        return false;
    if (!wheelAdjustsStrokeWidth(m_workspace.pen().currentTool()))
        return false;
    // Qt counts a wheel turned away from the user as positive.
    const int vertical = event.angleDelta().y() != 0 ? event.angleDelta().y() : event.pixelDelta().y();
    // A vertical of 120 passes false and -120 passes true. When the step changes nothing, no width
    // is written, but the event still counts as used.
    const double current = m_workspace.pen().currentStrokeWidth();
    const double next = wheelStrokeWidth(current, vertical <= 0);
    if (next != current)
        m_workspace.setStrokeWidth(next);
    return true;
}

} // namespace inkvale
