// Key grabs on a real X server (a private Xvfb): what another client can and cannot grab while
// the hotkeys hold a combination, refusals, and which key events reach the handler.
#include "platform/platform_error.h"
#include "platform/x11/x11_global_hotkeys.h"
#include "support/private_x_server.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace inkvale::test {
namespace {

constexpr uint8_t badAccess = 10;
constexpr uint16_t ctrl = XCB_MOD_MASK_CONTROL;
constexpr uint16_t shift = XCB_MOD_MASK_SHIFT;
constexpr uint16_t capsLock = XCB_MOD_MASK_LOCK;
constexpr uint16_t numLock = XCB_MOD_MASK_2; // where Xvfb's keymap puts it

// The refusal's text, or "" when the registration went through. (Awaited here: waitFor never
// returns from a task that throws.)
QCoro::Task<QString> attempt(X11GlobalHotkeys& hotkeys, GlobalHotkey hotkey) {
    try {
        co_await hotkeys.registerHotkey(std::move(hotkey));
    } catch (const PlatformError& e) {
        co_return e.text();
    }
    co_return QString();
}

class X11GlobalHotkeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<PrivateXServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        if (server->display().empty())
            GTEST_SKIP() << "no Xvfb to test key grabs on";
        ours = connect();
        theirs = connect();
        ASSERT_FALSE(xcb_connection_has_error(ours));
        ASSERT_FALSE(xcb_connection_has_error(theirs));
        root = xcb_setup_roots_iterator(xcb_get_setup(ours)).data->root;
        hotkeys = std::make_unique<X11GlobalHotkeys>(ours, root);
        hotkeys->setPressedHandler([this](const QString& id) { pressed.append(id); });
    }
    void TearDown() override {
        hotkeys.reset();
        if (ours)
            xcb_disconnect(ours);
        if (theirs)
            xcb_disconnect(theirs);
    }

    xcb_connection_t* connect() const { return xcb_connect(server->display().c_str(), nullptr); }

    void registerHotkey(const QString& id, Key key, QList<KeyModifier> modifiers) {
        EXPECT_EQ(QCoro::waitFor(attempt(*hotkeys, GlobalHotkey{id, key, std::move(modifiers)})), QString());
    }
    QString refusal(Key key, QList<KeyModifier> modifiers) {
        return QCoro::waitFor(
            attempt(*hotkeys, GlobalHotkey{QStringLiteral("refused"), key, std::move(modifiers)}));
    }

    // Another program's grab on the root window: 0 when it got it (and keeps it), else the X error.
    uint8_t theirGrab(Key key, uint16_t state) {
        const auto cookie = xcb_grab_key_checked(theirs, 0, root, state, evdevKeycode(key),
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(theirs, cookie);
        const uint8_t code = error ? error->error_code : 0;
        std::free(error);
        return code;
    }
    void theirUngrab(Key key, uint16_t state) {
        xcb_ungrab_key(theirs, evdevKeycode(key), root, state);
        sync(theirs);
    }
    // A round trip: the server has handled every request the connection sent before.
    static void sync(xcb_connection_t* c) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    bool feed(uint8_t type, Key key, uint16_t state, xcb_timestamp_t time = 0, xcb_window_t window = 0) {
        xcb_key_press_event_t event{};
        event.time = time;
        event.response_type = type;
        event.detail = evdevKeycode(key);
        event.root = root;
        event.event = window ? window : root;
        event.state = state;
        return hotkeys->nativeEventFilter("xcb_generic_event_t", &event, nullptr);
    }

    static inline std::unique_ptr<PrivateXServer> server;
    xcb_connection_t* ours = nullptr;
    xcb_connection_t* theirs = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<X11GlobalHotkeys> hotkeys;
    QStringList pressed;
};

TEST_F(X11GlobalHotkeysTest, ARegisteredCombinationIsOursWithEveryLockUntilReleased) {
    const X11KeyboardMap keyboard = X11KeyboardMap::read(theirs);
    EXPECT_TRUE(keyboard.hasKeymap());
    EXPECT_EQ(keyboard.masks(), (X11ModifierMasks{XCB_MOD_MASK_1, XCB_MOD_MASK_4, numLock}));
    EXPECT_EQ(keyboard.keycode(Key::z), xcb_keycode_t(52));

    registerHotkey(QStringLiteral("undo"), Key::z, {KeyModifier::control});
    registerHotkey(QStringLiteral("lens"), Key::k, {KeyModifier::alt, KeyModifier::meta});

    for (const uint16_t locks : std::initializer_list<uint16_t>{0, capsLock, numLock, capsLock | numLock}) {
        EXPECT_EQ(theirGrab(Key::z, ctrl | locks), badAccess) << locks;
        EXPECT_EQ(theirGrab(Key::k, XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | locks), badAccess) << locks;
    }
    // Other modifiers on the same key are still free.
    EXPECT_EQ(theirGrab(Key::z, ctrl | shift), 0);
    theirUngrab(Key::z, ctrl | shift);

    QCoro::waitFor(hotkeys->unregisterHotkey(QStringLiteral("undo")));
    sync(ours);
    EXPECT_EQ(theirGrab(Key::z, ctrl | capsLock), 0);
    EXPECT_EQ(theirGrab(Key::k, XCB_MOD_MASK_1 | XCB_MOD_MASK_4), badAccess);

    // Going away lets go of the rest.
    hotkeys.reset();
    sync(ours);
    EXPECT_EQ(theirGrab(Key::k, XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | numLock), 0);
}

TEST_F(X11GlobalHotkeysTest, ACombinationTakenElsewhereIsRefusedWithNothingLeftGrabbed) {
    // The other program holds only the Num Lock variant: the variants before it get grabbed
    // first and must be let go again.
    ASSERT_EQ(theirGrab(Key::z, ctrl | shift | numLock), 0);

    EXPECT_EQ(refusal(Key::z, {KeyModifier::shift, KeyModifier::control}),
              QStringLiteral("Ctrl+Shift+Z is already taken by another program"));
    sync(ours);
    EXPECT_EQ(theirGrab(Key::z, ctrl | shift), 0);
    EXPECT_EQ(theirGrab(Key::z, ctrl | shift | capsLock), 0);

    // Our own second registration of a combination is refused; the first keeps the key.
    registerHotkey(QStringLiteral("undo"), Key::z, {KeyModifier::control});
    EXPECT_EQ(refusal(Key::z, {KeyModifier::control, KeyModifier::control}),
              QStringLiteral("Ctrl+Z is already used by another shortcut"));
    EXPECT_TRUE(feed(XCB_KEY_PRESS, Key::z, ctrl));
    EXPECT_EQ(pressed, QStringList{"undo"});
}

TEST_F(X11GlobalHotkeysTest, APressCallsTheHandlerOnceWhateverTheLocksAndButtons) {
    registerHotkey(QStringLiteral("undo"), Key::z, {KeyModifier::control});
    registerHotkey(QStringLiteral("lens"), Key::m, {});

    EXPECT_TRUE(feed(XCB_KEY_PRESS, Key::z, ctrl | capsLock | numLock | XCB_BUTTON_MASK_1, 100));
    // Repeats while held, as presses alone and as a release and a press at one time.
    EXPECT_TRUE(feed(XCB_KEY_PRESS, Key::z, ctrl, 130));
    EXPECT_TRUE(feed(XCB_KEY_RELEASE, Key::z, ctrl, 160));
    EXPECT_TRUE(feed(XCB_KEY_PRESS, Key::z, ctrl, 160));
    EXPECT_TRUE(feed(XCB_KEY_RELEASE, Key::z, ctrl, 400));
    EXPECT_TRUE(feed(XCB_KEY_PRESS, Key::z, ctrl, 500));
    EXPECT_TRUE(feed(XCB_KEY_RELEASE, Key::z, ctrl, 600));
    EXPECT_TRUE(feed(XCB_KEY_PRESS, Key::m, numLock, 700));
    EXPECT_TRUE(feed(XCB_KEY_RELEASE, Key::m, 0, 800));
    EXPECT_EQ(pressed, (QStringList{"undo", "undo", "lens"}));

    // Not ours: other modifiers, another window, another kind of event, an unregistered key.
    EXPECT_FALSE(feed(XCB_KEY_PRESS, Key::z, ctrl | shift));
    EXPECT_FALSE(feed(XCB_KEY_PRESS, Key::m, XCB_MOD_MASK_1));
    EXPECT_FALSE(feed(XCB_KEY_PRESS, Key::z, ctrl, 900, root + 1));
    EXPECT_FALSE(feed(XCB_BUTTON_PRESS, Key::z, ctrl));
    QCoro::waitFor(hotkeys->unregisterHotkey(QStringLiteral("undo")));
    EXPECT_FALSE(feed(XCB_KEY_PRESS, Key::z, ctrl));
    EXPECT_EQ(pressed.size(), 3);
}

TEST_F(X11GlobalHotkeysTest, OnlyTheFocusMovesOfAGrabOnTheRootAreKeptFromTheWindow) {
    const auto focus = [&](uint8_t type, uint8_t detail, uint8_t mode) {
        xcb_focus_in_event_t event{};
        event.response_type = type;
        event.detail = detail;
        event.mode = mode;
        event.event = root + 1;
        return hotkeys->nativeEventFilter("xcb_generic_event_t", &event, nullptr);
    };
    // A shortcut held down and let go: the overlay keeps the focus all along.
    EXPECT_TRUE(focus(XCB_FOCUS_OUT, XCB_NOTIFY_DETAIL_ANCESTOR, XCB_NOTIFY_MODE_GRAB));
    EXPECT_TRUE(focus(XCB_FOCUS_IN, XCB_NOTIFY_DETAIL_ANCESTOR, XCB_NOTIFY_MODE_UNGRAB));
    // Another window taking the focus, even during a grab, and another program's own grab.
    EXPECT_FALSE(focus(XCB_FOCUS_OUT, XCB_NOTIFY_DETAIL_NONLINEAR, XCB_NOTIFY_MODE_NORMAL));
    EXPECT_FALSE(focus(XCB_FOCUS_OUT, XCB_NOTIFY_DETAIL_NONLINEAR, XCB_NOTIFY_MODE_WHILE_GRABBED));
    EXPECT_FALSE(focus(XCB_FOCUS_OUT, XCB_NOTIFY_DETAIL_NONLINEAR, XCB_NOTIFY_MODE_GRAB));
    EXPECT_FALSE(focus(XCB_FOCUS_IN, XCB_NOTIFY_DETAIL_NONLINEAR, XCB_NOTIFY_MODE_NORMAL));
}

TEST_F(X11GlobalHotkeysTest, AKeyLetGoOverOurPopUpIsNotTakenForARepeatLater) {
    registerHotkey(QStringLiteral("undo"), Key::z, {KeyModifier::control});
    EXPECT_TRUE(feed(XCB_KEY_PRESS, Key::z, ctrl, 100));
    // A menu of ours took the keyboard while the key was down: the release reaches the menu.
    EXPECT_FALSE(feed(XCB_KEY_RELEASE, Key::z, ctrl, 200, root + 7));
    EXPECT_TRUE(feed(XCB_KEY_PRESS, Key::z, ctrl, 900));
    EXPECT_EQ(pressed, (QStringList{"undo", "undo"}));
}

TEST(X11GlobalHotkeysWithoutXTest, EveryRegistrationIsRefusedWithoutAnXConnection) {
    // The tests run on Qt's offscreen platform, which has no X connection.
    EXPECT_FALSE(X11GlobalHotkeys::available());
    X11GlobalHotkeys hotkeys;
    EXPECT_EQ(QCoro::waitFor(
                  attempt(hotkeys, GlobalHotkey{QStringLiteral("undo"), Key::z, {KeyModifier::control}})),
              QStringLiteral("global shortcuts need a connection to an X server"));
    QCoro::waitFor(hotkeys.unregisterHotkey(QStringLiteral("undo")));
}

} // namespace
} // namespace inkvale::test
