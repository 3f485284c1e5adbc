// Stroke painting, checked by reading pixels of off-screen renders.
#include "render/drawing_painter.h"
#include "render/stroke_geometry.h"
#include "render/stroke_painting.h"

#include "render/render_test_helpers.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace inkvale;
using namespace inkvale::testing;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr qint64 nowUs = 1'700'000'000'000'000;
constexpr QRgb red = 0xFFFF0000;

QImage renderedStroke(const Stroke& stroke, qint64 now = nowUs, QSize size = {200, 200}) {
    return rendered([&](QPainter& p) { drawStroke(p, stroke, now); }, size);
}

// A laser stroke whose samples were all taken `ageMs` before nowUs.
Stroke laserOf(const QList<QPointF>& positions, qint64 ageMs, double width = 30, QRgb color = red) {
    return strokeOf(DrawingTool::laserPointer, positions, width, color, StrokeCap::round,
                    nowUs - ageMs * 1000);
}

TEST(DrawStroke, OnePointIsARoundDotOfTheStrokeWidthWhateverTheTool) {
    for (DrawingTool tool : {DrawingTool::freehand, DrawingTool::line, DrawingTool::rectangle,
                             DrawingTool::arrow, DrawingTool::circle, DrawingTool::ellipse}) {
        const QImage image = renderedStroke(strokeOf(tool, {{50, 50}}, 20, red, StrokeCap::butt));
        const QString name = drawingToolName(tool);
        EXPECT_EQ(image.pixel(50, 50), red) << name.toStdString();
        EXPECT_EQ(alphaAt(image, 58, 50), 255) << name.toStdString();
        EXPECT_EQ(alphaAt(image, 61, 50), 0) << name.toStdString();
        // Round, not square: the corner of the 20x20 box stays empty.
        EXPECT_EQ(alphaAt(image, 58, 58), 0) << name.toStdString();
        EXPECT_EQ(inkedRect(image), QRect(40, 40, 20, 20)) << name.toStdString();
    }
}

// A press and moves that went nowhere: the path has no length, but the brush still leaves its
// mark, as it does for one point.
TEST(DrawStroke, SamplesAllInOnePlaceLeaveTheBrushsMark) {
    const QList<QPointF> still(50, QPointF(50, 50));
    for (DrawingTool tool : {DrawingTool::freehand, DrawingTool::line, DrawingTool::rectangle,
                             DrawingTool::circle, DrawingTool::ellipse}) {
        const QImage image = renderedStroke(strokeOf(tool, still.mid(0, 2), 20, red));
        EXPECT_EQ(image.pixel(50, 50), red) << drawingToolName(tool).toStdString();
        EXPECT_EQ(inkedRect(image), QRect(40, 40, 20, 20)) << drawingToolName(tool).toStdString();
        EXPECT_EQ(alphaAt(image, 58, 58), 0) << drawingToolName(tool).toStdString();
    }
    EXPECT_EQ(renderedStroke(strokeOf(DrawingTool::freehand, still, 20, red)).pixel(50, 50), red);
    // A highlighter's square cap leaves a square, at 30 %.
    const QImage square = renderedStroke(strokeOf(DrawingTool::highlighter, still, 20, red));
    EXPECT_NEAR(alphaAt(square, 58, 58), 77, 1);
    EXPECT_EQ(inkedRect(square), QRect(40, 40, 20, 20));
    EXPECT_EQ(inkedRect(renderedStroke(strokeOf(DrawingTool::freehand, still, 20, red, StrokeCap::butt))),
              QRect());
}

TEST(DrawStroke, AHighlighterDotIsThirtyPercentOpaque) {
    const QImage image = renderedStroke(strokeOf(DrawingTool::highlighter, {{50, 50}}, 20, red));
    EXPECT_NEAR(alphaAt(image, 50, 50), 77, 1);
    EXPECT_EQ(qRed(image.pixel(50, 50)), alphaAt(image, 50, 50)); // red, premultiplied
    EXPECT_EQ(qGreen(image.pixel(50, 50)), 0);
    EXPECT_EQ(alphaAt(image, 58, 58), 0);
}

TEST(DrawStroke, TwoPointFreehandIsTheStraightLine) {
    const QList<QPointF> ends = {{20, 30}, {170, 120}};
    const QImage freehand = renderedStroke(strokeOf(DrawingTool::freehand, ends, 6));
    const QImage line = renderedStroke(strokeOf(DrawingTool::line, ends, 6));
    EXPECT_EQ(maxChannelDifference(freehand, line), 0);
    EXPECT_EQ(alphaAt(freehand, 95, 75), 255);
}

TEST(DrawStroke, ThreePointFreehandCurvesThroughTheMidpointAndEndsAtTheLastSample) {
    const QImage image =
        renderedStroke(strokeOf(DrawingTool::freehand, {{10, 190}, {100, 10}, {190, 190}}, 4));
    EXPECT_EQ(alphaAt(image, 145, 100), 255); // the midpoint of p1 and p2, where the curve ends
    EXPECT_EQ(alphaAt(image, 167, 145), 255); // on the straight end segment
    EXPECT_EQ(alphaAt(image, 190, 190), 255); // the last sample
    // The curve is pulled towards p1 but never reaches it: at t = 1/2 it passes (88.75, 77.5).
    EXPECT_EQ(alphaAt(image, 100, 10), 0);
    EXPECT_EQ(alphaAt(image, 89, 78), 255);
}

// Stroked as one path: a translucent stroke keeps one alpha where it crosses itself, whether it
// is short or long enough to be drawn in chunks.
TEST(DrawStroke, AHighlighterDoesNotDarkenWhereItCrossesItself) {
    QList<QPointF> loop = {{20, 20}, {180, 180}, {180, 20}, {20, 180}};
    QList<QPointF> scribble;
    for (int i = 0; i < 120; ++i)
        scribble.append({i % 2 ? 180.0 : 20.0, 20 + i * 1.3});
    for (const QList<QPointF>& points : {loop, scribble}) {
        const QImage image = renderedStroke(strokeOf(DrawingTool::highlighter, points, 12, red));
        EXPECT_NEAR(maxAlpha(image), 77, 1) << points.size();
        EXPECT_NEAR(alphaAt(image, 100, 100), 77, 1) << points.size(); // a crossing
        EXPECT_EQ(qGreen(image.pixel(100, 100)), 0);
    }
}

TEST(DrawStroke, AHighlighterHasASquareCap) {
    const QImage image = renderedStroke(strokeOf(DrawingTool::highlighter, {{20, 50}, {80, 50}}, 10, red));
    EXPECT_NEAR(alphaAt(image, 16, 54), 77, 1); // in the square's corner, outside a round cap
    EXPECT_EQ(alphaAt(image, 13, 50), 0);
    const QImage pen = renderedStroke(strokeOf(DrawingTool::freehand, {{20, 50}, {80, 50}}, 10, red));
    EXPECT_EQ(alphaAt(pen, 16, 54), 0);
}

TEST(DrawStroke, ShapesFromTheFirstAndLastPoint) {
    struct Case {
        DrawingTool tool;
        QPointF p, q;
        QList<QPoint> inked, empty;
    };
    const Case cases[] = {
        {DrawingTool::line, {20, 20}, {180, 20}, {{100, 20}, {179, 20}}, {{100, 25}}},
        {DrawingTool::rectangle,
         {180, 160},
         {20, 40},
         {{100, 40}, {20, 100}, {180, 100}, {100, 160}},
         {{100, 100}, {100, 35}}},
        {DrawingTool::circle,
         {20, 100},
         {180, 100},
         {{100, 20}, {100, 180}, {20, 100}, {180, 100}},
         {{100, 100}, {25, 25}}},
        {DrawingTool::ellipse,
         {20, 60},
         {180, 140},
         {{100, 60}, {20, 100}, {180, 100}, {100, 140}},
         {{100, 100}, {22, 62}}},
    };
    for (const Case& c : cases) {
        // The middle sample of a shape stroke plays no part.
        const QImage image = renderedStroke(strokeOf(c.tool, {c.p, {5, 195}, c.q}, 4));
        for (QPoint p : c.inked)
            EXPECT_EQ(alphaAt(image, p.x(), p.y()), 255)
                << drawingToolName(c.tool).toStdString() << " " << p.x();
        for (QPoint p : c.empty)
            EXPECT_EQ(alphaAt(image, p.x(), p.y()), 0)
                << drawingToolName(c.tool).toStdString() << " " << p.x();
        EXPECT_EQ(alphaAt(image, 5, 195), 0);
    }
}

TEST(DrawStroke, AnArrowHasAFilledHeadAtTheLastPoint) {
    // (20, 100) -> (180, 100), width 8: head 24 long, the shaft stops at x = 165.6.
    const QImage image = renderedStroke(strokeOf(DrawingTool::arrow, {{20, 100}, {180, 100}}, 8, red));
    EXPECT_EQ(alphaAt(image, 100, 100), 255);
    EXPECT_EQ(alphaAt(image, 100, 106), 0);   // the shaft is 8 wide
    EXPECT_EQ(alphaAt(image, 176, 100), 255); // inside the head, past the shaft's end
    EXPECT_EQ(alphaAt(image, 160, 108), 255); // 20 back from the tip the head is 2 x 9.7 wide
    EXPECT_EQ(alphaAt(image, 160, 112), 0);
    EXPECT_EQ(alphaAt(image, 185, 100), 0); // nothing beyond the tip
}

TEST(DrawStroke, ToolsThatDoNotDrawAndStrokesWithoutPoints) {
    for (DrawingTool tool :
         {DrawingTool::blur, DrawingTool::text, DrawingTool::cursor, DrawingTool::magnifier}) {
        for (const QList<QPointF>& points :
             {QList<QPointF>{{50, 50}}, QList<QPointF>{{10, 10}, {90, 60}, {150, 20}}})
            EXPECT_EQ(inkedRect(renderedStroke(strokeOf(tool, points, 10))), QRect())
                << drawingToolName(tool).toStdString();
    }
    // Any other tool leaves its dot for a single point, but only pens and shapes draw lines.
    EXPECT_EQ(inkedRect(renderedStroke(strokeOf(DrawingTool::eraser, {{10, 10}, {90, 60}, {150, 20}}, 10))),
              QRect());
    EXPECT_EQ(inkedRect(renderedStroke(strokeOf(DrawingTool::eraser, {{50, 50}}, 10))),
              QRect(45, 45, 10, 10));
    for (DrawingTool tool : {DrawingTool::freehand, DrawingTool::laserPointer, DrawingTool::arrow})
        EXPECT_EQ(inkedRect(renderedStroke(strokeOf(tool, {}, 10))), QRect());
}

TEST(LaserTrail, ShowsNothingOnceTheLastSampleIsOlderThanTheFade) {
    const QImage image = renderedStroke(laserOf({{20, 100}, {100, 100}, {180, 100}}, 1600));
    EXPECT_EQ(inkedRect(image), QRect());
    EXPECT_EQ(inkedRect(renderedStroke(laserOf({{100, 100}}, 1600))), QRect());
}

// All samples 1300 ms old: d = 2/15, so segments 4 wide (of 30) at alpha 2/3, and a head of full
// size at 13 %.
TEST(LaserTrail, AnAgedTrailIsThinAndFaintWithAFaintHead) {
    const QImage image = renderedStroke(laserOf({{20, 100}, {100, 100}, {160, 100}}, 1300));
    EXPECT_NEAR(alphaAt(image, 80, 100), 170, 2);
    EXPECT_NEAR(alphaAt(image, 80, 101), 170, 2);
    EXPECT_EQ(alphaAt(image, 80, 103), 0);
    EXPECT_EQ(alphaAt(image, 80, 97), 0);
    // The head: radius 15 round the last sample, at 2/15 of the colour's alpha.
    EXPECT_NEAR(alphaAt(image, 160, 110), 34, 1);
    EXPECT_NEAR(alphaAt(image, 170, 100), 34, 1);
    EXPECT_EQ(alphaAt(image, 160, 117), 0);
}

TEST(LaserTrail, AFreshTrailIsFullWidthAndTheHeadFollowsTheNewestSample) {
    const QImage image = renderedStroke(laserOf({{20, 100}, {100, 100}, {160, 100}}, 0, 10));
    EXPECT_EQ(image.pixel(80, 100), red);
    EXPECT_EQ(image.pixel(80, 104), red);
    EXPECT_EQ(alphaAt(image, 80, 107), 0);
    EXPECT_EQ(image.pixel(163, 100), red); // the head, past the last segment
    // The colour's own alpha scales everything.
    const QImage half = renderedStroke(laserOf({{20, 100}, {100, 100}, {160, 100}}, 0, 10, 0x80FF0000));
    EXPECT_NEAR(alphaAt(half, 80, 100), 128, 1);
}

TEST(LaserTrail, OnePointIsADotFadingWithAge) {
    EXPECT_EQ(renderedStroke(laserOf({{100, 100}}, 0, 20)).pixel(100, 100), red);
    EXPECT_NEAR(alphaAt(renderedStroke(laserOf({{100, 100}}, 750, 20)), 100, 100), 128, 1);
    EXPECT_EQ(inkedRect(renderedStroke(laserOf({{100, 100}}, 750, 20))), QRect(90, 90, 20, 20));
}

// Drawn in chunks, a long opaque stroke looks as it would stroked as one path.
TEST(DrawStroke, ALongStrokeLooksAsOnePath) {
    QList<QPointF> points;
    for (int i = 0; i < 150; ++i)
        points.append({20 + i * 1.1, 100 + 60 * std::sin(i * 0.15)});
    for (StrokeCap cap : {StrokeCap::round, StrokeCap::butt, StrokeCap::square}) {
        const Stroke stroke = strokeOf(DrawingTool::freehand, points, 9, 0xFF204080, cap);
        const QImage chunked = renderedStroke(stroke);
        const QImage whole = rendered([&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.strokePath(freehandPath(positionsOf(stroke.points())), stroke.paint().pen());
        });
        // Where two chunks meet, or overlap within a pixel, their anti-aliased edges add up a
        // little differently from one path's: a few pixels of the rim, never a missing or
        // extra part.
        int inked = 0, differing = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                inked += alphaAt(whole, x, y) > 0;
                differing += std::abs(alphaAt(chunked, x, y) - alphaAt(whole, x, y)) > 2;
            }
        }
        EXPECT_LE(differing, inked * 3 / 100) << static_cast<int>(cap);
        EXPECT_LE(maxChannelDifference(chunked, whole), 80) << static_cast<int>(cap);
    }
}

// Whatever is drawn stays within strokePaintBounds, which the cached layer relies on when it
// repaints only where a stroke was.
TEST(DrawStroke, NeverDrawsOutsideItsPaintBounds) {
    QRandomGenerator random(7);
    const auto coordinate = [&] { return random.bounded(260.0) - 30; };
    const DrawingTool tools[] = {DrawingTool::freehand,  DrawingTool::highlighter, DrawingTool::line,
                                 DrawingTool::rectangle, DrawingTool::circle,      DrawingTool::ellipse,
                                 DrawingTool::arrow,     DrawingTool::laserPointer};
    for (int i = 0; i < 160; ++i) {
        const DrawingTool tool = tools[i % 8];
        QList<QPointF> points;
        const int count = 1 + static_cast<int>(random.bounded(i % 3 ? 6 : 40));
        for (int k = 0; k < count; ++k)
            points.append({coordinate(), coordinate()});
        const double width = 1 + random.bounded(30.0);
        const auto cap = static_cast<StrokeCap>(random.bounded(3));
        const Stroke stroke = strokeOf(tool, points, width, 0xFF000000 | random.generate(), cap, nowUs);
        const QImage image = renderedStroke(stroke);
        const QRect inked = inkedRect(image);
        if (inked.isEmpty())
            continue;
        const QRect allowed = strokePaintBounds(stroke).toAlignedRect();
        EXPECT_TRUE(allowed.contains(inked)) << i << " " << drawingToolName(tool).toStdString();
        QRegion boxes;
        for (const QRectF& box : strokePaintBoxes(stroke))
            boxes += box.toAlignedRect();
        EXPECT_EQ(pixelsOutside(image, boxes, [&](int x, int y) { return alphaAt(image, x, y) != 0; }),
                  QList<QPoint>())
            << i << " " << drawingToolName(tool).toStdString();
    }
}

// Repainting part of the canvas (an exposed region, the band of a removed stroke) must give the
// pixels a whole repaint would: the geometry cut to the clip and the chunks of a long stroke
// must not depend on where the clip is.
TEST(DrawStroke, DrawnInPartLooksAsDrawnWhole) {
    QList<QPointF> wave;
    for (int i = 0; i < 150; ++i)
        wave.append({10 + i * 1.2, 100 + 70 * std::sin(i * 0.13)});
    const Stroke strokes[] = {
        strokeOf(DrawingTool::freehand, wave, 9, 0xFF204080, StrokeCap::butt),
        strokeOf(DrawingTool::highlighter, wave, 16, 0xFFFFC107),
        strokeOf(DrawingTool::laserPointer, wave, 12, 0xFFFF0000, StrokeCap::round, nowUs - 700'000),
        strokeOf(DrawingTool::circle, {{-3000, 100}, {190, 100}}, 7, 0xFF000000),
    };
    for (const QRect clip : {QRect(30, 20, 40, 50), QRect(120, 90, 70, 100), QRect(0, 0, 15, 200)}) {
        for (const Stroke& stroke : strokes) {
            const QImage whole = renderedStroke(stroke);
            const QImage part = rendered([&](QPainter& p) {
                p.setClipRect(clip);
                drawStroke(p, stroke, nowUs);
            });
            // A huge curve cut at other points is flattened a hair differently: one step at most.
            EXPECT_LE(maxChannelDifference(part.copy(clip), whole.copy(clip)), 1)
                << drawingToolName(stroke.tool()).toStdString() << " " << clip.x();
        }
    }
}

// Bad input never crashes, hangs or draws outside what its usable samples describe.
TEST(DrawStroke, BadInputIsDrawnQuicklyAndOnlyWhereItsGeometrySays) {
    struct Case {
        const char* name;
        QList<QPointF> points;
        double width;
    };
    QList<QPointF> pile(5000, QPointF(100, 100));
    QList<QPointF> jitter;
    for (int i = 0; i < 5000; ++i)
        jitter.append({100 + (i % 7) * 0.3, 100 + (i % 5) * 0.4});
    QList<QPointF> farZigZag;
    for (int i = 0; i < 2000; ++i)
        farZigZag.append({i % 2 ? 9e8 : -9e8, 100.0 + i % 3});
    QList<QPointF> acrossScreen;
    for (int i = 0; i < 2000; ++i)
        acrossScreen.append({i % 2 ? 190.0 : 10.0, 10 + (i % 180) * 1.0});
    const Case cases[] = {
        {"1e300 between normal samples",
         {{20, 20}, {60, 40}, {1e300, 1e300}, {100, 60}, {140, 80}, {180, 90}},
         6},
        {"-1e300", {{20, 20}, {-1e300, 50}, {180, 180}}, 6},
        {"NaN", {{20, 20}, {60, 40}, {nan, 5}, {100, 60}, {140, 80}, {180, 90}}, 6},
        {"infinity", {{20, 20}, {inf, inf}, {100, 60}, {-inf, 0}, {180, 90}}, 6},
        {"only bad samples", {{nan, nan}, {inf, 1}, {1e300, 0}}, 6},
        {"zero width", {{20, 20}, {180, 180}}, 0},
        {"negative width", {{20, 20}, {180, 180}}, -4},
        {"NaN width", {{20, 20}, {180, 180}}, nan},
        {"infinite width", {{20, 20}, {180, 180}}, inf},
        {"huge width", {{20, 20}, {180, 180}}, 1e300},
        {"tiny width", {{20, 20}, {180, 180}}, 1e-300},
        {"5000 samples in one place", pile, 8},
        {"5000 samples jittering in one place", jitter, 8},
        {"2000 samples zig-zagging far off screen", farZigZag, 8},
        {"2000 samples scribbling across the screen", acrossScreen, 8},
    };
    const DrawingTool tools[] = {DrawingTool::freehand,  DrawingTool::highlighter, DrawingTool::line,
                                 DrawingTool::rectangle, DrawingTool::circle,      DrawingTool::ellipse,
                                 DrawingTool::arrow,     DrawingTool::laserPointer};
    QElapsedTimer timer;
    timer.start();
    for (const Case& c : cases) {
        for (DrawingTool tool : tools) {
            const Stroke stroke = strokeOf(tool, c.points, c.width, red, StrokeCap::round, nowUs);
            QElapsedTimer one;
            one.start();
            const QImage image = renderedStroke(stroke);
            EXPECT_LT(one.elapsed(), 1000) << c.name << " " << drawingToolName(tool).toStdString();
            const QRect inked = inkedRect(image);
            if (!(c.width > 0) || !std::isfinite(c.width)) {
                EXPECT_EQ(inked, QRect()) << c.name << " " << drawingToolName(tool).toStdString();
            } else if (!inked.isEmpty()) {
                const QRectF allowed = strokePaintBounds(stroke);
                EXPECT_TRUE(allowed.toAlignedRect().contains(inked))
                    << c.name << " " << drawingToolName(tool).toStdString();
            }
        }
    }
    EXPECT_LT(timer.elapsed(), 5000);

    // A sample at 1e300 between two good ones takes its pieces out rather than drawing a line
    // across the gap.
    const QImage gap =
        renderedStroke(strokeOf(DrawingTool::freehand, {{20, 100}, {1e300, 100}, {180, 100}}, 6));
    EXPECT_EQ(inkedRect(gap), QRect());
    // A line towards a far point shows as far as the screen reaches.
    const QImage far = renderedStroke(strokeOf(DrawingTool::line, {{20, 100}, {9e8, 100}}, 6));
    EXPECT_EQ(alphaAt(far, 199, 100), 255);
    EXPECT_EQ(alphaAt(far, 199, 104), 0);
}

TEST(DrawingPainter, PaintsFinishedThenLaserThenCurrentOverWhatIsThere) {
    const QList<QPointF> spot = {{100, 100}};
    const DrawingPainter frame({strokeOf(DrawingTool::freehand, spot, 30, 0xFFFF0000)},
                               {laserOf({{100, 100}, {110, 100}}, 0, 20, 0xFF00FF00)},
                               strokeOf(DrawingTool::freehand, spot, 10, 0xFF0000FF), 3, nowUs);
    QImage image = blankImage({200, 200}, 1, 0xFF202020);
    {
        QPainter painter(&image);
        frame.paint(painter, QSizeF(200, 200));
    }
    EXPECT_EQ(image.pixel(100, 100), 0xFF0000FF); // the stroke in progress on top
    EXPECT_EQ(image.pixel(100, 107), 0xFF00FF00); // the laser over the finished stroke
    EXPECT_EQ(image.pixel(100, 113), 0xFFFF0000); // the finished stroke
    EXPECT_EQ(image.pixel(5, 5), 0xFF202020);     // nothing cleared
}

// Whatever looks different between two frames lies inside the region the newer one reports.
TEST(DrawingPainter, ChangedRegionHoldsEveryPixelThatChanged) {
    QList<QPointF> wave;
    for (int i = 0; i < 80; ++i)
        wave.append({10 + i * 2.2, 100 + 60 * std::sin(i * 0.21)});
    const auto pen = [&](int n, DrawingTool tool = DrawingTool::freehand, QRgb color = 0xFF204080) {
        return strokeOf(tool, wave.mid(0, n), 10, color);
    };
    const QList<Stroke> finished = {strokeOf(DrawingTool::rectangle, {{30, 30}, {170, 170}}, 6, 0x80FF0000),
                                    strokeOf(DrawingTool::freehand, {{10, 190}, {190, 10}}, 4)};
    const Stroke laser = strokeOf(DrawingTool::laserPointer, wave.mid(0, 40), 12, 0xFFFF0000,
                                  StrokeCap::round, nowUs - 1'000'000);
    struct Case {
        const char* name;
        DrawingPainter before, after;
        bool small; // only a band near the pen's end may change
    };
    const Case cases[] = {
        {"the pen moves on", DrawingPainter(finished, {}, pen(40), 1, nowUs),
         DrawingPainter(finished, {}, pen(41), 2, nowUs), true},
        {"the highlighter moves on",
         DrawingPainter(finished, {}, pen(60, DrawingTool::highlighter), 1, nowUs),
         DrawingPainter(finished, {}, pen(63, DrawingTool::highlighter), 2, nowUs), true},
        {"the pen passes the chunk length", DrawingPainter(finished, {}, pen(17), 1, nowUs),
         DrawingPainter(finished, {}, pen(19), 2, nowUs), false},
        {"a stroke is undone", DrawingPainter(finished + QList<Stroke>{pen(80)}, {}, std::nullopt, 1, nowUs),
         DrawingPainter(finished, {}, std::nullopt, 2, nowUs), false},
        {"a stroke is erased", DrawingPainter(finished, {}, std::nullopt, 1, nowUs),
         DrawingPainter(finished.mid(1), {}, std::nullopt, 2, nowUs), false},
        {"a shape is dragged",
         DrawingPainter(finished, {}, strokeOf(DrawingTool::ellipse, {{20, 20}, {90, 60}}, 5), 1, nowUs),
         DrawingPainter(finished, {}, strokeOf(DrawingTool::ellipse, {{20, 20}, {120, 140}}, 5), 2, nowUs),
         false},
        {"the laser fades", DrawingPainter(finished, {laser}, std::nullopt, 1, nowUs),
         DrawingPainter(finished, {laser}, std::nullopt, 2, nowUs + 300'000), false},
        {"a finished laser stroke fades", DrawingPainter({laser}, {}, std::nullopt, 1, nowUs),
         DrawingPainter({laser}, {}, std::nullopt, 2, nowUs + 300'000), false},
    };
    for (const Case& c : cases) {
        const auto paint = [](const DrawingPainter& frame) {
            return rendered([&](QPainter& p) { frame.paint(p, QSizeF(200, 200)); });
        };
        const QImage before = paint(c.before);
        const QImage after = paint(c.after);
        const std::optional<QRegion> region = c.after.changedRegion(c.before);
        ASSERT_TRUE(region) << c.name;
        const auto changed = [&](int x, int y) { return before.pixel(x, y) != after.pixel(x, y); };
        EXPECT_EQ(pixelsOutside(after, *region, changed), QList<QPoint>()) << c.name;
        EXPECT_FALSE(pixelsOutside(after, QRegion(), changed).isEmpty())
            << c.name; // the case changes something
        if (c.small) {
            EXPECT_LT(region->boundingRect().width() * region->boundingRect().height(), 60 * 60) << c.name;
        }
    }
    const DrawingPainter same(finished, {laser}, pen(30), 5, nowUs);
    EXPECT_TRUE(same.changedRegion(same)->isEmpty());
}

TEST(DrawingPainter, RepaintsExactlyWhenTheVersionMoved) {
    const Stroke s = strokeOf(DrawingTool::freehand, {{1, 1}, {5, 5}});
    const DrawingPainter a({s}, {}, std::nullopt, 7, nowUs);
    EXPECT_FALSE(DrawingPainter({}, {}, s, 7, nowUs + 5).shouldRepaint(a));
    EXPECT_TRUE(DrawingPainter({s}, {}, std::nullopt, 8, nowUs).shouldRepaint(a));
}

} // namespace
