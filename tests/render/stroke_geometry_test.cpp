#include "render/stroke_geometry.h"

#include "render/render_test_helpers.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <utility>

using namespace inkvale;
using namespace inkvale::testing;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

QPointF mid(QPointF a, QPointF b) {
    return (a + b) / 2;
}

QPointF cubicAt(const PathPiece& c, double t) {
    const double u = 1 - t;
    return c.p0 * (u * u * u) + c.c1 * (3 * u * u * t) + c.c2 * (3 * u * t * t) + c.p3 * (t * t * t);
}

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << "y " << actual.y();
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << "x " << actual.x();
}

TEST(FreehandPath, TwoPointsGiveAStraightLine) {
    const QList<PathRun> runs = runsOf(freehandPath({{10, 20}, {80, 60}}));
    ASSERT_EQ(runs.size(), 1);
    ASSERT_EQ(runs[0].pieces.size(), 1);
    EXPECT_FALSE(runs[0].pieces[0].curve);
    EXPECT_EQ(runs[0].pieces[0].p0, QPointF(10, 20));
    EXPECT_EQ(runs[0].pieces[0].p3, QPointF(80, 60));
}

TEST(FreehandPath, FewerThanTwoPointsGiveNothing) {
    EXPECT_TRUE(freehandPath({}).isEmpty());
    EXPECT_TRUE(freehandPath({{5, 5}}).isEmpty());
}

// p0, p1, p2: a curve from p0 pulled towards p1 that ends at the midpoint of p1 and p2, then a
// straight segment to p2.
TEST(FreehandPath, ThreePointsCurveToTheMidpointThenRunStraightToTheEnd) {
    const QPointF p0(10, 90), p1(50, 10), p2(90, 90);
    const QList<PathRun> runs = runsOf(freehandPath({p0, p1, p2}));
    ASSERT_EQ(runs.size(), 1);
    ASSERT_EQ(runs[0].pieces.size(), 2);
    const PathPiece& curve = runs[0].pieces[0];
    ASSERT_TRUE(curve.curve);
    EXPECT_EQ(curve.p0, p0);
    expectNear(curve.p3, mid(p1, p2));
    // A quadratic with control p1 passes at t = 1/2 through p0/4 + p1/2 + end/4.
    expectNear(cubicAt(curve, 0.5), p0 * 0.25 + p1 * 0.5 + mid(p1, p2) * 0.25);
    const PathPiece& line = runs[0].pieces[1];
    EXPECT_FALSE(line.curve);
    expectNear(line.p0, mid(p1, p2));
    EXPECT_EQ(line.p3, p2);
}

TEST(FreehandPath, InnerSamplesAreControlPointsAndCurvesMeetAtMidpoints) {
    const QList<QPointF> p = {{0, 0}, {10, 30}, {20, -10}, {40, 25}, {60, 0}};
    const QList<PathRun> runs = runsOf(freehandPath(p));
    ASSERT_EQ(runs.size(), 1);
    ASSERT_EQ(runs[0].pieces.size(), 4);
    for (int i = 1; i <= 3; ++i) {
        const PathPiece& c = runs[0].pieces[i - 1];
        expectNear(c.p3, mid(p[i], p[i + 1]));
        // Elevated from a quadratic: the cubic's controls lie 2/3 of the way to p(i).
        expectNear(c.c1, c.p0 + (p[i] - c.p0) * (2.0 / 3));
    }
    EXPECT_EQ(runs[0].pieces.last().p3, p[4]);
}

// A sample that cannot be drawn takes out the pieces that depend on it; the rest stays exactly
// where it would have been.
TEST(FreehandPath, LeavesOutOnlyThePiecesOfAnUndrawableSample) {
    for (const QPointF bad : {QPointF(nan, 5), QPointF(5, inf), QPointF(1e300, 1e300), QPointF(-2e9, 0)}) {
        const QList<QPointF> good = {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}, {50, 10}};
        QList<QPointF> points = good;
        points[3] = bad;
        const QList<PathRun> runs = runsOf(freehandPath(points));
        const QList<PathRun> reference = runsOf(freehandPath(good));
        // Piece i (1..4) depends on samples i-1..i+1 and the closing line on the last two: only
        // the first curve and the closing line are independent of sample 3.
        ASSERT_EQ(runs.size(), 2);
        ASSERT_EQ(runs[0].pieces.size(), 1);
        ASSERT_EQ(runs[1].pieces.size(), 1);
        EXPECT_EQ(runs[0].pieces[0].p3, reference[0].pieces[0].p3);
        EXPECT_EQ(runs[1].pieces[0].p0, reference[0].pieces[4].p0);
        EXPECT_EQ(runs[1].pieces[0].p3, QPointF(50, 10));
    }
}

// Built a sample at a time, the pen's path has exactly the pieces of freehandPath at every step,
// down to the last bit: the stroke in progress and the finished stroke must draw the same pixels.
TEST(FreehandPathBuilder, HasFreehandPathsPiecesAfterEverySample) {
    const auto samePieces = [](const QList<PathRun>& a, const QList<PathRun>& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype r = 0; r < a.size(); ++r) {
            if (a[r].pieces.size() != b[r].pieces.size())
                return false;
            for (qsizetype i = 0; i < a[r].pieces.size(); ++i) {
                const PathPiece& p = a[r].pieces[i];
                const PathPiece& q = b[r].pieces[i];
                for (const auto& [u, v] : {std::pair(p.p0, q.p0), std::pair(p.c1, q.c1),
                                           std::pair(p.c2, q.c2), std::pair(p.p3, q.p3)}) {
                    if (u.x() != v.x() || u.y() != v.y())
                        return false;
                }
                if (p.curve != q.curve)
                    return false;
            }
        }
        return true;
    };
    QRandomGenerator random(11);
    QList<QPointF> samples;
    for (int i = 0; i < 400; ++i) {
        switch (random.bounded(12)) {
        case 0: // the pen held still
            samples.append(samples.isEmpty() ? QPointF(5, 5) : samples.last());
            break;
        case 1: // a hair away from the last sample
            samples.append(samples.isEmpty() ? QPointF(5, 5) : samples.last() + QPointF(1e-13, 0));
            break;
        case 2:
            samples.append(QPointF(i % 2 ? nan : 1e300, 5));
            break;
        default:
            samples.append(QPointF(random.bounded(300.0), random.bounded(300.0)));
        }
    }
    FreehandPathBuilder builder;
    for (qsizetype n = 0; n < samples.size(); ++n) {
        builder.add(samples[n]);
        ASSERT_EQ(builder.sampleCount(), n + 1);
        ASSERT_TRUE(samePieces(builder.runs(), runsOf(freehandPath(samples.mid(0, n + 1))))) << n;
    }
}

TEST(ArrowGeometry, HeadAndShaftOfAnArrowFromOriginToHundred) {
    const ArrowGeometry a = arrowGeometry({0, 0}, {100, 0}, 4);
    EXPECT_EQ(a.tip, QPointF(100, 0));
    EXPECT_EQ(a.tail, QPointF(0, 0));
    // Barbs one head length (3 x 4) back from the tip, at 0.45 radian either side of the shaft.
    for (const QPointF barb : {a.barb1, a.barb2}) {
        const QPointF back = barb - a.tip;
        EXPECT_NEAR(std::hypot(back.x(), back.y()), 12, 1e-9);
        EXPECT_NEAR(std::abs(std::atan2(back.y(), -back.x())), 0.45, 1e-4);
    }
    EXPECT_LT(a.barb1.y() * a.barb2.y(), 0); // one on each side
    expectNear(a.shaftEnd, {92.8, 0}, 1e-4);
}

TEST(ShapeGeometry, CircleRectangleAndEllipseFromTwoCorners) {
    const Circle c = circleThrough({10, 10}, {30, 10});
    EXPECT_EQ(c.centre, QPointF(20, 10));
    EXPECT_DOUBLE_EQ(c.radius, 10);
    // Dragged up and to the left, the rectangle is still the same one.
    EXPECT_EQ(spannedRect({30, 40}, {10, 5}), QRectF(10, 5, 20, 35));
    EXPECT_EQ(spannedRect({10, 5}, {30, 40}), QRectF(10, 5, 20, 35));
}

TEST(LaserGeometry, InterpolatesPositionAndRoundsTheTime) {
    struct Case {
        qint64 a, b;
        double t;
        qint64 ms;
    };
    for (const Case& c : {Case{0, 1, 0.25, 0}, Case{0, 1, 0.75, 1}, Case{100, 200, 0.25, 125},
                          Case{1'700'000'000'000, 1'700'000'000'010, 0.75, 1'700'000'000'008}}) {
        const TrailPoint p = interp({{0, 0}, c.a}, {{8, -4}, c.b}, c.t);
        EXPECT_EQ(p.ms, c.ms) << c.a << " " << c.b << " " << c.t;
        EXPECT_EQ(p.position, QPointF(8 * c.t, -4 * c.t));
    }
}

TEST(LaserGeometry, TrailCutsCornersTwiceAndKeepsTheEnds) {
    const TrailPoint a{{0, 0}, 0}, b{{40, 0}, 40}, c{{40, 40}, 80};
    EXPECT_EQ(laserTrail({a, b}), (QList<TrailPoint>{a, b}));
    const QList<TrailPoint> once = cutCorners({a, b, c});
    EXPECT_EQ(once, (QList<TrailPoint>{a, {{10, 0}, 10}, {{30, 0}, 30}, {{40, 10}, 50}, {{40, 30}, 70}, c}));
    const QList<TrailPoint> trail = laserTrail({a, b, c});
    EXPECT_EQ(trail, cutCorners(once));
    EXPECT_EQ(trail.size(), 12);
    EXPECT_EQ(trail.first(), a);
    EXPECT_EQ(trail.last(), c);
}

TEST(LaserGeometry, SegmentsNarrowWithAgeAndFadeInTheLastFifth) {
    struct Case {
        double ageA, ageB;
        bool visible;
        double width, alpha;
    };
    const Case cases[] = {
        {0, 0, true, 1, 1},
        {600, 900, true, 0.5, 1},              // the mean age counts
        {1200, 1200, true, 0.2, 1},            // the fade of colour starts below a fifth
        {1300, 1300, true, 2.0 / 15, 2.0 / 3}, // thin and two-thirds strong
        {1000, 2000, true, 0, 0},              // exactly at the end of the fade
        {1501, 1501, false, 0, 0},
        {-500, -500, true, 1, 1}, // a sample from the future counts as new
    };
    for (const Case& c : cases) {
        const LaserSegmentStyle s = laserSegmentStyle(c.ageA, c.ageB);
        EXPECT_EQ(s.visible, c.visible) << c.ageA << " " << c.ageB;
        if (c.visible) {
            EXPECT_NEAR(s.widthFactor, c.width, 1e-9) << c.ageA;
            EXPECT_NEAR(s.alphaFactor, c.alpha, 1e-9) << c.ageA;
        }
    }
    EXPECT_NEAR(laserRemaining(1300), 2.0 / 15, 1e-12);
    EXPECT_EQ(laserRemaining(1600), 0);
}

TEST(DrawableInput, WidthsAndPoints) {
    EXPECT_FALSE(drawableWidth(nan));
    EXPECT_FALSE(drawableWidth(inf));
    EXPECT_FALSE(drawableWidth(-inf));
    EXPECT_FALSE(drawableWidth(0));
    EXPECT_FALSE(drawableWidth(-3));
    EXPECT_EQ(drawableWidth(12), 12);
    EXPECT_EQ(drawableWidth(1e300), maxDrawableWidth);

    EXPECT_TRUE(isDrawablePoint({0, 0}));
    EXPECT_TRUE(isDrawablePoint({-1e9, 1e9}));
    EXPECT_FALSE(isDrawablePoint({nan, 0}));
    EXPECT_FALSE(isDrawablePoint({0, -inf}));
    EXPECT_FALSE(isDrawablePoint({1e300, 0}));
}

// Clipping to a window must not change a pixel inside it: each path is stroked as it is and as
// clipped, onto a 200x200 image whose whole area is the window.
TEST(ClipToWindow, LeavesEveryPixelInsideTheWindowAsItWas) {
    struct Case {
        const char* name;
        QPainterPath path;
        Qt::PenCapStyle cap;
    };
    QList<Case> cases;
    {
        QPainterPath p(QPointF(20, 100));
        p.lineTo(90'000, 100);
        cases.append({"line far out to the right", p, Qt::FlatCap});
    }
    {
        QPainterPath p(QPointF(20, 20));
        p.quadTo(QPointF(60'000, 30'000), QPointF(180, 150));
        p.lineTo(20, 180);
        cases.append({"curve with a far control point", p, Qt::RoundCap});
    }
    {
        QPainterPath p(QPointF(-30'000, 50));
        for (int i = 0; i < 6; ++i) {
            p.lineTo(100 + i * 10, 60 + i * 10);
            p.lineTo(i % 2 ? 40'000 : -40'000, 20'000 * (i - 3));
        }
        cases.append({"zig-zag through the window", p, Qt::SquareCap});
    }
    {
        QPainterPath p;
        p.addRect(QRectF(QPointF(-50'000, 40), QPointF(150, 160)));
        cases.append({"closed rectangle mostly outside", p, Qt::FlatCap});
    }
    {
        QPainterPath p;
        p.addEllipse(QPointF(100, 30'100), 30'000, 30'000);
        cases.append({"huge circle touching the window", p, Qt::FlatCap});
    }
    const QRectF window(-10, -10, 220, 220); // the image grown by the pen's reach
    for (const Case& c : cases) {
        const QPen pen(Qt::black, 8, Qt::SolidLine, c.cap, Qt::RoundJoin);
        const QList<PathRun> runs = clipToWindow(c.path, window);
        const QImage whole = rendered([&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.strokePath(c.path, pen);
        });
        const QImage clipped = rendered([&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.strokePath(pathOf(runs), pen);
        });
        // Qt flattens a curve into lines by its overall size, so the pieces of a cut curve can
        // come out a step of anti-aliasing apart.
        EXPECT_LE(maxChannelDifference(whole, clipped), 2) << c.name;
        EXPECT_NE(inkedRect(whole), QRect()) << c.name;
        // Nothing handed on reaches far beyond the window.
        const QRectF handedOn = pathOf(runs).controlPointRect();
        EXPECT_GE(handedOn.left(), window.left() - 2000) << c.name;
        EXPECT_GE(handedOn.top(), window.top() - 2000) << c.name;
        EXPECT_LE(handedOn.right(), window.right() + 2000) << c.name;
        EXPECT_LE(handedOn.bottom(), window.bottom() + 2000) << c.name;
    }
}

TEST(ClipToWindow, KeepsAPathInsideTheWindowAsItIsAndDropsOneFarAway) {
    QPainterPath inside(QPointF(10, 10));
    inside.quadTo(QPointF(50, 90), QPointF(90, 10));
    inside.lineTo(10, 10);
    EXPECT_EQ(pathOf(clipToWindow(inside, QRectF(0, 0, 100, 100))), inside);

    QPainterPath far(QPointF(1e8, 1e8));
    for (int i = 0; i < 1000; ++i)
        far.lineTo(1e8 + (i % 2) * 1e8, 1e8 - i);
    EXPECT_TRUE(clipToWindow(far, QRectF(0, 0, 100, 100)).isEmpty());
}

TEST(ClipToWindow, CutsALongLineAtTheEdgeOfTheKeptArea) {
    const std::optional<QLineF> cut = clipToWindow(QLineF(50, 50, 1e9, 50), QRectF(0, 0, 100, 100));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->p1(), QPointF(50, 50));
    EXPECT_GT(cut->p2().x(), 100);
    EXPECT_LT(cut->p2().x(), 5000);
    EXPECT_FALSE(clipToWindow(QLineF(500, 500, 1e9, 500), QRectF(0, 0, 100, 100)));
}

} // namespace
