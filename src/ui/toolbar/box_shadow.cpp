/*
 * Paints a blurred rounded rectangle as a shadow. The shape is drawn into an alpha mask at device
 * resolution, blurred, tinted and kept in a cache shared by all callers, so a repeated size,
 * corner, blur and colour costs one image draw. The image is filled beneath the shape too, so the
 * shadow has to be painted before the shape itself.
 */
#include "ui/toolbar/box_shadow.h"

#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace inkvale {

namespace {

// A blur radius as a Gaussian's sigma, the usual convention for box shadows.
qreal sigmaFor(qreal blurRadius) {
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

// One pass of a running-sum box blur over the alpha of every row (or column) of `alpha`.
void boxBlurPass(std::vector<float>& alpha, int width, int height, int radius, bool horizontal) {
    if (radius < 1)
        return;
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    // Results are written back in place, so the sums read from this copy; otherwise later pixels
    // would average values already blurred.
    std::vector<float> line(length);
    const float scale = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& { return horizontal ? alpha[l * width + i] : alpha[i * width + l]; };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0.0f;
        for (int i = 0; i < length; ++i) {
            at(i) = sum * scale;
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0)
                sum -= line[leaving];
            if (entering < length)
                sum += line[entering];
        }
    }
}

// Three box blurs come within a few percent of a Gaussian and cost the same at any radius.
QImage blurredShadow(QSize shapePixels, qreal radiusPixels, qreal sigmaPixels, int marginPixels,
                     QColor color) {
    const int width = shapePixels.width() + 2 * marginPixels;
    const int height = shapePixels.height() + 2 * marginPixels;
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The block ends the painter before the mask's pixels are read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(marginPixels, marginPixels, shapePixels.width(), shapePixels.height()),
                                radiusPixels, radiusPixels);
    }
    std::vector<float> alpha(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because QImage may pad each to a multiple of four bytes.
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            alpha[y * width + x] = row[x];
    }
    const int box = std::max(0, int(std::lround(sigmaPixels * std::sqrt(3.0) - 0.5)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(alpha, width, height, box, true);
        boxBlurPass(alpha, width, height, box, false);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    const qreal a = color.alphaF();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The colour's own alpha scales the coverage: 255 at an alpha of 0.2 gives 51.
            const int cover = std::clamp(int(std::lround(alpha[y * width + x] * a)), 0, 255);
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), cover));
        }
    }
    return shadow;
}

// All that shapes the image, in device pixels; position and offset are left out so a moved shape
// reuses it. Sigma is kept in tenths: 5.12 and 5.14 both become 51.
struct ShadowKey {
    QSize shapePixels;
    int radiusPixels;
    int sigmaTenths;
    QRgb color;

    friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

// Must hash no field that the equality ignores, or equal keys could miss each other.
size_t qHash(const ShadowKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.shapePixels.width(), k.shapePixels.height(), k.radiusPixels, k.sigmaTenths,
                      k.color);
}

// The cost is each image's bytes: 32 MiB holds a few large glows and many small panels.
QCache<ShadowKey, QImage>& shadowCache() {
    static QCache<ShadowKey, QImage> cache(32 * 1024 * 1024);
    return cache;
}

} // namespace

// In logical pixels, one figure for all sides, hence the larger offset. Blur 8, spread 2 and
// offset (0, 4) give 2 + 15.36 + 4 + 1, about 22.4.
qreal BoxShadow::extent() const {
    return spread + 3 * sigmaFor(blurRadius) + std::max(std::abs(offset.x()), std::abs(offset.y())) + 1;
}

void paintBoxShadow(QPainter& painter, const QRectF& shape, qreal radius, const BoxShadow& shadow) {
    if (shadow.color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRectF grown = shape.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    const qreal sigma = sigmaFor(shadow.blurRadius) * ratio;
    const int margin = int(std::ceil(3 * sigma)) + 1;
    const QSize shapePixels(int(std::lround(grown.width() * ratio)),
                            int(std::lround(grown.height() * ratio)));
    const ShadowKey key{shapePixels, int(std::lround((radius + shadow.spread) * ratio)),
                        int(std::lround(sigma * 10)), shadow.color.rgba()};
    const QImage* image = shadowCache().object(key);
    if (!image) {
        auto* made = new QImage(blurredShadow(shapePixels, key.radiusPixels, sigma, margin, shadow.color));
        // QCache deletes at once an object that costs more than its limit. Capping the cost lets a
        // larger image stay, at the price of evicting the others.
        const int cost = int(std::min<qint64>(made->sizeInBytes(), 32 * 1024 * 1024));
        shadowCache().insert(key, made, cost);
        // The cache owns the image from here on, so it is looked up again rather than used through
        // the old pointer.
        image = shadowCache().object(key);
        if (!image)
            return;
    }
    // The margin is in device pixels and the painter in logical ones: at ratio 2, a margin of 32
    // moves the origin by 16.
    const QPointF origin = grown.topLeft() + shadow.offset - QPointF(margin, margin) / ratio;
    painter.drawImage(QRectF(origin, QSizeF(image->size()) / ratio), *image);
}

} // namespace inkvale
