// The on-screen fill of privacy regions: the blurred still where the desktop lies, the dark
// mask without a still, the solid style, and a blur computed once per still and sigma however
// often and wherever a region is painted.
#include "render/privacy_mask.h"

#include "render/desktop_blur.h"
#include "render/render_test_helpers.h"
#include "support/test_pictures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace inkvale::test {
namespace {

using inkvale::testing::rendered;

TEST(PrivacyMask, WithoutAStillARegionIsTheDarkMaskAndSolidIsOpaque) {
    PrivacyMaskPainter mask;
    mask.setStill(QImage(), QSizeF(200, 200));
    const QImage dark = rendered([&](QPainter& p) { mask.paint(p, QRectF(150, 150, -100, -100), {}); });
    const QColor inside = dark.pixelColor(100, 100);
    EXPECT_EQ(inside.alpha(), std::lround(255 * PrivacyMaskLook::darkMaskOpacity));
    EXPECT_EQ(qGray(inside.rgb()), qGray(PrivacyMaskLook::darkMask)) << "a back-to-front rect still fills";
    EXPECT_EQ(dark.pixelColor(40, 40).alpha(), 0);
    EXPECT_LT(dark.pixelColor(50, 50).alpha(), inside.alpha()) << "the corners are rounded";

    // Solid hides completely, with or without a still behind it.
    mask.setStill(checkerboard({200, 200}, 4), QSizeF(200, 200));
    const QImage solid = rendered([&](QPainter& p) {
        mask.paint(p, QRectF(50, 50, 100, 100), {15, PrivacyStyle::solid});
    });
    EXPECT_EQ(solid.pixel(100, 100), PrivacyMaskLook::solid);
    EXPECT_EQ(greySpread(solid, QRect(60, 60, 80, 80)), 0);
    EXPECT_EQ(mask.blurredTileCount(), 0) << "a solid region blurs nothing";
}

TEST(PrivacyMask, TheStillIsBlurredWhereTheDesktopLiesUnderTheRegion) {
    // A still with twice the overlay's pixels (a scaled display): each desktop point must still
    // land where it is on screen.
    const QImage still = checkerboard({400, 400}, 8);
    PrivacyMaskPainter mask;
    mask.setStill(still, QSizeF(200, 200));
    const QRectF region(40, 60, 120, 80);
    const QImage shown = rendered([&](QPainter& p) { mask.paint(p, region, {6}); });

    EXPECT_LT(greySpread(shown, QRect(50, 70, 100, 60)), 24) << "the checkerboard is blurred away";
    EXPECT_EQ(shown.pixelColor(20, 20).alpha(), 0) << "nothing outside the region";
    // Against the blur of the whole still, read at the same desktop point, under the 4 % tint.
    const QImage whole = blurredDesktopArea(still, still.rect(), 6 * 2);
    const int expected = qGray(whole.pixel(2 * 100, 2 * 100));
    const int tinted = static_cast<int>(std::lround(expected * 0.96 + 255 * 0.04));
    EXPECT_NEAR(qGray(shown.pixel(100, 100)), tinted, 3);
}

TEST(PrivacyMask, EachTileIsBlurredOncePerStillAndSigma) {
    const QImage still = checkerboard({1024, 768}, 4);
    PrivacyMaskPainter mask;
    mask.setStill(still, QSizeF(1024, 768));
    QImage target = inkvale::testing::blankImage({1024, 768});
    QPainter painter(&target);

    // A region dragged across the screen in small steps, and then back: every tile it crosses
    // is blurred once, on the way out only.
    for (int step = 0; step <= 60; ++step)
        mask.paint(painter, QRectF(10 + step * 10, 100, 200, 150), {15});
    const int crossed = mask.blurredTileCount();
    EXPECT_LE(crossed, 4 * 2); // columns 0..3, rows 0..1 of 256-pixel tiles
    for (int step = 60; step >= 0; --step)
        mask.paint(painter, QRectF(10 + step * 10, 100, 200, 150), {15});
    EXPECT_EQ(mask.blurredTileCount(), crossed);

    // Another sigma is another blur; the same still set again keeps what was made; a new still
    // starts afresh.
    mask.paint(painter, QRectF(10, 100, 200, 150), {5});
    EXPECT_GT(mask.blurredTileCount(), crossed);
    const int both = mask.blurredTileCount();
    mask.setStill(still, QSizeF(1024, 768));
    mask.paint(painter, QRectF(10, 100, 200, 150), {15});
    EXPECT_EQ(mask.blurredTileCount(), both);
    mask.setStill(checkerboard({1024, 768}, 4), QSizeF(1024, 768));
    EXPECT_EQ(mask.blurredTileCount(), 0);
}

TEST(PrivacyMask, TilesMeetWithoutASeam) {
    // A region across a tile corner looks as the blur of the whole still does, both at full
    // resolution and through the reduced copy a wide blur uses.
    const QImage still = checkerboard({600, 600}, 6);
    for (const double sigma : {4.0, 15.0}) {
        PrivacyMaskPainter mask;
        mask.setStill(still, QSizeF(600, 600));
        const QImage shown =
            rendered([&](QPainter& p) { mask.paint(p, QRectF(200, 200, 120, 120), {sigma}); }, {600, 600});
        const QImage whole = blurredDesktopArea(still, still.rect(), sigma);
        int worst = 0;
        for (int y = 205; y < 315; ++y)
            for (int x = 205; x < 315; ++x) {
                const int expected =
                    static_cast<int>(std::lround(qGray(whole.pixel(x, y)) * 0.96 + 255 * 0.04));
                worst = std::max(worst, std::abs(qGray(shown.pixel(x, y)) - expected));
            }
        EXPECT_LE(worst, 2) << "sigma " << sigma;
    }
}

TEST(PrivacyMask, ARegionAtTheScreensEdgeHidesAsMuchAsAnywhere) {
    // Beyond the screen there is nothing to blur: the region must not fade towards its edge and
    // let the desktop beneath show through. A uniform still stays that colour, opaque, to the edge.
    QImage still(300, 200, QImage::Format_ARGB32_Premultiplied);
    still.fill(QColor(200, 40, 90));
    for (const double sigma : {4.0, 15.0}) {
        const QImage corner = blurredDesktopArea(still, QRect(0, 0, 60, 60), sigma);
        int worst = 0;
        for (int y = 0; y < corner.height(); ++y)
            for (int x = 0; x < corner.width(); ++x) {
                const QRgb p = corner.pixel(x, y);
                worst = std::max({worst, 255 - qAlpha(p), std::abs(qRed(p) - 200), std::abs(qGreen(p) - 40),
                                  std::abs(qBlue(p) - 90)});
            }
        // A corner pixel has only a quarter of its kernel on the image: a step of rounding in the
        // blur becomes up to four once weighed.
        EXPECT_LE(worst, 3) << "sigma " << sigma;
    }
}

} // namespace
} // namespace inkvale::test
