// Plays another program on the X display of $DISPLAY that wants a key combination for itself,
// with the combination written as in the settings ("Ctrl+Z"):
//
//   x11_grab_probe try <combination>   exit 0 when the root-window grab could be had (it is let
//                                      go at once), 1 when another client holds it, 2 on any
//                                      other error
//   x11_grab_probe hold <combination>  grab it, print "held" and keep it until SIGTERM or SIGINT
//                                      (then exit 0); 1 when another client holds it, 2 otherwise
//
// Only the state without Caps Lock and Num Lock is grabbed: that is the one a conflicting grab
// is tested against.
#include "base/key_combo.h"
#include "platform/x11/x11_key_map.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace inkvale;

namespace {

constexpr uint8_t badAccess = 10;

int fail(const char* message) {
    std::fprintf(stderr, "x11_grab_probe: %s\n", message);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const bool hold = argc == 3 && std::strcmp(argv[1], "hold") == 0;
    if (argc != 3 || (!hold && std::strcmp(argv[1], "try") != 0))
        return fail("usage: x11_grab_probe try|hold <combination>");
    const auto combo = parseKeyCombo(QString::fromLocal8Bit(argv[2]));
    if (!combo)
        return fail("not a key combination with a main key");

    // Blocked before anything is held, so a signal always finds us in sigwait below.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, nullptr);

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return fail("cannot connect to the X display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const X11KeyboardMap keyboard = X11KeyboardMap::read(c);
    const auto keycode = keyboard.keycode(combo->key);
    if (!keycode)
        return fail("the keyboard has no such key");
    const uint16_t state = keyboard.state(combo->modifiers);

    const auto cookie =
        xcb_grab_key_checked(c, 0, root, state, *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        const uint8_t code = error->error_code;
        std::free(error);
        xcb_disconnect(c);
        if (code == badAccess)
            return 1;
        std::fprintf(stderr, "x11_grab_probe: the X server refused the grab (error %d)\n", code);
        return 2;
    }
    if (xcb_connection_has_error(c))
        return fail("the connection to the X display broke");

    if (hold) {
        std::printf("held\n");
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop, &signal);
    }
    xcb_ungrab_key(c, *keycode, root, state);
    xcb_flush(c);
    xcb_disconnect(c);
    return 0;
}
