/*
 * Renders the toolbar glyphs and the logo and judges them by their pixels and their SVG text.
 * Glyph pixmaps are checked for size, ratio, colour, coverage, distinctness and caching; the logo
 * is checked as text and then parsed by QSvgRenderer. The loops go over the full icon list, so a
 * newly added icon is tested without touching this code. The last test writes a picture and runs
 * only when an environment variable asks for it.
 */
#include "ui/toolbar/toolbar_icons.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace inkvale {
namespace {

// Pixels a glyph actually covers, and whether any of them has a colour other than the one asked
// for (a forgotten hard-coded colour in a glyph's text).
struct Coverage {
    int covered = 0;
    bool foreignColour = false;
};

// Counts the pixels at least half opaque and compares their colour with the expected one. Fainter
// edge pixels are skipped altogether, since a low alpha leaves too little precision to judge their
// colour.
Coverage coverage(const QImage& image, QRgb expected) {
    Coverage result;
    // Straight ARGB is needed because premultiplied channels are scaled by alpha: a blue of 243 at
    // alpha 128 would read as about 122 and look like a foreign colour.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            ++result.covered;
            // The margin of 8 per channel allows for rounding when premultiplied values are
            // converted back.
            if (qAbs(qRed(pixel) - qRed(expected)) > 8 || qAbs(qGreen(pixel) - qGreen(expected)) > 8 ||
                qAbs(qBlue(pixel) - qBlue(expected)) > 8)
                result.foreignColour = true;
        }
    }
    return result;
}

TEST(ToolbarIconsTest, EveryGlyphRendersInItsColourAtEachRatio) {
    const QRgb colour = 0xFF2196F3;
    for (ToolbarIcon icon : allToolbarIcons()) {
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << "icon " << static_cast<int>(icon) << " at ratio " << ratio);
            const QPixmap pixmap = toolbarIconPixmap(icon, QColor::fromRgba(colour), 18, ratio);
            // At ratio 1.5 this is 27 device pixels a side, 729 in all, so a glyph must cover more
            // than 18 and fewer than 364 of them.
            const int pixels = qRound(18 * ratio);
            EXPECT_EQ(pixmap.size(), QSize(pixels, pixels));
            EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio);
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(18, 18));
            const Coverage drawn = coverage(pixmap.toImage(), colour);
            // A stroke glyph covers a real share of its square but never fills it.
            EXPECT_GT(drawn.covered, pixels * pixels / 40);
            EXPECT_LT(drawn.covered, pixels * pixels / 2);
            EXPECT_FALSE(drawn.foreignColour);
        }
    }
}

// Every icon is drawn in the same colour, size and ratio, so only its shape can tell two images
// apart.
TEST(ToolbarIconsTest, GlyphsAreDistinct) {
    std::vector<QImage> seen;
    for (ToolbarIcon icon : allToolbarIcons()) {
        const QImage image = toolbarIconPixmap(icon, Qt::black, 24, 1).toImage();
        for (const QImage& earlier : seen)
            EXPECT_NE(image, earlier) << "icon " << static_cast<int>(icon) << " repeats an earlier glyph";
        seen.push_back(image);
    }
}

TEST(ToolbarIconsTest, TranslucentColourFadesTheGlyphEvenlyAndIsCachedPerColour) {
    QColor half = QColor::fromRgb(0xFF000000);
    half.setAlphaF(0.5);
    const QImage faded = toolbarIconPixmap(ToolbarIcon::check, half, 24, 1).toImage();
    const QImage solid = toolbarIconPixmap(ToolbarIcon::check, Qt::black, 24, 1).toImage();
    ASSERT_EQ(faded.size(), solid.size());
    int strongest = 0;
    // The strongest alpha shows whether the fade is even. Half of 255 is about 128, while two
    // translucent strokes laid over each other would reach 0.75, about 191.
    for (int y = 0; y < faded.height(); ++y)
        for (int x = 0; x < faded.width(); ++x)
            strongest = std::max(strongest, qAlpha(faded.pixel(x, y)));
    EXPECT_NEAR(strongest, 128, 2);
    EXPECT_TRUE(toolbarIconSvg(ToolbarIcon::check, half).contains(QStringLiteral(R"(stroke-opacity="0.5)")));

    // Same key, same pixmap; another colour is rendered anew.
    EXPECT_EQ(toolbarIconPixmap(ToolbarIcon::check, Qt::black, 24, 1).cacheKey(),
              toolbarIconPixmap(ToolbarIcon::check, Qt::black, 24, 1).cacheKey());
    // Separately rendered pixmaps have different cache keys, so an equal key proves that the
    // pixmap was reused, and a different one that the colour is part of what is looked up.
    EXPECT_NE(toolbarIconPixmap(ToolbarIcon::check, Qt::black, 24, 1).cacheKey(),
              toolbarIconPixmap(ToolbarIcon::check, Qt::red, 24, 1).cacheKey());
    // A size of zero gives a null pixmap, whatever the ratio.
    EXPECT_TRUE(toolbarIconPixmap(ToolbarIcon::check, Qt::black, 0, 2).isNull());
}

TEST(ToolbarIconsTest, LogoCarriesTheThemeForegroundAndTheAccent) {
    struct Case {
        bool dark;
        QRgb accent;
        const char* foreground;
        const char* ring;
    };
    // The accent loses its alpha and is written as six upper-case digits: 0x80ab00cd becomes
    // #AB00CD, and 0xFF00000A keeps its leading zeros as #00000A.
    for (const Case& c :
         {Case{true, 0xFF2196F3, "#F9FAFB", "#2196F3"}, Case{false, 0x80ab00cd, "#1F2937", "#AB00CD"},
          Case{false, 0xFF00000A, "#1F2937", "#00000A"}}) {
        const QString svg = getToolbarIconSvg(c.dark, c.accent);
        SCOPED_TRACE(svg.toStdString());
        EXPECT_TRUE(svg.contains(QStringLiteral(R"(xmlns="http://www.w3.org/2000/svg")")));
        EXPECT_TRUE(svg.contains(QStringLiteral(R"(viewBox="0 0 24 24" width="24" height="24")")));
        EXPECT_TRUE(svg.contains(QStringLiteral(R"(fill="none" stroke-width="1.6")")));
        EXPECT_EQ(svg.count(QStringLiteral("<path")), 2);
        EXPECT_EQ(svg.count(QStringLiteral(R"(stroke=")") + c.foreground), 2);
        // The closing quote is part of the search, so extra digits after the colour, such as an
        // alpha, would fail.
        EXPECT_TRUE(
            svg.contains(QStringLiteral(R"(<circle cx="12" cy="12" r="11" stroke=")") + c.ring + "\""));
        EXPECT_TRUE(QSvgRenderer(svg.toUtf8()).isValid());
    }
}

TEST(ToolbarIconsTest, EveryToolHasAGlyph) {
    EXPECT_EQ(toolbarIconForTool(DrawingTool::freehand), ToolbarIcon::pen);
    EXPECT_EQ(toolbarIconForTool(DrawingTool::screenshotRegion), ToolbarIcon::regionCapture);
    EXPECT_EQ(toolbarIconForTool(DrawingTool::blur), ToolbarIcon::privacy);
}

// Not a check: renders every glyph, dark on light and light on dark at 1x and 2x, into one
// sheet for a person to look at. INKVALE_ICON_SHEET=/tmp/icons.png ./inkvale_toolbar_tests
TEST(ToolbarIconsTest, ContactSheet) {
    const QByteArray path = qgetenv("INKVALE_ICON_SHEET");
    if (path.isEmpty())
        GTEST_SKIP() << "set INKVALE_ICON_SHEET to a PNG path to write the contact sheet";
    const int cell = 60;
    // One column more than there are icons, for the logo.
    const int count = toolbarIconCount + 1;
    QImage sheet(cell * count, cell * 4, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.fillRect(0, cell * 2, sheet.width(), cell * 2, QColor(0xFF2D2D2D));
    for (int i = 0; i < count; ++i) {
        // Rows 0 and 1 are for the light theme, 2 and 3 for the dark one; odd rows are at 2x. The
        // largest glyph is 24 * 2 = 48 pixels, which with the offset of 6 fits the 60-pixel cell.
        for (int row = 0; row < 4; ++row) {
            const bool dark = row >= 2;
            const qreal ratio = row % 2 ? 2 : 1;
            QPixmap pixmap;
            if (i < toolbarIconCount) {
                pixmap =
                    toolbarIconPixmap(allToolbarIcons()[i], QColor::fromRgb(dark ? 0xFFE0E0E0 : 0xFF616161),
                                      ratio == 2 ? 24 : 18, ratio == 2 ? 2 : 1);
            } else {
                // The logo comes as SVG text and not as a pixmap, so it is rendered here, at 48
                // pixels in all four rows.
                QSvgRenderer logo(getToolbarIconSvg(dark, 0xFF2196F3).toUtf8());
                QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter logoPainter(&image);
                logo.render(&logoPainter);
                pixmap = QPixmap::fromImage(image);
            }
            pixmap.setDevicePixelRatio(1); // the sheet shows device pixels one to one
            painter.drawPixmap(i * cell + 6, row * cell + 6, pixmap);
        }
    }
    painter.end();
    ASSERT_TRUE(sheet.save(QString::fromLocal8Bit(path)));
}

} // namespace
} // namespace inkvale
