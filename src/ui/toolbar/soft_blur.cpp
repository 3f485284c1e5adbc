/*
 * Blurs directly while sigma is below 8; from there on it shrinks the image by a whole factor,
 * blurs with sigma divided by that factor and scales the result back up.
 */
#include "ui/toolbar/soft_blur.h"

#include "render/gaussian_blur.h"

#include <algorithm>
#include <cmath>

namespace inkvale {

QImage softBlurred(const QImage& image, double sigma) {
    if (image.isNull())
        return image;
    // Four pixels per standard deviation keep the curve smooth after scaling back.
    const int factor = std::max(1, static_cast<int>(std::floor(sigma / 4)));
    if (factor == 1) {
        QImage blurred = gaussianBlurred(image, sigma);
        blurred.setDevicePixelRatio(image.devicePixelRatio());
        return blurred;
    }
    // Rounding up gives a partial block at the edge its own pixel and keeps either side from
    // reaching zero: 101 pixels at sigma 20 (factor 5) become (101 + 4) / 5 = 21.
    const QSize small((image.width() + factor - 1) / factor, (image.height() + factor - 1) / factor);
    const QImage reduced = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               .scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage blurred = gaussianBlurred(reduced, sigma / factor)
                         .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    blurred.setDevicePixelRatio(image.devicePixelRatio());
    return blurred;
}

} // namespace inkvale
