#pragma once

#include "screens/held_keys.h"
#include "screens/overlay_ui_state.h"

#include <QHash>
#include <QObject>

#include <functional>

class QKeyEvent;
class QWheelEvent;

namespace inkvale {

class MultiWorkspaceState;
class SettingsState;

// The overlay's own keys and wheel: the hold-to-interact combination (clicks pass through while
// it is held, even mid-stroke), Delete and Backspace on a selected privacy region, and the wheel
// stepping the stroke width.
class KeyboardController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> updateClickThrough;
        // The modifiers down right now, asked of the desktop (a key event's own modifiers lag
        // behind the key it reports).
        std::function<Qt::KeyboardModifiers()> queryModifiers;
    };

    KeyboardController(MultiWorkspaceState& workspace, SettingsState& settings, OverlayUiState& ui,
                       Hooks hooks, QObject* parent = nullptr);

    // Watches every key event of the application from now on, until dispose.
    void watchApplicationKeys();
    void dispose();

    // Every key press, release and repeat; never consumes the event.
    void handleHardwareKey(const QKeyEvent& event);
    // Keys that reach the overlay itself: Delete and Backspace remove the selected privacy
    // region; Escape leaves a drawing tool for the cursor. true: handled.
    bool handleFocusKey(const QKeyEvent& event);
    // Keys released while another window had the focus never reach us.
    void forgetHeldKeys() {
        m_held = HeldKeys{};
        m_namesDown.clear();
    }
    // true: the event stepped the stroke width (or was meant for it).
    bool handlePointerSignal(const QWheelEvent& event);

    const HeldKeys& heldKeys() const { return m_held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool leaveDrawing(const QKeyEvent& event);

    MultiWorkspaceState& m_workspace;
    SettingsState& m_settings;
    OverlayUiState& m_ui;
    Hooks m_hooks;
    HeldKeys m_held;
    // The name each key down had when pressed, by the key's place: let go with Shift or another
    // layout in between, the same key reports another name.
    QHash<quint32, QString> m_namesDown;
    bool m_watching = false;
    bool m_mounted = true;
};

} // namespace inkvale
