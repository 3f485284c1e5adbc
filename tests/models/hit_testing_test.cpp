/*
 * Checks the geometry that decides whether a point touches a drawn element: the distance to a
 * segment, the outline of a stroke by its tool, and the estimated box of a text. The tables place
 * points just inside and just outside the reach, so a shifted limit or a changed comparison shows
 * up. A comparison on random strokes then holds Stroke::hitTest to the answer of
 * touchesStrokeOutline. The expected numbers belong to the fixed width that strokeOf gives its
 * strokes.
 */
#include "models/hit_testing.h"
#include "models/stroke.h"
#include "models/text_element.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace inkvale {
namespace {

// Colour, width 4 and round caps are the same for each stroke, so a result depends on the tool and
// the points alone.
Stroke strokeOf(DrawingTool tool, QList<QPointF> points) {
    QList<DrawingPoint> pts;
    for (const auto& p : points)
        pts.append({p, 0});
    return Stroke(pts, 0xFF000000, 4, StrokeCap::round, tool);
}

// The offsets form 3-4-5 triangles: (13, 4) is 3 past the end at (10, 0) and 4 above it, so its
// distance is 5, where the endless line would give 4. A segment of zero length has no direction to
// project on and must fall back to the distance to its point.
TEST(DistToSegment, MeasuresToTheNearestPointOfTheSegment) {
    struct Case {
        const char* what;
        QPointF p, a, b;
        double expected;
    } cases[] = {
        {"above the middle", {5, 3}, {0, 0}, {10, 0}, 3},
        {"beyond the end is measured to the end", {13, 4}, {0, 0}, {10, 0}, 5},
        {"before the start is measured to the start", {-3, -4}, {0, 0}, {10, 0}, 5},
        {"a degenerate segment is its point", {3, 4}, {0, 0}, {0, 0}, 5},
        {"on the segment", {2, 2}, {0, 0}, {4, 4}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(distToSegment(c.p, c.a, c.b), c.expected, 1e-9);
    }
}

// The reach excludes its limit: a dot is hit at 29 and missed at 30. For the rectangle, (100, 75)
// is 25 from the bottom edge and hits, while the centre is 50 from the nearest edge and misses.
// The ellipse has a narrower ring: above its top edge at y = 0, 14 away hits and 16 misses. In the
// 20 by 20 ellipse that ring covers the centre too.
TEST(StrokeHitTest, UsesEachShapesOwnOutline) {
    // The two circle points are the ends of a diameter: (0, 100) and (200, 100) give centre (100,
    // 100) and radius 100. Its top is thus at y = 0, although the box around the points has no
    // height; a shortcut built from the points alone would lose the hit at (100, 5). The freehand
    // case at (40, 60) is 60 from both drawn segments but about 14 from the line joining last
    // point to first, so it fails if the path gets closed.
    struct Case {
        const char* what;
        Stroke stroke;
        QPointF p;
        bool hit;
    } cases[] = {
        {"a dot is hit 29 away", strokeOf(DrawingTool::freehand, {{100, 100}}), {129, 100}, true},
        {"a dot is missed 30 away", strokeOf(DrawingTool::freehand, {{100, 100}}), {130, 100}, false},
        {"a one-point rectangle is still a dot", strokeOf(DrawingTool::rectangle, {{0, 0}}), {0, 29.9}, true},
        {"no points is never hit", strokeOf(DrawingTool::freehand, {}), {0, 0}, false},
        {"rectangle centre is empty",
         strokeOf(DrawingTool::rectangle, {{0, 0}, {200, 100}}),
         {100, 50},
         false},
        {"rectangle near its bottom edge",
         strokeOf(DrawingTool::rectangle, {{0, 0}, {200, 100}}),
         {100, 75},
         true},
        {"rectangle drawn backwards",
         strokeOf(DrawingTool::rectangle, {{200, 100}, {0, 0}}),
         {100, 75},
         true},
        {"rectangle outside within reach",
         strokeOf(DrawingTool::rectangle, {{0, 0}, {200, 100}}),
         {229, 50},
         true},
        {"blur outline counts like a rectangle",
         strokeOf(DrawingTool::blur, {{0, 0}, {200, 100}}),
         {5, 50},
         true},
        {"circle centre is empty", strokeOf(DrawingTool::circle, {{0, 100}, {200, 100}}), {100, 100}, false},
        {"circle 75 from centre", strokeOf(DrawingTool::circle, {{0, 100}, {200, 100}}), {175, 100}, true},
        {"circle far outside", strokeOf(DrawingTool::circle, {{0, 100}, {200, 100}}), {100, 231}, false},
        {"circle top, outside the points' box",
         strokeOf(DrawingTool::circle, {{0, 100}, {200, 100}}),
         {100, 5},
         true},
        {"line middle", strokeOf(DrawingTool::line, {{0, 0}, {100, 0}}), {50, 29}, true},
        {"line past its end", strokeOf(DrawingTool::line, {{0, 0}, {100, 0}}), {131, 0}, false},
        {"arrow like a line", strokeOf(DrawingTool::arrow, {{0, 0}, {100, 0}}), {50, -20}, true},
        {"ellipse ring outside the outline",
         strokeOf(DrawingTool::ellipse, {{0, 0}, {200, 100}}),
         {100, -14},
         true},
        {"ellipse beyond the ring", strokeOf(DrawingTool::ellipse, {{0, 0}, {200, 100}}), {100, -16}, false},
        {"ellipse ring inside the outline",
         strokeOf(DrawingTool::ellipse, {{0, 0}, {200, 100}}),
         {100, 14},
         true},
        {"ellipse centre is empty", strokeOf(DrawingTool::ellipse, {{0, 0}, {200, 100}}), {100, 50}, false},
        {"small ellipse has no hole", strokeOf(DrawingTool::ellipse, {{0, 0}, {20, 20}}), {10, 10}, true},
        {"freehand between samples",
         strokeOf(DrawingTool::freehand, {{0, 0}, {100, 0}, {100, 100}}),
         {100, 50},
         true},
        {"freehand closing gap is not a segment",
         strokeOf(DrawingTool::freehand, {{0, 0}, {100, 0}, {100, 100}}),
         {40, 60},
         false},
        {"highlighter like freehand", strokeOf(DrawingTool::highlighter, {{0, 0}, {100, 0}}), {50, 10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.stroke.hitTest(c.p), c.hit);
    }
}

// Comparisons with NaN are false, so the hit test must ask whether the distance is within reach;
// asking whether it is beyond reach and negating that would turn NaN into a hit. An infinite end
// can also produce NaN while projecting the point.
TEST(StrokeHitTest, NonFiniteCoordinatesNeverHitNorCrash) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(strokeOf(DrawingTool::freehand, {{nan, nan}}).hitTest({0, 0}));
    EXPECT_FALSE(strokeOf(DrawingTool::circle, {{nan, 0}, {10, 10}}).hitTest({5, 5}));
    EXPECT_FALSE(strokeOf(DrawingTool::line, {{0, 0}, {10, 0}}).hitTest({nan, 0}));
    // A NaN sample does not hide the valid segments around it.
    EXPECT_TRUE(strokeOf(DrawingTool::freehand, {{nan, nan}, {0, 0}, {10, 0}}).hitTest({5, 1}));
    EXPECT_FALSE(strokeOf(DrawingTool::line, {{0, 0}, {inf, 0}}).hitTest({5, 500}));
}

// The box is only a shortcut: with it, the answer must be the exact outline test's answer.
TEST(StrokeHitTest, HitBoxNeverChangesTheAnswer) {
    // The fixed seed repeats the same strokes and points in each run, so a failure can be
    // reproduced.
    QRandomGenerator rng(7);
    const DrawingTool tools[] = {DrawingTool::freehand, DrawingTool::line,    DrawingTool::rectangle,
                                 DrawingTool::circle,   DrawingTool::ellipse, DrawingTool::arrow};
    for (DrawingTool tool : tools) {
        for (int n = 0; n < 40; ++n) {
            QList<QPointF> pts;
            // bounded(n) stops at n - 1: freehand gets 1 to 6 points, the other tools 1 or 2. A
            // single point exercises the dot case.
            const int count = tool == DrawingTool::freehand ? 1 + rng.bounded(6) : 1 + rng.bounded(2);
            for (int i = 0; i < count; ++i)
                pts.append({rng.bounded(400.0), rng.bounded(400.0)});
            const Stroke s = strokeOf(tool, pts);
            for (int k = 0; k < 200; ++k) {
                // Strokes lie within 0 to 400 and the points within -50 to 450. The margin of 50
                // exceeds the reach of 30, so points on both sides of the box's edge are tried.
                const QPointF p(rng.bounded(500.0) - 50, rng.bounded(500.0) - 50);
                ASSERT_EQ(s.hitTest(p), touchesStrokeOutline(s.points(), tool, p))
                    << drawingToolName(tool).toStdString() << " at " << p.x() << "," << p.y();
            }
        }
    }
}

TEST(TextElementHitTest, UsesTheEstimatedBoxGrownByEight) {
    // Five characters at 20 px: 60 wide, 24 high, grown by 8 each side.
    const TextElement t(QStringLiteral("1"), QStringLiteral("hello"), {10, 10}, 0xFF000000, 20, 0);
    // The grown box runs from 2 to 78 across and from 2 to 42 down. Its left and top edges belong
    // to it, so (2, 2) hits; its right and bottom edges do not, so x = 78 and y = 42 miss.
    struct Case {
        QPointF p;
        bool hit;
    } cases[] = {{{2, 2}, true},     {{77.9, 41.9}, true}, {{78, 20}, false}, {{20, 42}, false},
                 {{1.9, 20}, false}, {{40, 1.9}, false},   {{40, 30}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(t.hitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();
}

} // namespace
} // namespace inkvale
