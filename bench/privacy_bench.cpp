// What a privacy region costs on screen over a 4K still of a 1920x1080 desktop: a frame of a
// region at rest, a frame of a region being dragged across the screen (its blur read from
// tiles made once per still and sigma, their making included), and, for comparison, a frame
// that blurs the region afresh.
#include "bench_drawings.h"
#include "render/desktop_blur.h"
#include "render/privacy_mask.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace inkvale;

namespace {

const QSizeF logicalDesktop(1920, 1080);
const QSizeF regionSize(400, 250);
// A drag moves the region this far per frame, sweeping the screen from left to right.
constexpr double stepPerFrame = 8;

const QImage& still4k() {
    static const QImage image = bench::noisyStill4k();
    return image;
}

// The screen's backing store at a pixel ratio of 2, as a 4K display has it.
QImage screenTarget() {
    QImage target(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    target.setDevicePixelRatio(2);
    return target;
}

QRectF regionAt(int frame) {
    const double travel = logicalDesktop.width() - regionSize.width();
    const double x = std::fmod(frame * stepPerFrame, travel);
    return QRectF(QPointF(x, 400), regionSize);
}

// One frame repaints the region's area (and, dragging, where it was).
void paintFrame(QImage& target, PrivacyMaskPainter& mask, const QRectF& region) {
    QPainter painter(&target);
    painter.setClipRect(region.adjusted(-stepPerFrame - 1, -1, 1, 1));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(region.adjusted(-stepPerFrame - 1, -1, 1, 1), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    mask.paint(painter, region, {15});
}

void BM_PrivacyRegionIdleFrame(benchmark::State& st) {
    PrivacyMaskPainter mask;
    mask.setStill(still4k(), logicalDesktop);
    QImage target = screenTarget();
    paintFrame(target, mask, regionAt(0)); // its tiles are made before the first measured frame
    for (auto _ : st)
        paintFrame(target, mask, regionAt(0));
}
BENCHMARK(BM_PrivacyRegionIdleFrame)->Unit(benchmark::kMicrosecond);

// Every sweep starts from a still just captured, so the tiles' making is paid inside the drag.
void BM_PrivacyRegionDragFrame(benchmark::State& st) {
    PrivacyMaskPainter mask;
    QImage target = screenTarget();
    const int framesPerSweep = static_cast<int>((logicalDesktop.width() - regionSize.width()) / stepPerFrame);
    int frame = 0;
    int sweeps = 0;
    int tiles = 0;
    for (auto _ : st) {
        if (frame % framesPerSweep == 0) {
            st.PauseTiming();
            tiles += mask.blurredTileCount();
            mask.setStill(QImage(), logicalDesktop);
            // A new capture: same pixels, a new image.
            mask.setStill(still4k().copy(), logicalDesktop);
            ++sweeps;
            st.ResumeTiming();
        }
        paintFrame(target, mask, regionAt(frame++));
    }
    // The last sweep may be cut short; the count is over the whole sweeps before it.
    st.counters["tilesPerSweep"] = sweeps > 1 ? double(tiles) / (sweeps - 1) : 0;
}
BENCHMARK(BM_PrivacyRegionDragFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// What each drag frame would cost if the region were blurred afresh every frame.
void BM_PrivacyRegionDragFrameWithoutCache(benchmark::State& st) {
    QImage target = screenTarget();
    const QImage& still = still4k();
    int frame = 0;
    for (auto _ : st) {
        const QRectF region = regionAt(frame++);
        const QRect pixels = QRectF(region.topLeft() * 2, region.size() * 2).toAlignedRect();
        QImage patch = blurredDesktopArea(still, pixels, 30);
        QPainter painter(&target);
        painter.drawImage(region, patch);
    }
}
BENCHMARK(BM_PrivacyRegionDragFrameWithoutCache)->Unit(benchmark::kMicrosecond);

} // namespace
