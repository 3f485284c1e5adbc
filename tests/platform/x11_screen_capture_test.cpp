// How a grab is asked of the X server: only within the root, whose 16-bit coordinates then
// hold, and in bands small enough that no reply's length overflows.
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

} // namespace
} // namespace inkvale::test
