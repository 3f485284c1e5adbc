/*
 * Builds repeatable input for the benchmarks: a grid of overlapping sine-shaped strokes and a 4K
 * image of noise. Timestamps start from a constant and the generator has a fixed seed, so every
 * run measures the same work.
 */
#include "bench_drawings.h"

#include <QRandomGenerator>

#include <cmath>

namespace inkvale::bench {

QList<Stroke> makeFreehandStrokes(int strokes, int pointsPerStroke) {
    QList<Stroke> out;
    out.reserve(strokes);
    const int columns = std::max(1, int(std::sqrt(double(strokes) * 16.0 / 9.0)));
    const qint64 t0 = 1'700'000'000'000'000LL;
    for (int s = 0; s < strokes; ++s) {
        const double ox = (s % columns) * (1800.0 / columns);
        // For 2000 strokes, 59 columns stand 30.5 apart and rows 30.3 apart; a 200-sample stroke
        // is 159 wide, so it reaches across about five neighbours.
        const double oy = (s / columns) * (1000.0 / std::max(1, strokes / columns));
        QList<DrawingPoint> pts;
        pts.reserve(pointsPerStroke);
        for (int i = 0; i < pointsPerStroke; ++i)
            pts.append({QPointF(ox + i * 0.8, oy + 10.0 * std::sin(i * 0.7)), t0 + i * 8000});
        out.append(Stroke(std::move(pts), 0xFFF44336, 6.0, StrokeCap::round, DrawingTool::freehand));
    }
    return out;
}

QImage noisyStill4k() {
    QImage out(3840, 2160, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = 0xFF000000 | (random.generate() & 0xFFFFFF);
    }
    return out;
}

} // namespace inkvale::bench
