#include "platform/x11/x11_stacking_keeper.h"

#include "platform/x11/x11_connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <algorithm>
#include <memory>

namespace inkvale {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The child of the root that holds window: the window itself when it is one (override-redirect
// windows, ours included), or the window manager's frame around it.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window) {
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                           &std::free);
        if (!tree)
            return XCB_NONE;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

QSize rootSize(xcb_connection_t* c, xcb_window_t root) {
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr), &std::free);
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

// Whether an override-redirect window is a window manager's frame (some make their frames so):
// a client's window inside it carries WM_STATE, which only a window manager sets.
bool framesAClient(xcb_connection_t* c, xcb_window_t window) {
    static const xcb_atom_t wmState = [c] {
        Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), nullptr),
                                            &std::free);
        return atom ? atom->atom : xcb_atom_t(XCB_NONE);
    }();
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree || wmState == XCB_NONE)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = std::min(xcb_query_tree_children_length(tree.get()), 8);
    std::vector<xcb_get_property_cookie_t> cookies;
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_property(c, 0, children[i], wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    bool managed = false;
    for (const xcb_get_property_cookie_t cookie : cookies) {
        Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(c, cookie, nullptr), &std::free);
        managed = managed || (property && property->type != XCB_NONE);
    }
    return managed;
}

QRect geometryOf(xcb_connection_t* c, xcb_window_t window) {
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr),
                                             &std::free);
    return geometry ? QRect(geometry->x, geometry->y, geometry->width, geometry->height) : QRect();
}

} // namespace

X11StackingKeeper::X11StackingKeeper(QWidget* overlay, QObject* parent)
    : QObject(parent), m_overlay(overlay) {
    // Looked at once per turn of the event loop, however many windows a burst moves.
    m_look.setSingleShot(true);
    m_look.setInterval(0);
    connect(&m_look, &QTimer::timeout, this, [this] { keepOnTop(); });
    m_nextSecond.setSingleShot(true);
    connect(&m_nextSecond, &QTimer::timeout, this, [this] { keepOnTop(); });
    m_second.start();
}

X11StackingKeeper::~X11StackingKeeper() {
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11StackingKeeper::start() {
    xcb_connection_t* c = x11Connection();
    if (!c || m_started)
        return;
    m_started = true;
    const xcb_window_t root = x11RootWindow(c);
    // Added to what this connection selects on the root already (Qt watches properties there):
    // a plain change would replace Qt's mask with ours.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr), &std::free);
    const quint32 mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_look.start();
}

bool X11StackingKeeper::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_overlay || !m_overlay->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto overlay = static_cast<xcb_window_t>(m_overlay->winId());
    xcb_window_t moved = XCB_NONE;
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
        moved = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
        break;
    case XCB_CONFIGURE_NOTIFY:
        moved = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
        break;
    case XCB_CIRCULATE_NOTIFY:
        moved = reinterpret_cast<const xcb_circulate_notify_event_t*>(event)->window;
        break;
    case XCB_UNMAP_NOTIFY: // a locker going away gives the pointer back
        moved = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        break;
    case XCB_DESTROY_NOTIFY:
        moved = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        break;
    default:
        return false;
    }
    // Our own raise reports itself too; it changes nothing to look at.
    if (moved != XCB_NONE && moved != overlay && !m_look.isActive())
        m_look.start();
    return false; // Qt still gets every event
}

void X11StackingKeeper::setScreenTaken(bool taken) {
    if (taken == m_screenTaken)
        return;
    m_screenTaken = taken;
    if (m_screenTakenChanged)
        m_screenTakenChanged(taken);
}

bool X11StackingKeeper::keepOnTop() {
    xcb_connection_t* c = x11Connection();
    if (!c || !m_overlay || !m_overlay->isVisible() || !m_overlay->testAttribute(Qt::WA_WState_Created)) {
        setScreenTaken(false);
        return false;
    }
    const auto overlay = static_cast<xcb_window_t>(m_overlay->winId());
    const xcb_window_t root = x11RootWindow(c);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (children[i] == overlay)
            at = i;
    }
    if (at < 0 || at == count - 1) {
        setScreenTaken(false);
        return false;
    }
    // Ours: every other window of the program, or the frame the window manager put around it,
    // each with the window itself.
    QHash<xcb_window_t, xcb_window_t> ours;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->handle() && window->winId() != overlay) {
            const auto client = static_cast<xcb_window_t>(window->winId());
            ours.insert(topLevelOf(c, client), client);
        }
    }
    // Above the overlay, bottom to top: the viewable ones that are not ours cover it.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = at + 1; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(c, children[i]));
    bool covered = false;
    // A locker or a saver may cover each display with a window of its own.
    QRegion takenArea;
    std::vector<xcb_window_t> oursAbove;
    for (int i = at + 1; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookies[std::size_t(i - at - 1)], nullptr), &std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        if (ours.contains(children[i]))
            oursAbove.push_back(children[i]);
        else if (attributes->override_redirect && !framesAClient(c, children[i]))
            takenArea += geometryOf(c, children[i]);
        else
            covered = true;
    }
    const QRect screen(QPoint(), rootSize(c, root));
    setScreenTaken(!screen.isEmpty() && (QRegion(screen) - takenArea).isEmpty());
    if (!covered)
        return false;
    if (m_second.elapsed() >= 1000) {
        m_second.restart();
        m_raisesThisSecond = 0;
    }
    if (m_raisesThisSecond >= maxRaisesPerSecond) {
        // Someone else wants the top as badly: look again once the second is over.
        if (!m_nextSecond.isActive())
            m_nextSecond.start(int(1000 - m_second.elapsed()) + 1);
        return false;
    }
    ++m_raisesThisSecond;
    ++m_raises;
    const quint32 above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, overlay, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // Our own windows go back above the overlay, in their order: a dialog the user is in, the
    // tray's menu. A managed one's frame is the window manager's to move, so its own window asks
    // (the window manager then raises the frame).
    for (const xcb_window_t window : oursAbove)
        xcb_configure_window(c, ours.value(window, window), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
    return true;
}

} // namespace inkvale
