/*
 * Pins the preset stroke widths and the sums built on them: stepping to a neighbouring preset, dot
 * sizes for a width, and the match that marks a preset as current. The behaviour is laid out as
 * tables of cases, and a failure prints the case it came from. The stepping test feeds each result
 * back in as the next start, so it checks whole walks and not single steps.
 */
#include "ui/toolbar/stroke_width_presets.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(StrokeWidthPresetsTest, FiveNamedWidthsInOrder) {
    const auto presets = strokeWidthPresets();
    // Must stop the test on a mismatch, because the loop below indexes two five-element arrays by
    // the preset count.
    ASSERT_EQ(presets.size(), 5u);
    const char* labels[] = {"X-Small", "Small", "Medium", "Large", "X-Large"};
    const double widths[] = {4, 8, 12, 16, 24};
    for (size_t i = 0; i < presets.size(); ++i) {
        EXPECT_STREQ(presets[i].label, labels[i]);
        EXPECT_EQ(presets[i].width, widths[i]);
    }
}

TEST(StrokeWidthPresetsTest, WheelStepsWalkThePresetsAndStopAtTheEnds) {
    struct Case {
        const char* what;
        double start;
        bool towardsUser;
        std::vector<double> steps; // the width after each step
    };
    // A start of 12.05 counts as 12, so a thinner step gives 8; 10 is near no preset and lands on
    // its neighbour in that direction, 8 or 12.
    const Case cases[] = {
        {"thinner from medium stops at the thinnest", 12, true, {8, 4, 4}},
        {"thicker from medium stops at the thickest", 12, false, {16, 24, 24}},
        {"a width below the range comes back up", 3, false, {4, 8}},
        {"a width below the range stays when turned thinner", 3, true, {3}},
        {"a width above the range comes back down", 30, true, {24, 16}},
        {"a width above the range stays when turned thicker", 30, false, {30}},
        {"between presets snaps thinner", 10, true, {8}},
        {"between presets snaps thicker", 10, false, {12}},
        {"within 0.1 of a preset counts as it", 12.05, true, {8}},
        {"within 0.1 of a preset counts as it, thicker", 11.95, false, {16}},
        {"just past the thinnest snaps onto it", 4.5, true, {4}},
    };
    for (const Case& c : cases) {
        double width = c.start;
        for (double expected : c.steps) {
            width = steppedStrokeWidth(width, c.towardsUser);
            EXPECT_DOUBLE_EQ(width, expected) << c.what;
        }
    }
}

TEST(StrokeWidthPresetsTest, DotDiameters) {
    struct Case {
        double width;
        double button;
        double row;
    };
    // The button dot is width / 1.5 held within 6 to 20: 12 gives 8, 8 gives 5.33 raised to 6, 40
    // gives 26.7 cut to 20. The row dot is the width itself held within 4 to 20.
    const Case cases[] = {
        {1, 6, 4},          {4, 6, 4},    {8, 6, 8},    {9, 6, 9},    {12, 8, 12},
        {16, 16 / 1.5, 16}, {24, 16, 20}, {30, 20, 20}, {40, 20, 20},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(strokeWidthButtonDotDiameter(c.width), c.button) << c.width;
        EXPECT_DOUBLE_EQ(strokeWidthPresetDotDiameter(c.width), c.row) << c.width;
    }
}

// The 0.1 tolerance of the wheel steps does not apply here, so 12.05 is not 12.
TEST(StrokeWidthPresetsTest, OnlyAnExactWidthIsCurrent) {
    EXPECT_TRUE(isCurrentStrokeWidth(12, 12));
    EXPECT_FALSE(isCurrentStrokeWidth(12, 12.05));
    EXPECT_FALSE(isCurrentStrokeWidth(8, 10));
}

} // namespace
} // namespace inkvale
