#pragma once

#include <QAbstractNativeEventFilter>

namespace inkvale {

// Tells whether the pointer may have moved since the last look, from the X server's raw motion
// events (XInput 2), which arrive for every pointer motion on the desktop whichever window is
// under it. While the overlay lets the pointer through it receives no motion of its own, and
// asking the server for the pointer is a round trip; with this watch the cursor poll asks only
// after the pointer has actually moved.
//
// Raw motion wakes the program on every motion of the mouse, so it is selected only while the
// watch is enabled: while the cursor poll runs, never while drawing, a pop-up or a screenshot
// makes the poll pointless.
class X11PointerMotionWatch : public QAbstractNativeEventFilter {
public:
    X11PointerMotionWatch();
    ~X11PointerMotionWatch() override;

    // Selects raw motion (enabled) or drops the selection. Motion missed while disabled is
    // unknown, so the first look after enabling counts as moved.
    void setEnabled(bool enabled);
    // False when the server has no XInput 2, the watch is disabled, or no raw motion has
    // arrived since it was enabled: then every look must ask. Some servers take the selection
    // and never send raw motion for the master pointer (seen with XTest-driven desktops); until
    // the first event proves the watch works, a look that trusted it would miss the pointer
    // reaching the toolbar for seconds, and a click there would go to the desktop instead.
    bool isActive() const { return m_supported && m_enabled && m_seenMotion; }
    // True when motion arrived since the last call; clears the flag.
    bool takeMoved();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void select(bool rawMotion);

    bool m_supported = false;
    bool m_enabled = false;
    bool m_moved = true;
    bool m_seenMotion = false;
    quint8 m_opcode = 0;
};

} // namespace inkvale
