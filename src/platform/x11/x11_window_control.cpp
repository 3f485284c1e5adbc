#include "platform/x11/x11_window_control.h"

#include "base/log.h"
#include "platform/x11/x11_connection.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace inkvale {

X11WindowControl::X11WindowControl(QWidget* window, QObject* parent)
    : QtWindowControl(window, parent), m_keeper(window), m_drawn(window) {
    m_composited = compositorRunning();
    // A locker or a screen saver over the whole screen must be able to grab the pointer.
    m_keeper.onScreenTakenChanged([this](bool taken) {
        logLine(taken ? QStringLiteral("Another program's window covers the whole screen above the overlay (a screen "
                                       "locker or saver): the pointer is left to it")
                      : QStringLiteral("The window over the whole screen has gone: the overlay takes the pointer "
                                       "again while drawing"));
        applyIgnoreMouseEvents();
    });
    // Before the native window exists: the flag is the window's override-redirect attribute.
    if (window)
        window->setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    // Presses anywhere in the window, its panels included, arrive at its widgets: the
    // application sees them all before they do.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void X11WindowControl::setAlwaysOnTop() {
    QtWindowControl::setAlwaysOnTop();
    m_keeper.start();
    m_keeper.keepOnTop();
}

void X11WindowControl::focus() {
    xcb_connection_t* c = x11Connection();
    QWidget* w = window();
    if (c && w && w->testAttribute(Qt::WA_WState_Created)) {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> now(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
        if (now && !isActive())
            m_focusBefore = now->focus;
    }
    // Qt sets the input focus itself for a window that bypasses the window manager.
    QtWindowControl::focus();
}

void X11WindowControl::releaseFocus() {
    xcb_connection_t* c = x11Connection();
    // A menu of ours that is open (the tray's) is the user's: Qt closes it when the keyboard
    // leaves the program.
    // The server's word, not Qt's: Qt learns that the focus left only when the event comes back,
    // and a second call in the same turn would otherwise hand the keyboard to the pointer.
    if (!c || !window() || QApplication::activePopupWidget() || !isActive())
        return;
    const xcb_window_t back = std::exchange(m_focusBefore, 0);
    // Back where it was; a window gone meanwhile gives way to the one under the pointer.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        back > XCB_INPUT_FOCUS_POINTER_ROOT
            ? xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, back), nullptr)
            : nullptr,
        &std::free);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, viewable ? back : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT),
                        XCB_CURRENT_TIME);
    xcb_flush(c);
}

void X11WindowControl::setCompositorRunning(bool running) {
    if (running == m_composited)
        return;
    m_composited = running;
    if (window() && window()->isVisible())
        m_drawn.setActive(!running);
    applyIgnoreMouseEvents();
}

bool X11WindowControl::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == window() && type == QEvent::Show) {
        m_drawn.setActive(!m_composited);
        // From its first appearance on, whatever shows the window.
        m_keeper.start();
        m_keeper.keepOnTop();
    }
    if (watched == window() && type == QEvent::WinIdChange) {
        // A new native window has no input shape and no grab, whatever the old one had.
        m_appliedShape.reset();
        m_grabbed = false;
    }
    if (watched == window() && type == QEvent::Hide)
        m_grabbed = false; // the server lets go of a grab on a window that is unmapped
    if (watched == window() && (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) &&
        m_grabbed)
        QMetaObject::invokeMethod(this, &X11WindowControl::applyIgnoreMouseEvents, Qt::QueuedConnection);
    if (type == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup && m_grabbed) {
        // A menu of ours that closes takes the grab with it: take it again once it has.
        m_grabbed = false;
        QMetaObject::invokeMethod(this, &X11WindowControl::applyIgnoreMouseEvents, Qt::QueuedConnection);
    }
    if ((type == QEvent::MouseButtonPress || type == QEvent::TabletPress) && watched->isWidgetType()) {
        QWidget* w = window();
        // A press on the overlay asks for the keyboard, as a click on a managed window would.
        if (w && static_cast<QWidget*>(watched)->window() == w && !w->isActiveWindow())
            focus();
    }
    return QtWindowControl::eventFilter(watched, event);
}

QPoint X11WindowControl::cursorPosition() const {
    const bool moved = m_motion.takeMoved();
    // The counter advances only when the pointer is still and a position is cached. With a limit
    // of 4, three still looks return the cached point and the fourth asks the server again.
    if (!moved && m_lastCursor && ++m_looksSinceQuery < looksBetweenForcedQueries)
        return *m_lastCursor;
    m_looksSinceQuery = 0;
    m_lastCursor = QtWindowControl::cursorPosition();
    return *m_lastCursor;
}

bool X11WindowControl::isActive() const {
    xcb_connection_t* c = x11Connection();
    QWidget* w = window();
    // winId() would create a native window if none existed, so a mere question must stop here
    // first.
    if (!c || !w || !w->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto ours = static_cast<xcb_window_t>(w->winId());
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    if (!focus)
        return false;
    // The focus may also rest on a window inside ours (a native child); walk up to the root.
    xcb_window_t at = focus->focus;
    // None and PointerRoot are special focus values, not windows with a parent to query. Every
    // step up costs a round trip, hence the bound of 16. With focus on a grandchild, the third
    // pass matches ours.
    for (int depth = 0; depth < 16 && at != XCB_NONE && at != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
        if (at == ours)
            return true;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr), &std::free);
        // A parent equal to the root means the top of this branch was reached without meeting our
        // window.
        if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
            return false;
        at = tree->parent;
    }
    return false;
}

QCoro::Task<> X11WindowControl::flushRequests() {
    if (xcb_connection_t* c = x11Connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    co_return;
}

bool X11WindowControl::available() {
    return x11Connection() != nullptr;
}

QSize X11WindowControl::rootSize() {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return {};
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, x11RootWindow(c)), nullptr), &std::free);
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

bool X11WindowControl::compositorRunning() {
    xcb_connection_t* c = x11Connection();
    if (!c)
        return false;
    // The selection is named per screen: screen 0 gives _NET_WM_CM_S0. Nothing is cached, so a
    // compositor started or stopped later is noticed at the next call.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    const auto atomCookie = xcb_intern_atom(c, 0, name.size(), name.constData());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, atomCookie, nullptr), &std::free);
    if (!atom)
        return false;
    const auto ownerCookie = xcb_get_selection_owner(c, atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

bool X11WindowControl::setInputPanels(const QRegion& panels) {
    if (panels == m_panels)
        return true;
    m_panels = panels;
    if (m_ignore)
        applyIgnoreMouseEvents();
    return true;
}

void X11WindowControl::applyIgnoreMouseEvents() {
    xcb_connection_t* c = x11Connection();
    QWidget* w = window();
    if (!c || !w || !w->testAttribute(Qt::WA_WState_Created)) {
        m_appliedShape.reset();
        return; // applied once the native window exists (WinIdChange / Show)
    }
    const auto id = static_cast<xcb_window_t>(w->winId());
    // In device pixels: the shape is the server's, and the window may be scaled.
    const qreal ratio = w->devicePixelRatioF();
    // Without a compositor the bounding shape is what is drawn, and the input region lies within
    // it: taking the pointer everywhere then needs a grab. Asked again on every evaluation and
    // whenever the keyboard comes or goes, since Qt lets go of the pointer now and then (a menu
    // that closes, a change of the active window) and takes ours with it. A locker over the
    // screen must win any grab it asks for.
    const bool grab = !m_composited && !m_ignore && w->isVisible() && !m_keeper.isScreenTaken();
    // While a menu of ours is open, the grab is the menu's: taking or dropping it would leave the
    // menu without its close on a click outside.
    const bool menuOpen = QApplication::activePopupWidget() != nullptr;
    if (grab && !menuOpen) {
        const auto events = quint16(XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                    XCB_EVENT_MASK_LEAVE_WINDOW);
        // Owner events: our own windows (a dialog, a menu) still get theirs.
        std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> reply(
            xcb_grab_pointer_reply(c,
                                   xcb_grab_pointer(c, 1, id, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                    XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                   nullptr),
            &std::free);
        const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        if (!granted && !m_grabRefusalLogged)
            logLine(QStringLiteral("Could not grab the pointer while drawing (another program holds it); "
                                   "presses on empty parts of the screen reach the windows beneath"));
        m_grabRefusalLogged = !granted;
        m_grabbed = granted;
    } else if (m_grabbed && !menuOpen) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c); // at once, also when the shape below is unchanged
        m_grabbed = false;
    }
    const std::optional<QRegion> wanted = m_ignore ? std::optional<QRegion>(m_panels) : std::nullopt;
    if (wanted == m_appliedShape && m_appliedShape.has_value() == m_ignore)
        return; // the server has this shape already: a request per evaluation would be wasted
    if (m_ignore) {
        // Only the panels can be hit; an empty list makes nothing of the window hittable.
        QList<xcb_rectangle_t> rects;
        for (const QRect& r : m_panels) {
            const QRect device(
                QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
                QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
            rects.append(xcb_rectangle_t{qint16(std::clamp(device.x(), -32768, 32767)),
                                         qint16(std::clamp(device.y(), -32768, 32767)),
                                         quint16(std::clamp(device.width(), 0, 65535)),
                                         quint16(std::clamp(device.height(), 0, 65535))});
        }
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             quint32(rects.size()), rects.constData());
    } else {
        // No input shape at all: the whole window takes input again.
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    }
    m_appliedShape = wanted;
    xcb_flush(c);
}

} // namespace inkvale
