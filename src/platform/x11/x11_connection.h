#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace inkvale {

// Qt's own connection to the X server, or nullptr when the program does not run on X11.
inline xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace inkvale
