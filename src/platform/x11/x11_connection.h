#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace inkvale {

// Qt's own connection to the X server, or nullptr when the program does not run on X11.
inline xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen number of the DISPLAY we were started on (":0.1" is screen 1).
inline int x11ScreenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(display.constData() + dot + 1);
}

// That screen.
inline xcb_screen_t* x11Screen(xcb_connection_t* c) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = x11ScreenNumber(); i > 0 && it.rem > 1; --i)
        xcb_screen_next(&it);
    return it.data;
}

// The root window of that screen.
inline xcb_window_t x11RootWindow(xcb_connection_t* c) {
    return x11Screen(c)->root;
}

} // namespace inkvale
