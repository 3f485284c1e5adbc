// The portal follower against a real, private message bus: a dbus-daemon started for each test,
// with a small stand-in for the desktop portal's settings object on it.
#include "platform/dbus/portal_color_scheme.h"

#include "support/log_capture.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
// The start of the log line; the reason for the failure is appended to it.
const QString unavailableLine = QStringLiteral("Desktop colour scheme unavailable, following the palette: ");

// An upper limit rather than a delay: the waits return as soon as their condition holds.
constexpr int waitMs = 5000;

// The settings side of the desktop portal, answering the one key the follower asks about.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // 1 prefers dark, 2 prefers light and 0 states no preference.
    uint value = 0;
    bool hasReadOne = true; // older portals only have Read
    bool settingMissing = false;
    // The call counters let a test see which method was used, and that the question has arrived
    // even when the answer changes nothing visible.
    int readOneCalls = 0;
    int readCalls = 0;

    void publishOn(QDBusConnection bus) {
        m_bus = bus;
        // Registered before the service name is claimed, so that the settings object can already
        // answer when the portal becomes visible.
        ASSERT_TRUE(bus.registerObject(portalPath, this, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(portalService));
    }

    // Sends the signal for whatever key is given, but stores the value just for the colour scheme,
    // so that a later read agrees with the last signal about it.
    void change(const QString& group, const QString& key, uint newValue) {
        if (group == appearance && key == colorScheme)
            value = newValue;
        QDBusMessage signal = QDBusMessage::createSignal(
            portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The QDBusVariant makes the third argument a D-Bus variant; the plain number would give
        // the signal a different signature.
        signal << group << key << QVariant::fromValue(QDBusVariant(newValue));
        m_bus.send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        ++readOneCalls;
        if (!hasReadOne) {
            // sendErrorReply also tells Qt not to send a normal reply, so the empty value returned
            // next does not reach the caller.
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return answer(group, key);
    }

    // Read nests the value in a second variant.
    QDBusVariant Read(const QString& group, const QString& key) {
        ++readCalls;
        // A value of 1 travels as a variant holding a variant holding 1, so the follower has to
        // unwrap one level more than for ReadOne.
        return QDBusVariant(QVariant::fromValue(answer(group, key)));
    }

private:
    QDBusVariant answer(const QString& group, const QString& key) {
        // After an error reply the function still runs on to its return; Qt drops that value
        // because the call has already been answered.
        if (settingMissing || group != appearance || key != colorScheme)
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
        return QDBusVariant(value);
    }

    QDBusConnection m_bus{QString()};
};

class PortalColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The palette belongs to the whole application and the tests change it. It is saved before
        // the first ASSERT because TearDown runs even after SetUp has failed, and would otherwise
        // restore an empty palette.
        m_savedPalette = QGuiApplication::palette();
        ASSERT_FALSE(m_bus.address().isEmpty()) << m_bus.error().toStdString();
        // Connection names are shared across the process, so each test gets its own pair: one for
        // the portal's side, one for the follower's.
        static int n = 0;
        ++n;
        m_portalBus = m_bus.connect(QStringLiteral("portal-side-%1").arg(n));
        m_appBus = m_bus.connect(QStringLiteral("app-side-%1").arg(n));
        ASSERT_TRUE(m_portalBus.isConnected());
        ASSERT_TRUE(m_appBus.isConnected());
    }

    void TearDown() override {
        QGuiApplication::setPalette(m_savedPalette);
    }

    static void setPaletteBrightness(Brightness b) {
        QPalette p = QGuiApplication::palette();
        // Just the window colour changes, so the follower has to judge the palette's brightness by
        // that role.
        p.setColor(QPalette::Window,
                   b == Brightness::dark ? QColor(0x30, 0x30, 0x30) : QColor(0xF0, 0xF0, 0xF0));
        QGuiApplication::setPalette(p);
    }

    static Brightness other(Brightness b) {
        return b == Brightness::dark ? Brightness::light : Brightness::dark;
    }

    static QList<Brightness> emitted(const QSignalSpy& spy) {
        QList<Brightness> out;
        for (const auto& args : spy)
            out.append(args.at(0).value<Brightness>());
        return out;
    }

    void publishPortal() { m_portal.publishOn(m_portalBus); }

    FakePortal m_portal;
    QDBusConnection m_appBus{QString()};

private:
    test::PrivateBus m_bus;
    QDBusConnection m_portalBus{QString()};
    QPalette m_savedPalette;
};

TEST_F(PortalColorSchemeTest, TheFirstReadingDecides) {
    struct Row {
        uint value;
        bool hasReadOne;
        Brightness expected;
    };
    publishPortal();
    for (const Row row : {Row{1, true, Brightness::dark}, Row{2, true, Brightness::light},
                          Row{1, false, Brightness::dark}, Row{2, false, Brightness::light}}) {
        SCOPED_TRACE(testing::Message() << "value " << row.value << (row.hasReadOne ? " ReadOne" : " Read"));
        test::LogCapture log;
        m_portal.value = row.value;
        m_portal.hasReadOne = row.hasReadOne;
        // The portal object serves all the rows, so the count from the row before must not leak
        // into this one.
        m_portal.readCalls = 0;
        // The palette says the opposite, so only the portal's answer can give the expected value.
        setPaletteBrightness(other(row.expected));

        PortalColorScheme scheme(m_appBus);
        // The portal's reply needs the event loop, which has not run since construction, so the
        // palette still decides here. For the same reason the spy created next cannot miss the
        // change.
        EXPECT_EQ(scheme.brightness(), other(row.expected));
        QSignalSpy spy(&scheme, &ColorSchemeSource::brightnessChanged);
        ASSERT_TRUE(spy.wait(waitMs));
        EXPECT_EQ(scheme.brightness(), row.expected);
        EXPECT_EQ(emitted(spy), QList<Brightness>{row.expected});
        // Read is a fallback, called once when ReadOne is unknown. The empty log below shows that
        // falling back does not count as a failure.
        EXPECT_EQ(m_portal.readCalls, row.hasReadOne ? 0 : 1);
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

TEST_F(PortalColorSchemeTest, FollowsChangesAndEmitsOnlyRealOnes) {
    m_portal.value = 1;
    publishPortal();
    setPaletteBrightness(Brightness::light);
    PortalColorScheme scheme(m_appBus);
    QSignalSpy spy(&scheme, &ColorSchemeSource::brightnessChanged);
    ASSERT_TRUE(spy.wait(waitMs));
    // Drops the first reading, dark, so that the list below starts with the first change.
    spy.clear();

    m_portal.change(appearance, colorScheme, 2);
    m_portal.change(appearance, QStringLiteral("contrast"), 1);           // another setting
    m_portal.change(QStringLiteral("org.example.other"), colorScheme, 1); // another group
    m_portal.change(appearance, colorScheme, 2);                          // no change
    setPaletteBrightness(Brightness::dark); // the portal has a preference: ignored
    m_portal.change(appearance, colorScheme, 1);
    // Signals arrive in the order sent, so once the last one is in, nothing else is on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, waitMs));
    // Five signals were sent, but just two change the result: the first 2 turns dark into light,
    // and the final 1 turns it back.
    EXPECT_EQ(emitted(spy), (QList<Brightness>{Brightness::light, Brightness::dark}));
    EXPECT_EQ(scheme.brightness(), Brightness::dark);
}

TEST_F(PortalColorSchemeTest, WithoutAPreferenceThePaletteDecides) {
    test::LogCapture log;
    m_portal.value = 0;
    publishPortal();
    setPaletteBrightness(Brightness::light);
    PortalColorScheme scheme(m_appBus);
    QSignalSpy spy(&scheme, &ColorSchemeSource::brightnessChanged);
    // The answer 0 leaves the brightness as it was and so emits nothing; the call reaching the
    // portal is the event left to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_portal.readOneCalls == 1; }, waitMs));
    EXPECT_EQ(scheme.brightness(), Brightness::light);

    setPaletteBrightness(Brightness::dark); // followed at once
    EXPECT_EQ(scheme.brightness(), Brightness::dark);
    m_portal.change(appearance, colorScheme, 2); // the desktop now prefers light
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, waitMs));
    m_portal.change(appearance, colorScheme, 0); // and then has no preference again
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 3; }, waitMs));
    // Dark came from the palette, light from the portal's 2, and dark again from the palette once
    // the portal went back to 0.
    EXPECT_EQ(emitted(spy), (QList<Brightness>{Brightness::dark, Brightness::light, Brightness::dark}));
    // No preference is an answer, not a failure.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(PortalColorSchemeTest, AnUnreachablePortalLeavesThePaletteInChargeWithOneLogLine) {
    struct Row {
        const char* name;
        // A function, so that a row's setup runs when its turn comes. The first row needs a bus
        // without a portal, and the second publishes one that stays for the rest of the test.
        std::function<QDBusConnection()> bus;
    };
    const Row rows[] = {
        {"no portal on the bus", [&] { return m_appBus; }},
        {"portal without the setting",
         [&] {
             m_portal.settingMissing = true;
             publishPortal();
             return m_appBus;
         }},
        {"no bus at all",
         [] {
             // Nothing listens at this path, so the follower is handed a connection that never
             // came up.
             return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "no-bus");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::LogCapture log;
        setPaletteBrightness(Brightness::dark);
        {
            PortalColorScheme scheme(row.bus());
            QSignalSpy spy(&scheme, &ColorSchemeSource::brightnessChanged);
            // The palette already gives the final value, so a failure emits no signal; the log
            // line is the sign that the follower has given up on the portal.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines().isEmpty(); }, waitMs));
            EXPECT_EQ(scheme.brightness(), Brightness::dark);
            setPaletteBrightness(Brightness::light);
            setPaletteBrightness(Brightness::dark);
            // Both palette changes come through, which shows that the follower keeps watching the
            // palette after the failure.
            EXPECT_EQ(emitted(spy), (QList<Brightness>{Brightness::light, Brightness::dark}));
        }
        // Counted after the follower is gone, so a second line from the palette changes or from
        // its destruction would be caught as well.
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.lines().first().startsWith(unavailableLine)) << log.lines().first().toStdString();
        EXPECT_GT(log.lines().first().size(), unavailableLine.size()); // the reason follows
    }
    // Qt holds on to a named connection, even a failed one, until the name is released.
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

} // namespace
} // namespace inkvale

#include "portal_color_scheme_test.moc"
