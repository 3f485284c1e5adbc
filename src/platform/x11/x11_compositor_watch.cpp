/*
 * Follows the owner of one X selection and reports through a callback whether a compositor is
 * running. start() subscribes to XFixes selection events, installs this object as the
 * application's native event filter and reports the present state. From then on
 * nativeEventFilter() reduces each matching event to running or not, and calls back only when that
 * differs from m_running.
 */
#include "platform/x11/x11_compositor_watch.h"

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_window_control.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <memory>

namespace inkvale {

X11CompositorWatch::X11CompositorWatch(std::function<void(bool)> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange)) {}

X11CompositorWatch::~X11CompositorWatch() {
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11CompositorWatch::start() {
    xcb_connection_t* c = x11Connection();
    // A repeated call returns true without subscribing or calling back again.
    if (!c || m_started)
        return m_started;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return false;
    // XFixes expects a client to negotiate the version before its other requests; the reply itself
    // is not needed.
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    // The server assigns extension event numbers at run time, so the filter compares against this
    // base.
    m_firstEvent = extension->first_event;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    // The 0 creates the atom if it does not exist yet, so the selection can be watched before any
    // compositor has claimed it.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr),
        &std::free);
    if (!atom)
        return false;
    m_selection = atom->atom;
    // Watched first, then read: a compositor that comes or goes in between is still told.
    xcb_xfixes_select_selection_input(c, x11RootWindow(c), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_running = X11WindowControl::compositorRunning();
    m_started = true;
    // What holds now, whatever anyone read before.
    if (m_onChange)
        m_onChange(m_running);
    return true;
}

bool X11CompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off.
    if ((event->response_type & 0x7f) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != m_selection)
        return false;
    // One compositor replacing another arrives as a new owner: running stays true and nothing is
    // reported.
    const bool running =
        notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
    if (running != m_running) {
        m_running = running;
        if (m_onChange)
            m_onChange(running);
    }
    return false;
}

} // namespace inkvale
