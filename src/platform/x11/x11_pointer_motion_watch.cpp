#include "platform/x11/x11_pointer_motion_watch.h"

#include "platform/x11/x11_connection.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

namespace inkvale {

namespace {

// A mask of its own for the master devices, so Qt's selections on the root (for all devices)
// stay as they are.
struct MasterSelection {
    xcb_input_event_mask_t head;
    uint32_t mask;
};

MasterSelection masterSelection(bool rawMotion) {
    return {{XCB_INPUT_DEVICE_ALL_MASTER, 1}, rawMotion ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) : 0u};
}

} // namespace

X11PointerMotionWatch::X11PointerMotionWatch() {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return;
    // Raw events reach root-window selections whatever grabs are active from XInput 2.1 on.
    const auto versionCookie = xcb_input_xi_query_version(c, 2, 2);
    std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
        xcb_input_xi_query_version_reply(c, versionCookie, nullptr), &std::free);
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return;
    m_opcode = extension->major_opcode;

    // An empty selection, checked: the server takes such requests from us, so the later ones
    // need no round trip.
    MasterSelection selection = masterSelection(false);
    const auto cookie = xcb_input_xi_select_events_checked(c, x11RootWindow(c), 1, &selection.head);
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        std::free(error);
        return;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_supported = true;
}

X11PointerMotionWatch::~X11PointerMotionWatch() {
    if (!m_supported)
        return;
    if (m_enabled && x11Connection())
        select(false);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11PointerMotionWatch::setEnabled(bool enabled) {
    if (!m_supported || enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_moved = true;
    m_seenMotion = false;
    select(enabled);
}

void X11PointerMotionWatch::select(bool rawMotion) {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    MasterSelection selection = masterSelection(rawMotion);
    xcb_input_xi_select_events(c, x11RootWindow(c), 1, &selection.head);
    xcb_flush(c);
}

bool X11PointerMotionWatch::takeMoved() {
    if (!isActive())
        return true;
    const bool moved = m_moved;
    m_moved = false;
    return moved;
}

bool X11PointerMotionWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
        return false;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    if (generic->extension == m_opcode && generic->event_type == XCB_INPUT_RAW_MOTION) {
        m_moved = true;
        m_seenMotion = m_enabled;
        return true; // ours alone: Qt never asked for raw motion
    }
    return false;
}

} // namespace inkvale
