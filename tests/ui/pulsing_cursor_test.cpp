#include "ui/pulsing_cursor.h"

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace inkvale {
namespace {

constexpr QRgb red = 0xFFDC2626;
// The middle of the 400 x 300 canvas, so a 60 pixel walk along either axis stays inside it; whole
// numbers keep toPoint() exact.
const QPointF centre(200, 150);

// The ease-out written out by hand: the cubic Bézier from (0, 0) to (1, 1) with control points
// (0, 0) and (0.58, 1), solved for x by bisection.
double easeOut(double x) {
    // The control point at (0, 0) adds nothing, which leaves two of the four Bézier terms. At s =
    // 0.5 this gives x = 0.3425 and by gives 0.5: half the way is done after about a third of the
    // time.
    auto bx = [](double s) { return 3 * (1 - s) * s * s * 0.58 + s * s * s; };
    auto by = [](double s) { return 3 * (1 - s) * s * s + s * s * s; };
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (bx(mid) < x ? lo : hi) = mid;
    }
    return by((lo + hi) / 2);
}

// The ring alone, on a transparent image the size of the canvas.
QImage renderRing(QWidget& ring) {
    QImage image(ring.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's background out, so the alpha
    // read later belongs to the ring and its glow.
    ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How far from the centre, along one axis, the ring is strongest; and how strong.
struct Peak {
    // Stays -1 when the line is fully transparent, so a missing ring fails the distance checks.
    int distance = -1;
    int alpha = 0;
};
Peak peakAlong(const QImage& image, QPoint from, QPoint step) {
    Peak peak;
    for (int d = 0; d < 60; ++d) {
        const QPoint p = from + step * d;
        if (!image.rect().contains(p))
            break;
        const int a = qAlpha(image.pixel(p));
        if (a > peak.alpha)
            peak = {d, a};
    }
    return peak;
}

bool fullyTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

class PulsingCursorTest : public ::testing::Test {
protected:
    // The ring is shown while its parent is still hidden, so it becomes visible together with
    // canvas.show().
    PulsingCursorTest() {
        canvas.resize(400, 300);
        ring = new PulsingCursor(&canvas);
        ring->setPosition(centre);
        ring->setColor(red);
        ring->show();
    }

    QWidget canvas;
    PulsingCursor* ring;
};

TEST_F(PulsingCursorTest, CoversItsParentAndTakesNoInput) {
    EXPECT_EQ(ring->geometry(), canvas.rect());
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Qt holds back the resize event of a hidden widget, so the canvas is shown before its size
    // changes.
    canvas.show();
    canvas.resize(640, 480);
    EXPECT_EQ(ring->geometry(), QRect(0, 0, 640, 480));
}

TEST_F(PulsingCursorTest, FollowsTheEaseOutCurveThroughThePeriod) {
    // At 500 ms the curve gives about 0.685, so the scale is about 1.185 and the opacity about
    // 0.189.
    for (int ms : {0, 100, 250, 500, 750, 900}) {
        SCOPED_TRACE(ms);
        ring->setAnimationTimeForTest(ms);
        const double eased = easeOut(ms / 1000.0);
        EXPECT_NEAR(ring->scale(), 0.5 + eased, 1e-3);
        EXPECT_NEAR(ring->opacity(), 0.6 * (1 - eased), 1e-3);
    }
}

TEST_F(PulsingCursorTest, StartsSmallAndStrongGrowsAndFadesThenStartsAgain) {
    ring->setAnimationTimeForTest(0);
    EXPECT_DOUBLE_EQ(ring->scale(), 0.5);
    EXPECT_DOUBLE_EQ(ring->opacity(), 0.6);
    QImage image = renderRing(*ring);
    // Radius 8 in every direction around the pointer, at about 0.6 alpha (the faint glow on top
    // adds a little).
    const QPoint c = centre.toPoint();
    for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        const Peak peak = peakAlong(image, c, step);
        EXPECT_NEAR(peak.distance, 8, 1);
        // 0.6 * 255 is 153; the range leaves a little room below for smoothing and more above for
        // the glow.
        EXPECT_GE(peak.alpha, 150);
        EXPECT_LE(peak.alpha, 180);
    }
    const QColor hue = QColor::fromRgba(image.pixel(c + QPoint(8, 0)));
    EXPECT_NEAR(hue.hslHueF(), QColor::fromRgba(red).hslHueF(), 0.02);

    // Half-way through the ring is bigger and fainter.
    ring->setAnimationTimeForTest(500);
    image = renderRing(*ring);
    const Peak half = peakAlong(image, c, QPoint(1, 0));
    EXPECT_NEAR(half.distance, 16 * ring->scale(), 1);
    EXPECT_LT(half.alpha, 120);

    // At the very end: radius 24, nothing left to see.
    ring->setAnimationTimeForTest(999);
    EXPECT_NEAR(16 * ring->scale(), 24, 0.01);
    // The curve arrives flat at (1, 1), so 1 ms before the end the opacity is already about a
    // millionth, far below one alpha step of 1/255.
    EXPECT_NEAR(ring->opacity(), 0, 0.001);
    EXPECT_TRUE(fullyTransparent(renderRing(*ring)));

    // The next period starts over at radius 8.
    ring->setAnimationTimeForTest(1000);
    EXPECT_DOUBLE_EQ(ring->scale(), 0.5);
    EXPECT_DOUBLE_EQ(ring->opacity(), 0.6);
    EXPECT_NEAR(peakAlong(renderRing(*ring), c, QPoint(1, 0)).distance, 8, 1);
}

TEST_F(PulsingCursorTest, EachAppearanceStartsAFreshPeriod) {
    canvas.show();
    EXPECT_TRUE(ring->isAnimating());
    // 600 ms is well into the period, so a ring that merely carried on would fail the scale check
    // below.
    ring->setAnimationTimeForTest(600);
    ring->hide();
    EXPECT_FALSE(ring->isAnimating());
    ring->show();
    EXPECT_TRUE(ring->isAnimating());
    EXPECT_DOUBLE_EQ(ring->scale(), 0.5);
    EXPECT_DOUBLE_EQ(ring->opacity(), 0.6);
}

TEST_F(PulsingCursorTest, PulsesWhileShown) {
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    // The scale passes 0.6 about 60 ms into a period. The second wait catches an animation that
    // moves once and then stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring->scale() > 0.6; }, 1000));
    const double grown = ring->scale();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ring->scale() > grown; }, 1000)) << "and keeps going";
}

TEST(PulsingCursorRestTest, RestsInItsStartingLookWhileThePointerIsStillAndPulsesAgainWhenItMoves) {
    qint64 nowUs = 1'000'000;
    QWidget canvas;
    canvas.resize(400, 300);
    auto* ring = new PulsingCursor(&canvas, [&] { return nowUs; });
    ring->setColor(red);
    ring->setPosition(centre);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const auto at = [&](qint64 ms) {
        nowUs = 1'000'000 + ms * 1000;
        QTest::qWait(60); // a few frames go by at that moment
    };

    at(1'500);
    EXPECT_TRUE(ring->isAnimating()) << "still within two seconds of the pointer's arrival";
    EXPECT_GT(ring->scale(), 1.0);
    at(1'990);
    EXPECT_TRUE(ring->isAnimating()) << "the period in which it went still runs to its end";
    at(2'010);
    EXPECT_FALSE(ring->isAnimating());
    EXPECT_DOUBLE_EQ(ring->scale(), 0.5);
    EXPECT_DOUBLE_EQ(ring->opacity(), 0.6);

    // At rest nothing is repainted, however long the pointer stays.
    int paints = 0;
    struct Count : QObject {
        int& n;
        explicit Count(int& n) : n(n) {}
        bool eventFilter(QObject*, QEvent* e) override {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } count(paints);
    ring->installEventFilter(&count);
    at(30'000);
    EXPECT_EQ(paints, 0);

    // A move starts a fresh period from the same look, which rests two seconds after the last
    // move, at the end of a period.
    ring->setPosition(centre + QPointF(5, 0));
    EXPECT_TRUE(ring->isAnimating());
    at(30'300);
    EXPECT_GT(ring->scale(), 0.6);
    ring->setPosition(centre + QPointF(9, 0)); // 0.3 s into its period: rests at 3 s into it
    at(32'900);
    EXPECT_TRUE(ring->isAnimating());
    at(33'010);
    EXPECT_FALSE(ring->isAnimating());
    ring->removeEventFilter(&count);
}

// Whole images are compared, so alpha 0x80 or 0x00 in the colour must not change one pixel.
TEST_F(PulsingCursorTest, TakesTheColoursHueButNeverItsAlpha) {
    ring->setAnimationTimeForTest(200);
    const QImage opaque = renderRing(*ring);
    ring->setColor(0x80DC2626);
    EXPECT_EQ(renderRing(*ring), opaque);
    ring->setColor(0x00DC2626);
    EXPECT_EQ(renderRing(*ring), opaque);
}

// The images of a new colour are made while the program is idle, before the pointer arrives:
// a whole period of the pulse then makes none.
TEST_F(PulsingCursorTest, ImagesForTheWholePulseAreMadeBeforeThePointerComes) {
    ring->hide();
    ring->setColor(0xFF2E7D32);
    EXPECT_TRUE(ring->isPreparingImages());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ring->isPreparingImages(); }, 5000));
    // The count belongs to the class, so images made by earlier tests may be in it; the difference
    // is what matters.
    const int made = PulsingRingPainter::imagesMade();
    ring->show();
    for (int ms = 0; ms < PulsingCursor::periodMs; ms += 7) {
        ring->setAnimationTimeForTest(ms);
        renderRing(*ring);
    }
    EXPECT_EQ(PulsingRingPainter::imagesMade(), made);
}

TEST(PulsingRingPainterTest, RepaintsWhenAnyOfItsFourInputsChanged) {
    const PulsingRingPainter base{QPointF(10, 20), QColor(red), 0.75, 0.4};
    EXPECT_FALSE(base.shouldRepaint(base));
    struct Case {
        const char* what;
        PulsingRingPainter next;
    };
    const Case cases[] = {
        {"moved", {QPointF(11, 20), QColor(red), 0.75, 0.4}},
        {"recoloured", {QPointF(10, 20), QColor(0xFF1F4ED8), 0.75, 0.4}},
        {"grown", {QPointF(10, 20), QColor(red), 0.76, 0.4}},
        {"faded", {QPointF(10, 20), QColor(red), 0.75, 0.39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.next.shouldRepaint(base));
    }
}

TEST(PulsingRingPainterTest, PaintsNothingOutsideItsBounds) {
    // The widget repaints only bounds(), so the glow must never reach past it.
    for (double scale : {0.5, 1.0, 1.5}) {
        SCOPED_TRACE(scale);
        // The fractional centre tests rounding at the edges, and opacity 1.0 makes the glow
        // stronger than the 0.6 the pulse starts with.
        const PulsingRingPainter ring{QPointF(100.5, 80.25), QColor(red), scale, 1.0};
        QImage image(200, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ring.paint(painter);
        painter.end();
        const QRect bounds = ring.bounds();
        // 2 * 42 + 2 gives at most 86 pixels, so the repainted square stays small.
        EXPECT_LE(bounds.width(), 2 * (24 + 3 + 12 + 3) + 2);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!bounds.contains(x, y)) {
                    ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
                }
            }
        }
    }
}

// Records the rectangles a widget is asked to repaint.
class PaintRecorder : public QObject {
public:
    std::vector<QRect> painted;
    // Runs before the widget handles the event; returning false lets it paint as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
        return false;
    }
};

TEST_F(PulsingCursorTest, AnimationFrameRepaintsOnlyAroundTheRing) {
    canvas.resize(1200, 800);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    ring->setAnimationTimeForTest(0);
    QTest::qWait(50); // let the first full paint go by

    PaintRecorder canvasPaints, ringPaints;
    canvas.installEventFilter(&canvasPaints);
    ring->installEventFilter(&ringPaints);
    ring->setAnimationTimeForTest(300);
    for (int i = 0; i < 100 && ringPaints.painted.empty(); ++i)
        QTest::qWait(5);

    ASSERT_FALSE(ringPaints.painted.empty());
    // The square covers 150 to 249 across and 100 to 199 down, which holds the 86 pixels the
    // bounds may take.
    const QRect around = QRect(centre.toPoint() - QPoint(50, 50), QSize(100, 100));
    for (const QRect& r : ringPaints.painted)
        EXPECT_TRUE(around.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    // The canvas beneath repaints the same small square, never the whole window.
    for (const QRect& r : canvasPaints.painted)
        EXPECT_TRUE(around.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    canvas.removeEventFilter(&canvasPaints);
    ring->removeEventFilter(&ringPaints);
}

} // namespace
} // namespace inkvale
