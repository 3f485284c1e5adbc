// kwin's word on compositing, against a private message bus with a stand-in for its compositor
// object.
#include "platform/dbus/kwin_compositing.h"

#include "support/private_bus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace inkvale {
namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString compositorPath = QStringLiteral("/Compositor");

// Stands in for kwin's compositor object. The interface name in the class info has to match the
// one used for the signal, since the property and the toggle belong to the same D-Bus interface.
class FakeCompositor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Compositing")
    Q_PROPERTY(bool active READ active)
public:
    bool value = true;
    bool active() const { return value; }
    void toggle(QDBusConnection bus, bool now) {
        // Set before the signal goes out, so that reading the property in response gives the same
        // answer as the signal.
        value = now;
        QDBusMessage signal = QDBusMessage::createSignal(compositorPath, QStringLiteral("org.kde.kwin.Compositing"),
                                                         QStringLiteral("compositingToggled"));
        signal << now;
        bus.send(signal);
    }
};

class KWinCompositingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        // Qt keeps connections by name for the whole process, so the counter gives each test fresh
        // ones. Two connections make kwin and the application separate peers on the bus.
        static int n = 0;
        ++n;
        kwinBus = bus.connect(QStringLiteral("kwin-side-%1").arg(n));
        appBus = bus.connect(QStringLiteral("app-side-%1").arg(n));
    }
    void publish() {
        // The object comes before the service name: whoever reacts to the name appearing can query
        // it at once.
        ASSERT_TRUE(kwinBus.registerObject(compositorPath, &compositor, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(kwinBus.registerService(kwinService));
    }
    bool heardSoFar(const std::vector<std::optional<bool>>& expected) {
        // Compares the whole history, so an extra or repeated report fails the wait just as a
        // missing one does.
        return QTest::qWaitFor([&] { return heard == expected; }, 5000);
    }

    test::PrivateBus bus;
    QDBusConnection kwinBus{QString()};
    QDBusConnection appBus{QString()};
    FakeCompositor compositor;
    // Reports in order of arrival; nullopt says that kwin's state is no longer known.
    std::vector<std::optional<bool>> heard;
};

TEST_F(KWinCompositingTest, HearsTheFirstAnswerThenEachToggleAndForgetsKWinOnceItLeaves) {
    compositor.value = false;
    publish();
    KWinCompositing watch([this](std::optional<bool> active) { heard.push_back(active); }, appBus);
    watch.start();
    ASSERT_TRUE(heardSoFar({false}));
    compositor.toggle(kwinBus, true);
    ASSERT_TRUE(heardSoFar({false, true}));

    // The user switches to another window manager: kwin's last word no longer holds.
    compositor.toggle(kwinBus, false);
    ASSERT_TRUE(heardSoFar({false, true, false}));
    ASSERT_TRUE(kwinBus.unregisterService(kwinService));
    EXPECT_TRUE(heardSoFar({false, true, false, std::nullopt}));

    // And back: it is asked afresh.
    compositor.value = true;
    // The object stayed registered while the name was gone, so claiming the name again is enough
    // to make it reachable.
    ASSERT_TRUE(kwinBus.registerService(kwinService));
    EXPECT_TRUE(heardSoFar({false, true, false, std::nullopt, true}));
}

TEST_F(KWinCompositingTest, SaysNothingWhereNoKWinRuns) {
    KWinCompositing watch([this](std::optional<bool> active) { heard.push_back(active); }, appBus);
    watch.start();
    // Silence gives nothing to wait for, so the test allows a fixed time in which a wrong report,
    // nullopt included, could arrive.
    QTest::qWait(200);
    EXPECT_TRUE(heard.empty());
}

} // namespace
} // namespace inkvale

#include "kwin_compositing_test.moc"
