#include "ui/frame_pacer.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

// The areas a widget was asked to paint, one entry per paint.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRegion> paints;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            paints.append(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

class FramePacerTest : public ::testing::Test {
protected:
    // One turn of the event loop: the pacer hands its areas to Qt at the end of the turn, and
    // Qt paints them as the next one begins (no waiting in between).
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    FramePacerTest() {
        window.resize(200, 200);
        strokes.setGeometry(window.rect());
        ring.setGeometry(window.rect());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }

    QWidget window;
    QWidget strokes{&window};
    QWidget ring{&window};
    qint64 nowUs = 5'000'000;
    FramePacer pacer{nullptr, [this] { return nowUs; }};
};

TEST_F(FramePacerTest, TheFirstRepaintGoesOutAtOnceAndLaterOnesWaitForTheNextFrameTogether) {
    PaintLog strokePaints(&strokes), ringPaints(&ring);
    pacer.update(&strokes, QRect(0, 0, 10, 10));
    settle();
    ASSERT_EQ(strokePaints.paints.size(), 1) << "a quiet frame: at once";

    // Three more requests within the same frame: nothing yet, then one repaint of each widget
    // that holds all of them.
    nowUs += 2'000;
    pacer.update(&strokes, QRect(20, 20, 10, 10));
    pacer.update(&ring, QRect(40, 40, 10, 10));
    nowUs += 3'000;
    pacer.update(&strokes, QRect(60, 60, 10, 10));
    settle();
    EXPECT_EQ(strokePaints.paints.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strokePaints.paints.size() == 2; }, 1000));
    settle();
    EXPECT_TRUE(strokePaints.paints[1].contains(QRect(20, 20, 10, 10)));
    EXPECT_TRUE(strokePaints.paints[1].contains(QRect(60, 60, 10, 10)));
    ASSERT_FALSE(ringPaints.paints.isEmpty());
    EXPECT_TRUE(ringPaints.paints.last().contains(QRect(40, 40, 10, 10)));
    EXPECT_EQ(strokePaints.paints.size(), 2) << "one repaint for the three requests";

    // After a quiet frame the next request goes out at once again.
    nowUs += 100'000;
    pacer.update(&strokes, QRect(80, 80, 10, 10));
    settle();
    EXPECT_EQ(strokePaints.paints.size(), 3);
}

TEST_F(FramePacerTest, ARequestOnceTheFrameIsDueCarriesItWithoutWaitingForTheTimer) {
    PaintLog strokePaints(&strokes), ringPaints(&ring);
    int frames = 0;
    QObject::connect(&pacer, &FramePacer::frame, [&] { ++frames; });
    pacer.update(&strokes, QRect(0, 0, 10, 10));
    settle();
    ASSERT_EQ(strokePaints.paints.size(), 1);
    nowUs += 5'000;
    pacer.update(&ring, QRect(40, 40, 10, 10)); // waits for the next frame

    // The pointer's next move comes after the frame is due: it goes out at once, with the
    // waiting area, as one frame.
    nowUs += 12'000;
    pacer.update(&strokes, QRect(20, 20, 10, 10));
    settle();
    EXPECT_EQ(frames, 1);
    ASSERT_EQ(strokePaints.paints.size(), 2);
    EXPECT_TRUE(strokePaints.paints[1].contains(QRect(20, 20, 10, 10)));
    ASSERT_FALSE(ringPaints.paints.isEmpty());
    EXPECT_TRUE(ringPaints.paints.last().contains(QRect(40, 40, 10, 10)));

    // Nothing is left for the timer.
    QTest::qWait(60);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(strokePaints.paints.size(), 2);

    // The frames keep the display's rhythm: the frame after a late one is due a frame after
    // the late one was due, not a frame after it went out.
    nowUs += 14'000; // 31 ms since the first frame
    pacer.update(&strokes, QRect(60, 60, 10, 10));
    settle();
    EXPECT_EQ(strokePaints.paints.size(), 2) << "not due yet";
    nowUs += 2'500; // 33.5 ms: due at 33.3 ms, where a frame after the late one's 17 ms would not be
    pacer.update(&strokes, QRect(80, 80, 10, 10));
    settle();
    EXPECT_EQ(frames, 2);
    ASSERT_EQ(strokePaints.paints.size(), 3);
    EXPECT_TRUE(strokePaints.paints[2].contains(QRect(60, 60, 10, 10)));
}

TEST_F(FramePacerTest, AnimationsStepOnTheFramesThatCarryTheRepaints) {
    PaintLog strokePaints(&strokes), ringPaints(&ring);
    int frames = 0;
    QObject::connect(&pacer, &FramePacer::frame, [&] {
        ++frames;
        pacer.update(&ring, QRect(40, 40, 10, 10)); // the animation's next step
        if (frames < 3)
            pacer.requestFrame();
    });
    pacer.update(&strokes, QRect(0, 0, 10, 10));
    settle();
    ASSERT_EQ(strokePaints.paints.size(), 1);

    // A stroke area waiting for the next frame, and an animation asking for that frame.
    nowUs += 1'000;
    pacer.update(&strokes, QRect(20, 20, 10, 10));
    pacer.requestFrame();
    settle();
    EXPECT_EQ(frames, 0) << "the frame is not due yet";
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames == 1; }, 1000));
    settle();
    ASSERT_FALSE(ringPaints.paints.isEmpty());
    EXPECT_TRUE(ringPaints.paints.last().contains(QRect(40, 40, 10, 10)));
    EXPECT_TRUE(strokePaints.paints.last().contains(QRect(20, 20, 10, 10)))
        << "what the animation asked for went out with the stroke's waiting area";

    // The animation asks again from inside each frame: one more frame each time, a display frame
    // apart, and none once it stops asking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames == 3; }, 1000));
    QTest::qWait(60);
    EXPECT_EQ(frames, 3);
}

// The ring pulses sixty times a second while the pen rests; a pen point that arrives between two
// of its frames must go out at once, not wait for the next one (the pulse sets no pace for ink).
TEST_F(FramePacerTest, AnAnimationsFramesNeverHoldInkBack) {
    PaintLog strokePaints(&strokes);
    int frames = 0;
    QObject::connect(&pacer, &FramePacer::frame, [&] { ++frames; });
    pacer.requestFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames == 1; }, 1000)) << "the animation's frame";
    settle();
    const qsizetype before = strokePaints.paints.size();
    nowUs += 5'000; // a quarter of a frame after it
    pacer.update(&strokes, QRect(0, 0, 10, 10));
    settle();
    EXPECT_EQ(strokePaints.paints.size(), before + 1) << "the ink went out at once";
    // Continuous ink is still paced to the display: the next point within the frame waits.
    nowUs += 4'000;
    pacer.update(&strokes, QRect(20, 20, 10, 10));
    settle();
    EXPECT_EQ(strokePaints.paints.size(), before + 1);
}

// A pen point is handed to the pacer as a change to paint from frame(), while the ring keeps
// asking for frames of its own: the first point after a quiet moment must go out as soon as its
// event is handled, never at the ring's next frame.
TEST_F(FramePacerTest, InkAfterAQuietMomentGoesOutOnceItsEventIsHandledWhileAnAnimationRuns) {
    int frames = 0;
    QObject::connect(&pacer, &FramePacer::frame, [&] {
        ++frames;
        pacer.requestFrame(); // the pulse asks for its next step
    });
    pacer.requestFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames == 1; }, 1000));

    nowUs += 5'000;
    pacer.requestInkFrame();
    pacer.requestInkFrame(); // the same event's other changes
    EXPECT_EQ(frames, 1) << "not from inside the event that brought the point";
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, 2) << "but right after it, with one frame for both";

    // Ink within a frame of the last ink waits for the next frame, which comes as the ring's.
    nowUs += 4'000;
    pacer.requestInkFrame();
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames == 3; }, 1000));
}

TEST_F(FramePacerTest, SmallAreasGoOutAsTheOneRectangleAroundThemAndScatteredOnesStayApart) {
    window.resize(600, 600);
    strokes.setGeometry(window.rect());
    settle();
    struct Case {
        const char* what;
        QRect first, second;
        int rectangles;
    };
    const Case cases[] = {
        {"the ring where it was and where it is", {100, 100, 60, 60}, {118, 110, 60, 60}, 1},
        {"a stroke's end and the ring beside it", {100, 100, 20, 20}, {130, 90, 60, 60}, 1},
        {"two ends of the window", {0, 0, 40, 40}, {500, 500, 40, 40}, 2},
    };
    for (const Case& c : cases) {
        PaintLog paints(&strokes);
        nowUs += 100'000; // a quiet frame: both go out at once, together
        pacer.update(&strokes, c.first);
        pacer.update(&strokes, c.second);
        settle();
        ASSERT_EQ(paints.paints.size(), 1) << c.what;
        EXPECT_EQ(paints.paints[0].rectCount(), c.rectangles) << c.what;
        EXPECT_TRUE(paints.paints[0].contains(c.first) && paints.paints[0].contains(c.second)) << c.what;
        strokes.removeEventFilter(&paints);
    }
}

TEST_F(FramePacerTest, AWidgetGoneBeforeItsFrameIsSkipped) {
    auto* doomed = new QWidget(&window);
    doomed->setGeometry(window.rect());
    doomed->show();
    pacer.update(doomed, QRect(0, 0, 10, 10));
    nowUs += 1'000;
    pacer.update(doomed, QRect(10, 10, 10, 10));
    delete doomed;
    QTest::qWait(50); // the frame comes and finds nothing to repaint
    SUCCEED();
}

TEST(FramePacer, AFrameLastsWhatTheScreenSaysOrSixtiethOfASecond) {
    EXPECT_EQ(FramePacer::frameIntervalUs(nullptr), 16'666);
    QWidget widget;
    const qint64 interval = FramePacer::frameIntervalUs(&widget);
    EXPECT_GE(interval, 2'000);
    EXPECT_LE(interval, 41'666);
}

} // namespace
} // namespace inkvale::test
