// How a grab is asked of the X server: only within the root, whose 16-bit coordinates then
// hold, and in bands small enough that no reply's length overflows.
#include "platform/x11/x11_desktop_beneath.h"
#include "platform/x11/x11_screen_capture.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

TEST(PlanRootGrab, StaysWithinTheRootInBandsOfWholeRows) {
    const QSize root(1920, 1080);
    EXPECT_EQ(planRootGrab(QRect(0, 0, 1920, 1080), root), QList<QRect>({QRect(0, 0, 1920, 1080)}));
    EXPECT_EQ(planRootGrab(QRect(10, 20, 1920, 10), root), std::nullopt) << "past the right edge";
    EXPECT_EQ(planRootGrab(QRect(-1, 0, 10, 10), root), std::nullopt);
    EXPECT_EQ(planRootGrab(QRect(0, 0, 40000, 40000), root), std::nullopt)
        << "a size that would overflow the 16-bit fields";
    EXPECT_EQ(planRootGrab(QRect(5, 5, 0, 7), root), std::nullopt);

    // The biggest root X11 allows, whole: every band within the limit, together the whole area.
    const QSize biggest(32767, 32767);
    const auto bands = planRootGrab(QRect(QPoint(0, 0), biggest), biggest, 64 * 1024 * 1024);
    ASSERT_TRUE(bands);
    qsizetype rows = 0;
    for (const QRect& band : *bands) {
        EXPECT_EQ(band.x(), 0);
        EXPECT_EQ(band.y(), rows);
        EXPECT_LE(qsizetype(band.width()) * band.height() * 4, 64 * 1024 * 1024);
        rows += band.height();
    }
    EXPECT_EQ(rows, 32767);
}

// The desktop beneath the overlay, composed as a compositor shows it: the wallpaper, then each
// window bottom to top, an alpha window blended, a shaped one only within its shape.
TEST(ComposeDesktop, PaintsTheWallpaperThenTheWindowsBottomToTopWithinTheirShapes) {
    QImage wallpaper(100, 60, QImage::Format_RGB32);
    wallpaper.fill(qRgb(0, 0, 255));
    QImage lower(40, 40, QImage::Format_RGB32);
    lower.fill(qRgb(255, 0, 0));
    QImage upper(40, 40, QImage::Format_RGB32);
    upper.fill(qRgb(0, 255, 0));
    QImage glass(20, 20, QImage::Format_ARGB32_Premultiplied);
    glass.fill(qRgba(0, 0, 0, 0)); // fully clear: what is beneath shows
    QImage round(20, 20, QImage::Format_RGB32);
    round.fill(qRgb(255, 255, 255));
    const QList<WindowPicture> windows{
        {QPoint(10, 10), lower, {}},
        {QPoint(30, 10), upper, QRegion(0, 0, 40, 40)},
        {QPoint(35, 15), glass, {}},
        {QPoint(70, 30), round, QRegion(0, 0, 10, 20)}, // only its left half shows
    };
    const QImage desktop = composeDesktop(wallpaper, windows, QRect(5, 5, 90, 50));
    ASSERT_EQ(desktop.size(), QSize(90, 50));
    const struct {
        QPoint at; // on the root
        QRgb color;
        const char* what;
    } cases[] = {
        {{6, 6}, qRgb(0, 0, 255), "the wallpaper"},
        {{15, 15}, qRgb(255, 0, 0), "the lower window"},
        {{45, 45}, qRgb(0, 255, 0), "the upper window over the lower one"},
        {{40, 20}, qRgb(0, 255, 0), "a clear window shows what is beneath"},
        {{72, 32}, qRgb(255, 255, 255), "inside the shape"},
        {{85, 32}, qRgb(0, 0, 255), "outside the shape"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop.pixel(c.at - QPoint(5, 5)), c.color) << c.what;
    EXPECT_EQ(qAlpha(desktop.pixel(0, 0)), 255) << "the screen is opaque";
}

} // namespace
} // namespace inkvale::test
