#pragma once

#include "platform/qt/qt_window_control.h"

namespace inkvale {

// On X11 the overlay lets pointer input through by emptying its input shape (the SHAPE
// extension's input kind): the X server then delivers every press and motion to the window
// beneath, while the picture stays. Qt's own transparent-for-input flag is never used here, as
// it would reset the shape behind our back.
class X11WindowControl : public QtWindowControl {
    Q_OBJECT
public:
    using QtWindowControl::QtWindowControl;

    // Whether a compositing manager owns this screen's _NET_WM_CM selection; without one the
    // window cannot be transparent.
    static bool compositorRunning();
    // Whether the application runs on an X server at all.
    static bool available();

protected:
    void applyIgnoreMouseEvents() override;
};

} // namespace inkvale
