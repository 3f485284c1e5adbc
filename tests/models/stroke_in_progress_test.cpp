#include "models/stroke_in_progress.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

DrawingPoint at(double x, double y = 0) {
    return {QPointF(x, y), 0};
}

// Frames keep snapshots while the pen goes on: each must keep showing what it saw, and the
// stroke must grow without copying its samples for them.
TEST(StrokeInProgress, SnapshotsKeepTheirSamplesWhileThePenAppendsWithoutCopying) {
    StrokeInProgress stroke;
    stroke.start(at(0), {DrawingTool::freehand, 0xFF000000, 4});
    stroke.add(at(1));
    const StrokeSnapshot early = *stroke.snapshot();
    const Stroke looked = *stroke.toStroke();
    const QList<DrawingPoint>* samples = &stroke.points();
    for (int i = 2; i < 6; ++i) {
        // Nothing else holds the samples' storage, so appending never has to copy it.
        EXPECT_TRUE(stroke.points().isDetached());
        stroke.add(at(i));
    }
    const StrokeSnapshot later = *stroke.snapshot();

    EXPECT_EQ(early.size(), 2);
    EXPECT_EQ(early.at(1), at(1));
    EXPECT_EQ(looked.points().size(), 2);
    EXPECT_EQ(later.size(), 6);
    EXPECT_EQ(&stroke.points(), samples) << "one list throughout";
    EXPECT_TRUE(early.isStartOf(later));
    EXPECT_FALSE(later.isStartOf(early));
    EXPECT_FALSE(early.isSameAs(later));
    EXPECT_EQ(later.toStroke().points(), stroke.points());
}

// A shape keeps its first and latest sample; a snapshot taken before the end moved still shows
// the end it saw.
TEST(StrokeInProgress, AShapesMovingEndLeavesEarlierSnapshotsAlone) {
    StrokeInProgress stroke;
    stroke.start(at(0), {DrawingTool::rectangle, 0xFF000000, 4});
    stroke.add(at(10));
    const StrokeSnapshot before = *stroke.snapshot();
    stroke.add(at(20));
    stroke.add(at(30));
    EXPECT_EQ(stroke.points(), (QList<DrawingPoint>{at(0), at(30)}));
    EXPECT_EQ(before.size(), 2);
    EXPECT_EQ(before.at(1), at(10));
    EXPECT_FALSE(before.isStartOf(*stroke.snapshot()));
}

TEST(StrokeInProgress, StrokesWithTheSameSamplesContinueEachOtherByValue) {
    const Stroke shorter({at(0), at(1)}, 0xFF00FF00, 3, StrokeCap::round, DrawingTool::highlighter);
    const Stroke longer({at(0), at(1), at(2)}, 0xFF00FF00, 3, StrokeCap::round, DrawingTool::highlighter);
    const Stroke other({at(0), at(5), at(2)}, 0xFF00FF00, 3, StrokeCap::round, DrawingTool::highlighter);
    const Stroke wider({at(0), at(1), at(2)}, 0xFF00FF00, 4, StrokeCap::round, DrawingTool::highlighter);
    EXPECT_TRUE(StrokeSnapshot(shorter).isStartOf(longer));
    EXPECT_FALSE(StrokeSnapshot(shorter).isStartOf(other));
    EXPECT_FALSE(StrokeSnapshot(shorter).isStartOf(wider)) << "the brush is part of the stroke";
}

TEST(StrokeInProgress, NothingBeforeItStarts) {
    StrokeInProgress stroke;
    stroke.add(at(1));
    EXPECT_TRUE(stroke.isEmpty());
    EXPECT_TRUE(stroke.points().isEmpty());
    EXPECT_FALSE(stroke.snapshot());
    EXPECT_FALSE(stroke.toStroke());
}

} // namespace
} // namespace inkvale
