/*
 * Checks a colour picking dialog that answers through a coroutine, together with the wheel inside
 * it. pickInto() awaits the dialog and stores its answer in the fixture's outcome; open() starts
 * such a pick and looks up the dialog it showed. The tests then work the hex field, the wheel or
 * the buttons, and answer() runs the event loop until the outcome is there. The last tests need no
 * dialog: they check the wheel's geometry and how it remembers a hue.
 */
#include "ui/toolbar/color_picker_dialog.h"

#include "ui/toolbar/color_wheel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace inkvale {
namespace {

// The colour each pick starts from, and so the value expected wherever an input must change
// nothing.
constexpr QRgb red = 0xFFDC2626;

using Outcome = std::optional<std::optional<QRgb>>; // outer: the dialog has answered

// Writes through a pointer, which must stay valid until the dialog has answered. A dismissed
// dialog yields an empty inner optional, but the assignment still fills the outer one, so "no
// colour" differs from "no answer yet".
QCoro::Task<> pickInto(QWidget* parent, QRgb current, ToolbarLook look, Outcome* out) {
    *out = co_await showToolbarColorPickerDialog(parent, current, look);
}

class ColorPickerDialogTest : public ::testing::Test {
protected:
    // The returned task is dropped here. A QCoro coroutine starts at once and runs on without its
    // task object, so the pick stays open for the test body.
    ColorPickerDialogTest() { open(); }

    // Starts a pick and finds its dialog.
    QCoro::Task<> open() {
        outcome.reset();
        QCoro::Task<> task = pickInto(parent.get(), red, {}, &outcome);
        dialog = nullptr;
        // A dialog dismissed earlier may still be among the parent's children, so only a visible
        // one is taken. If none is found the pointer stays null.
        for (auto* candidate : parent->findChildren<ColorPickerDialog*>())
            if (candidate->isVisible())
                dialog = candidate;
        return task;
    }

    void type(const QString& text) {
        // The field holds six characters and starts out full, so the old text must be selected for
        // the new one to replace it.
        dialog->hexEdit()->selectAll();
        QTest::keyClicks(dialog->hexEdit(), text);
    }
    // The coroutine may resume only when events are processed, hence the wait. On a timeout this
    // records a failure and returns the same empty value as a cancelled pick.
    std::optional<QRgb> answer() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 1000));
        return outcome.value_or(std::nullopt);
    }

    Outcome outcome; // outlives the parent: a dialog taken away with it still answers
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    ColorPickerDialog* dialog = nullptr;
};

TEST_F(ColorPickerDialogTest, StartsAtTheCurrentColourAndWaitsWithoutBlocking) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->hexEdit()->text(), "DC2626");
    EXPECT_EQ(dialog->wheel()->color(), red);
    EXPECT_GE(dialog->width(), 280);
    EXPECT_LE(dialog->width(), 320);
    EXPECT_GE(dialog->height(), 320);
    EXPECT_FALSE(outcome.has_value()); // we got here, so nothing blocked
    dialog->reject();
}

TEST_F(ColorPickerDialogTest, SixHexDigitsThenSelectGiveAnOpaqueColour) {
    type("00FF00");
    EXPECT_EQ(dialog->wheel()->color(), 0xFF00FF00u); // the wheel follows the field
    QTest::mouseClick(dialog->selectButton(), Qt::LeftButton);
    EXPECT_EQ(answer(), 0xFF00FF00u);
}

// Each text breaks the rule in its own way: too few digits, letters that are not hex, and a "#"
// that leaves only five digits.
TEST_F(ColorPickerDialogTest, AnythingButSixHexDigitsChangesNothing) {
    for (const char* typed : {"00FF0", "00GG00", "#00FF0"}) {
        type(QString::fromLatin1(typed));
        QTest::keyClick(dialog->hexEdit(), Qt::Key_Return);
        EXPECT_EQ(dialog->workingColor(), red) << typed;
        EXPECT_TRUE(dialog->isVisible()) << typed; // Enter submits the field, not the dialog
    }
    QTest::mouseClick(dialog->selectButton(), Qt::LeftButton);
    EXPECT_EQ(answer(), red);
}

TEST_F(ColorPickerDialogTest, EnterDropsHashesBeforeReading) {
    type("1F#4ED");
    QTest::keyClick(dialog->hexEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->workingColor(), red); // five digits once the "#" is gone
    dialog->hexEdit()->setText("#1F4ED");
    QTest::keyClicks(dialog->hexEdit(), "8"); // refused: the field holds six characters
    dialog->hexEdit()->setText("1F4ED8");
    QTest::keyClick(dialog->hexEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog->workingColor(), 0xFF1F4ED8u);
    dialog->reject();
}

TEST_F(ColorPickerDialogTest, CancelEscapeAndClosingYieldNothing) {
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(answer(), std::nullopt);

    for (auto dismiss : std::initializer_list<std::function<void(ColorPickerDialog*)>>{
             [](ColorPickerDialog* d) { QTest::keyClick(d->hexEdit(), Qt::Key_Escape); },
             [](ColorPickerDialog* d) { d->close(); },
         }) {
        // open() also clears the outcome; without that, answer() would return the previous round's
        // result at once.
        auto another = open();
        ASSERT_NE(dialog, nullptr);
        type(QStringLiteral("00FF00")); // a change made before dismissing is not kept
        dismiss(dialog);
        EXPECT_EQ(answer(), std::nullopt);
    }
}

TEST_F(ColorPickerDialogTest, ParentGoingAwayEndsTheWait) {
    // Destroys the dialog as a child of the parent. The waiting coroutine must still be resumed,
    // with no colour, and not wait forever.
    parent.reset();
    EXPECT_EQ(answer(), std::nullopt);
}

TEST_F(ColorPickerDialogTest, DraggingTheWheelRewritesTheField) {
    ColorWheel* wheel = dialog->wheel();
    // The ring measures hue as a fraction of a full turn, so 1/3 is 120 degrees. Rounding to a
    // whole pixel shifts it a little, hence the tolerance of 3 below.
    const QPoint onGreen = ColorWheelGeometry::ringPoint(1.0 / 3).toPoint();
    QTest::mousePress(wheel, Qt::LeftButton, {}, onGreen);
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, onGreen);
    const QColor picked = QColor::fromRgb(dialog->workingColor());
    EXPECT_NEAR(picked.hsvHue(), 120, 3);
    EXPECT_EQ(picked.alpha(), 255);
    EXPECT_EQ(dialog->hexEdit()->text(),
              QStringLiteral("%1").arg(dialog->workingColor() & 0xFFFFFF, 6, 16, QChar('0')).toUpper());

    // Into the square's top-right corner and beyond: full saturation and value, the hue kept.
    const QRectF square = ColorWheelGeometry::square();
    // The drag has to begin inside the square: it then goes on setting saturation and value even
    // where the pointer has left the square, and cannot change the hue.
    QTest::mousePress(wheel, Qt::LeftButton, {}, square.center().toPoint());
    // Built by hand to carry a position 30 pixels beyond the corner and the left button as held
    // down. Both values are clamped to their maximum there.
    QMouseEvent move(QEvent::MouseMove, square.topRight() + QPointF(30, -30), wheel->mapToGlobal(QPointF()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wheel, &move);
    const QColor corner = QColor::fromRgb(dialog->workingColor());
    EXPECT_NEAR(corner.hsvHue(), 120, 3);
    EXPECT_EQ(corner.hsvSaturation(), 255);
    EXPECT_EQ(corner.value(), 255);
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, square.topRight().toPoint());
    dialog->reject();
}

TEST(ColorWheelGeometryTest, PointsAndHuesAgree) {
    using G = ColorWheelGeometry;
    for (qreal hue : {0.0, 0.25, 0.5, 0.75, 0.9}) {
        EXPECT_NEAR(G::hueAt(G::ringPoint(hue)), hue, 1e-9) << hue;
        EXPECT_EQ(G::zoneAt(G::ringPoint(hue)), G::Zone::ring) << hue;
    }
    // Widget coordinates grow downwards, so a smaller y is higher up.
    EXPECT_LT(G::ringPoint(0.25).y(), G::center().y()); // a quarter turn is at the top
    EXPECT_EQ(G::zoneAt(G::center()), G::Zone::square);
    EXPECT_EQ(G::zoneAt(G::center() + QPointF(0, -60)), G::Zone::none); // between the two
    EXPECT_EQ(G::zoneAt({1, 1}), G::Zone::none);                        // the corner outside
    EXPECT_EQ(G::saturationValueAt(G::squarePoint(0.3, 0.8)), QPointF(0.3, 0.8));
    // Points outside the square are clamped to its edge: far left gives saturation 0, far below
    // gives value 0.
    EXPECT_EQ(G::saturationValueAt({-50, 500}), QPointF(0, 0));
}

// Grey and black have no hue of their own, so the wheel has to keep the last one itself. The press
// at full saturation and value would otherwise bring back some other colour than the blue it
// started with.
TEST(ColorWheelTest, GreyKeepsTheRingsHue) {
    ColorWheel wheel(0xFF2196F3);
    const int hue = QColor::fromRgb(wheel.color()).hsvHue();
    wheel.setColor(0xFF808080);
    wheel.setColor(0xFF000000);
    EXPECT_EQ(wheel.color(), 0xFF000000u);
    // Dragging up the square's left edge from black: the colour comes back in the old hue.
    QTest::mousePress(&wheel, Qt::LeftButton, {}, ColorWheelGeometry::squarePoint(1, 1).toPoint());
    EXPECT_NEAR(QColor::fromRgb(wheel.color()).hsvHue(), hue, 2);
}

} // namespace
} // namespace inkvale
