// Annotations drawn onto a desktop still: the stretch from logical pixels onto the image's
// pixels, privacy regions as the blur of the whole desktop inside their rectangles, the order
// of the layers, and inputs that must draw nothing rather than fail.
#include "render/annotation_compositor.h"

#include "render/gaussian_blur.h"
#include "render/privacy_mask.h"
#include "render/text_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace inkvale::test {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr QRgb red = 0xFFFF0000;
constexpr QRgb green = 0xFF00C000;
constexpr QRgb black = 0xFF000000;

// An opaque desktop full of fine detail, so that any blur, tint or shift shows in its pixels.
QImage noisyDesktop(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000 | (random.generate() & 0xFFFFFF);
    }
    return image;
}

// The blur of an opaque desktop where the image has pixels only: each blurred pixel over the
// share of the kernel that fell on the image (its alpha, since nothing of the desktop is
// transparent). Near an edge it stays opaque instead of fading.
QImage blurOfWhatIsThere(const QImage& desktop, double sigma) {
    QImage blurred = gaussianBlurred(desktop, sigma).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < blurred.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(blurred.scanLine(y));
        for (int x = 0; x < blurred.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 255);
    }
    return blurred;
}

QImage plainDesktop(int width, int height, QRgb color = 0xFFFFFFFF) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

Stroke stroke(std::initializer_list<QPointF> points, double width, QRgb color = red,
              DrawingTool tool = DrawingTool::line, StrokeCap cap = StrokeCap::butt) {
    QList<DrawingPoint> samples;
    for (QPointF p : points)
        samples.append({p, 1'700'000'000'000'000LL});
    return Stroke(samples, color, width, cap, tool);
}

TextElement text(const QString& content, QPointF position, double size, QRgb color = black) {
    return TextElement(QStringLiteral("1"), content, position, color, size, 0);
}

BlurRegion region(EdgeRect rect, double sigma) {
    return BlurRegion{QStringLiteral("r"), rect, {sigma}};
}

int maxDifference(const QImage& a, const QImage& b, const QRect& area) {
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// Everything outside `inside` is the desktop exactly.
void expectUntouchedOutside(const QImage& result, const QImage& desktop, const QRect& inside) {
    const QImage pd = desktop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int changed = 0;
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            if (!inside.contains(x, y) && result.pixel(x, y) != pd.pixel(x, y))
                ++changed;
        }
    }
    EXPECT_EQ(changed, 0) << "pixels changed outside the region";
}

// The rectangle around every pixel that differs from `background`.
QRect inkBounds(const QImage& image, QRgb background) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(AnnotationCompositorTest, ReturnsTheDesktopUnchangedWhenNothingIsToBeDrawn) {
    const QImage desktop = noisyDesktop(64, 48);
    AnnotationSnapshot drawn;
    drawn.strokes = {stroke({{5, 5}, {40, 30}}, 4)};
    drawn.textElements = {text(QStringLiteral("Hi"), {10, 10}, 20)};
    drawn.blurRegions = {region({0, 0, 30, 30}, 3)};
    AnnotationSnapshot hidden = drawn;
    hidden.drawingsVisible = false;

    const struct {
        const char* name;
        AnnotationSnapshot annotations;
        QSizeF totalSize;
    } cases[] = {
        {"drawings hidden", hidden, {64, 48}},
        {"nothing drawn", AnnotationSnapshot{}, {64, 48}},
        {"zero logical width", drawn, {0, 48}},
        {"negative logical height", drawn, {64, -1}},
        {"logical size not a number", drawn, {nan, 48}},
        {"logical size infinite", drawn, {64, inf}},
        {"logical size so small the stretch is infinite", drawn, {1e-320, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage result = compositeAnnotationsOnDesktop(desktop, c.annotations, c.totalSize);
        EXPECT_EQ(result, desktop);
    }
}

// A 3840x2160 still of a 1920x1080 desktop: logical coordinates and widths double.
TEST(AnnotationCompositorTest, StretchesLogicalPixelsOntoTheImagesPixels) {
    const QImage desktop = plainDesktop(3840, 2160);
    AnnotationSnapshot annotations;
    annotations.strokes = {stroke({{100, 100}, {200, 100}}, 4)};
    const QImage result = compositeAnnotationsOnDesktop(desktop, annotations, {1920, 1080});

    ASSERT_EQ(result.size(), desktop.size());
    // From (200, 200) to (400, 200) with a butt cap, 8 pixels wide.
    EXPECT_EQ(inkBounds(result, 0xFFFFFFFF), QRect(QPoint(200, 196), QPoint(399, 203)));
    EXPECT_EQ(result.pixel(300, 200), red);
}

TEST(AnnotationCompositorTest, DesktopPixelRatioDoesNotStretchTwice) {
    QImage desktop = plainDesktop(400, 300);
    AnnotationSnapshot annotations;
    annotations.strokes = {stroke({{50, 50}, {100, 50}}, 4)};
    const QImage plain = compositeAnnotationsOnDesktop(desktop, annotations, {200, 150});
    desktop.setDevicePixelRatio(2);
    const QImage scaled = compositeAnnotationsOnDesktop(desktop, annotations, {200, 150});

    EXPECT_EQ(scaled.devicePixelRatio(), 2);
    EXPECT_EQ(maxDifference(scaled, plain, scaled.rect()), 0);
}

// A region shows the blur of the whole desktop (sigma stretched with the image) inside its
// rectangle, with square corners and no tint, and leaves every other pixel alone.
TEST(AnnotationCompositorTest, RegionShowsTheDesktopsBlurOnlyInsideItsRectangle) {
    const QImage desktop = noisyDesktop(1200, 700);
    const QSizeF logical(600, 350); // twice as many pixels each way
    const struct {
        const char* name;
        EdgeRect rect;
        double sigma;
        QRect pixels; // the rectangle in image pixels, cut to the image
        int tolerance;
    } cases[] = {
        // Blurred at full resolution, which must match one blur of the whole image.
        {"stored back to front", {150, 140, 50, 40}, 3, QRect(QPoint(100, 80), QPoint(299, 279)), 1},
        {"past the image's corner", {-20, -30, 60, 45}, 2, QRect(QPoint(0, 0), QPoint(119, 89)), 1},
        {"wider than one tile of work", {10, 10, 590, 340}, 2, QRect(QPoint(20, 20), QPoint(1179, 679)), 1},
        // A wide blur is worked out on a reduced copy; it must still look the same.
        {"wide sigma", {100, 50, 400, 300}, 15, QRect(QPoint(200, 100), QPoint(799, 599)), 3},
        // Weighed where the kernel left the image, a step of the reduced copy's rounding grows up
        // to fourfold at a corner.
        {"wide sigma at the image's edge",
         {300, 0, 600, 200},
         12,
         QRect(QPoint(600, 0), QPoint(1199, 399)),
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationSnapshot annotations;
        annotations.blurRegions = {region(c.rect, c.sigma)};
        const QImage result = compositeAnnotationsOnDesktop(desktop, annotations, logical);

        // The whole desktop blurred in its place inside the rectangle, opaque to the image's edges.
        QImage expected = desktop;
        {
            QPainter p(&expected);
            p.setClipRect(c.pixels);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, blurOfWhatIsThere(desktop, c.sigma * 2));
        }
        ASSERT_EQ(result.size(), desktop.size());
        expectUntouchedOutside(result, desktop, c.pixels);
        EXPECT_LE(maxDifference(result, expected, c.pixels), c.tolerance);
        // Square corners: the corner pixels are blurred as much as any other.
        for (QPoint corner :
             {c.pixels.topLeft(), c.pixels.topRight(), c.pixels.bottomLeft(), c.pixels.bottomRight()})
            EXPECT_LE(maxDifference(result, expected, QRect(corner, QSize(1, 1))), c.tolerance);
    }
}

TEST(AnnotationCompositorTest, ASolidRegionIsAnOpaqueFillWithSquareCorners) {
    const QImage desktop = noisyDesktop(400, 300);
    AnnotationSnapshot annotations;
    annotations.blurRegions = {BlurRegion{QStringLiteral("s"), {50, 40, 150, 90}, {15, PrivacyStyle::solid}}};
    const QImage result = compositeAnnotationsOnDesktop(desktop, annotations, QSizeF(200, 150));
    const QRect pixels(QPoint(100, 80), QPoint(299, 179));
    expectUntouchedOutside(result, desktop, pixels);
    for (QPoint p : {pixels.topLeft(), pixels.center(), pixels.bottomRight()})
        EXPECT_EQ(result.pixel(p), PrivacyMaskLook::solid);
}

TEST(AnnotationCompositorTest, RegionEdgesBetweenPixelsAreAntiAliased) {
    const QImage desktop = noisyDesktop(200, 100);
    AnnotationSnapshot annotations;
    annotations.blurRegions = {region({20.25, 10, 80, 90}, 2)}; // left edge at x = 20.5 pixels
    const QImage result = compositeAnnotationsOnDesktop(desktop, annotations, {100, 50});
    const QImage blurred = gaussianBlurred(desktop, 4);

    // Rows well away from the image's edges, where the blur is opaque.
    for (int y = 30; y <= 80; y += 10) {
        SCOPED_TRACE(y);
        const QRgb edge = result.pixel(40, y);
        const QRgb sharp = desktop.pixel(40, y), soft = blurred.pixel(40, y);
        // Half covered: half the desktop, half its blur.
        EXPECT_NEAR(qRed(edge), (qRed(sharp) + qRed(soft)) / 2.0, 2);
        EXPECT_NEAR(qGreen(edge), (qGreen(sharp) + qGreen(soft)) / 2.0, 2);
        EXPECT_EQ(result.pixel(39, y), desktop.pixel(39, y));
        EXPECT_EQ(result.pixel(41, y), blurred.pixel(41, y));
    }
}

TEST(AnnotationCompositorTest, TextSitsAtItsPositionWithoutAnInset) {
    const QImage desktop = plainDesktop(800, 600);
    AnnotationSnapshot annotations;
    annotations.textElements = {text(QStringLiteral("H"), {50, 25}, 20)};
    const QImage result = compositeAnnotationsOnDesktop(desktop, annotations, {400, 300});

    // The glyph as the font places it below a line box whose top is at the position, twice the size.
    const QFont font = annotationFont(40);
    const QFontMetricsF metrics(font);
    const QRectF glyph =
        metrics.tightBoundingRect(QStringLiteral("H")).translated(100, 50 + metrics.ascent());
    const QRect ink = inkBounds(result, 0xFFFFFFFF);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.left(), glyph.left(), 2);
    EXPECT_NEAR(ink.top(), glyph.top(), 2);
    EXPECT_NEAR(ink.right() + 1, glyph.right(), 2);
    EXPECT_NEAR(ink.bottom() + 1, glyph.bottom(), 2);
}

// Regions, then strokes, then texts, whatever the order of the lists in the snapshot.
TEST(AnnotationCompositorTest, StrokesCoverRegionsAndTextsCoverStrokes) {
    const QImage desktop = noisyDesktop(400, 200);
    AnnotationSnapshot annotations;
    annotations.textElements = {text(QStringLiteral("HH"), {100, 60}, 60)};
    annotations.strokes = {stroke({{20, 100}, {380, 100}}, 80, green)};
    annotations.blurRegions = {region({0, 0, 400, 200}, 4)};
    const QImage result = compositeAnnotationsOnDesktop(desktop, annotations, {400, 200});

    EXPECT_EQ(result.pixel(30, 100), green);                // the stroke over the region
    EXPECT_NE(result.pixel(10, 10), desktop.pixel(10, 10)); // the region itself is there
    int textPixels = 0;
    for (int y = 60; y < 140; ++y) {
        for (int x = 100; x < 250; ++x)
            textPixels += result.pixel(x, y) == black ? 1 : 0;
    }
    EXPECT_GT(textPixels, 100) << "the text is hidden under the stroke";
}

// Inputs no desktop can show: each draws nothing at all (a laser trail never belongs in a
// still) or, where a little of it can be drawn, neither crashes nor hangs.
TEST(AnnotationCompositorTest, ElementsThatCannotBeShownDrawNothing) {
    const QImage desktop = noisyDesktop(120, 80);
    const struct {
        const char* name;
        AnnotationSnapshot annotations;
    } cases[] = {
        {"laser stroke", {true, {stroke({{10, 10}, {100, 60}}, 6, red, DrawingTool::laserPointer)}, {}, {}}},
        {"stroke of no number", {true, {stroke({{nan, 10}, {100, nan}}, 6)}, {}, {}}},
        {"stroke of no width", {true, {stroke({{10, 10}, {100, 60}}, nan)}, {}, {}}},
        {"empty text", {true, {}, {text(QString(), {10, 10}, 20)}, {}}},
        {"text of no size", {true, {}, {text(QStringLiteral("x"), {10, 10}, nan)}, {}}},
        {"text of infinite size", {true, {}, {text(QStringLiteral("x"), {10, 10}, inf)}, {}}},
        {"text nowhere", {true, {}, {text(QStringLiteral("x"), {nan, 10}, 20)}, {}}},
        {"region with no corners", {true, {}, {}, {region({nan, 0, 50, nan}, 4)}}},
        {"region off the image", {true, {}, {}, {region({500, 500, 900, 900}, 4)}}},
        {"region of no width", {true, {}, {}, {region({30, 10, 30, 60}, 4)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage result = compositeAnnotationsOnDesktop(desktop, c.annotations, {120, 80});
        ASSERT_EQ(result.size(), desktop.size());
        EXPECT_EQ(maxDifference(result, desktop, desktop.rect()), 0);
    }
}

TEST(AnnotationCompositorTest, AbsurdValuesNeitherCrashNorHang) {
    const QImage desktop = noisyDesktop(1000, 800);
    const double huge = 1e300;
    AnnotationSnapshot annotations;
    annotations.strokes = {
        stroke({{-huge, -huge}, {huge, huge}}, 4),
        stroke({{0, 0}, {1e6, 1e6}}, huge, red, DrawingTool::freehand, StrokeCap::round),
        stroke({{-1e6, 5}, {1e6, 5}, {5, 1e6}}, 1e5, red, DrawingTool::freehand),
        stroke({{1, 1}, {1e6, 1e6}}, 3, red, DrawingTool::ellipse),
        stroke({{0.5, 0.5}, {1e6, 0.7}}, 2, red, DrawingTool::arrow),
    };
    annotations.textElements = {text(QStringLiteral("big"), {0.1, 0.1}, huge),
                                text(QStringLiteral("far"), {huge, -huge}, 30),
                                text(QString(100000, QLatin1Char('W')), {0, 0.5}, 4000)};
    annotations.blurRegions = {region({-huge, -huge, huge, huge}, huge), region({0, 0, inf, inf}, inf),
                               region({0, 0, 1, 1}, nan), region({0, 0, 0.5, 0.5}, -5),
                               region({0.2, 0.2, 0.8, 0.8}, 1e-300)};
    // A tiny logical desktop stretched onto many pixels multiplies every coordinate.
    for (QSizeF logical : {QSizeF(1000, 800), QSizeF(1, 1)}) {
        SCOPED_TRACE(logical.width());
        const QImage result = compositeAnnotationsOnDesktop(desktop, annotations, logical);
        EXPECT_EQ(result.size(), desktop.size());
    }
}

} // namespace
} // namespace inkvale::test
