// What inkvale-render and the magnifier's picture cost: drawing a large drawing onto a 4K
// still of a 1920x1080 desktop, and a privacy region's blur against blurring the whole desktop.
#include "bench_drawings.h"

#include "render/annotation_compositor.h"
#include "render/gaussian_blur.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace inkvale;

namespace {

constexpr int pointsPerStroke = 200;
const QSizeF logicalDesktop(1920, 1080);

// A 3840x2160 still with detail everywhere, so no blur or blend has an easy time.
const QImage& desktop4k() {
    static const QImage image = [] {
        QImage out(3840, 2160, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(11);
        for (int y = 0; y < out.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                row[x] = 0xFF000000 | (random.generate() & 0xFFFFFF);
        }
        return out;
    }();
    return image;
}

// The composite alone: loading the file is measured by the content benchmarks.
void BM_CompositeStrokes(benchmark::State& st) {
    AnnotationSnapshot annotations;
    annotations.strokes = bench::makeFreehandStrokes(static_cast<int>(st.range(0)), pointsPerStroke);
    const QImage& desktop = desktop4k();
    for (auto _ : st) {
        QImage out = compositeAnnotationsOnDesktop(desktop, annotations, logicalDesktop);
        benchmark::DoNotOptimize(out);
    }
    st.counters["strokes"] = static_cast<double>(st.range(0));
}
BENCHMARK(BM_CompositeStrokes)->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// One privacy region of the given share of the desktop, with the default sigma of 15 logical
// pixels (30 of the still's).
void BM_CompositeRegion(benchmark::State& st) {
    const double share = static_cast<double>(st.range(0)) / 100;
    AnnotationSnapshot annotations;
    annotations.blurRegions = {BlurRegion{
        QStringLiteral("r"), {0, 0, logicalDesktop.width() * share, logicalDesktop.height() * share}, {15}}};
    const QImage& desktop = desktop4k();
    for (auto _ : st) {
        QImage out = compositeAnnotationsOnDesktop(desktop, annotations, logicalDesktop);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_CompositeRegion)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// The straightforward way a region could be drawn: blur the whole still at full resolution.
void BM_WholeDesktopBlur(benchmark::State& st) {
    const QImage& desktop = desktop4k();
    for (auto _ : st) {
        QImage out = gaussianBlurred(desktop, 30);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WholeDesktopBlur)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
