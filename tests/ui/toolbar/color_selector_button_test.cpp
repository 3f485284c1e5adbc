/*
 * Drives the colour button through simulated mouse input and checks two records that its callbacks
 * keep: the colours reported, and the number of pop-ups opened and closed. A press opens the
 * preset panel; there a preset reports a colour directly, while the bar for more colours closes
 * the panel and hands over to an asynchronous dialog. That dialog is the real one, one that waits
 * for a signal, or one that throws. The flow resumes from the event loop, so tests run a few turns
 * before they look at results. Separate tests render the preset grid into an image and check its
 * layout arithmetic.
 */
#include "ui/toolbar/color_selector_button.h"

#include "selector_test_window.h"
#include "support/log_capture.h"
#include "ui/toolbar/color_picker_dialog.h"
#include "ui/toolbar/color_preset_grid.h"
#include "ui/toolbar/color_rules.h"
#include "ui/toolbar/more_colors_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

namespace inkvale {
namespace {

constexpr QRgb red = 0xFFDC2626;

// Stands for the dialog in flows where its answer, its timing or its failure is the point.
class DialogGate : public QObject {
    Q_OBJECT
public:
    int shown = 0;
signals:
    // Q_OBJECT in a .cpp file needs moc's output compiled along with it, hence the .moc include at
    // the end.
    void answered(std::optional<QRgb> color);
};

// A QCoro task starts running when it is called, so shown is already raised when this returns. It
// then stays suspended until answered is emitted and yields the emitted value; the gate must
// outlive that wait.
QCoro::Task<std::optional<QRgb>> gatedDialog(DialogGate* gate) {
    ++gate->shown;
    co_return co_await qCoro(gate, &DialogGate::answered);
}

// The co_return is not reached, but it makes this a coroutine: the exception is then kept in the
// task and thrown again where the task is awaited, instead of leaving the call itself.
QCoro::Task<std::optional<QRgb>> failingDialog() {
    throw std::runtime_error("no display");
    co_return std::nullopt;
}

class ColorSelectorButtonTest : public test::SelectorWindowTest {
protected:
    void SetUp() override {
        SelectorWindowTest::SetUp();
        button = new ColorSelectorButton(red, ToolbarLook{}, &coordinator, callbacks(), toolbar);
        button->move(100, 5);
        button->show();
    }

    ColorSelectorButton::Callbacks callbacks() {
        return {.onChanged = [this](QRgb c) { changes.push_back(c); },
                .onMenuOpened = [this] { count.open(); },
                .onMenuClosed = [this] { count.close(); }};
    }

    ColorPresetGrid* grid() const { return button->panel()->findChild<ColorPresetGrid*>(); }
    void pressPreset(int index) {
        const QRectF item = ColorPresetGridLayout::itemRect(index, grid()->width());
        QTest::mousePress(grid(), Qt::LeftButton, {}, item.center().toPoint());
    }
    void tapMoreColors() {
        auto* bar = button->panel()->findChild<MoreColorsBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    }

    // The dialog's answer reaches the waiting flow in a later turn of the event loop.
    static void nextTurns() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    ColorSelectorButton* button = nullptr;
    // Comparing the whole vector also catches a colour that is reported twice.
    std::vector<QRgb> changes;
};

TEST_F(ColorSelectorButtonTest, PressTogglesThePanelAndLeavingTheButtonKeepsItOpen) {
    enter(button);
    EXPECT_FALSE(button->isMenuOpen()) << "hovering only highlights";

    QTest::mousePress(button, Qt::LeftButton);
    ASSERT_TRUE(button->isMenuOpen());
    EXPECT_EQ(button->panel()->width(), 160);
    EXPECT_EQ(coordinator.activeMenuId(), ColorSelectorButton::menuId);
    EXPECT_EQ(count.openPopups, 1);

    leave(button);
    // Longer than the 300 ms after which a toolbar menu opened by hovering would close.
    QTest::qWait(400);
    EXPECT_TRUE(button->isMenuOpen());

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_EQ(count.openPopups, 0);
    EXPECT_EQ(coordinator.activeMenuId(), ColorSelectorButton::menuId) << "a close does not clear the id";
}

TEST_F(ColorSelectorButtonTest, APresetSetsTheColourAndCloses) {
    QTest::mousePress(button, Qt::LeftButton);
    pressPreset(15);
    EXPECT_EQ(changes, std::vector<QRgb>{0xFFFACC15});
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_EQ(count.openPopups, 0);
    EXPECT_EQ(count.opened, count.closed);
}

TEST_F(ColorSelectorButtonTest, AnotherToolbarMenuOrDisposalClosesThePanel) {
    QTest::mousePress(button, Qt::LeftButton);
    coordinator.openMenu(QStringLiteral("draw"));
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_EQ(count.openPopups, 0);

    QTest::mousePress(button, Qt::LeftButton);
    ASSERT_TRUE(button->isMenuOpen());
    // button dangles from here on, so the checks below read just the counter.
    delete button;
    EXPECT_EQ(count.openPopups, 0);
    EXPECT_EQ(count.opened, 2);
    EXPECT_EQ(count.closed, 2);
}

TEST_F(ColorSelectorButtonTest, MoreColorsCancelledLeavesColourAndCountAsTheyWere) {
    count.open(); // some other pop-up of the owner is already counted
    QTest::mousePress(button, Qt::LeftButton);
    tapMoreColors();
    EXPECT_FALSE(button->isMenuOpen());
    // The other pop-up makes 1, the panel raises that to 2, its closing takes it back to 1, and
    // the dialog makes it 2 again.
    EXPECT_EQ(count.openPopups, 2) << "the dialog counts while it is up";

    ColorPickerDialog* dialog = window.findChild<ColorPickerDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->workingColor(), red);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    nextTurns();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(count.openPopups, 1);
    EXPECT_EQ(count.opened, 3); // the other pop-up, the panel, the dialog
    EXPECT_EQ(count.closed, 2);
}

TEST_F(ColorSelectorButtonTest, MoreColorsSelectSetsTheColour) {
    QTest::mousePress(button, Qt::LeftButton);
    tapMoreColors();
    ColorPickerDialog* dialog = window.findChild<ColorPickerDialog*>();
    ASSERT_NE(dialog, nullptr);
    // With the old text selected, the typed digits replace it. Six digits carry no alpha, and the
    // colour is expected to come out opaque.
    dialog->hexEdit()->selectAll();
    QTest::keyClicks(dialog->hexEdit(), "00FF00");
    QTest::mouseClick(dialog->selectButton(), Qt::LeftButton);
    nextTurns();
    EXPECT_EQ(changes, std::vector<QRgb>{0xFF00FF00});
    EXPECT_EQ(count.openPopups, 0);
}

TEST_F(ColorSelectorButtonTest, AChoiceArrivingAfterTheButtonWentIsDropped) {
    DialogGate gate;
    button->setColorDialog([&gate](QWidget*, QRgb, ToolbarLook) { return gatedDialog(&gate); });
    QTest::mousePress(button, Qt::LeftButton);
    tapMoreColors();
    ASSERT_EQ(gate.shown, 1);
    delete button; // the toolbar rebuilt meanwhile
    // Wakes the dialog's task after its button has gone: the choice must not be reported, yet the
    // dialog's opening must still be matched by a close.
    emit gate.answered(0xFF00FF00);
    nextTurns();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(count.openPopups, 0);
    EXPECT_EQ(count.opened, count.closed);
}

TEST_F(ColorSelectorButtonTest, AFailingDialogStillClosesAndIsLogged) {
    test::LogCapture log;
    button->setColorDialog([](QWidget*, QRgb, ToolbarLook) { return failingDialog(); });
    QTest::mousePress(button, Qt::LeftButton);
    tapMoreColors();
    nextTurns();
    EXPECT_EQ(count.openPopups, 0);
    // The panel and the dialog open and close once each, the dialog even though its task ended in
    // an exception.
    EXPECT_EQ(count.opened, 2);
    EXPECT_EQ(count.closed, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Error picking a color: no display")));
    EXPECT_TRUE(changes.empty());
}

// Pixels: what the swatch and the presets look like.
TEST_F(ColorSelectorButtonTest, PureWhiteGetsALightGreyBorderEvenAtRest) {
    button->setCurrentColor(0xFFFFFFFF);
    const QImage white = rendered(*button);
    const QRgb edge = white.pixel(4, 17); // the swatch's left border
    const QRgb inside = white.pixel(21, 17);
    EXPECT_EQ(inside, 0xFFFFFFFFu);
    // 0xE0 is 224, so 212 to 236 passes. Equal red and blue then show a grey and not a tint.
    EXPECT_NEAR(qRed(edge), 0xE0, 12);
    EXPECT_EQ(qRed(edge), qBlue(edge));

    button->setCurrentColor(red);
    const QImage redImage = rendered(*button);
    EXPECT_NEAR(qRed(redImage.pixel(4, 17)), qRed(red), 40) << "a faint border that hardly shows";
}

// The brightest and darkest pixel inside a preset's square.
std::pair<int, int> lightnessRange(const QImage& image, const QRectF& item) {
    // The inverted start lets the first pixel set both ends. The 4-pixel inset keeps the ring out
    // of the range: for preset 0 at width 140, x runs from 11 to 28.
    int lo = 255, hi = 0;
    for (int y = int(item.top()) + 4; y < int(item.bottom()) - 4; ++y)
        for (int x = int(item.left()) + 4; x < int(item.right()) - 4; ++x) {
            const int l = QColor::fromRgb(image.pixel(x, y)).lightness();
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    return {lo, hi};
}

TEST(ColorPresetGridTest, TheCurrentPresetWearsAReadableCheckMarkAndAnAccentRing) {
    const ToolbarLook look{.dark = false, .accent = 0xFF2196F3};
    const auto presets = toolbarPresetColors();
    struct Case {
        int index;
        bool darkMark;
    };
    // Preset 15 is the yellow 0xFFFACC15 with a lightness of about 135, so a pixel below 40 inside
    // it has to come from the mark.
    for (const Case c : {Case{15, true}, Case{0, false}}) {
        ColorPresetGrid grid(presets[size_t(c.index)], look, {});
        grid.resize(140, grid.sizeHint().height());
        QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // Leaves out the window background, so the white fill shows wherever the grid paints
        // nothing.
        grid.render(&image, {}, {}, QWidget::DrawChildren);

        const QRectF item = ColorPresetGridLayout::itemRect(c.index, 140);
        const auto [lo, hi] = lightnessRange(image, item);
        const int base = QColor::fromRgb(presets[size_t(c.index)]).lightness();
        if (c.darkMark)
            EXPECT_LT(lo, 40) << "black mark on " << c.index << " (" << base << ")";
        else
            EXPECT_GT(hi, 150) << "white mark on " << c.index << " (" << base << ")";
        EXPECT_EQ(image.pixel(int(item.left()) + 1, int(item.center().y())), 0xFF2196F3u) << "accent ring";

        const QRectF other = ColorPresetGridLayout::itemRect(c.index == 0 ? 1 : 14, 140);
        const auto [otherLo, otherHi] = lightnessRange(image, other);
        EXPECT_EQ(otherLo, otherHi) << "an unchosen preset is one flat colour";
    }
}

TEST(ColorPresetGridTest, PresetsSpreadEvenlyAndGapsHitNothing) {
    // Four columns of 26 leave 140 - 104 = 36, shared out as five gaps of 7.2. Column 3 thus
    // starts at 7.2 + 3 * 33.2 = 106.8, and rows are 26 + 4 = 30 apart.
    EXPECT_EQ(ColorPresetGridLayout::itemRect(0, 140), QRectF(7.2, 0, 26, 26));
    EXPECT_EQ(ColorPresetGridLayout::itemRect(7, 140), QRectF(106.8, 30, 26, 26));
    EXPECT_EQ(ColorPresetGridLayout::height(), 8 * 26 + 7 * 4);
    EXPECT_EQ(ColorPresetGridLayout::indexAt({20, 13}, 140), 0);
    EXPECT_EQ(ColorPresetGridLayout::indexAt({20, 28}, 140), std::nullopt); // between rows
    EXPECT_EQ(ColorPresetGridLayout::indexAt({3, 13}, 140), std::nullopt);  // before the first
    // y 225 lies in row 7 (210 to 236) and x 120 in column 3 (106.8 to 132.8): 7 * 4 + 3 = 31, the
    // last preset.
    EXPECT_EQ(ColorPresetGridLayout::indexAt({120, 225}, 140), 31);
}

} // namespace
} // namespace inkvale

#include "color_selector_button_test.moc"
