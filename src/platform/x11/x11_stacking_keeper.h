#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace inkvale {

// Keeps the override-redirect overlay above every other window. No window manager stacks such
// a window, so whatever is mapped, raised, focused or made fullscreen later lands above it; the
// keeper watches the root window's children (SubstructureNotify, selected next to whatever Qt
// selects there) and, when a window that is not ours stands above the overlay, raises the
// overlay again, then our own windows that stood above it (the tray's menu, a dialog). Raises are
// capped, so two programs that both want the top cannot fight without end.
class X11StackingKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    // At most this many raises a second; past it the keeper waits for the next second.
    static constexpr int maxRaisesPerSecond = 50;

    explicit X11StackingKeeper(QWidget* overlay, QObject* parent = nullptr);
    ~X11StackingKeeper() override;

    // Starts watching, and looks at once.
    void start();
    // Looks now: raises the overlay when another window stands above it. Answers whether it did.
    bool keepOnTop();
    int raises() const { return m_raises; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_overlay;
    QTimer m_look;
    QElapsedTimer m_second;
    int m_raisesThisSecond = 0;
    int m_raises = 0;
    bool m_started = false;
};

} // namespace inkvale
