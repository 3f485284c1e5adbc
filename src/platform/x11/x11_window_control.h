#pragma once

#include "platform/qt/qt_window_control.h"
#include "platform/x11/x11_drawn_shape.h"
#include "platform/x11/x11_pointer_motion_watch.h"
#include "platform/x11/x11_stacking_keeper.h"

#include <QRegion>
#include <QSize>

#include <optional>

namespace inkvale {

// On X11 the overlay is an override-redirect window: no window manager places, sizes, frames
// or stacks it, so no panel's strut pushes it down and no focused fullscreen window is put above
// it for good (an X11StackingKeeper raises it again), and no window manager gives it the keyboard
// either: it takes the focus itself when pressed on, and gives it back to the window that had
// it once it lets the pointer through again.
//
// It lets pointer input through by shrinking its input shape (the SHAPE
// extension's input kind) to its panels: the X server then delivers every press and motion
// elsewhere to the window beneath, while the picture stays, and the panels get their own. Qt's own
// transparent-for-input flag is never used here, as it would reset the shape behind our back.
class X11WindowControl : public QtWindowControl {
    Q_OBJECT
public:
    explicit X11WindowControl(QWidget* window, QObject* parent = nullptr);

    // Asks the server only after the pointer has moved (or now and then, for a pointer warped
    // by a program, which makes no motion events); otherwise answers the last position.
    QPoint cursorPosition() const override;
    void setCursorWatched(bool watched) override { m_motion.setEnabled(watched); }
    // Asks the server where the input focus is: Qt learns of it only from focus events, which
    // a refused focus request never brings.
    bool isActive() const override;
    void focus() override;
    void releaseFocus() override;
    void setAlwaysOnTop() override;
    // A round trip: once the server answers, it has applied the input shape asked for before.
    QCoro::Task<> flushRequests() override;
    // The panels form the input shape while the pointer goes through.
    bool setInputPanels(const QRegion& panels) override;
    // Whether a compositing manager blends the window. Without one only what the overlay draws
    // is shown (its bounding shape, X11DrawnShape), and while it takes the pointer it grabs it:
    // the shape would otherwise let every press on an empty part of the screen through.
    void setCompositorRunning(bool running);

    // Whether a compositing manager owns this screen's _NET_WM_CM selection; without one the
    // window cannot be transparent.
    static bool compositorRunning();
    // The root window's size as the server has it now (it follows RandR), or an empty size.
    static QSize rootSize();
    // Whether the application runs on an X server at all.
    static bool available();

protected:
    void applyIgnoreMouseEvents() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A pointer warped onto the toolbar by a program makes no raw motion; a click there must
    // not wait long for the poll to notice. Five round trips a second cost next to nothing.
    static constexpr int looksBetweenForcedQueries = 4;

    X11StackingKeeper m_keeper;
    X11DrawnShape m_drawn;
    bool m_composited = true;
    bool m_grabbed = false;
    bool m_grabRefusalLogged = false;
    quint32 m_focusBefore = 0; // the window that had the keyboard when we took it
    QRegion m_panels;
    std::optional<QRegion> m_appliedShape; // none: the whole window takes input
    mutable X11PointerMotionWatch m_motion;
    mutable std::optional<QPoint> m_lastCursor;
    mutable int m_looksSinceQuery = 0;
};

} // namespace inkvale
