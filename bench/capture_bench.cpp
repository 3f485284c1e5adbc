// Keeping the overlay out of a desktop still: choosing the points to watch must cost little next
// to what every screenshot pays anyway (encoding the picture as PNG).
#include "platform/overlay_witnesses.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace inkvale;

namespace {

// A 1920 x 1080 overlay: transparent but for a toolbar and a few strokes.
QImage overlayPicture() {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(20, 20, 44, 640, QColor(250, 250, 250));
    p.setPen(QPen(QColor(244, 67, 54), 8));
    for (int i = 0; i < 20; ++i)
        p.drawLine(300 + 40 * i, 200 + 20 * i, 900 + 30 * i, 300 + 25 * i);
    return image;
}

// A desktop as a screenshot sees it: a gradient, so PNG has some work to do.
QImage desktopPicture() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
    }
    return image;
}

void BM_ChooseOverlayWitnesses(benchmark::State& state) {
    const QImage overlay = overlayPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(chooseOverlayWitnesses(overlay, 24, 48));
}
BENCHMARK(BM_ChooseOverlayWitnesses)->Unit(benchmark::kMillisecond);

void BM_EncodeScreenshotPng(benchmark::State& state) {
    const QImage desktop = desktopPicture();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        desktop.save(&buffer, "PNG");
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_EncodeScreenshotPng)->Unit(benchmark::kMillisecond);

} // namespace
