// The stroke in progress drawn as the overlay draws it, only where its samples changed something,
// must end up exactly as painting the whole frame afresh.
#include "render/live_stroke.h"

#include "models/stroke_in_progress.h"
#include "render/drawing_painter.h"
#include "render/render_test_helpers.h"
#include "render/stroke_layer_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace inkvale;
using namespace inkvale::testing;

namespace {

constexpr qint64 nowUs = 1'700'000'000'000'000;
const QSize canvas(240, 180);

// A scribble that doubles back over itself again and again, so that chunks overlap earlier ones.
QList<QPointF> scribble() {
    QList<QPointF> points;
    for (int i = 0; i < 260; ++i) {
        const double t = i * 0.11;
        points.append({120 + 90 * std::sin(t * 1.7) + 6 * std::sin(i * 0.9), 90 + 70 * std::cos(t * 1.1)});
    }
    return points;
}

// The overlay's transparent window: each frame clears the region it repaints, then the layer
// draws into it.
void repaintRegion(QImage& screen, StrokeLayerCache& cache, const DrawingPainter& frame,
                   const QRegion& region) {
    QPainter painter(&screen);
    painter.setClipRegion(region);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(QRect(QPoint(0, 0), canvas), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    cache.paint(painter, frame, canvas, screen.devicePixelRatio(), region);
}

QImage paintedAfresh(const DrawingPainter& frame, qreal dpr) {
    QImage image = blankImage(canvas * dpr, dpr);
    QPainter painter(&image);
    frame.paint(painter, QSizeF(canvas));
    return image;
}

struct Case {
    const char* name;
    StrokeBrush brush;
};

class LiveStrokeTest : public ::testing::TestWithParam<qreal> {};

// The overlay asks for the area each sample changed as the sample comes, but repaints at most once
// per display frame, with the newest stroke, where all the areas asked for since the last frame
// meet: every sample alone, and several samples to a frame as a fast pointer gives.
TEST_P(LiveStrokeTest, RepaintingOnlyWhatTheSamplesChangedLooksAsAFullRepaint) {
    const qreal dpr = GetParam();
    const Case cases[] = {
        {"opaque scribble", {DrawingTool::freehand, 0xFF1565C0, 9}},
        {"highlighter", {DrawingTool::highlighter, 0xFFFFC107, 16}},
        {"translucent pen", {DrawingTool::freehand, 0x80E91E63, 12}},
    };
    const QList<QPointF> points = scribble();
    const QRegion whole(QRect(QPoint(0, 0), canvas));
    for (const int samplesPerRepaint : {1, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << ", " << samplesPerRepaint << " samples per repaint");
            // Exact, but for one case: at a fractional pixel ratio a translucent pen repainted
            // several samples at a time can leave a row where the repainted area's edge cuts a
            // device pixel one alpha step off (0x7f for 0x80), which no eye can tell.
            const bool fractional = dpr != std::floor(dpr);
            const int tolerance = fractional && samplesPerRepaint > 1 && qAlpha(c.brush.color) < 255 ? 1 : 0;
            StrokeLayerCache cache;
            QImage screen = blankImage(canvas * dpr, dpr);
            DrawingPainter shown;
            QRegion asked;
            quint64 version = 0;
            const auto follow = [&](DrawingPainter frame) {
                asked += frame.changedRegion(shown, cache.liveStroke()).value_or(whole);
                shown = std::move(frame);
            };
            const auto repaint = [&] { repaintRegion(screen, cache, shown, std::exchange(asked, {})); };
            StrokeInProgress stroke;
            stroke.start({points[0], nowUs}, c.brush);
            follow(DrawingPainter({}, {}, stroke.snapshot(), ++version, nowUs));
            repaint();
            for (qsizetype i = 1; i < points.size(); ++i) {
                stroke.add({points[i], nowUs});
                follow(DrawingPainter({}, {}, stroke.snapshot(), ++version, nowUs));
                const bool last = i == points.size() - 1;
                if (i % samplesPerRepaint != 0 && !last)
                    continue;
                repaint();
                if (i % (37 * samplesPerRepaint) == 0 || last) {
                    ASSERT_LE(maxChannelDifference(screen, paintedAfresh(shown, dpr)), tolerance)
                        << "after sample " << i;
                }
            }
            EXPECT_GT(cache.liveStroke().keptChunks(), 10)
                << "the final chunks were drawn once, into the image";

            // Released, the stroke moves into the finished strokes: no frame shows it twice or not
            // at all.
            follow(DrawingPainter({*stroke.toStroke()}, {}, std::nullopt, ++version, nowUs));
            repaint();
            EXPECT_LE(maxChannelDifference(screen, paintedAfresh(shown, dpr)), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, LiveStrokeTest, ::testing::Values(1.0, 2.0, 1.25));

} // namespace
