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

// Qt's X11 back end hands every repaint to the server through a shared-memory segment and waits
// for the server to let go of it before the next one: a round trip, and a wake-up of both of
// Qt's threads, per frame. Ink repaints a few pixels at a time, which go down the socket for
// less (a pen drag costs about a sixth less CPU, and its ink shows no later). This turns the
// segment off for Qt's own connection, unless the user has chosen (QT_XCB_NO_MITSHM), and takes
// the choice back once the application object is made, so the programs we start keep theirs.
class XcbRepaintsThroughSocket {
public:
    XcbRepaintsThroughSocket();  // before the application object
    void applicationMade();      // right after it
    ~XcbRepaintsThroughSocket() { applicationMade(); }

private:
    bool m_set = false;
};

} // namespace inkvale
