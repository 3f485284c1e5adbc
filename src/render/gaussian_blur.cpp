#include "render/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace inkvale {

namespace {

// Three standard deviations hold 99.7 % of the weight; the cap keeps a huge sigma from a
// kernel longer than any screen.
constexpr double kernelSigmas = 3.0;
constexpr int maxRadius = 1024;

std::vector<float> gaussianKernel(double sigma) {
    // Clamped while still a double: a huge sigma would overflow the conversion to int.
    const int radius = static_cast<int>(std::clamp(std::ceil(sigma * kernelSigmas), 1.0, double(maxRadius)));
    std::vector<float> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        // i / sigma rather than i * i / sigma^2: a tiny sigma squared underflows to 0, and 0 / 0
        // at the centre would turn the whole kernel into NaN.
        const double z = i / sigma;
        const double w = std::exp(-0.5 * z * z);
        kernel[i + radius] = static_cast<float>(w);
        sum += w;
    }
    for (float& w : kernel)
        w = static_cast<float>(w / sum);
    return kernel;
}

// One direction of the separable blur over premultiplied pixels, so colour never bleeds out of
// transparent areas. `stride` steps along the line, `lineStep` between lines.
void blurLines(const std::vector<float>& src, std::vector<float>& dst, int lines, int length, int stride,
               int lineStep, const std::vector<float>& kernel) {
    const int radius = static_cast<int>(kernel.size() / 2);
    for (int line = 0; line < lines; ++line) {
        const int base = line * lineStep;
        for (int i = 0; i < length; ++i) {
            float acc[4] = {0, 0, 0, 0};
            const int from = std::max(0, i - radius);
            const int to = std::min(length - 1, i + radius);
            for (int j = from; j <= to; ++j) {
                const float w = kernel[j - i + radius];
                const float* px = &src[(base + j * stride) * 4];
                acc[0] += w * px[0];
                acc[1] += w * px[1];
                acc[2] += w * px[2];
                acc[3] += w * px[3];
            }
            float* out = &dst[(base + i * stride) * 4];
            std::copy(acc, acc + 4, out);
        }
    }
}

} // namespace

QImage gaussianBlurred(const QImage& image, double sigma) {
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!std::isfinite(sigma) || sigma <= 0 || source.isNull())
        return source;
    const int w = source.width();
    const int h = source.height();
    std::vector<float> a(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            float* px = &a[(static_cast<size_t>(y) * w + x) * 4];
            px[0] = qRed(row[x]);
            px[1] = qGreen(row[x]);
            px[2] = qBlue(row[x]);
            px[3] = qAlpha(row[x]);
        }
    }
    std::vector<float> b(a.size());
    const std::vector<float> kernel = gaussianKernel(sigma);
    blurLines(a, b, h, w, 1, w, kernel); // rows
    blurLines(b, a, w, h, w, 1, kernel); // columns
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float* px = &a[(static_cast<size_t>(y) * w + x) * 4];
            const auto c = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
            const int alpha = c(px[3]);
            // Rounding may push a premultiplied channel a step past its alpha.
            row[x] =
                qRgba(std::min(c(px[0]), alpha), std::min(c(px[1]), alpha), std::min(c(px[2]), alpha), alpha);
        }
    }
    return out;
}

} // namespace inkvale
