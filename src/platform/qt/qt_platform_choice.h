#pragma once

#include <QByteArray>
#include <QString>

namespace inkvale {

// The environment values Qt looks at when it picks its platform back end.
struct QtPlatformEnvironment {
    QByteArray sessionType;       // XDG_SESSION_TYPE
    QByteArray requestedPlatform; // QT_QPA_PLATFORM: the user's own choice when not empty
    QByteArray x11Display;        // DISPLAY: where an X server (XWayland under Wayland) answers
};

// What start-up does about it, decided before the application object exists.
struct QtPlatformChoice {
    QByteArray platform; // the back end to hand Qt; empty: Qt picks as it always does
    QString note;        // one line for the log once it is open; empty: nothing to say
};

// Inkvale is an X11 program: its click-through outside its own panels, always-on-top and global
// shortcuts are X11 facilities. Qt itself takes its Wayland back end in a Wayland session, so
// there the X11 one (XWayland) is chosen, unless the user named a back end or no X server is
// there to answer.
QtPlatformChoice chooseQtPlatform(const QtPlatformEnvironment& env);

} // namespace inkvale
