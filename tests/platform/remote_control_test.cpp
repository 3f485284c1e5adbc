// The running instance's door on the session bus and the command line's side of it, against a
// private message bus.
#include "platform/dbus/remote_control.h"

#include "support/log_capture.h"
#include "support/private_bus.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace inkvale {
namespace {

const QString appId = QStringLiteral("example.inkvale.Test");

class RemoteControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.error().toStdString();
        static int n = 0;
        ++n;
        instanceBus = bus.connect(QStringLiteral("instance-%1").arg(n));
        commandBus = bus.connect(QStringLiteral("command-%1").arg(n));
    }

    // The command line waits for the answer, so it asks from a thread of its own while this
    // one, the instance's, handles the call.
    RemoteAnswer ask(const QString& action) {
        RemoteAnswer answer;
        std::atomic<bool> done = false;
        std::thread asker([&] {
            answer = askRunningInstance(appId, action, commandBus);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        asker.join();
        return answer;
    }

    test::PrivateBus bus;
    QDBusConnection instanceBus{QString()};
    QDBusConnection commandBus{QString()};
};

TEST_F(RemoteControlTest, HandsAnActionToTheRunningInstanceAndTellsWhatBecameOfIt) {
    EXPECT_EQ(ask(QStringLiteral("clear")).outcome, RemoteAnswer::Outcome::noInstance) << "none runs yet";

    QStringList done;
    bool quitting = false;
    RemoteControlService service(
        appId,
        [&](const QString& action) {
            if (action == QLatin1String("explode"))
                return RemoteControlService::Result::unknown;
            if (quitting)
                return RemoteControlService::Result::quitting;
            done.append(action);
            return RemoteControlService::Result::done;
        },
        instanceBus);
    ASSERT_TRUE(service.start());
    EXPECT_EQ(ask(QStringLiteral("clear")).outcome, RemoteAnswer::Outcome::done);
    EXPECT_EQ(ask(QStringLiteral("tool_freehand")).outcome, RemoteAnswer::Outcome::done);
    EXPECT_EQ(done, (QStringList{"clear", "tool_freehand"}));

    const RemoteAnswer refused = ask(QStringLiteral("explode"));
    EXPECT_EQ(refused.outcome, RemoteAnswer::Outcome::refused);
    EXPECT_TRUE(refused.message.contains(QLatin1String("Unknown action \"explode\"")));

    quitting = true;
    EXPECT_EQ(ask(QStringLiteral("undo")).outcome, RemoteAnswer::Outcome::quitting)
        << "not done, so that the new start takes over and does it";
    EXPECT_EQ(done.size(), 2);
}

// The quitting instance lets go of its lock before its name: the one that takes over waits for
// the name rather than go without it.
TEST_F(RemoteControlTest, TheInstanceThatTakesOverGetsTheNameWhenTheQuittingOneIsGone) {
    test::LogCapture log;
    const auto doing = [](QStringList& done) {
        return [&done](const QString& action) {
            done.append(action);
            return RemoteControlService::Result::done;
        };
    };
    QStringList old, taking;
    auto quitting = std::make_unique<RemoteControlService>(appId, doing(old), instanceBus);
    ASSERT_TRUE(quitting->start());
    RemoteControlService takingOver(appId, doing(taking), bus.connect(QStringLiteral("taking-over")));
    EXPECT_TRUE(takingOver.start());
    EXPECT_EQ(log.lines().filter("is still held, by an instance that is quitting").size(), 1);
    quitting.reset();
    EXPECT_EQ(ask(QStringLiteral("clear")).outcome, RemoteAnswer::Outcome::done);
    EXPECT_EQ(taking, QStringList{"clear"});
    EXPECT_TRUE(old.isEmpty());
}

TEST(RemoteControlPath, IsTheApplicationIdWithSlashes) {
    EXPECT_EQ(RemoteControlService::objectPath(QStringLiteral("example.inkvale.Inkvale")),
              QStringLiteral("/example/inkvale/Inkvale"));
}

} // namespace
} // namespace inkvale
