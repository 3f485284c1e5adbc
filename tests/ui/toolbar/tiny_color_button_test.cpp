/*
 * Checks a colour swatch at two levels: the plain function that picks its border, then the widget
 * painted into an off-screen image whose pixels are read back. The widget tests never show the
 * swatch, so they need no window on screen and wait for no animation. Mouse events are sent
 * straight to it to see when the tap callback runs.
 */
#include "ui/toolbar/tiny_color_button.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace inkvale {
namespace {

// DrawChildren alone leaves out the window background, so a pixel the widget does not paint keeps
// alpha 0 from the fill. The check for the clear pixel beside the swatch relies on this.
QImage rendered(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

TEST(TinyColorButtonTest, BorderFirstMatchWins) {
    const ToolbarLook light{.dark = false};
    const ToolbarLook dark{.dark = true};
    struct Case {
        const char* what;
        QRgb color;
        bool selected, hovered;
        ToolbarLook look;
        SwatchBorder expected;
    };
    // Rows stand in order of precedence. The first is selected and hovered at once and still gets
    // the selected border; the hovered white one gets the hover grey, 0.5, and not the 0.4 grey of
    // a resting white swatch.
    const Case cases[] = {
        {"selected, light theme", 0xFFDC2626, true, true, light, {QColor(0xFF424242), 1.5}},
        {"selected, dark theme", 0xFFFFFFFF, true, false, dark, {QColor(Qt::white), 1.5}},
        {"hovered", 0xFFFFFFFF, false, true, light, {ToolbarLook::greyAt(0.5), 1}},
        {"white stays visible", 0xFFFFFFFF, false, false, light, {ToolbarLook::greyAt(0.4), 1}},
        {"an ordinary colour", 0xFFDC2626, false, false, light, {QColor(Qt::transparent), 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tinySwatchBorder(c.color, c.selected, c.hovered, c.look), c.expected) << c.what;
}

TEST(TinyColorButtonTest, WhiteSwatchShowsAFaintGreyEdge) {
    TinyColorButton white(0xFFFFFFFF, ToolbarLook{});
    TinyColorButton red(0xFFDC2626, ToolbarLook{});
    const QImage whiteImage = rendered(white);
    const QImage redImage = rendered(red);

    // On the white swatch only a border can make this pixel darker than the middle.
    const QRgb edge = whiteImage.pixel(1, 7); // left edge of the square
    EXPECT_LT(qRed(edge), 240);
    EXPECT_EQ(qRed(edge), qBlue(edge)); // grey, not tinted
    EXPECT_EQ(whiteImage.pixel(8, 7), 0xFFFFFFFFu);
    EXPECT_EQ(redImage.pixel(1, 7), redImage.pixel(8, 7)); // no line at all
    EXPECT_EQ(qAlpha(whiteImage.pixel(0, 7)), 0);          // the pixel of air beside it
}

TEST(TinyColorButtonTest, SelectionShowsTheThemeBorderAndPressRunsTap) {
    TinyColorButton swatch(0xFFFFFFFF, ToolbarLook{.dark = false});
    int taps = 0;
    swatch.setOnTap([&] { ++taps; });
    swatch.setSelected(true); // not shown, so no blend to wait for
    const QRgb edge = rendered(swatch).pixel(1, 7);
    EXPECT_LT(qRed(edge), 0x80); // dark 0xFF424242 line of the light theme

    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(8, 7));
    EXPECT_EQ(taps, 1); // on the way down, not on release
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(8, 7));
    EXPECT_EQ(taps, 1);
}

} // namespace
} // namespace inkvale
