/*
 * Checks the plain functions behind the toolbar's colour choice: the preset list, the contrast
 * rules based on luminance, and the conversion between a colour and the text of the hex field.
 */
#include "ui/toolbar/color_rules.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

// The list is flat with four colours to a row, so row r, counted from 0, starts at index 4 * r.
// Index 15 ends the fourth row, 27 the seventh and 31 the last.
TEST(ColorRulesTest, ThirtyTwoPresetsRowByRow) {
    const auto presets = toolbarPresetColors();
    ASSERT_EQ(presets.size(), 32u);
    EXPECT_EQ(presets[0], 0xFF1F1F1Fu);
    EXPECT_EQ(presets[3], 0xFFF59E0Bu); // end of the first row
    EXPECT_EQ(presets[4], 0xFFDC2626u); // start of the second
    EXPECT_EQ(presets[15], 0xFFFACC15u);
    EXPECT_EQ(presets[27], 0xFFF3E8FFu);
    EXPECT_EQ(presets[31], 0xFFEFF6FFu);
}

// Two separate limits are at work: a light colour gets a black check mark, but only a much paler
// one counts as very light. 0xFFE5E7EB passes the first and not the second, 0xFFF1F5F9 passes
// both.
TEST(ColorRulesTest, LuminanceDecidesMarksAndOutlines) {
    struct Case {
        QRgb color;
        QColor checkMark;
        bool veryLight;
    };
    const Case cases[] = {
        {0xFFFACC15, Qt::black, false}, // yellow: light but not pale
        {0xFF1F1F1F, Qt::white, false},
        {0xFFDC2626, Qt::white, false},
        {0xFF00D4FF, Qt::black, false},
        {0xFFFFFFFF, Qt::black, true},
        {0xFFF1F5F9, Qt::black, true},
        {0xFFE5E7EB, Qt::black, false}, // light grey stays visible without an outline
        {0x00FFFFFF, Qt::black, true},  // alpha plays no part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkMarkColor(c.color), c.checkMark) << std::hex << c.color;
        EXPECT_EQ(isVeryLightColor(c.color), c.veryLight) << std::hex << c.color;
    }
    EXPECT_DOUBLE_EQ(relativeLuminance(0xFF000000), 0.0);
    // White is the weighted sum of three full channels, which rounding may leave a hair off 1.
    EXPECT_NEAR(relativeLuminance(0xFFFFFFFF), 1.0, 1e-12);
}

TEST(ColorRulesTest, HexFieldShowsSixUpperCaseDigits) {
    // The alpha byte is dropped, and leading zeros are kept so that the text has six digits even
    // for black.
    EXPECT_EQ(hexFieldText(0xFFDC2626), "DC2626");
    EXPECT_EQ(hexFieldText(0xFF00FF0A), "00FF0A");
    EXPECT_EQ(hexFieldText(0x00000000), "000000");
}

// Submitting removes each "#" before the check, typing does not: "00#FF#00" is refused while
// typing and becomes 00FF00 on submit. "+FFFFF" and " 00FF0" have six characters that a general
// number parser could accept, so every character must be checked as a digit.
TEST(ColorRulesTest, OnlySixHexDigitsMakeAColour) {
    struct Case {
        const char* typed;
        std::optional<QRgb> whileTyping;
        std::optional<QRgb> submitted;
    };
    const Case cases[] = {
        {"00FF00", 0xFF00FF00, 0xFF00FF00},     {"1f4ed8", 0xFF1F4ED8, 0xFF1F4ED8},
        {"00FF0", std::nullopt, std::nullopt},  {"00FF00A", std::nullopt, std::nullopt},
        {"00GG00", std::nullopt, std::nullopt}, {"+FFFFF", std::nullopt, std::nullopt},
        {" 00FF0", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
        {"#00FF0", std::nullopt, std::nullopt}, {"#00FF00", std::nullopt, 0xFF00FF00},
        {"00#FF#00", std::nullopt, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.typed);
        EXPECT_EQ(colorFromHexField(text), c.whileTyping) << c.typed;
        EXPECT_EQ(colorFromSubmittedHexField(text), c.submitted) << c.typed;
    }
}

} // namespace
} // namespace inkvale
