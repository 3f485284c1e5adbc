/*
 * Checks where a toolbar menu opens and when leaving it closes it. Each table row becomes a
 * placement request; placeMenu picks the side from the window, the button and the toolbar's
 * direction, and the returned placement then gives the corner for the panel's real size. The
 * expected corners are written out by hand, so a changed gap, margin or clamp shows up here.
 */
#include "ui/toolbar/menu_placement.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

struct PlacementCase {
    const char* sentence;
    QSize window;
    std::optional<QRect> button;
    Qt::Orientation orientation;
    // The vertical cases use this height for the lift off the bottom edge, not the real 100: with
    // 150 the top stops at 1080 - 150 - 20 = 910.
    int assumedHeight;
    // Added to the button's top beside a vertical toolbar: 300 - 4 = 296. The horizontal cases
    // pass -4 too, yet their expected corners rest on the gap of 8 alone.
    int startOffset;
    MenuSide side;
    QPoint topLeft; // for a 160 x 100 panel
};

TEST(MenuPlacementTest, PanelGoesWhereThereIsRoom) {
    const QSize fullHd(1920, 1080);
    // Horizontal panels are centred, then clamped: a button at x = 400 gives 400 + (36 - 160) / 2
    // = 338, one at x = 10 gives -52, which becomes 0. Vertical panels are lifted off the bottom
    // first and held 20 below the top last: in the window 200 high, 200 - 340 - 20 = -160 ends as
    // 20.
    const PlacementCase cases[] = {
        {"a horizontal toolbar near the bottom opens above, centred on the button", fullHd,
         QRect(400, 1000, 36, 34), Qt::Horizontal, 150, -4, MenuSide::above, QPoint(338, 1000 - 8 - 100)},
        {"a horizontal toolbar near the top opens below", fullHd, QRect(400, 21, 36, 34), Qt::Horizontal, 150,
         -4, MenuSide::below, QPoint(338, 21 + 34 + 8)},
        {"just above the middle still opens below", fullHd, QRect(400, 518, 36, 34), Qt::Horizontal, 150, -4,
         MenuSide::below, QPoint(338, 518 + 34 + 8)},
        {"just below the middle opens above", fullHd, QRect(400, 519, 36, 34), Qt::Horizontal, 150, -4,
         MenuSide::above, QPoint(338, 519 - 8 - 100)},
        {"in the lower half of a window too small for either side it opens above", QSize(800, 300),
         QRect(400, 200, 36, 34), Qt::Horizontal, 250, -4, MenuSide::above, QPoint(338, 200 - 8 - 100)},
        {"in the upper half of a window too small for either side it opens below", QSize(800, 300),
         QRect(400, 40, 36, 34), Qt::Horizontal, 250, -4, MenuSide::below, QPoint(338, 40 + 34 + 8)},
        {"a button at the left edge keeps its panel inside the window", fullHd, QRect(10, 21, 36, 34),
         Qt::Horizontal, 150, -4, MenuSide::below, QPoint(0, 63)},
        {"a button at the right edge keeps its panel inside the window", fullHd, QRect(1900, 21, 20, 34),
         Qt::Horizontal, 150, -4, MenuSide::below, QPoint(1760, 63)},
        {"a button not laid out counts as 42 x 44 at the origin", fullHd, std::nullopt, Qt::Horizontal, 150,
         -4, MenuSide::below, QPoint(0, 44 + 8)},
        {"a vertical toolbar in the left half opens to the right", fullHd, QRect(21, 300, 36, 34),
         Qt::Vertical, 150, -4, MenuSide::right, QPoint(21 + 36 + 8, 296)},
        {"a vertical toolbar in the right half opens to the left", fullHd, QRect(1860, 300, 36, 34),
         Qt::Vertical, 150, -4, MenuSide::left, QPoint(1860 - 8 - 160, 296)},
        {"near the bottom the offset lifts the panel 20 above the window's end", fullHd,
         QRect(21, 1000, 36, 34), Qt::Vertical, 150, -4, MenuSide::right, QPoint(65, 1080 - 150 - 20)},
        {"near the top the offset keeps the panel 20 below the window's top", fullHd, QRect(21, 10, 36, 34),
         Qt::Vertical, 150, -4, MenuSide::right, QPoint(65, 20)},
        {"the colour selector starts 30 higher and lifts at its own height", fullHd, QRect(21, 800, 36, 34),
         Qt::Vertical, 340, -30, MenuSide::right, QPoint(65, 1080 - 340 - 20)},
        {"the width selector starts 14 higher", fullHd, QRect(21, 400, 36, 34), Qt::Vertical, 200, -14,
         MenuSide::right, QPoint(65, 386)},
        {"a window lower than the panel keeps the top edge rule last", QSize(800, 200),
         QRect(21, 100, 36, 34), Qt::Vertical, 340, -4, MenuSide::right, QPoint(65, 20)},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        MenuPlacementRequest request;
        request.window = c.window;
        request.anchor = c.button;
        request.orientation = c.orientation;
        request.panelWidth = 160;
        request.assumedHeight = c.assumedHeight;
        request.verticalStartOffset = c.startOffset;
        const MenuPlacement placement = placeMenu(request);
        EXPECT_EQ(placement.side, c.side);
        // The real height matters when the panel opens above, since its bottom must stay 8 over
        // the button: 1000 - 8 - 100 = 892.
        EXPECT_EQ(placement.topLeft(QSize(160, 100)), c.topLeft);
    }
}

TEST(MenuPlacementTest, LeaveClosesOnlyWhenThePointerIsOverNeither) {
    EXPECT_TRUE(menuLeaveCloses(false, false));
    EXPECT_FALSE(menuLeaveCloses(true, false));
    EXPECT_FALSE(menuLeaveCloses(false, true));
}

} // namespace
} // namespace inkvale
