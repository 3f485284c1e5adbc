/*
 * Draws a rounded rectangle into a transparent image with room around it, blurs that and blits it
 * at the box's position plus the offset. Finished images stay in one cache shared by all callers.
 * Position and offset are not part of the key, so equal boxes in different places share an image.
 */
#include "ui/toolbar/soft_shadow.h"

#include "render/gaussian_blur.h"

#include <QCache>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace inkvale {

namespace {

// A designer's blur radius as a Gaussian's standard deviation.
qreal sigmaForBlurRadius(qreal radius) {
    // A radius of 10 gives 10 * 0.57735 + 0.5 = 6.27; zero or less gives no blur.
    return radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

// Lengths are held in whole hundredths, so tiny floating-point differences still find the same
// image: widths 20 and 20.004 both become 2000.
struct ShadowKey {
    int width100, height100, radius100, blur100, dpr100;
    QRgb color;
    friend bool operator==(const ShadowKey&, const ShadowKey&) = default;
};

size_t qHash(const ShadowKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.width100, k.height100, k.radius100, k.blur100, k.dpr100, k.color);
}

QImage makeShadow(QSizeF size, qreal cornerRadius, QRgb color, qreal blurRadius, qreal dpr, qreal margin) {
    // The added 0.5 turns truncation into rounding to the nearest pixel.
    const QSize pixels((size.width() + 2 * margin) * dpr + 0.5, (size.height() + 2 * margin) * dpr + 0.5);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // This scope ends the painter before the blur reads the image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color));
        p.drawRoundedRect(QRectF(QPointF(margin, margin), size), cornerRadius, cornerRadius);
    }
    QImage blurred = gaussianBlurred(image, sigmaForBlurRadius(blurRadius) * dpr);
    blurred.setDevicePixelRatio(dpr);
    return blurred;
}

} // namespace

void paintSoftShadow(QPainter& painter, const QRectF& box, qreal cornerRadius, const QColor& color,
                     qreal blurRadius, QPointF offset) {
    if (color.alpha() == 0 || box.isEmpty())
        return;
    static QCache<ShadowKey, QImage> cache(64);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Three standard deviations hold nearly all of a Gaussian, so the shadow fades out before the
    // image's edge: 6.27 gives a margin of 19.
    const qreal margin = std::ceil(3 * sigmaForBlurRadius(blurRadius));
    auto hundredths = [](qreal v) { return int(std::lround(v * 100)); };
    const ShadowKey key{hundredths(box.width()), hundredths(box.height()), hundredths(cornerRadius),
                        hundredths(blurRadius),  hundredths(dpr),          color.rgba()};
    QImage* image = cache.object(key);
    if (!image) {
        image = new QImage(makeShadow(box.size(), cornerRadius, color.rgba(), blurRadius, dpr, margin));
        // The cache owns the image from here on. Each entry costs 1 of the 64, so inserting evicts
        // older images and the pointer stays valid for the draw below.
        cache.insert(key, image);
    }
    painter.drawImage(box.topLeft() + offset - QPointF(margin, margin), *image);
}

} // namespace inkvale
