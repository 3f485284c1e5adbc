// How a privacy region's handles resize it and where its handles and delete button sit.
#include "ui/privacy_region_geometry.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace inkvale {
inline void PrintTo(const EdgeRect& r, std::ostream* os) {
    *os << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}
} // namespace inkvale

namespace inkvale::test {
namespace {

using namespace privacy_region;

struct PanCase {
    const char* says;
    int edges;
    QPointF delta;
    EdgeRect expected;
};

TEST(PrivacyRegionGeometry, HandleDragsResizeButNeverBelowTheMinimumOrInsideOut) {
    const EdgeRect region{100, 100, 200, 160}; // 100 by 60
    const PanCase cases[] = {
        {"the right edge dragged 30 right widens the region", right, {30, 5}, {100, 100, 230, 160}},
        {"the right edge dragged 95 left stops at 20 wide, left edge unchanged",
         right,
         {-95, 0},
         {100, 100, 120, 160}},
        {"the left edge dragged past the right edge stops 20 before it",
         left,
         {300, 0},
         {180, 100, 200, 160}},
        {"the top-left corner moves two edges", left | top, {-10, -20}, {90, 80, 200, 160}},
        {"the bottom-right corner pushed up-left stops at 20 by 20",
         right | bottom,
         {-500, -500},
         {100, 100, 120, 120}},
        {"the top edge dragged below the bottom stops 20 above it", top, {0, 90}, {100, 140, 200, 160}},
        {"a side handle ignores the other direction", bottom, {40, 10}, {100, 100, 200, 170}},
    };
    for (const PanCase& c : cases)
        EXPECT_EQ(handlePanUpdate(region, c.delta, c.edges), c.expected) << c.says;
}

TEST(PrivacyRegionGeometry, HandlesSitInTheFrameAndTheButtonAboveTheRegion) {
    const QRectF region(100, 100, 100, 60);
    EXPECT_EQ(handleFrame(region), QRectF(94, 94, 112, 72));
    const auto& all = handles();
    EXPECT_EQ(all.size(), 8u);
    // The touch squares lie inside the frame at their corners and side middles.
    EXPECT_EQ(handleTouchRect(region, all[0]), QRectF(94, 94, 28, 28));   // top-left
    EXPECT_EQ(handleTouchRect(region, all[3]), QRectF(178, 138, 28, 28)); // bottom-right
    EXPECT_EQ(handleTouchRect(region, all[4]), QRectF(136, 94, 28, 28));  // top-centre
    EXPECT_EQ(handleTouchRect(region, all[7]), QRectF(178, 116, 28, 28)); // centre-right
    EXPECT_EQ(handleSquareRect(region, all[0]), QRectF(103, 103, 10, 10));
    // Centred over the region, its lower edge 10 above the top.
    EXPECT_EQ(deleteButtonRect(region), QRectF(136, 62, 28, 28));
}

} // namespace
} // namespace inkvale::test
