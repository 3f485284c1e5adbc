// Global shortcuts through the desktop portal, against a private message bus with a stand-in
// portal that opens sessions, binds what it is given (or leaves some out) and sends presses.
#include "platform/dbus/portal_global_shortcuts.h"

#include "platform/platform_error.h"
#include "support/log_capture.h"
#include "support/private_bus.h"

#include <QCoro/QCoroTask>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale::test {

// Named fully in the fake's slot: QtDBus finds a slot's argument types by their names.
struct Shortcut {
    // The two fields stand in the order they cross the bus, a string and then a map of variants,
    // which gives the D-Bus signature (sa{sv}).
    QString id;
    QVariantMap properties;
};

// The structure brackets make the two values one element. Without them a list of shortcuts would
// go out with another signature than the portal interface has.
QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& s) {
    out.beginStructure();
    out << s.id << s.properties;
    out.endStructure();
    return out;
}

// Reads in the order the writer above uses. Both operators have to change together, or the values
// are taken from the wrong places.
const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& s) {
    in.beginStructure();
    in >> s.id >> s.properties;
    in.endStructure();
    return in;
}

} // namespace inkvale::test

// Stands at global scope because the macro specialises a template of Qt's, hence the fully
// qualified name.
Q_DECLARE_METATYPE(inkvale::test::Shortcut)

namespace inkvale {
namespace {

using test::Shortcut;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

class FakeShortcutsPortal;

// A session's own object, which the program closes when it lets go of its shortcuts.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    // The list belongs to the portal, which is also this object's parent. QObject deletes children
    // after the portal's own members are gone, so a destructor here must not touch the list.
    explicit FakeSession(QStringList& closed, QString path) : m_closed(closed), m_path(std::move(path)) {}
public slots:
    // Notes the path and leaves the object registered, so a session closed twice would appear
    // twice in the list the tests compare.
    void Close() { m_closed.append(m_path); }

private:
    QStringList& m_closed;
    QString m_path;
};

// Both calls return a request's path at once and send the outcome later as a Response signal on
// that path. The public settings are read while a call is handled, so a test can change them
// between two calls and get another answer from the same portal.
class FakeShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    // Shortcut ids it leaves out of its answer, and the code it answers binds with.
    QStringList leaveOut;
    // Any code but 0 still goes out with the list of shortcuts taken, so the program has to heed
    // the code and not the list.
    uint bindResponse = 0;
    // Not 0: it lists the interface but opens no session (a back end without its desktop).
    uint sessionResponse = 0;
    // What each BindShortcuts call was given, by session.
    QList<std::pair<QString, QList<Shortcut>>> binds;
    QStringList closed;

    uint version() const { return 1; }

    // Returns void because the ASSERT macros need it. A failure leaves this function only, and the
    // test goes on.
    void publishOn(QDBusConnection bus) {
        // The struct and its list are separate types to QtDBus, and both must be known before
        // BindShortcuts can be called with them or answer with them.
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
        m_bus = bus;
        // The object comes before the service name, so whoever sees the name appear finds the
        // object already there.
        ASSERT_TRUE(bus.registerObject(
            portalPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(bus.registerService(portalService));
    }

    // Checks neither that the session is open nor that the shortcut is bound, which lets tests
    // send presses the program must ignore. It only sends the signal: the event loop has to run
    // before a handler sees it.
    void press(const QString& session, const QString& shortcut) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                       QStringLiteral("Activated"));
        // The C++ types decide the signal's signature, osta{sv}. A session passed as a plain
        // string, or a smaller integer, would change it.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(1) << QVariantMap();
        m_bus.send(signal);
    }

    // Gives the ids that were asked for, including those the answer left out. The index must be
    // below binds.size(), so tests check the size first.
    QStringList boundIds(qsizetype i) const {
        QStringList ids;
        for (const Shortcut& s : binds.at(i).second)
            ids.append(s.id);
        return ids;
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        // A caller named :1.7 with the token abc gets a path ending in /session/1_7/abc.
        const QString session = portalPath + QStringLiteral("/session/") + sender() + QLatin1Char('/') +
                                options.value("session_handle_token").toString();
        // Returns before a session object exists, so a refused session leaves nothing to close and
        // adds nothing to the closed list.
        if (sessionResponse != 0)
            return answer(options, sessionResponse, {});
        auto* object = new FakeSession(closed, session);
        object->setParent(this);
        // Registered before the answer is sent, since the program may call Close as soon as it
        // learns the path.
        m_bus.registerObject(session, object, QDBusConnection::ExportAllSlots);
        return answer(options, 0, {{QStringLiteral("session_handle"), session}});
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const QList<inkvale::test::Shortcut>& shortcuts, const QString&,
                                  const QVariantMap& options) {
        // Recorded before anything is refused, so binds counts the calls made and not the calls
        // that succeeded.
        binds.append({session.path(), shortcuts});
        QList<Shortcut> taken;
        for (const Shortcut& s : shortcuts) {
            // An id missing from the answer is the only sign that it was not bound; the response
            // code can still be 0.
            if (!leaveOut.contains(s.id))
                taken.append(
                    {s.id,
                     {{QStringLiteral("trigger_description"), s.properties.value("preferred_trigger")}}});
        }
        return answer(options, bindResponse, {{QStringLiteral("shortcuts"), QVariant::fromValue(taken)}});
    }

private:
    // Turns the caller's unique name into a path element: :1.42 becomes 1_42. It hides
    // QObject::sender() and works only while a D-Bus call is being handled, because message() has
    // no caller otherwise.
    QString sender() const {
        QString name = message().service();
        return name.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    }

    QDBusObjectPath answer(const QVariantMap& options, uint response, const QVariantMap& results) {
        const QString path = portalPath + QStringLiteral("/request/") + sender() + QLatin1Char('/') +
                             options.value("handle_token").toString();
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        // Queued, so the slot returns and its reply goes out before the Response does. The signal
        // is captured by value because the local one is gone by then.
        QMetaObject::invokeMethod(
            this, [this, signal] { m_bus.send(signal); }, Qt::QueuedConnection);
        return QDBusObjectPath(path);
    }

    QDBusConnection m_bus{QString()};
};

// Takes the hotkey by value so that the coroutine keeps its own copy across the suspension, while
// the shortcuts object must outlive the wait. An empty result means it was registered; exceptions
// other than PlatformError pass through.
QCoro::Task<QString> refusalOf(PortalGlobalShortcuts& shortcuts, GlobalHotkey hotkey) {
    try {
        co_await shortcuts.registerHotkey(std::move(hotkey));
    } catch (const PlatformError& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

// The id is what the pressed handler is given, and the action is the name the portal sees. For
// "h1" and "undo" the description becomes "Do undo".
GlobalHotkey hotkey(const QString& id, const QString& action, Key key, QList<KeyModifier> modifiers) {
    return GlobalHotkey{id, key, std::move(modifiers), action, QStringLiteral("Do ") + action};
}

// Portal and program share one thread and talk over two connections, so the fake answers only
// while an event loop runs, as it does inside waitFor and qWait. SetUp does not publish the
// portal, so a test can start without one.
class PortalGlobalShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        // QtDBus keeps connections by name for the whole process, so the number goes on counting
        // from test to test and no name comes up twice.
        static int n = 0;
        ++n;
        portalBus = bus.connect(QStringLiteral("portal-%1").arg(n));
        appBus = bus.connect(QStringLiteral("app-%1").arg(n));
    }

    HotkeyRefusals bindSet(PortalGlobalShortcuts& shortcuts, QList<GlobalHotkey> hotkeys) {
        return QCoro::waitFor(shortcuts.registerHotkeySet(std::move(hotkeys)));
    }

    // Waits long enough for a signal to cross the bus and be handled.
    static void settle() {
        // Five waits of 10 ms, about 50 ms in all. It serves checks that something did not happen,
        // where there is no condition to wait for.
        for (int i = 0; i < 5; ++i)
            QTest::qWait(10);
    }

    test::LogCapture logs;
    test::PrivateBus bus;
    QDBusConnection portalBus{QString()};
    QDBusConnection appBus{QString()};
    // Declared after the bus and its connections, so it is destroyed before them.
    FakeShortcutsPortal portal;
};

TEST_F(PortalGlobalShortcutsTest, BindsTheSetInOneSessionAndHandsOnItsPresses) {
    portal.publishOn(portalBus);
    EXPECT_TRUE(QCoro::waitFor(PortalGlobalShortcuts::offered(appBus, 2000)));
    // The probe does not wait for its Close to arrive, so this polls for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.closed.size() == 1; }))
        << "the probe's session is closed";
    PortalGlobalShortcuts shortcuts(appBus);
    QStringList pressed;
    shortcuts.setPressedHandler([&](const QString& id) { pressed.append(id); });

    const HotkeyRefusals refusals =
        bindSet(shortcuts, {hotkey("h1", "undo", Key::z, {KeyModifier::control}),
                            hotkey("h2", "redo", Key::z, {KeyModifier::shift, KeyModifier::control}),
                            hotkey("h3", "screenshot", Key::f12, {KeyModifier::meta, KeyModifier::alt})});
    EXPECT_TRUE(refusals.isEmpty()) << logs.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(portal.binds.size(), 1);
    EXPECT_EQ(portal.binds[0].first, shortcuts.session());
    EXPECT_EQ(portal.boundIds(0), QStringList({"undo", "redo", "screenshot"})) << "named after the actions";
    const QList<Shortcut>& sent = portal.binds[0].second;
    EXPECT_EQ(sent[0].properties.value("description").toString(), "Do undo");
    // The modifiers were given as shift, control and come out as CTRL+SHIFT: the order in the
    // trigger is fixed, whatever the caller's order.
    EXPECT_EQ(sent[1].properties.value("preferred_trigger").toString(), "CTRL+SHIFT+z");
    EXPECT_EQ(sent[2].properties.value("preferred_trigger").toString(), "ALT+LOGO+F12");

    portal.press(shortcuts.session(), "redo");
    portal.press(portalPath + "/session/someone/else", "undo"); // another program's session
    portal.press(shortcuts.session(), "unknown");
    // The two presses to be ignored were sent after the good one, so waiting just for "h2" would
    // not show that they were dropped.
    settle();
    EXPECT_EQ(pressed, QStringList({"h2"}));
}

// The portal knows a shortcut by its action, so two hotkeys for one action cannot both be bound.
// The last bind is examined, whatever the number of binds before it.
TEST_F(PortalGlobalShortcutsTest, AnActionAskedForTwiceIsBoundOnceWithTheLaterKeys) {
    portal.publishOn(portalBus);
    PortalGlobalShortcuts shortcuts(appBus);
    QStringList pressed;
    shortcuts.setPressedHandler([&](const QString& id) { pressed.append(id); });
    bindSet(shortcuts, {hotkey("old", "toggle_drawing", Key::d, {KeyModifier::control}),
                        hotkey("new", "toggle_drawing", Key::e, {KeyModifier::control})});
    ASSERT_FALSE(portal.binds.isEmpty());
    EXPECT_EQ(portal.boundIds(portal.binds.size() - 1), QStringList{"toggle_drawing"});
    EXPECT_EQ(portal.binds.last().second[0].properties.value("preferred_trigger").toString(), "CTRL+e");
    portal.press(shortcuts.session(), "toggle_drawing");
    settle();
    EXPECT_EQ(pressed, QStringList{"new"});
}

TEST_F(PortalGlobalShortcutsTest, EachChangeBindsTheWholeSetInANewSession) {
    portal.publishOn(portalBus);
    PortalGlobalShortcuts shortcuts(appBus);
    QStringList pressed;
    shortcuts.setPressedHandler([&](const QString& id) { pressed.append(id); });
    bindSet(shortcuts, {hotkey("p1", "toggle", Key::p, {KeyModifier::control})});
    // Read before the second set is bound, because session() then names the new session.
    const QString first = shortcuts.session();
    bindSet(shortcuts, {hotkey("h1", "undo", Key::z, {KeyModifier::control})});
    ASSERT_EQ(portal.binds.size(), 2);
    EXPECT_EQ(portal.boundIds(1), QStringList({"toggle", "undo"})) << "a second set joins the first";
    EXPECT_EQ(portal.closed, QStringList({first}));

    // Removals made in one turn are bound together, in one round of their own.
    QCoro::waitFor(shortcuts.unregisterHotkey("h1"));
    // Sent before the round without "undo" has been waited for: the id has to be forgotten at
    // once, not when the portal has bound the rest.
    portal.press(shortcuts.session(), "undo");
    settle();
    EXPECT_TRUE(pressed.isEmpty()) << "a removed shortcut's press belongs to nobody";
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.binds.size() == 3; }));
    EXPECT_EQ(portal.boundIds(2), QStringList({"toggle"}));

    const QString last = shortcuts.session();
    QCoro::waitFor(shortcuts.unregisterHotkey("p1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.closed.contains(last); }));
    // Gives an unwanted fourth bind the time to show up before the count is checked.
    settle();
    EXPECT_EQ(portal.binds.size(), 3) << "nothing left to bind: no new session";
    EXPECT_TRUE(shortcuts.session().isEmpty());
}

// One shortcuts object goes through every stage, so a refusal that left something behind would
// show in the next stage.
TEST_F(PortalGlobalShortcutsTest, WhatThePortalDoesNotBindIsRefusedWithItsReason) {
    PortalGlobalShortcuts shortcuts(appBus);
    EXPECT_FALSE(QCoro::waitFor(PortalGlobalShortcuts::offered(appBus, 2000))) << "no portal on the bus";
    HotkeyRefusals refusals = bindSet(shortcuts, {hotkey("h1", "undo", Key::z, {KeyModifier::control})});
    EXPECT_TRUE(refusals.value("h1").startsWith("the desktop portal opened no shortcuts session"))
        << refusals.value("h1").toStdString();

    portal.publishOn(portalBus);
    portal.sessionResponse = 2;
    EXPECT_FALSE(QCoro::waitFor(PortalGlobalShortcuts::offered(appBus, 2000)))
        << "listed, but no session: not offered";
    portal.sessionResponse = 0;
    portal.leaveOut = {"redo"};
    refusals = bindSet(shortcuts, {hotkey("h2", "redo", Key::y, {KeyModifier::control})});
    EXPECT_EQ(refusals.value("h2"), "the desktop did not take this shortcut");
    // One bind in all: the first attempt found no portal, and the probe got no session to bind in.
    ASSERT_EQ(portal.binds.size(), 1);
    EXPECT_EQ(portal.boundIds(0), QStringList({"redo"})) << "a refused shortcut is not asked for again";

    portal.bindResponse = 1;
    const GlobalHotkey clear = hotkey("h3", "clear", Key::c, {KeyModifier::alt});
    EXPECT_EQ(QCoro::waitFor(refusalOf(shortcuts, clear)), "the desktop did not bind it (cancelled)")
        << "one registration is refused by throwing";
    EXPECT_TRUE(logs.lines().contains(
        "Global shortcuts through the desktop portal failed: the desktop did not bind it (cancelled)"))
        << logs.lines().join('\n').toStdString();
    EXPECT_TRUE(shortcuts.session().isEmpty()) << "a session that binds nothing is closed";
}

// Key names follow the X keysym names, where case counts: Return, BackSpace, but bracketleft.
// Letters stay lower case, and modifiers come first.
TEST(PortalTrigger, NamesKeysAsTheDesktopReadsThem) {
    const struct {
        Key key;
        QList<KeyModifier> modifiers;
        const char* trigger;
    } cases[] = {
        {Key::a, {}, "a"},
        {Key::digit7, {KeyModifier::alt}, "ALT+7"},
        {Key::enter, {KeyModifier::meta}, "LOGO+Return"},
        {Key::deleteKey, {KeyModifier::shift, KeyModifier::control}, "CTRL+SHIFT+Delete"},
        {Key::bracketLeft, {KeyModifier::control}, "CTRL+bracketleft"},
        {Key::arrowDown, {}, "Down"},
        {Key::backspace, {}, "BackSpace"},
        {Key::f10, {}, "F10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portalTrigger(c.key, c.modifiers), QString::fromLatin1(c.trigger));
}

} // namespace
} // namespace inkvale

#include "portal_global_shortcuts_test.moc"
