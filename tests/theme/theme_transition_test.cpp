/*
 * Checks blending at its ends and middle, then a running transition, whose signal count tells an
 * immediate change from a fade.
 */
#include "theme/theme_transition.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

TEST(ThemeTransition, BlendMixesColoursAndSwitchesTheRestHalfWay) {
    const AppTheme light = AppTheme::getLight(0xFF22D3EE);
    const AppTheme dark = AppTheme::getDark(0xFF22D3EE);
    EXPECT_EQ(blendThemes(light, dark, 0), light);
    EXPECT_EQ(blendThemes(light, dark, 1), dark);
    const AppTheme mid = blendThemes(light, dark, 0.5);
    // Brightness cannot be mixed; at exactly 0.5 it has already switched.
    EXPECT_EQ(mid.brightness, Brightness::dark);
    // Red goes from 255 to 45, so the middle is 150, give or take one for rounding.
    EXPECT_NEAR(qRed(mid.surface), (qRed(light.surface) + qRed(dark.surface)) / 2.0, 1);
}

TEST(ThemeTransition, FirstThemeIsImmediateAndLaterOnesFade) {
    ThemeTransition transition;
    QSignalSpy spy(&transition, &ThemeTransition::themeChanged);
    const AppTheme light = AppTheme::getLight(0xFF22D3EE);
    const AppTheme dark = AppTheme::getDark(0xFF22D3EE);
    transition.setTarget(light);
    EXPECT_EQ(spy.size(), 1);
    EXPECT_FALSE(transition.isRunning());

    transition.setTarget(light);
    EXPECT_EQ(spy.size(), 1) << "the same theme again does not fade";

    transition.setTarget(dark);
    EXPECT_TRUE(transition.isRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !transition.isRunning(); }, 2000));
    EXPECT_EQ(transition.shown(), dark);
    // One signal came from the first theme and one would suffice for the last, so a third proves a
    // step between.
    EXPECT_GT(spy.size(), 2) << "intermediate themes were shown";
}

} // namespace
} // namespace inkvale
