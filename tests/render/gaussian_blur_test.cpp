// The Gaussian blur behind privacy regions: how far it spreads, that edges fade out instead of
// smearing, that it neither gains nor loses colour, and that odd sigmas leave the image alone.
#include "render/gaussian_blur.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace inkvale::test {
namespace {

QImage filled(int width, int height, QRgb color) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The standard normal distribution's share below x.
double normalBelow(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

TEST(GaussianBlurTest, SigmaThatIsNotAFinitePositiveNumberLeavesThePixels) {
    QImage image = filled(9, 7, 0xFF204060);
    image.setPixel(4, 3, 0xFFFFFFFF);
    for (double sigma :
         {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          // So small that sigma squared is 0: must not turn into 0 / 0.
          1e-200}) {
        SCOPED_TRACE(sigma);
        const QImage out = gaussianBlurred(image, sigma);
        EXPECT_EQ(out, image);
    }
}

TEST(GaussianBlurTest, OnePixelSpreadsEquallyInEveryDirection) {
    QImage image = filled(41, 41, 0);
    image.setPixel(20, 20, 0xFFFFFFFF);
    const QImage out = gaussianBlurred(image, 1.2);
    for (int d = 1; d <= 4; ++d) {
        SCOPED_TRACE(d);
        const QRgb right = out.pixel(20 + d, 20);
        EXPECT_EQ(out.pixel(20 - d, 20), right);
        EXPECT_EQ(out.pixel(20, 20 + d), right);
        EXPECT_EQ(out.pixel(20, 20 - d), right);
        EXPECT_EQ(out.pixel(20 + d, 20 + d), out.pixel(20 - d, 20 - d));
    }
    EXPECT_GT(qAlpha(out.pixel(20, 20)), qAlpha(out.pixel(21, 20)));
    EXPECT_GT(qAlpha(out.pixel(21, 20)), qAlpha(out.pixel(22, 20)));
}

// An opaque half next to a transparent half: one sigma past the edge keeps the normal
// distribution's 15.9 %, one sigma before it 84.1 %.
TEST(GaussianBlurTest, SpreadsAStepBySigma) {
    for (double sigma : {2.5, 4.5, 9.5}) {
        SCOPED_TRACE(sigma);
        // Tall enough that the middle row's vertical kernel lies wholly on the image.
        const int middle = static_cast<int>(std::ceil(3 * sigma));
        QImage image = filled(200, 2 * middle + 1, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < 100; ++x)
                image.setPixel(x, y, 0xFFFFFFFF);
        }
        const QImage out = gaussianBlurred(image, sigma);
        // The edge lies between pixels 99 and 100; pixel centres sit half a pixel off it.
        for (double offset : {-sigma, -sigma / 2, sigma / 2, sigma, 2 * sigma}) {
            const int x = static_cast<int>(std::lround(99.5 + offset));
            SCOPED_TRACE(x);
            EXPECT_NEAR(qAlpha(out.pixel(x, middle)), 255 * normalBelow(-(x - 99.5) / sigma), 1.5);
        }
    }
}

TEST(GaussianBlurTest, EdgesFadeToTransparentWithoutChangingColour) {
    const QImage out = gaussianBlurred(filled(60, 40, 0xFF3080C0), 3);
    const int centre = qAlpha(out.pixel(30, 20));
    const int edge = qAlpha(out.pixel(0, 20));
    const int corner = qAlpha(out.pixel(0, 0));
    EXPECT_EQ(centre, 255);
    EXPECT_NEAR(edge, 255 * normalBelow(0.5 / 3), 2);
    EXPECT_NEAR(corner, 255 * normalBelow(0.5 / 3) * normalBelow(0.5 / 3), 2);
    // Only the coverage fades: the colour underneath stays what it was.
    const QColor faded = QColor::fromRgba(qUnpremultiply(out.pixel(0, 0)));
    EXPECT_NEAR(faded.red(), 0x30, 3);
    EXPECT_NEAR(faded.green(), 0x80, 3);
    EXPECT_NEAR(faded.blue(), 0xC0, 3);
}

TEST(GaussianBlurTest, KeepsTheTotalAmountOfColour) {
    // Noise well inside a transparent frame, so nothing spreads past the edges.
    QImage image = filled(120, 100, 0);
    QRandomGenerator random(3);
    for (int y = 30; y < 70; ++y) {
        for (int x = 30; x < 90; ++x) {
            const int a = random.bounded(256);
            image.setPixel(x, y,
                           qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a));
        }
    }
    const QImage out = gaussianBlurred(image, 5);
    double before[4] = {}, after[4] = {};
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 120; ++x) {
            const QRgb p = image.pixel(x, y), q = out.pixel(x, y);
            before[0] += qRed(p), before[1] += qGreen(p), before[2] += qBlue(p), before[3] += qAlpha(p);
            after[0] += qRed(q), after[1] += qGreen(q), after[2] += qBlue(q), after[3] += qAlpha(q);
        }
    }
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(after[c] / before[c], 1.0, 0.002) << "channel " << c;
}

TEST(GaussianBlurTest, HugeSigmaStillFinishes) {
    const QImage out = gaussianBlurred(filled(30, 20, 0xFF808080), 1e300);
    EXPECT_EQ(out.size(), QSize(30, 20));
}

} // namespace
} // namespace inkvale::test
