#include "ui/interactive_text_widget.h"

#include "render/text_drawing.h"
#include "support/qt_printers.h"

#include <QMouseEvent>
#include <QPainter>
// Pointer input goes through the window, so it lands on whichever widget is under it, as a
// real click does, rather than on the widget the test names.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

inline void PrintTo(const QPointF& p, std::ostream* os) {
    *os << '(' << p.x() << ", " << p.y() << ')';
}

namespace inkvale {
namespace {

constexpr QRgb blue = 0xFF2050E0;
// Short enough to keep the tests quick, long enough for two clicks sent back to back.
constexpr int doubleTapMs = 80;

TextElement element(QPointF position, QString text = "Hi", double fontSize = 40) {
    return TextElement("1", std::move(text), position, blue, fontSize, 0);
}

QImage renderOf(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

QRect inkBounds(const QImage& image, int minAlpha = 128) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= minAlpha)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The canvas stand-in: it notes the presses that reach it.
class Canvas : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class InteractiveTextWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.resize(500, 300);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }

    InteractiveTextWidget* place(const TextElement& e) {
        widget = new InteractiveTextWidget(e, &canvas);
        widget->setDoubleTapInterval(doubleTapMs);
        widget->onSelect = [this] { ++selects; };
        widget->onEdit = [this] { ++edits; };
        widget->onEditStart = [this] { ++editStarts; };
        widget->onEditEnd = [this] { ++editEnds; };
        widget->onMove = [this](QPointF p) {
            moves.push_back(p);
            // As the canvas does: the element follows live, which moves the widget under the pointer.
            widget->setElement(widget->element().copyWith({.position = p}));
        };
        widget->show();
        return widget;
    }

    // Lets the double-tap interval run out, so any pending single tap is reported.
    static void waitPastDoubleTap() { QTest::qWait(doubleTapMs * 2); }

    Canvas canvas;
    InteractiveTextWidget* widget = nullptr;
    int selects = 0, edits = 0, editStarts = 0, editEnds = 0;
    std::vector<QPointF> moves;
};

// The glyphs sit at the element's position exactly, where the entry box typed them and where an
// exported picture draws them; the frame's room lies around them.
TEST_F(InteractiveTextWidgetTest, GlyphsSitAtThePositionWithRoomForTheFrameAround) {
    for (QPointF position : {QPointF(100, 50), QPointF(100.5, 50.25)}) {
        SCOPED_TRACE(position.x());
        place(element(position));
        EXPECT_EQ(widget->pos(), QPoint(96, 46));

        QImage expected(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        drawTextLine(painter, "Hi", position, QColor::fromRgba(blue), 40);
        painter.end();
        const QRect ink = inkBounds(renderOf(canvas));
        EXPECT_EQ(ink, inkBounds(expected));

        // The widget holds the text and its margin: four on every side of the line box.
        const QFontMetricsF metrics(annotationFont(40));
        EXPECT_NEAR(widget->width(), metrics.horizontalAdvance("Hi") + 8 + (position.x() - 100), 1.0);
        EXPECT_NEAR(widget->height(), metrics.height() + 8 + (position.y() - 50), 1.0);
        delete widget;
    }
}

TEST_F(InteractiveTextWidgetTest, ASelectedTextIsFramedInItsColour) {
    place(element({100, 50}));
    const QPoint edge(widget->width() / 2, 0);
    EXPECT_EQ(qAlpha(renderOf(*widget).pixel(edge)), 0);
    widget->setSelected(true);
    const QRgb framed = renderOf(*widget).pixel(edge);
    EXPECT_GT(qAlpha(framed), 60);
    EXPECT_LT(qAlpha(framed), 200);
    EXPECT_GT(qBlue(framed), qRed(framed));
}

TEST_F(InteractiveTextWidgetTest, ATapSelectsOnceTheDoubleTapTimeHasPassed) {
    place(element({100, 50}));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(selects, 0) << "a second tap may still follow";
    waitPastDoubleTap();
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(edits, 0);
    waitPastDoubleTap();
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(canvas.presses, 0) << "the canvas below must not start anything";
}

TEST_F(InteractiveTextWidgetTest, ADoubleTapEditsWithoutSelectingFirst) {
    place(element({100, 50}));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(21, 20));
    EXPECT_EQ(edits, 1);
    waitPastDoubleTap();
    EXPECT_EQ(selects, 0);
    EXPECT_EQ(edits, 1);

    // Two taps further apart in time are two selections.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
    waitPastDoubleTap();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
    waitPastDoubleTap();
    EXPECT_EQ(selects, 2);
    EXPECT_EQ(edits, 1);
}

TEST_F(InteractiveTextWidgetTest, ARealDoubleClickEdits) {
    // What Qt hands a widget for a double click: the second press arrives as a double-click event.
    place(element({100, 50}));
    const QPointF at(20, 20);
    const QPointF global = widget->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, at, global, Qt::LeftButton, held, {});
        QApplication::sendEvent(widget, &event);
    }
    waitPastDoubleTap();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(selects, 0);
}

TEST_F(InteractiveTextWidgetTest, ATapIsForgottenWhenTheToolChangesBeforeItCounts) {
    place(element({100, 50}));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(20, 20));
    widget->setInteractive(false);
    waitPastDoubleTap();
    EXPECT_EQ(selects, 0);
}

TEST_F(InteractiveTextWidgetTest, ASelectedTextIsDraggedByThePointersTravel) {
    place(element({100, 50}));
    widget->setSelected(true);
    // Pointer positions on the canvas: the widget moves under them as the element follows.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(120, 70));
    QTest::mouseMove(&canvas, QPoint(125, 72));
    EXPECT_EQ(editStarts, 0) << "a few pixels of jitter are not a drag";
    QTest::mouseMove(&canvas, QPoint(140, 80));
    QTest::mouseMove(&canvas, QPoint(170, 120));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(170, 120));

    EXPECT_EQ(editStarts, 1);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], QPointF(120, 60));
    EXPECT_EQ(moves[1], QPointF(150, 100));
    EXPECT_EQ(editEnds, 1);
    waitPastDoubleTap();
    EXPECT_EQ(selects, 0) << "a drag is not a tap";
    EXPECT_EQ(canvas.presses, 0);
}

TEST_F(InteractiveTextWidgetTest, AnUnselectedTextDoesNotMove) {
    place(element({100, 50}));
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(120, 70));
    QTest::mouseMove(&canvas, QPoint(160, 110));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(160, 110));
    waitPastDoubleTap();
    EXPECT_EQ(editStarts + editEnds + selects, 0);
    EXPECT_TRUE(moves.empty());
}

TEST_F(InteractiveTextWidgetTest, LosingInteractivityMidDragStillEndsTheDrag) {
    place(element({100, 50}));
    widget->setSelected(true);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(120, 70));
    QTest::mouseMove(&canvas, QPoint(160, 110));
    ASSERT_EQ(editStarts, 1);
    widget->setInteractive(false);
    EXPECT_EQ(editEnds, 1);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(160, 110));
    EXPECT_EQ(editEnds, 1);
}

TEST_F(InteractiveTextWidgetTest, WhenNotInteractiveThePointerReachesTheCanvas) {
    place(element({100, 50}));
    widget->setInteractive(false);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(120, 70));
    waitPastDoubleTap();
    EXPECT_EQ(canvas.presses, 1);
    EXPECT_EQ(selects, 0);

    widget->setInteractive(true);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(120, 70));
    waitPastDoubleTap();
    EXPECT_EQ(canvas.presses, 1);
    EXPECT_EQ(selects, 1);
}

TEST_F(InteractiveTextWidgetTest, AnElementThatCannotBeDrawnTakesNoRoom) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const TextElement& e : {element({nan, 10}), element({1e30, 10}), element({10, 10}, "Hi", nan),
                                 element({10, 10}, "Hi", -3), element({10, 10}, "Hi", inf)}) {
        place(e);
        EXPECT_TRUE(widget->geometry().isEmpty());
        EXPECT_TRUE(inkBounds(renderOf(canvas), 1).isEmpty());
        delete widget;
    }
    // Empty text draws nothing but keeps a box of its margin and one line, so it can be found.
    place(element({10, 10}, ""));
    EXPECT_EQ(widget->width(), 8);
    EXPECT_TRUE(inkBounds(renderOf(canvas), 1).isEmpty());
    // A font beyond any screen is drawn at the largest size text drawing allows.
    widget->setElement(element({10, 10}, "W", 1e9));
    EXPECT_GT(widget->height(), 1000);
}

} // namespace
} // namespace inkvale
