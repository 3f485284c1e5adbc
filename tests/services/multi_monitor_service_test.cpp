// Where the displays lie: each display's rectangle, their union, and that every answer reflects
// the displays of the moment.
#include "platform/fake/fake_display_facility.h"
#include "platform/platform_error.h"
#include "services/multi_monitor_service.h"

#include <gtest/gtest.h>

#include <limits>

namespace inkvale {

// GoogleTest looks this function up through the namespace of its argument, so it stands in inkvale
// and outside the test namespaces. The four numbers are edges, in the order left, top, right,
// bottom, not a position and a size.
void PrintTo(const EdgeRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace test {
namespace {

// A comparison with NaN is false and a sum with NaN is NaN, so one such coordinate spoils each
// edge computed from it.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Display display(qint64 id, double x, double y, double w, double h) {
    Display d;
    d.id = id;
    d.size = QSizeF(w, h);
    d.visiblePosition = QPointF(x, y);
    return d;
}

// An unset position is a different input from a position of (0, 0), so the optional is emptied
// after the shared helper has filled it.
Display unplaced(qint64 id, double w, double h) {
    Display d = display(id, 0, 0, w, h);
    d.visiblePosition.reset();
    return d;
}

// Expected rectangles are written as edges: a 1280x1024 display at (-1280, 0) becomes {-1280, 0,
// 0, 1024}. The entries of perDisplay follow the order of displays, and the first display also
// serves as the primary, so the list must not be empty.
struct LayoutCase {
    const char* name;
    QList<Display> displays;
    EdgeRect total;
    QList<EdgeRect> perDisplay;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, BoundsSizeAndOffsetFollowTheDisplays) {
    const LayoutCase& c = GetParam();
    FakeDisplayFacility facility;
    facility.displays = c.displays;
    facility.primary = c.displays.first();
    const MultiMonitorService service(facility);

    EXPECT_EQ(service.getTotalBounds(), c.total);
    EXPECT_EQ(service.getTotalSize(), QSizeF(c.total.width(), c.total.height()));
    EXPECT_EQ(service.getTotalOffset(), QPointF(c.total.left, c.total.top));
    EXPECT_EQ(service.getAllDisplayBounds(), c.perDisplay);
}

// Takes 40 off the visible height only. The full size stays, and it is the full size that the
// bounds are expected to follow.
Display withSmallerVisibleArea(Display d) {
    d.visibleSize = QSizeF(d.size.width(), d.size.height() - 40);
    return d;
}

// In the case of three displays the left edge is the least of 0, 1920 and -1024, and the top the
// least of 0, -360 and 300. The right edge is 1920 + 2560 = 4480, and the bottom the greatest of
// 1080, -360 + 1440 = 1080 and 300 + 768 = 1068. Case names become part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    MultiMonitorService, LayoutTest,
    ::testing::Values(
        LayoutCase{"one_display", {display(1, 0, 0, 1920, 1080)}, {0, 0, 1920, 1080}, {{0, 0, 1920, 1080}}},
        LayoutCase{"second_display_left_of_the_primary",
                   {display(1, 0, 0, 1920, 1080), display(2, -1280, 0, 1280, 1024)},
                   {-1280, 0, 1920, 1080},
                   {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}}},
        LayoutCase{"three_displays_at_different_heights",
                   {display(1, 0, 0, 1920, 1080), display(2, 1920, -360, 2560, 1440),
                    display(3, -1024, 300, 1024, 768)},
                   {-1024, -360, 4480, 1080},
                   {{0, 0, 1920, 1080}, {1920, -360, 4480, 1080}, {-1024, 300, 0, 1068}}},
        LayoutCase{"display_without_a_position_counts_as_at_the_origin",
                   {display(1, 1000, 200, 1024, 768), unplaced(2, 800, 600)},
                   {0, 0, 2024, 968},
                   {{1000, 200, 2024, 968}, {0, 0, 800, 600}}},
        LayoutCase{"panels_do_not_shrink_the_covered_area",
                   {withSmallerVisibleArea(display(1, 0, 0, 1920, 1080))},
                   {0, 0, 1920, 1080},
                   {{0, 0, 1920, 1080}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultiMonitorService, WithNoDisplayListedThePrimarySizeAtTheOriginIsTheWholeDesktop) {
    FakeDisplayFacility facility;
    // The position (100, 50) is there to be dropped: only the size of the primary enters the
    // expected bounds.
    facility.primary = display(1, 100, 50, 1280, 720);
    const MultiMonitorService service(facility);

    EXPECT_EQ(service.getTotalBounds(), (EdgeRect{0, 0, 1280, 720}));
    EXPECT_EQ(service.getTotalSize(), QSizeF(1280, 720));
    EXPECT_EQ(service.getTotalOffset(), QPointF(0, 0));
    // The primary stands in for the union only; the list of single displays stays empty.
    EXPECT_TRUE(service.getAllDisplayBounds().isEmpty());
}

TEST(MultiMonitorService, AnEdgeReportedAsNanNeverReplacesANumber) {
    FakeDisplayFacility facility;
    // Display 2 has NaN for all four edges. Display 3 has it only on the right (-500 + NaN), so
    // its left edge of -500 still widens the union while the right edge stays at 1920.
    facility.displays = {display(1, 0, 0, 1920, 1080), display(2, nan, nan, 800, 600),
                         display(3, -500, 0, nan, 100)};
    facility.primary = facility.displays.first();
    const MultiMonitorService service(facility);

    EXPECT_EQ(service.getTotalBounds(), (EdgeRect{-500, 0, 1920, 1080}));
}

// A union no display contributed to would stay infinite, and a window cannot take that
// geometry: the primary display stands in, as for an empty list.
TEST(MultiMonitorService, WhenEveryDisplayReportsNanThePrimaryStandsIn) {
    FakeDisplayFacility facility;
    // The second display still has a numeric top of 0 and bottom of 1024, but no left or right.
    // The primary is then taken whole: the expected bottom is 900, not 1024.
    facility.displays = {display(1, nan, nan, 1600, 900), display(2, nan, 0, 1280, 1024)};
    facility.primary = display(1, 0, 0, 1600, 900);
    const MultiMonitorService service(facility);

    EXPECT_EQ(service.getTotalBounds(), (EdgeRect{0, 0, 1600, 900}));
    EXPECT_EQ(service.getTotalSize(), QSizeF(1600, 900));
}

TEST(MultiMonitorService, FacilityErrorsReachTheCaller) {
    FakeDisplayFacility facility; // no display at all, so no primary either
    const MultiMonitorService service(facility);

    EXPECT_THROW(service.getPrimaryDisplay(), PlatformError);
    // With an empty list the union falls back on the primary, and it is that query which throws.
    EXPECT_THROW(service.getTotalBounds(), PlatformError);
    EXPECT_THROW(service.getTotalSize(), PlatformError);
}

TEST(MultiMonitorService, EveryCallSeesTheDisplaysOfTheMoment) {
    FakeDisplayFacility facility;
    facility.displays = {display(1, 0, 0, 1920, 1080)};
    facility.primary = facility.displays.first();
    const MultiMonitorService service(facility);
    ASSERT_EQ(service.getTotalBounds(), (EdgeRect{0, 0, 1920, 1080}));

    facility.displays.append(display(2, 1920, 0, 1280, 1024)); // plugged in
    EXPECT_EQ(service.getAllDisplays(), facility.displays);
    // The right edge grows to 1920 + 1280 = 3200, while the bottom stays at 1080 because the new
    // display is only 1024 high.
    EXPECT_EQ(service.getTotalBounds(), (EdgeRect{0, 0, 3200, 1080}));

    facility.displays[1].visiblePosition = QPointF(-1280, -100); // moved
    // The fake keeps the primary as a separate copy, so it has to be assigned again after the
    // move.
    facility.primary = facility.displays[1];
    EXPECT_EQ(service.getPrimaryDisplay(), facility.displays[1]);
    EXPECT_EQ(service.getTotalOffset(), QPointF(-1280, -100));
    // The right edge is -1280 + 1280 = 0 and the bottom -100 + 1024 = 924.
    EXPECT_EQ(service.getAllDisplayBounds().last(), (EdgeRect{-1280, -100, 0, 924}));
}

} // namespace
} // namespace test
} // namespace inkvale
