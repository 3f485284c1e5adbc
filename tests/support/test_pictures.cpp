/*
 * Draws a sharp test pattern and measures how much contrast is left in part of an image.
 */
#include "support/test_pictures.h"

#include <algorithm>

namespace inkvale::test {

QImage checkerboard(QSize size, int cell) {
    QImage image(size, QImage::Format_RGB32);
    // With cell 4, pixel (4, 0) sums to 1 and is white; (4, 4) sums to 2 and is black.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ((x / cell + y / cell) % 2) ? 0xFFFFFFFF : 0xFF000000);
    return image;
}

int greySpread(const QImage& image, const QRect& area) {
    // Reversed extremes let the first pixel set both; an empty area gives -255.
    int lo = 255, hi = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int g = qGray(image.pixel(x, y));
            lo = std::min(lo, g);
            hi = std::max(hi, g);
        }
    return hi - lo;
}

} // namespace inkvale::test
