#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace inkvale {

// Keeps the override-redirect overlay above every other window. No window manager stacks such
// a window, so whatever is mapped, raised, focused or made fullscreen later lands above it; the
// keeper watches the root window's children (SubstructureNotify, selected next to whatever Qt
// selects there) and, when a window that is not ours stands above the overlay, raises the
// overlay again, then our own windows that stood above it (the tray's menu, a dialog). Raises are
// capped, so two programs that both want the top cannot fight without end.
//
// Other programs' override-redirect windows (menus, tooltips, notifications, a screen locker)
// are left above it: they are short-lived or must be on top, and a locker that sees itself
// covered raises itself again. One that covers the whole screen is taken for a locker or a
// screen saver, and is reported, so that the overlay lets go of the pointer while it is there.
class X11StackingKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    // At most this many raises a second; past it the keeper waits for the next second.
    static constexpr int maxRaisesPerSecond = 50;

    // Told whether another program's window covering the whole screen (a locker) stands above
    // the overlay, whenever that changes.
    using ScreenTakenChanged = std::function<void(bool taken)>;

    explicit X11StackingKeeper(QWidget* overlay, QObject* parent = nullptr);
    ~X11StackingKeeper() override;

    // Starts watching, and looks at once.
    void start();
    // Looks now: raises the overlay when another window stands above it. Answers whether it did.
    bool keepOnTop();
    int raises() const { return m_raises; }
    bool isScreenTaken() const { return m_screenTaken; }
    void onScreenTakenChanged(ScreenTakenChanged handler) { m_screenTakenChanged = std::move(handler); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void setScreenTaken(bool taken);

    QPointer<QWidget> m_overlay;
    QTimer m_look;
    QTimer m_nextSecond; // a look put off by the cap
    ScreenTakenChanged m_screenTakenChanged;
    bool m_screenTaken = false;
    QElapsedTimer m_second;
    int m_raisesThisSecond = 0;
    int m_raises = 0;
    bool m_started = false;
};

} // namespace inkvale
