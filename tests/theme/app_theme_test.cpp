/*
 * Pins down the light and dark themes value by value, then checks what is derived from them. A
 * table compares the fields of both themes with fixed numbers, and a second test shows that the
 * accent reaches no field but the primary colour. The remaining tests turn text styles into fonts
 * and a theme into a palette, and compare the results with the theme's own fields. The tests share
 * nothing but two accent constants and build their themes afresh.
 */
#include "theme/app_theme.h"

#include <QColor>

#include <gtest/gtest.h>

namespace inkvale {
namespace {

using ThemeFactory = AppTheme (*)(QRgb);

// Two opaque accents that differ in every channel, so a colour taken from the wrong one cannot
// match by chance.
constexpr QRgb accent = 0xFF1E88E5;
constexpr QRgb otherAccent = 0xFFE53935;

// Values are compared as text so that a failure shows colours in hexadecimal instead of decimal.
std::string hex(quint32 v) {
    return QString::asprintf("%#x", v).toStdString();
}

TEST(AppThemeTest, BothThemesHoldTheirValues) {
    // One row covers one field in both themes. The getters are lambdas without captures, which
    // convert to plain function pointers; sizes and weights are cast to quint32 so that they fit
    // the same column as colours.
    struct Row {
        const char* property;
        quint32 (*get)(const AppTheme&);
        quint32 light;
        quint32 dark;
    };
    const Row rows[] = {
        {"window background", [](const AppTheme& t) { return t.windowBackground; }, 0x00000000, 0x00000000},
        {"primary", [](const AppTheme& t) { return t.primary; }, accent, accent},
        {"on primary", [](const AppTheme& t) { return t.onPrimary; }, 0xFFFFFFFF, 0xFF000000},
        {"secondary", [](const AppTheme& t) { return t.secondary; }, 0xFF03DAC6, 0xFF03DAC6},
        {"on secondary", [](const AppTheme& t) { return t.onSecondary; }, 0xFF000000, 0xFF000000},
        {"error", [](const AppTheme& t) { return t.error; }, 0xFFB00020, 0xFFCF6679},
        {"on error", [](const AppTheme& t) { return t.onError; }, 0xFFFFFFFF, 0xFF000000},
        {"surface", [](const AppTheme& t) { return t.surface; }, 0xFFFFFFFF, 0xFF2D2D2D},
        {"on surface", [](const AppTheme& t) { return t.onSurface; }, 0xFF212121, 0xFFF5F5F5},
        {"outline", [](const AppTheme& t) { return t.outline; }, 0xFFE0E0E0, 0xFF404040},
        {"background", [](const AppTheme& t) { return t.background; }, 0xFFFFFFFF, 0xFF121212},
        {"on background", [](const AppTheme& t) { return t.onBackground; }, 0xFF000000, 0xFFFFFFFF},
        {"divider", [](const AppTheme& t) { return t.divider; }, 0xFFEEEEEE, 0xFF404040},
        {"icon size", [](const AppTheme& t) { return quint32(t.icons.size); }, 16, 16},
        {"icon colour", [](const AppTheme& t) { return t.icons.color; }, 0xFF757575, 0xFFBDBDBD},
        {"body medium size", [](const AppTheme& t) { return quint32(t.bodyMedium.pixelSize); }, 13, 13},
        {"body medium weight", [](const AppTheme& t) { return quint32(t.bodyMedium.weight); }, 400, 400},
        {"body medium colour", [](const AppTheme& t) { return t.bodyMedium.color; }, 0xFF212121, 0xFFF5F5F5},
        {"body small size", [](const AppTheme& t) { return quint32(t.bodySmall.pixelSize); }, 12, 12},
        {"body small weight", [](const AppTheme& t) { return quint32(t.bodySmall.weight); }, 400, 400},
        {"body small colour", [](const AppTheme& t) { return t.bodySmall.color; }, 0xFF757575, 0xFFBDBDBD},
        {"label small size", [](const AppTheme& t) { return quint32(t.labelSmall.pixelSize); }, 11, 11},
        {"label small weight", [](const AppTheme& t) { return quint32(t.labelSmall.weight); }, 500, 500},
        {"label small colour", [](const AppTheme& t) { return t.labelSmall.color; }, 0xFF757575, 0xFFBDBDBD},
    };
    const AppTheme light = AppTheme::getLight(accent);
    const AppTheme dark = AppTheme::getDark(accent);
    EXPECT_EQ(light.brightness, Brightness::light);
    EXPECT_EQ(dark.brightness, Brightness::dark);
    for (const Row& row : rows) {
        // The messages name the theme and the property, since the assertion's own text is the same
        // for every row.
        EXPECT_EQ(hex(row.get(light)), hex(row.light)) << "light " << row.property;
        EXPECT_EQ(hex(row.get(dark)), hex(row.dark)) << "dark " << row.property;
    }
}

// Overwrites the primary of a theme made with one accent and compares the whole with a theme made
// from the other. If another field were derived from the accent, it would still hold the first
// one's value and the two would differ.
TEST(AppThemeTest, TheAccentRecoloursOnlyThePrimary) {
    for (const ThemeFactory make : {&AppTheme::getLight, &AppTheme::getDark}) {
        AppTheme recoloured = make(accent);
        EXPECT_EQ(recoloured.primary, accent);
        recoloured.primary = otherAccent;
        EXPECT_EQ(recoloured, make(otherAccent));
    }
}

// Numeric weights must land on Qt's named ones, from 100 as Thin to 900 as Black. The colour is 0
// in these rows because a font carries none.
TEST(AppThemeTest, TextStylesMakeFontsOfTheirSizeAndWeight) {
    struct Row {
        TextStyle style;
        QFont::Weight weight;
    };
    for (const Row& row : {Row{{11, 500, 0}, QFont::Medium}, Row{{13, 400, 0}, QFont::Normal},
                           Row{{20, 100, 0}, QFont::Thin}, Row{{9, 900, 0}, QFont::Black}}) {
        const QFont font = row.style.font();
        EXPECT_EQ(font.pixelSize(), row.style.pixelSize);
        EXPECT_EQ(font.weight(), row.weight) << row.style.weight;
    }
}

// The palette handed to standard controls must agree with the theme it came from.
TEST(AppThemeTest, PaletteFollowsTheTheme) {
    for (const ThemeFactory make : {&AppTheme::getLight, &AppTheme::getDark}) {
        const AppTheme theme = make(otherAccent);
        const QPalette p = theme.palette();
        SCOPED_TRACE(theme.brightness == Brightness::light ? "light" : "dark");
        // Active and inactive groups must agree, so that controls keep their colours when their
        // window loses focus.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(p.color(group, QPalette::Highlight).rgba(), otherAccent);
            EXPECT_EQ(p.color(group, QPalette::HighlightedText).rgba(), theme.onPrimary);
            EXPECT_EQ(p.color(group, QPalette::Link).rgba(), otherAccent);
            // The window takes the surface colour and not the background, and the lightness check
            // at the end relies on it: 0xFFFFFFFF has lightness 255 and 0xFF2D2D2D has 45, on
            // either side of 128.
            EXPECT_EQ(p.color(group, QPalette::Window).rgba(), theme.surface);
            EXPECT_EQ(p.color(group, QPalette::Base).rgba(), theme.background);
            EXPECT_EQ(p.color(group, QPalette::Button).rgba(), theme.surface);
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                EXPECT_EQ(p.color(group, role).rgba(), theme.onSurface) << role;
            // Placeholder text borrows the colour of the small body text, so it looks weaker than
            // typed text without being dimmed.
            EXPECT_EQ(p.color(group, QPalette::PlaceholderText).rgba(), theme.bodySmall.color);
            EXPECT_EQ(p.color(group, QPalette::BrightText).rgba(), theme.error);
            EXPECT_EQ(p.color(group, QPalette::ToolTipBase).rgba(), theme.surface);
            EXPECT_EQ(p.color(group, QPalette::ToolTipText).rgba(), theme.onSurface);
        }
        // Disabled text is the same colour, dimmed.
        const QColor disabledText = p.color(QPalette::Disabled, QPalette::Text);
        // rgb() leaves the alpha out on both sides, so this compares the hue alone and the next
        // line checks the dimming.
        EXPECT_EQ(disabledText.rgb(), QColor::fromRgba(theme.onSurface).rgb());
        EXPECT_LT(disabledText.alpha(), 255);
        // A disabled selection must not look like a live one.
        EXPECT_NE(p.color(QPalette::Disabled, QPalette::Highlight).rgba(), otherAccent);
        // Applied to the application, the palette reads as the theme's own brightness, so a
        // follower that falls back on the palette does not flip the theme it helped choose.
        EXPECT_EQ(p.color(QPalette::Window).lightness() < 128, theme.brightness == Brightness::dark);
    }
}

} // namespace
} // namespace inkvale
