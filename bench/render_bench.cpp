// What one repaint of the strokes costs on a 1920x1080 canvas: while the pen draws over a large
// drawing (through the cached layer, against an empty drawing and against painting everything
// afresh), one pen move at growing stroke lengths, while a laser scribble fades, and what the
// layer costs when the drawing changes.
#include "bench_drawings.h"

#include "models/stroke_in_progress.h"
#include "render/drawing_painter.h"
#include "render/stroke_layer_cache.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace inkvale;

namespace {

const QSize screen(1920, 1080);
constexpr qint64 nowUs = 1'700'000'000'000'000;
constexpr int pointsPerStroke = 100;

QImage blankCanvas() {
    QImage canvas(screen, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

// A pen stroke of 200 samples in progress across the middle of the screen.
Stroke strokeInProgress() {
    QList<DrawingPoint> points;
    for (int i = 0; i < 200; ++i)
        points.append({QPointF(300 + i * 6.0, 540 + 80 * std::sin(i * 0.08)), nowUs - (200 - i) * 8000});
    return Stroke(std::move(points), 0xFF2196F3, 12, StrokeCap::round, DrawingTool::freehand);
}

// A laser scribble of 300 samples, 5 ms apart (a fast hand: 25 pixels a sample, back and forth
// over 300 pixels while drifting down), so that its oldest part has faded out and the rest is at
// every stage of the fade.
Stroke laserScribble() {
    QList<DrawingPoint> points;
    double x = 800, direction = 1;
    for (int i = 0; i < 300; ++i) {
        x += direction * 25;
        if (x >= 1100 || x <= 800)
            direction = -direction;
        points.append({QPointF(x, 300 + i * 1.5), nowUs - (300 - i) * 5000});
    }
    return Stroke(std::move(points), 0xFFF44336, 12, StrokeCap::round, DrawingTool::laserPointer);
}

void repaint(StrokeLayerCache& cache, QImage& canvas, const DrawingPainter& frame) {
    // The window's backing store is cleared before the layer paints; so is the canvas here.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    cache.paint(painter, frame, screen, 1, QRegion(QRect(QPoint(0, 0), screen)));
}

// Steady-state repaints of one frame: the layer is built by a first repaint, as it is after the
// first frame on screen.
void measureRepaints(benchmark::State& st, const DrawingPainter& frame) {
    StrokeLayerCache cache;
    QImage canvas = blankCanvas();
    repaint(cache, canvas, frame);
    for (auto _ : st) {
        repaint(cache, canvas, frame);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

// One repaint through the cache with range(0) finished strokes of 100 samples and a stroke in
// progress; the layer is already built, as it is after the first frame.
void BM_RepaintWhileDrawing(benchmark::State& st) {
    const DrawingPainter frame(bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke), {},
                               strokeInProgress(), 1, nowUs);
    measureRepaints(st, frame);
    st.counters["strokes"] = static_cast<double>(st.range(0));
}
BENCHMARK(BM_RepaintWhileDrawing)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the overlay really repaints while the pen moves: only the region where the new frame
// differs from the last (the end of the stroke in progress), over range(0) finished strokes.
void BM_RepaintPenMove(benchmark::State& st) {
    const QList<Stroke> strokes = bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke);
    const Stroke full = strokeInProgress();
    const DrawingPainter last(strokes, {}, full.copyWith({.points = full.points().mid(0, 199)}), 1, nowUs);
    const DrawingPainter next(strokes, {}, full, 2, nowUs);
    const QRegion region = *next.changedRegion(last);
    StrokeLayerCache cache;
    QImage canvas = blankCanvas();
    repaint(cache, canvas, last);
    for (auto _ : st) {
        QPainter painter(&canvas);
        painter.setClipRegion(region);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(canvas.rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        cache.paint(painter, next, screen, 1, region);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    st.counters["region_px"] =
        static_cast<double>(region.boundingRect().width() * region.boundingRect().height());
}
BENCHMARK(BM_RepaintPenMove)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// A hand's scribble, 6 to 7 pixels a sample, wandering over the whole screen and crossing itself.
QPointF scribbleSample(int i) {
    return {960 + 800 * std::sin(i * 0.0061) + 40 * std::sin(i * 0.29),
            540 + 420 * std::cos(i * 0.0047) + 40 * std::cos(i * 0.31)};
}

// One pen move when the stroke in progress has range(0) samples: the new sample, the frame with
// the area it changed, and the repaint of that area (cleared first, as the window's backing
// store is). Its cost must not grow with the stroke. The stroke keeps within a sixteenth of its
// length: it is started afresh (outside the timing) after that many moves.
void BM_PaintPenMove(benchmark::State& st) {
    const int length = static_cast<int>(st.range(0));
    const int movesPerStroke = std::max(16, length / 16);
    StrokeLayerCache cache;
    QImage canvas = blankCanvas();
    StrokeInProgress stroke;
    DrawingPainter shown;
    quint64 version = 0;
    int next = 0;
    const auto begin = [&] {
        cache.clear();
        canvas.fill(Qt::transparent);
        stroke.start({scribbleSample(0), nowUs}, {DrawingTool::freehand, 0xFF2196F3, 6});
        for (next = 1; next < length; ++next)
            stroke.add({scribbleSample(next), nowUs});
        shown = DrawingPainter({}, {}, stroke.snapshot(), ++version, nowUs);
        repaint(cache, canvas, shown);
    };
    begin();
    qint64 pixels = 0;
    for (auto _ : st) {
        if (next - length == movesPerStroke) {
            st.PauseTiming();
            begin();
            st.ResumeTiming();
        }
        stroke.add({scribbleSample(next++), nowUs});
        DrawingPainter frame({}, {}, stroke.snapshot(), ++version, nowUs);
        const QRegion region =
            frame.changedRegion(shown, cache.liveStroke()).value_or(QRegion(canvas.rect()));
        QPainter painter(&canvas);
        painter.setClipRegion(region);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(canvas.rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        cache.paint(painter, frame, screen, 1, region);
        painter.end();
        shown = std::move(frame);
        pixels += region.boundingRect().width() * region.boundingRect().height();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    st.counters["samples"] = length;
    st.counters["region_px"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PaintPenMove)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same frame painted afresh, every stroke rebuilt and rasterised: what each repaint would
// cost without the layer.
void BM_RepaintWhileDrawingUncached(benchmark::State& st) {
    const DrawingPainter frame(bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke), {},
                               strokeInProgress(), 1, nowUs);
    QImage canvas = blankCanvas();
    for (auto _ : st) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        frame.paint(painter, QSizeF(screen));
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    st.counters["strokes"] = static_cast<double>(st.range(0));
}
BENCHMARK(BM_RepaintWhileDrawingUncached)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One repaint while a 300-sample laser scribble fades (the laser timer repaints every 32 ms),
// over range(0) finished strokes.
void BM_RepaintDuringLaserFade(benchmark::State& st) {
    const DrawingPainter frame(bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke),
                               {laserScribble()}, std::nullopt, 1, nowUs);
    measureRepaints(st, frame);
}
BENCHMARK(BM_RepaintDuringLaserFade)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// Finishing a stroke on a drawing of range(0) strokes and undoing it: the layer paints the new
// stroke on, then repaints only the box it covered.
void BM_FinishAndUndoStroke(benchmark::State& st) {
    const QList<Stroke> before = bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke);
    QList<Stroke> after = before;
    after.append(strokeInProgress());
    StrokeLayerCache cache;
    cache.update(before, screen, 1, nowUs);
    for (auto _ : st) {
        cache.update(after, screen, 1, nowUs);
        cache.update(before, screen, 1, nowUs);
    }
}
BENCHMARK(BM_FinishAndUndoStroke)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

// Clear All and its undo over a large drawing, then the redo: each brings the layer up to date
// for the next frame.
void BM_ClearAndUndoClear(benchmark::State& st) {
    const QList<Stroke> strokes = bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke);
    StrokeLayerCache cache;
    cache.update(strokes, screen, 1, nowUs);
    for (auto _ : st) {
        cache.update({}, screen, 1, nowUs);
        cache.update(strokes, screen, 1, nowUs);
        benchmark::DoNotOptimize(cache.layer().constBits());
    }
}
BENCHMARK(BM_ClearAndUndoClear)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first frame of a large drawing as the screen gets it: one piece of the layer's build (the
// rest follows a piece per frame), with the frame painted over the whole screen.
void BM_FirstFrameOfLargeDrawing(benchmark::State& st) {
    const QList<Stroke> strokes = bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke);
    const DrawingPainter frame(strokes, {}, std::nullopt, 1, nowUs);
    QImage target(screen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        StrokeLayerCache cache;
        QPainter painter(&target);
        cache.paint(painter, frame, screen, 1, QRegion(QRect(QPoint(), screen)));
        benchmark::DoNotOptimize(cache.isBuilding());
    }
}
BENCHMARK(BM_FirstFrameOfLargeDrawing)->Arg(10000)->Unit(benchmark::kMillisecond);

// Building the layer from nothing (the first frame, a new screen size, loading a drawing).
void BM_BuildLayer(benchmark::State& st) {
    const QList<Stroke> strokes = bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke);
    for (auto _ : st) {
        StrokeLayerCache cache;
        cache.update(strokes, screen, 1, nowUs);
        benchmark::DoNotOptimize(cache.layer().constBits());
    }
}
BENCHMARK(BM_BuildLayer)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// What lies beneath the toolbar (600 x 56) while a large drawing's layer is still being built,
// after its first frame's piece: a panel's backdrop is painted from it at each change beneath.
void BM_PanelBeneathWhileBuilding(benchmark::State& st) {
    const QList<Stroke> strokes = bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke);
    const DrawingPainter frame(strokes, {}, std::nullopt, 1, nowUs);
    QImage target(screen, QImage::Format_ARGB32_Premultiplied);
    StrokeLayerCache cache;
    {
        QPainter painter(&target);
        cache.paint(painter, frame, screen, 1, QRegion(QRect(QPoint(), screen)));
    }
    const QRect toolbar(40, 20, 600, 56);
    QImage backdrop(toolbar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        QPainter painter(&backdrop);
        painter.translate(-toolbar.topLeft());
        cache.paintFinished(painter, strokes, screen, 1, nowUs, toolbar);
        benchmark::DoNotOptimize(backdrop.constBits());
    }
    st.counters["building"] = cache.isBuilding() ? 1 : 0;
}
BENCHMARK(BM_PanelBeneathWhileBuilding)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
