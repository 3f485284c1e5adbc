#pragma once

#include <QAbstractNativeEventFilter>

namespace inkvale {

// Tells whether the pointer may have moved since the last look, from the X server's raw motion
// events (XInput 2), which arrive for every pointer motion on the desktop whichever window is
// under it. While the overlay lets the pointer through it receives no motion of its own, and
// asking the server for the pointer is a round trip; with this watch the cursor poll asks only
// after the pointer has actually moved.
class X11PointerMotionWatch : public QAbstractNativeEventFilter {
public:
    X11PointerMotionWatch();
    ~X11PointerMotionWatch() override;

    // False when the server has no XInput 2: then every look must ask.
    bool isActive() const { return m_active; }
    // True when motion arrived since the last call; clears the flag.
    bool takeMoved();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool m_active = false;
    bool m_moved = true;
    quint8 m_opcode = 0;
};

} // namespace inkvale
