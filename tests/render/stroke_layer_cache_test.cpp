// The cached layer must show exactly what painting everything afresh shows, through every kind of
// change of the finished strokes.
#include "render/stroke_layer_cache.h"

#include "render/drawing_painter.h"
#include "render/render_test_helpers.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <limits>

using namespace inkvale;
using namespace inkvale::testing;

namespace {

constexpr qint64 nowUs = 1'700'000'000'000'000;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
const QSize canvas(240, 180);

// A drawing with everything that has caught layer caches out: translucent overlaps, dots,
// arrows, shapes, a long stroke drawn in chunks, a highlighter over others, and bad samples.
QList<Stroke> busyDrawing() {
    QList<QPointF> wave;
    for (int i = 0; i < 120; ++i)
        wave.append({10 + i * 1.8, 90 + 50 * std::sin(i * 0.2)});
    QList<QPointF> scribble;
    for (int i = 0; i < 60; ++i)
        scribble.append({i % 2 ? 200.0 : 40.0, 30 + i * 2.0});
    return {
        strokeOf(DrawingTool::freehand, wave, 7, 0xFF1565C0),
        strokeOf(DrawingTool::highlighter, scribble, 14, 0xFFFFEB3B, StrokeCap::round),
        strokeOf(DrawingTool::highlighter, {{20, 20}, {220, 160}, {220, 20}, {20, 160}}, 18, 0xFF4CAF50),
        strokeOf(DrawingTool::freehand, {{60, 60}}, 16, 0xFFE91E63),
        strokeOf(DrawingTool::highlighter, {{150, 120}}, 30, 0xFF9C27B0),
        strokeOf(DrawingTool::arrow, {{30, 150}, {200, 40}}, 5, 0xFF000000),
        strokeOf(DrawingTool::rectangle, {{50, 40}, {190, 140}}, 3, 0x80FF5722),
        strokeOf(DrawingTool::circle, {{100, 90}, {160, 90}}, 6, 0xFF009688),
        strokeOf(DrawingTool::ellipse, {{10, 10}, {230, 170}}, 2, 0xFF795548),
        strokeOf(DrawingTool::freehand, {{20, 170}, {nan, 3}, {120, 100}, {1e300, 0}, {230, 10}, {200, 30}},
                 4, 0xFF3F51B5),
        strokeOf(DrawingTool::line, {{0, 0}, {9e8, 9e8}}, 3, 0xFF607D8B),
        strokeOf(DrawingTool::eraser, {{5, 5}, {100, 100}}, 9, 0xFF000000),
    };
}

QList<Stroke> liveLaser() {
    return {strokeOf(DrawingTool::laserPointer, {{30, 30}, {120, 60}, {200, 150}}, 12, 0xFFFF0000,
                     StrokeCap::round, nowUs - 1200'000)};
}

Stroke inProgress() {
    QList<QPointF> points;
    for (int i = 0; i < 40; ++i)
        points.append({40 + i * 4.0, 120 - i * 2.0 + (i % 3)});
    return strokeOf(DrawingTool::highlighter, points, 12, 0xFF00BCD4);
}

DrawingPainter frameOf(QList<Stroke> strokes, quint64 version, qint64 now = nowUs) {
    return DrawingPainter(std::move(strokes), liveLaser(), inProgress(), version, now);
}

QImage fresh(const DrawingPainter& frame, qreal dpr = 1, QRgb background = 0) {
    QImage image = blankImage(canvas * dpr, dpr, background);
    QPainter painter(&image);
    frame.paint(painter, QSizeF(canvas));
    return image;
}

QImage cached(StrokeLayerCache& cache, const DrawingPainter& frame, qreal dpr = 1, QRgb background = 0) {
    QImage image = blankImage(canvas * dpr, dpr, background);
    QPainter painter(&image);
    cache.paint(painter, frame, canvas, dpr, QRegion(QRect(QPoint(0, 0), canvas)));
    return image;
}

// The same frame painted one small tile at a time, each tile with a painter of its own, as the
// ring's and the stroke end's repaints come: tiles away from every finished stroke skip the layer.
QImage cachedInTiles(StrokeLayerCache& cache, const DrawingPainter& frame, qreal dpr) {
    QImage image = blankImage(canvas * dpr, dpr, 0);
    constexpr int tile = 30;
    for (int y = 0; y < canvas.height(); y += tile) {
        for (int x = 0; x < canvas.width(); x += tile) {
            const QRegion exposed(QRect(x, y, tile, tile));
            QPainter painter(&image);
            painter.setClipRegion(exposed);
            cache.paint(painter, frame, canvas, dpr, exposed);
        }
    }
    return image;
}

// Pixels of `a` whose colour differs from `b`'s by more than one step in some channel.
int pixelsApartByMoreThanOne(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                     std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1;
        }
    }
    return count;
}

class StrokeLayerCacheTest : public ::testing::TestWithParam<qreal> {
protected:
    // Paints the frame through the cache and afresh; answers how the first paint brought the
    // layer up to date.
    //
    // On the overlay's transparent canvas the two agree to one step. Over an opaque canvas (the
    // whiteboard) a stack of translucent strokes is rounded in another order - into the layer,
    // then onto the canvas - and a rare pixel comes out two steps apart.
    StrokeLayerCache::LastUpdate expectSameAsFresh(const DrawingPainter& frame, const char* step) {
        const qreal dpr = GetParam();
        const QImage transparent = cached(cache, frame, dpr);
        const StrokeLayerCache::LastUpdate update = cache.lastUpdate();
        EXPECT_LE(maxChannelDifference(transparent, fresh(frame, dpr)), 1) << step;
        EXPECT_EQ(cachedInTiles(cache, frame, dpr), transparent) << step;
        const QImage viaLayer = cached(cache, frame, dpr, 0xFFF5F5F5);
        const QImage direct = fresh(frame, dpr, 0xFFF5F5F5);
        EXPECT_LE(maxChannelDifference(viaLayer, direct), 2) << step;
        EXPECT_LE(pixelsApartByMoreThanOne(viaLayer, direct), direct.width() * direct.height() / 400) << step;
        return update;
    }

    // Each change painted in one go, however busy the machine: pieces have tests of their own.
    StrokeLayerCache cache{60'000'000};
};

TEST_P(StrokeLayerCacheTest, MatchesPaintingAfreshThroughEveryKindOfChange) {
    QList<Stroke> strokes = busyDrawing();
    quint64 version = 1;
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "first frame"),
              StrokeLayerCache::LastUpdate::rebuilt);
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++, nowUs + 32'000), "nothing finished changed"),
              StrokeLayerCache::LastUpdate::unchanged);

    strokes.append(strokeOf(DrawingTool::highlighter, {{20, 90}, {220, 95}}, 20, 0xFFFF9800));
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "a stroke finished"),
              StrokeLayerCache::LastUpdate::appended);

    const Stroke last = strokes.takeLast();
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "undo of the stroke just finished"),
              StrokeLayerCache::LastUpdate::restored);
    const Stroke beforeLast = strokes.takeLast();
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "a second undo"),
              StrokeLayerCache::LastUpdate::patched);

    strokes.append(beforeLast);
    strokes.append(last);
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "redo twice"),
              StrokeLayerCache::LastUpdate::appended);

    const Stroke erased = strokes.takeAt(2);
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "a stroke in the middle erased"),
              StrokeLayerCache::LastUpdate::patched);

    strokes.insert(2, erased);
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "the erase undone"),
              StrokeLayerCache::LastUpdate::patched);

    // A copy of the same list (another snapshot) is no change.
    EXPECT_EQ(expectSameAsFresh(frameOf(QList<Stroke>(strokes.begin(), strokes.end()), version++),
                                "a new snapshot"),
              StrokeLayerCache::LastUpdate::unchanged);

    EXPECT_EQ(expectSameAsFresh(frameOf({}, version++), "clear all"), StrokeLayerCache::LastUpdate::cleared);
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "clear all undone"),
              StrokeLayerCache::LastUpdate::broughtBack);
    EXPECT_EQ(expectSameAsFresh(frameOf({}, version++), "clear all redone"),
              StrokeLayerCache::LastUpdate::cleared);
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "and undone again"),
              StrokeLayerCache::LastUpdate::broughtBack);
    // A stroke drawn on the cleared screen and taken away again (undone or erased): the drawing
    // cleared stays kept aside for the clear's undo.
    expectSameAsFresh(frameOf({}, version++), "cleared");
    const Stroke one = strokeOf(DrawingTool::freehand, {{5, 5}, {60, 40}}, 4, 0xFF2196F3);
    expectSameAsFresh(frameOf({one}, version++), "a stroke after the clear");
    EXPECT_EQ(expectSameAsFresh(frameOf({}, version++), "the stroke taken away"),
              StrokeLayerCache::LastUpdate::restored);
    EXPECT_EQ(expectSameAsFresh(frameOf(strokes, version++), "then the clear undone"),
              StrokeLayerCache::LastUpdate::broughtBack);
    expectSameAsFresh(frameOf({}, version++), "cleared once more");
    QList<Stroke> many;
    for (int i = 0; i < 100; ++i)
        many.append(
            strokeOf(DrawingTool::freehand, {{i * 2.0, 10.0}, {i * 2.0 + 30, 170.0}}, 3, 0xFF000000 | i));
    EXPECT_EQ(expectSameAsFresh(frameOf(many, version++), "other strokes on the cleared screen"),
              StrokeLayerCache::LastUpdate::appended);
    many.remove(10, 80);
    EXPECT_EQ(expectSameAsFresh(frameOf(many, version++), "a large change"),
              StrokeLayerCache::LastUpdate::rebuilt);
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, StrokeLayerCacheTest, ::testing::Values(1.0, 2.0, 1.25));

// Paints frames of `strokes` until the layer is built (a frame at the least): it ends as a full
// build would draw it.
void expectBuiltAsAFullBuildDraws(StrokeLayerCache& cache, const QList<Stroke>& strokes) {
    QImage last;
    for (int paints = 0; paints < 100 && (paints == 0 || cache.isBuilding()); ++paints)
        last = cached(cache, frameOf(strokes, 3 + paints));
    EXPECT_FALSE(cache.isBuilding());
    EXPECT_LE(maxChannelDifference(last, fresh(frameOf(strokes, 1))), 1);
}

// The first frame of a large drawing is built a few strokes per paint (here with no time at all
// to spend, the fewest): whatever changes meanwhile, the layer ends as a full build would draw it.
TEST(StrokeLayerCache, BuildsALargeLayerAPiecePerPaintAndFollowsChangesMeanwhile) {
    QList<Stroke> many;
    for (int i = 0; i < 60; ++i)
        many.append(strokeOf(DrawingTool::freehand, {{i * 3.0, 10.0 + i}, {i * 3.0 + 40, 170.0 - i}}, 3,
                             0xFF000000u | quint32(i * 4000)));
    struct Case {
        const char* what;
        std::function<QList<Stroke>(QList<Stroke>)> meanwhile;
    };
    const Case cases[] = {
        {"nothing changes", [](QList<Stroke> s) { return s; }},
        {"a stroke finished",
         [](QList<Stroke> s) {
             s.append(strokeOf(DrawingTool::highlighter, {{20, 90}, {220, 95}}, 20, 0xFFFF9800));
             return s;
         }},
        {"a stroke not yet painted erased",
         [](QList<Stroke> s) {
             s.removeAt(50);
             return s;
         }},
        {"a painted stroke erased",
         [](QList<Stroke> s) {
             s.removeAt(1);
             return s;
         }},
        {"everything cleared", [](QList<Stroke>) { return QList<Stroke>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokeLayerCache cache(0);
        cached(cache, frameOf(many, 1));
        ASSERT_TRUE(cache.isBuilding()) << "all in one paint";
        // What lies beneath a panel is whole meanwhile, from the strokes themselves.
        const QRect panel(100, 60, 80, 50);
        QImage beneath = blankImage(canvas, 1, 0);
        {
            QPainter painter(&beneath);
            cache.paintFinished(painter, many, canvas, 1, nowUs, panel);
        }
        const QImage finishedOnly = fresh(DrawingPainter(many, {}, std::nullopt, 1, nowUs));
        EXPECT_LE(maxChannelDifference(beneath.copy(panel), finishedOnly.copy(panel)), 1);
        cached(cache, frameOf(many, 2));
        const QList<Stroke> changed = c.meanwhile(many);
        expectBuiltAsAFullBuildDraws(cache, changed);
    }
}

// A drawing loaded beneath the strokes already shown (drawn while the file was read) is built
// a piece per paint beneath them: they stay on the screen all the while, and the layer ends as
// a full build would draw it, whatever changes meanwhile.
TEST(StrokeLayerCache, StrokesShownStayWhileADrawingLoadedBeneathThemIsBuilt) {
    QList<Stroke> loaded;
    for (int i = 0; i < 100; ++i)
        loaded.append(strokeOf(DrawingTool::freehand, {{i * 2.0, 10.0}, {i * 2.0 + 30, 120.0}}, 3,
                               0xFF000000u | quint32(i * 2000)));
    const Stroke drawn = strokeOf(DrawingTool::highlighter, {{20, 160}, {220, 165}}, 20, 0xFFFF9800);
    const QPoint onlyDrawn(120, 162); // below every loaded stroke
    struct Case {
        const char* what;
        std::function<QList<Stroke>(QList<Stroke>)> meanwhile;
    };
    const Case cases[] = {
        {"nothing changes", [](QList<Stroke> s) { return s; }},
        {"another stroke finished",
         [](QList<Stroke> s) {
             s.append(strokeOf(DrawingTool::freehand, {{5, 140}, {200, 150}}, 6, 0xFF2196F3));
             return s;
         }},
        {"the stroke drawn undone",
         [](QList<Stroke> s) {
             s.removeLast();
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrokeLayerCache cache(0);
        const QImage alone = cached(cache, frameOf({drawn}, 1));
        QList<Stroke> all = loaded;
        all.append(drawn);
        const QImage first = cached(cache, frameOf(all, 2));
        ASSERT_TRUE(cache.isBuilding()) << "built a piece at a time";
        EXPECT_EQ(first.pixel(onlyDrawn), alone.pixel(onlyDrawn)) << "the stroke drawn stays shown";
        const QList<Stroke> changed = c.meanwhile(all);
        expectBuiltAsAFullBuildDraws(cache, changed);
    }
}

TEST(StrokeLayerCache, DrawsOnlyInsideTheExposedRegion) {
    StrokeLayerCache cache;
    const DrawingPainter frame = frameOf(busyDrawing(), 1);
    const QRegion exposed = QRegion(20, 20, 60, 40) + QRegion(150, 100, 50, 50);
    QImage image = blankImage(canvas);
    {
        QPainter painter(&image);
        cache.paint(painter, frame, canvas, 1, exposed);
    }
    QImage expected = fresh(frame);
    {
        QPainter painter(&expected);
        painter.setClipRegion(QRegion(QRect(QPoint(0, 0), canvas)) - exposed);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(expected.rect(), Qt::transparent);
    }
    EXPECT_LE(maxChannelDifference(image, expected), 1);
    EXPECT_TRUE(exposed.boundingRect().contains(inkedRect(image)));
}

TEST(StrokeLayerCache, RebuildsForANewSizeOrPixelRatio) {
    StrokeLayerCache cache;
    const QList<Stroke> strokes = busyDrawing();
    cache.update(strokes, canvas, 1, nowUs);
    EXPECT_EQ(cache.layer().size(), canvas);
    cache.update(strokes, canvas, 1, nowUs);
    EXPECT_EQ(cache.lastUpdate(), StrokeLayerCache::LastUpdate::unchanged);
    cache.update(strokes, canvas, 2, nowUs);
    EXPECT_EQ(cache.lastUpdate(), StrokeLayerCache::LastUpdate::rebuilt);
    EXPECT_EQ(cache.layer().size(), canvas * 2);
    cache.update(strokes, QSize(100, 50), 2, nowUs);
    EXPECT_EQ(cache.layer().size(), QSize(200, 100));
    cache.clear();
    EXPECT_TRUE(cache.layer().isNull());
}

// Only an edited content file can put a laser stroke among the finished ones; it must fade there
// as it would painted afresh, not stay frozen in the layer.
TEST(StrokeLayerCache, AFinishedLaserStrokeKeepsFading) {
    StrokeLayerCache cache;
    const QList<Stroke> strokes = {strokeOf(DrawingTool::laserPointer, {{20, 90}, {120, 90}, {220, 90}}, 20,
                                            0xFFFF0000, StrokeCap::round, nowUs)};
    for (qint64 ms : {0, 500, 1400, 1600, 5000}) {
        const DrawingPainter frame(strokes, {}, std::nullopt, static_cast<quint64>(ms) + 1,
                                   nowUs + ms * 1000);
        EXPECT_LE(maxChannelDifference(cached(cache, frame), fresh(frame)), 1) << ms;
    }
    EXPECT_EQ(inkedRect(cached(cache, DrawingPainter(strokes, {}, std::nullopt, 9, nowUs + 9'000'000))),
              QRect());
    EXPECT_EQ(cache.lastUpdate(), StrokeLayerCache::LastUpdate::unchanged);
}

} // namespace
