#include "platform/x11/x11_global_hotkeys.h"

#include "platform/platform_error.h"
#include "platform/x11/x11_connection.h"

#include <QCoreApplication>

#include <cstdlib>
#include <utility>

namespace inkvale {
namespace {

constexpr uint8_t badAccess = 10;
// Bits of a key event's state that are modifiers (the rest are pointer buttons and the XKB group).
constexpr uint16_t modifierBits = 0xff;

} // namespace

X11GlobalHotkeys::X11GlobalHotkeys() : m_connection(x11Connection()) {
    if (!m_connection)
        return;
    m_root = x11RootWindow(m_connection);
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
}

X11GlobalHotkeys::X11GlobalHotkeys(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection), m_root(root) {}

X11GlobalHotkeys::~X11GlobalHotkeys() {
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Qt's connection may be closed already on the way out; the grabs die with it anyway.
    if (m_filterInstalled && !isQtsConnection())
        return;
    for (const Grab& g : m_grabs)
        ungrab(g);
    if (!m_grabs.isEmpty())
        xcb_flush(m_connection);
}

bool X11GlobalHotkeys::available() {
    return x11Connection() != nullptr;
}

bool X11GlobalHotkeys::isQtsConnection() const {
    return m_connection && x11Connection() == m_connection;
}

QCoro::Task<> X11GlobalHotkeys::registerHotkey(GlobalHotkey hotkey) {
    grab(hotkey);
    co_return;
}

QCoro::Task<> X11GlobalHotkeys::unregisterHotkey(QString id) {
    for (qsizetype i = 0; i < m_grabs.size(); ++i) {
        if (m_grabs[i].id != id)
            continue;
        ungrab(m_grabs[i]);
        xcb_flush(m_connection);
        m_grabs.removeAt(i);
        break;
    }
    if (m_grabs.isEmpty())
        m_keyboard.reset();
    co_return;
}

void X11GlobalHotkeys::setPressedHandler(std::function<void(const QString& id)> handler) {
    m_pressed = std::move(handler);
}

void X11GlobalHotkeys::grab(const GlobalHotkey& hotkey) {
    const QString text = keyComboText(hotkey.key, hotkey.modifiers);
    if (!m_connection || xcb_connection_has_error(m_connection))
        throw PlatformError(QStringLiteral("global shortcuts need a connection to an X server"));
    if (!m_keyboard)
        m_keyboard = X11KeyboardMap::read(m_connection);
    const auto keycode = m_keyboard->keycode(hotkey.key);
    if (!keycode)
        throw PlatformError(QStringLiteral("the keyboard has no key for %1").arg(text));
    const uint16_t state = m_keyboard->state(hotkey.modifiers);
    for (const Grab& g : m_grabs) {
        if (g.keycode == *keycode && g.state == state)
            throw PlatformError(QStringLiteral("%1 is already used by another shortcut").arg(text));
    }

    Grab g{hotkey.id, *keycode, state, {}};
    const uint16_t numLock = m_keyboard->masks().numLock;
    QList<xcb_void_cookie_t> cookies;
    for (const uint16_t locks :
         {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), numLock, uint16_t(XCB_MOD_MASK_LOCK | numLock)}) {
        if (g.grabbed.contains(state | locks))
            continue;
        g.grabbed.append(state | locks);
        // Not owner_events: every press of the combination comes to the root window, even while one
        // of our own windows has the focus, so Qt never mistakes it for typing. Asynchronous
        // modes: nothing freezes while the handler runs.
        cookies.append(xcb_grab_key_checked(m_connection, 0, m_root, state | locks, *keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    uint8_t errorCode = 0;
    QList<uint16_t> taken;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookies[i])) {
            if (errorCode != badAccess)
                errorCode = error->error_code;
            std::free(error);
        } else {
            taken.append(g.grabbed[i]);
        }
    }
    if (errorCode == 0 && xcb_connection_has_error(m_connection))
        throw PlatformError(
            QStringLiteral("the connection to the X server broke while grabbing %1").arg(text));
    if (errorCode != 0) {
        // All or nothing: a combination that works only with Caps Lock on would be a puzzle.
        ungrab(Grab{g.id, g.keycode, g.state, taken});
        xcb_flush(m_connection);
        if (m_grabs.isEmpty())
            m_keyboard.reset();
        if (errorCode == badAccess)
            throw PlatformError(QStringLiteral("%1 is already taken by another program").arg(text));
        throw PlatformError(
            QStringLiteral("the X server refused to grab %1 (error %2)").arg(text).arg(errorCode));
    }
    m_grabs.append(g);
}

void X11GlobalHotkeys::releaseAll() {
    if (!m_connection)
        return;
    for (const Grab& g : std::exchange(m_grabs, {}))
        ungrab(g);
    m_keyboard.reset();
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11GlobalHotkeys::ungrab(const Grab& g) {
    for (const uint16_t state : g.grabbed)
        xcb_ungrab_key(m_connection, g.keycode, m_root, state);
}

bool X11GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
        // A grab on the root window (a shortcut held down, ours or the window manager's) moves
        // the keyboard away from our window only while the keys are down. Told to Qt, it would
        // read as the user leaving the overlay: the shortcuts would go while the key is still
        // held, and coming back would start the click-taking moment after a focus gain. A real
        // focus change during such a grab arrives as "while grabbed" and still goes through.
        const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
        return focus->detail == XCB_NOTIFY_DETAIL_ANCESTOR &&
               (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB);
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);

    // A release may come after the last grab went: the key was pressed while grabbed, so the
    // keyboard stays ours until it is let go. It may also reach one of our own windows, when a
    // pop-up of ours took the keyboard meanwhile: the key is up all the same.
    if (type == XCB_KEY_RELEASE) {
        if (key->detail != m_heldKeycode)
            return false;
        m_heldKeycode = 0;
        m_releasedKeycode = key->detail;
        m_releaseTime = key->time;
        return key->event == m_root;
    }
    if (key->event != m_root)
        return false;
    if (m_grabs.isEmpty())
        return false;

    const uint16_t locks = XCB_MOD_MASK_LOCK | m_keyboard->masks().numLock;
    const uint16_t state = key->state & modifierBits & ~locks;
    QString id;
    for (const Grab& g : m_grabs) {
        if (g.keycode == key->detail && g.state == state) {
            id = g.id;
            break;
        }
    }
    if (id.isEmpty())
        return false;
    // The key repeating while held: as presses alone for a client that asked for that, else as a
    // release and a press at the same server time.
    const bool repeat =
        m_heldKeycode == key->detail || (m_releasedKeycode == key->detail && m_releaseTime == key->time);
    m_heldKeycode = key->detail;
    if (repeat)
        return true;
    if (const auto handler = m_pressed) // a copy: the handler may unregister, or replace itself
        handler(id);
    return true;
}

} // namespace inkvale
