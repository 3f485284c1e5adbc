/*
 * Builds input strokes and premultiplied ARGB images, then reduces the images to values a test can
 * compare. A drawing callback paints onto a fresh blank image, and the readers scan the result
 * pixel by pixel. Nothing is shared between calls. Sizes and pixel coordinates count device
 * pixels, whatever ratio the image carries, while a painter on it works in logical units.
 */
#pragma once

// Small helpers for the stroke rendering tests: strokes from plain points, off-screen renders
// and pixel reads.
#include "models/stroke.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace inkvale::testing {

// Every point gets the same timestamp, so the stroke has no duration.
inline Stroke strokeOf(DrawingTool tool, const QList<QPointF>& positions, double width = 4,
                       QRgb color = 0xFF000000, StrokeCap cap = StrokeCap::round, qint64 timestampUs = 0) {
    QList<DrawingPoint> points;
    for (QPointF p : positions)
        points.append({p, timestampUs});
    return Stroke(std::move(points), color, width, cap, tool);
}

inline QImage blankImage(QSize size = {200, 200}, qreal devicePixelRatio = 1, QRgb fill = 0) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    // The ratio scales what a painter draws, not the buffer: a 480x360 image at ratio 2 offers a
    // 240x180 canvas.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

inline QImage rendered(const std::function<void(QPainter&)>& draw, QSize size = {200, 200},
                       qreal devicePixelRatio = 1) {
    QImage image = blankImage(size, devicePixelRatio);
    QPainter painter(&image);
    draw(painter);
    return image;
}

inline int alphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// The box of every pixel with any alpha, or an empty rect when nothing was drawn.
inline QRect inkedRect(const QImage& image) {
    // A null rect united with a pixel's box gives just that box, so the first inked pixel starts
    // the result and a blank image returns QRect().
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a row as QRgb needs a 32-bit ARGB format, as blankImage makes.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

inline int maxAlpha(const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qAlpha(row[x]));
    }
    return most;
}

// The pixels of `image` that satisfy `marked` but lie outside `allowed`.
inline QList<QPoint> pixelsOutside(const QImage& image, const QRegion& allowed,
                                   const std::function<bool(int x, int y)>& marked) {
    QList<QPoint> stray;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Both callback and region are asked in device pixels, and strays come out row by row.
            if (marked(x, y) && !allowed.contains(QPoint(x, y)))
                stray.append({x, y});
        }
    }
    return stray;
}

// The largest difference of any channel of any pixel; images of different sizes differ by 256.
inline int maxChannelDifference(const QImage& a, const QImage& b) {
    // 256 is one more than two 8-bit channels can differ, so a size mismatch exceeds every
    // tolerance up to 255.
    if (a.size() != b.size())
        return 256;
    // One common format lets both be read as QRgb; premultiplied, fully transparent pixels compare
    // equal whatever colour they held.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            most = std::max({most, std::abs(qAlpha(p[col]) - qAlpha(q[col])),
                             std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                             std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return most;
}

} // namespace inkvale::testing
