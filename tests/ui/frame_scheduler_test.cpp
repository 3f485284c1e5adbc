#include "ui/frame_scheduler.h"

#include <QTest>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// The paint is seen through a second filter installed after the scheduler's, which therefore
// runs first: the work must still wait for the turn after the frame.
class PaintSpy : public QObject {
public:
    std::function<void()> onPaint;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && onPaint)
            onPaint();
        return false;
    }
};

TEST(FrameScheduler, RunsWorkInTheTurnAfterTheNextFrame) {
    QWidget widget;
    widget.resize(50, 50);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* frames = new FrameScheduler(&widget);
    PaintSpy spy;
    widget.installEventFilter(&spy);
    int runs = 0;
    bool ranBeforePaintEnded = false;
    spy.onPaint = [&] { ranBeforePaintEnded = ranBeforePaintEnded || runs > 0; };
    frames->afterNextFrame([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 1000));
    EXPECT_FALSE(ranBeforePaintEnded);
}

TEST(FrameScheduler, AHiddenWidgetRunsWorkInTheNextTurnAndPendingWorkRunsAtTheEnd) {
    auto* widget = new QWidget;
    auto* frames = new FrameScheduler(widget);
    int runs = 0;
    frames->afterNextFrame([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    widget->resize(50, 50);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QCoreApplication::processEvents();
    frames->afterNextFrame([&] { ++runs; });
    delete widget; // before any frame: the work only frees memory, so it must not be lost
    EXPECT_EQ(runs, 2);
}

TEST(FrameScheduler, AMinimizedWindowRunsWorkInTheNextTurn) {
    QWidget widget;
    widget.resize(50, 50);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.showMinimized();
    ASSERT_TRUE(widget.isMinimized());
    FrameScheduler frames(&widget);
    int runs = 0;
    frames.afterNextFrame([&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace inkvale::test
