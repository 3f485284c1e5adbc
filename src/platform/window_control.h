#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <qcoro/qcorotask.h>

namespace inkvale {

// The overlay window as the desktop sees it: whether pointer input goes to it or to the
// programs beneath, where it is, and where the pointer is. One implementation per kind of
// desktop; tests use the fake.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    // true: the window lets every pointer event through to what lies beneath it.
    // false: the window takes pointer input.
    virtual void setIgnoreMouseEvents(bool ignore) = 0;
    virtual bool ignoresMouseEvents() const = 0;
    // While the window lets pointer events through, these parts of it (window coordinates: the
    // toolbar, the settings window) still take them, so a panel gets its own hover and clicks
    // and nothing needs to poll for the pointer. Answers false where the desktop cannot (the
    // whole window is then either through or not, and the overlay polls).
    virtual bool setInputPanels(const QRegion& panels) {
        Q_UNUSED(panels);
        return false;
    }

    // Logical pixels of the virtual desktop.
    virtual QPoint cursorPosition() const = 0;
    // Whether cursorPosition() is going to be asked for regularly (the cursor poll runs). A
    // facility that watches the pointer to answer cheaply keeps that watch only meanwhile: it
    // wakes the program on every pointer motion on the desktop.
    virtual void setCursorWatched(bool watched) = 0;
    virtual QPoint windowPosition() const = 0;
    virtual QSize windowSize() const = 0;
    // Areas that panels and docks reserve around the overlay (left, top, right, bottom).
    virtual QMargins reservedInsets() const = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Raises the window and asks for keyboard focus.
    virtual void focus() = 0;
    // The overlay needs no keys any more (the pointer goes through): where it took the focus
    // itself, it hands it back to the window that had it, so the presentation gets its keys
    // again. Nothing where the window manager gives the focus.
    virtual void releaseFocus() {}
    // Whether the window has the keyboard focus now, as the desktop has it. Asking for the focus
    // does not mean getting it: a desktop that prevents focus stealing may refuse.
    virtual bool isActive() const = 0;
    // Moves and sizes the window (logical pixels of the virtual desktop); it stays that size.
    virtual void setBounds(const QRect& bounds) = 0;
    // Keeps the window above every other window.
    virtual void setAlwaysOnTop() = 0;
    // Resolves once the desktop has carried out every request made so far (the input region
    // above all), so that what follows (a screen grab) sees them applied.
    virtual QCoro::Task<> flushRequests() { co_return; }
};

} // namespace inkvale
