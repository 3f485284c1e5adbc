#include "ui/stroke_layer.h"

#include "render/render_test_helpers.h"

#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace inkvale;
using namespace inkvale::testing;

namespace {

constexpr qint64 nowUs = 1'700'000'000'000'000;
constexpr QRgb background = 0xFF336699;
constexpr QRgb red = 0xFFFF0000;

// What stands behind the layer on the canvas: a plain colour that notes the presses it gets.
class Backdrop : public QWidget {
public:
    Backdrop() {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor::fromRgba(background));
        setPalette(p);
        resize(200, 150);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Notes the paint events a widget receives, with the region of each, and its mouse presses.
class EventSpy : public QObject {
public:
    explicit EventSpy(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRegion> regions;
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

DrawingPainter frameWith(QList<Stroke> strokes, quint64 version,
                         std::optional<Stroke> current = std::nullopt) {
    return DrawingPainter(std::move(strokes), {}, std::move(current), version, nowUs);
}

class StrokeLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        layer = new StrokeLayer(&backdrop);
        layer->setGeometry(backdrop.rect());
        backdrop.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    }

    // Lets queued repaints happen and answers the regions painted meanwhile.
    QList<QRegion> paintsAfter(const std::function<void()>& change) {
        EventSpy spy(layer);
        QCoreApplication::processEvents();
        spy.regions.clear();
        change();
        QCoreApplication::processEvents();
        return spy.regions;
    }

    Backdrop backdrop;
    QPointer<StrokeLayer> layer;
};

TEST_F(StrokeLayerTest, ShowsTheStrokesOverWhatIsBehindIt) {
    layer->setFrame(frameWith({strokeOf(DrawingTool::freehand, {{20, 40}, {180, 40}}, 10, red)}, 1));
    QImage shot = backdrop.grab().toImage();
    EXPECT_EQ(shot.pixel(100, 40), red);
    EXPECT_EQ(shot.pixel(100, 100), background); // no background of its own

    // Hidden while the drawings are put away, and back as before when shown.
    layer->hide();
    EXPECT_EQ(backdrop.grab().toImage().pixel(100, 40), background);
    layer->show();
    EXPECT_EQ(backdrop.grab().toImage().pixel(100, 40), red);
}

// Through the widget (its window's backing store, the cached layer) a frame looks as painted
// straight onto the canvas behind.
TEST_F(StrokeLayerTest, LooksAsTheFramePaintedOverTheCanvas) {
    QList<QPointF> wave;
    for (int i = 0; i < 60; ++i)
        wave.append({10 + i * 3.0, 75 + 50 * std::sin(i * 0.2)});
    const DrawingPainter frame({strokeOf(DrawingTool::freehand, wave, 8, 0xFF1565C0),
                                strokeOf(DrawingTool::arrow, {{10, 140}, {190, 10}}, 4)},
                               {strokeOf(DrawingTool::laserPointer, {{20, 20}, {100, 60}, {180, 30}}, 10, red,
                                         StrokeCap::round, nowUs - 1'300'000)},
                               strokeOf(DrawingTool::highlighter, wave.mid(5, 40), 20, 0xFFFFEB3B), 1, nowUs);
    layer->setFrame(frame);
    QImage expected = blankImage(backdrop.size(), 1, background);
    {
        QPainter painter(&expected);
        frame.paint(painter, QSizeF(backdrop.size()));
    }
    EXPECT_LE(maxChannelDifference(backdrop.grab().toImage(), expected), 2);
}

// A large drawing's layer is built a piece per repaint (here the fewest strokes each time): the
// layer goes on by itself until every stroke shows, with nothing else changing.
TEST(StrokeLayerPieces, BuildsALargeDrawingAPiecePerFrameUntilItAllShows) {
    Backdrop backdrop;
    auto* layer = new StrokeLayer(&backdrop, 0);
    layer->setGeometry(backdrop.rect());
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
    QList<Stroke> many;
    for (int i = 0; i < 80; ++i)
        many.append(strokeOf(DrawingTool::freehand, {{5.0 + i * 2, 10.0}, {5.0 + i * 2, 140.0}}, 2, red));
    EventSpy paints(layer);
    layer->setFrame(frameWith(many, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !layer->isBuilding(); }, 5000));
    EXPECT_GT(paints.regions.size(), 2) << "in pieces, not at once";
    QImage expected = blankImage(backdrop.size(), 1, background);
    {
        QPainter painter(&expected);
        frameWith(many, 1).paint(painter, QSizeF(backdrop.size()));
    }
    EXPECT_LE(maxChannelDifference(backdrop.grab().toImage(), expected), 2);
}

TEST_F(StrokeLayerTest, PressesGoThroughToTheCanvasBehind) {
    layer->setFrame(frameWith({strokeOf(DrawingTool::freehand, {{20, 40}, {180, 40}}, 10, red)}, 1));
    EventSpy spy(layer);
    QTest::mouseClick(backdrop.windowHandle(), Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(backdrop.presses, 1);
    EXPECT_EQ(spy.presses, 0); // not even offered to the layer first
}

TEST_F(StrokeLayerTest, RepaintsOnlyWhenTheDrawingChanged) {
    const Stroke stroke = strokeOf(DrawingTool::freehand, {{20, 40}, {180, 40}}, 10, red);
    layer->setFrame(frameWith({stroke}, 1));
    EXPECT_TRUE(paintsAfter([&] { layer->setFrame(frameWith({stroke}, 1)); }).isEmpty());
    EXPECT_FALSE(paintsAfter([&] { layer->setFrame(frameWith({}, 2)); }).isEmpty());
    EXPECT_EQ(layer->frame().version(), 2u);
}

// While the pen moves only the stroke in progress changes, and only its area is repainted.
TEST_F(StrokeLayerTest, RepaintsOnlyTheAreaThatChanged) {
    const Stroke finished = strokeOf(DrawingTool::freehand, {{20, 120}, {180, 120}}, 10, red);
    layer->setFrame(frameWith({finished}, 1, strokeOf(DrawingTool::freehand, {{20, 20}, {40, 30}}, 4)));
    const QList<QRegion> painted = paintsAfter([&] {
        layer->setFrame(
            frameWith({finished}, 2, strokeOf(DrawingTool::freehand, {{20, 20}, {40, 30}, {60, 25}}, 4)));
    });
    ASSERT_FALSE(painted.isEmpty());
    QRegion all;
    for (const QRegion& r : painted)
        all += r;
    EXPECT_TRUE(QRect(0, 0, 80, 50).contains(all.boundingRect()));
    // What was painted shows both the finished stroke's layer and the new segment.
    const QImage shot = backdrop.grab().toImage();
    EXPECT_EQ(qAlpha(shot.pixel(55, 26)), 255);
    EXPECT_EQ(shot.pixel(55, 26) & 0xFFFFFF, 0u);
    EXPECT_EQ(shot.pixel(100, 120), red);
}

} // namespace
