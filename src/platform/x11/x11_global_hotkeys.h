#pragma once

#include "platform/global_hotkey_facility.h"
#include "platform/x11/x11_key_map.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <optional>

namespace inkvale {

// System-wide hotkeys as passive key grabs on the root window. A combination is grabbed once for
// each state of Caps Lock and Num Lock, so the locks never stop a shortcut; keys are physical
// positions (the US key at that place), looked up in the server's keymap.
//
// A combination that another program already grabs is refused (BadAccess from the server). One
// that another shortcut of this program holds is refused too: X would accept the second grab
// without complaint, and one press would then do two things, or the later shortcut would
// silently take the key from the earlier one.
//
// Only the first press of a held combination calls the handler, not the key's repeats, so
// holding a shortcut does not run its action over and over (a screenshot each 30 ms).
class X11GlobalHotkeys : public GlobalHotkeyFacility, public QAbstractNativeEventFilter {
public:
    // On Qt's own X connection; key presses arrive through Qt's event loop. Without an X
    // connection every registration is refused.
    X11GlobalHotkeys();
    // On the caller's connection, which must outlive this object. Its events are the caller's
    // to read: key presses reach the hotkeys only when handed to nativeEventFilter.
    X11GlobalHotkeys(xcb_connection_t* connection, xcb_window_t root);
    ~X11GlobalHotkeys() override;
    X11GlobalHotkeys(const X11GlobalHotkeys&) = delete;
    X11GlobalHotkeys& operator=(const X11GlobalHotkeys&) = delete;

    // Whether the program runs on X11, where these hotkeys work.
    static bool available();

    // Completes at once: the grabs are checked with a round trip to the server.
    QCoro::Task<> registerHotkey(GlobalHotkey hotkey) override;
    QCoro::Task<> unregisterHotkey(QString id) override;
    void setPressedHandler(std::function<void(const QString& id)> handler) override;
    // Lets go of every combination, and returns once the server has: a new instance taking over
    // can grab them at once.
    void releaseAll() override;
    // What the grabs cannot do on this desktop (under Wayland they reach only X11 windows).
    void setLimitation(QString text) { m_limitation = std::move(text); }
    QString limitation() const override { return m_limitation; }

    // Takes the key presses (and their releases) of registered combinations on the root window.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QString m_limitation;
    struct Grab {
        QString id;
        xcb_keycode_t keycode;
        uint16_t state;          // the combination's modifiers
        QList<uint16_t> grabbed; // the states grabbed: with and without the locks
    };

    void grab(const GlobalHotkey& hotkey);
    void ungrab(const Grab& grab);
    bool isQtsConnection() const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_filterInstalled = false;
    // Read at the first grab and dropped with the last, so a keymap changed meanwhile is read
    // afresh once everything has been released (as every registration run of the service begins).
    std::optional<X11KeyboardMap> m_keyboard;
    QList<Grab> m_grabs;
    std::function<void(const QString& id)> m_pressed;
    xcb_keycode_t m_heldKeycode = 0;     // a grabbed key pressed and not yet released (0: none)
    xcb_keycode_t m_releasedKeycode = 0; // the last one released, and when
    xcb_timestamp_t m_releaseTime = 0;
};

} // namespace inkvale
