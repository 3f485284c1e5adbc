// The steps of quitting, in their order.
#include "screens/shutdown_flow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// A second start waits for the lock: whatever it takes over must be free before the lock is.
TEST(ShutdownFlow, SaysItIsQuittingFirstAndFreesWhatANewInstanceTakesBeforeTheLock) {
    QStringList steps;
    ShutdownFlow flow(ShutdownSteps{
        .beginQuitting = [&] { steps << "quitting"; },
        .hideWindow = [&] { steps << "hide"; },
        .shouldSaveContent = [] { return true; },
        .saveContent = [&]() -> QCoro::Task<> {
            steps << "save";
            co_return;
        },
        .releaseShared = [&]() -> QCoro::Task<> {
            steps << "free port, keys, preferences";
            co_return;
        },
        .releaseLock = [&]() -> QCoro::Task<> {
            steps << "release";
            co_return;
        },
        .destroyWindow = [&] { steps << "destroy"; },
        .exitProcess = [&](int code) { steps << QStringLiteral("exit %1").arg(code); },
    });
    auto done = flow.run(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isReady(); }, 2000));
    EXPECT_EQ(steps, (QStringList{"quitting", "hide", "save", "free port, keys, preferences", "release", "destroy",
                           "exit 0"}));
}

} // namespace
} // namespace inkvale::test
