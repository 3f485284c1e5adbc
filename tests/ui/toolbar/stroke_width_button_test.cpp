/*
 * Exercises the stroke width button through synthetic hover, mouse and wheel events, then checks
 * its drawing pixel by pixel. The fixture's callbacks record reported widths in a list and menu
 * openings in the shared count, so a test acts and then compares both. Opening and closing also
 * pass through the coordinator, which lets another menu's id close the panel. The last test
 * renders a preset row alone, without the window.
 */
#include "ui/toolbar/stroke_width_button.h"

#include "selector_test_window.h"
#include "ui/toolbar/stroke_width_preset_row.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace inkvale {
namespace {

constexpr QRgb red = 0xFFDC2626;

class StrokeWidthButtonTest : public test::SelectorWindowTest {
protected:
    void SetUp() override {
        SelectorWindowTest::SetUp();
        // The base SetUp has to run first, because it creates the toolbar that becomes the parent
        // here.
        button = new StrokeWidthButton(12, red, ToolbarLook{}, &coordinator,
                                       {.onChanged = [this](double w) { changes.push_back(w); },
                                        .onMenuOpened = [this] { count.open(); },
                                        .onMenuClosed = [this] { count.close(); }},
                                       toolbar);
        button->move(140, 5);
        // The window is already visible by now, and a child added to a visible parent stays hidden
        // until it is shown.
        button->show();
    }

    // Qt's sign: positive turns away from the user.
    void wheel(int angleY, int angleX = 0) {
        // The pixel delta stays empty, so the angle delta alone carries the movement.
        QWheelEvent event(QPointF(20, 17), button->mapToGlobal(QPointF(20, 17)), QPoint(),
                          QPoint(angleX, angleY), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(button, &event);
    }
    void tap() {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    // Dereferences the panel unchecked, so the tests call it with the menu open.
    std::vector<StrokeWidthPresetRow*> rows() const {
        auto list = button->panel()->findChildren<StrokeWidthPresetRow*>();
        return {list.begin(), list.end()};
    }
    // Returns every highlighted width, so a second highlight left behind fails a test just as a
    // missing one does.
    std::vector<double> highlighted() const {
        std::vector<double> widths;
        for (auto* row : rows())
            if (row->isCurrent())
                widths.push_back(row->presetWidth());
        return widths;
    }

    StrokeWidthButton* button = nullptr;
    std::vector<double> changes;
};

TEST_F(StrokeWidthButtonTest, HoverOpensAndLeavingTheButtonKeepsItOpen) {
    enter(button);
    ASSERT_TRUE(button->isMenuOpen());
    EXPECT_EQ(button->panel()->width(), 180);
    EXPECT_EQ(coordinator.activeMenuId(), StrokeWidthButton::menuId);
    EXPECT_EQ(count.openPopups, 1);
    leave(button);
    // Longer than the popup's 300 ms leave delay, so a close scheduled by the leave would have
    // happened by now.
    QTest::qWait(400);
    EXPECT_TRUE(button->isMenuOpen());

    coordinator.openMenu(QStringLiteral("shapes"));
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_EQ(count.openPopups, 0);
}

TEST_F(StrokeWidthButtonTest, TapOnReleaseToggles) {
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(button->isMenuOpen()) << "not on the way down";
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_TRUE(button->isMenuOpen());
    tap();
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_EQ(count.opened, 1);
    EXPECT_EQ(count.closed, 1);
}

TEST_F(StrokeWidthButtonTest, SuppressedHoverIgnoresHoverAndTapsAndClosesAnOpenPanel) {
    enter(button);
    ASSERT_TRUE(button->isMenuOpen());
    button->setSuppressHover(true);
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_EQ(count.openPopups, 0);

    leave(button);
    enter(button);
    EXPECT_FALSE(button->isHovered());
    tap();
    EXPECT_FALSE(button->isMenuOpen());

    wheel(120); // the wheel still works
    // The button starts at 12, and the next preset up is 16.
    EXPECT_EQ(changes, std::vector<double>{16});
}

TEST_F(StrokeWidthButtonTest, WheelStepsThroughThePresets) {
    struct Case {
        double width;
        int angleY, angleX;
        std::optional<double> expected; // none: nothing called
    };
    // The presets are 4, 8, 12, 16 and 24. A width between two of them goes to the neighbour in
    // the wheel's direction, so 10 gives 8 or 12; past either end nothing is reported.
    const Case cases[] = {
        {12, -120, 0, 8}, {4, -120, 0, std::nullopt}, {12, 120, 0, 16}, {24, 120, 0, std::nullopt},
        {3, 120, 0, 4},   {30, -120, 0, 24},          {10, -120, 0, 8}, {10, 120, 0, 12},
        {12, 0, 120, 8}, // sideways only counts as towards the user
    };
    for (const Case& c : cases) {
        button->setWidth(c.width);
        // Cleared after setWidth, so the comparison covers what the wheel step reports and nothing
        // earlier.
        changes.clear();
        wheel(c.angleY, c.angleX);
        if (c.expected)
            EXPECT_EQ(changes, std::vector<double>{*c.expected}) << c.width << " " << c.angleY;
        else
            EXPECT_TRUE(changes.empty()) << c.width << " " << c.angleY;
    }
    changes.clear();
    wheel(0); // a touchpad's lift-off carries no movement
    EXPECT_TRUE(changes.empty());
}

TEST_F(StrokeWidthButtonTest, PanelHighlightsOnlyAnExactWidthAndFollowsAfterTheFrame) {
    tap();
    ASSERT_EQ(rows().size(), 5u);
    EXPECT_EQ(highlighted(), std::vector<double>{12});

    button->setWidth(16); // a wheel step or a hotkey while open
    // The open panel still shows the old width here: its update waits for the event loop, which
    // processEvents runs below.
    EXPECT_EQ(highlighted(), std::vector<double>{12});
    QCoreApplication::processEvents();
    EXPECT_EQ(highlighted(), std::vector<double>{16});

    button->setWidth(10);
    QCoreApplication::processEvents();
    EXPECT_TRUE(highlighted().empty());
}

TEST_F(StrokeWidthButtonTest, ARowSetsItsWidthAndCloses) {
    tap();
    StrokeWidthPresetRow* large = rows()[3];
    // The press alone is enough for a row, unlike the button, which waits for the release.
    QTest::mousePress(large, Qt::LeftButton, {}, large->rect().center());
    EXPECT_EQ(changes, std::vector<double>{16});
    EXPECT_FALSE(button->isMenuOpen());
    EXPECT_EQ(count.openPopups, 0);
}

TEST_F(StrokeWidthButtonTest, DisposalWithThePanelOpenStillReportsTheClose) {
    enter(button);
    // Deleting a child also takes it out of its parent, so the toolbar won't delete it again. The
    // count belongs to the fixture and can still be read afterwards.
    delete button;
    EXPECT_EQ(count.openPopups, 0);
    EXPECT_EQ(count.opened, count.closed);
}

// The horizontal extent of the dot through the button's middle row: its diameter in pixels.
int dotWidth(const QImage& image, QRgb background) {
    const int y = 17;
    int n = 0;
    // The dot is centred on x = 21, so the largest one, 20 across, fits inside this range. Blended
    // edge pixels differ from the background and count too, hence the tolerance of 1 in the test.
    for (int x = 8; x < 34; ++x)
        if (image.pixel(x, y) != background)
            ++n;
    return n;
}

TEST_F(StrokeWidthButtonTest, DotSizeFollowsTheWidthAndWhiteGetsAnOutline) {
    struct Case {
        double width;
        int diameter;
    };
    // The diameters fit two thirds of the width, held between 6 and 20: 24 gives 16, while 4 is
    // raised to 6 and 40 is cut to 20.
    for (const Case c : {Case{4, 6}, Case{12, 8}, Case{24, 16}, Case{40, 20}}) {
        button->setWidth(c.width);
        EXPECT_NEAR(dotWidth(rendered(*button), 0xFFFFFFFF), c.diameter, 1) << c.width;
    }

    button->setWidth(24);
    button->setColor(0xFFFFFFFF);
    const QImage white = rendered(*button);
    const QRgb edge = white.pixel(13, 17); // the dot's left edge (diameter 16 around x = 21)
    EXPECT_LT(qRed(edge), 0xF0);
    // Equal red and blue mean a neutral outline, with no tint left from the earlier red.
    EXPECT_EQ(qRed(edge), qBlue(edge));
    EXPECT_EQ(white.pixel(21, 17), 0xFFFFFFFFu);
}

TEST(StrokeWidthPresetRowTest, WhitePreviewDotHasAnOutline) {
    StrokeWidthPresetRow row(StrokeWidthPreset{"X-Large", 24}, ToolbarLook{}, {});
    // The current width 12 differs from the row's 24, so this checks the row without its
    // highlight.
    row.setCurrent(12, 0xFFFFFFFF);
    row.resize(156, row.sizeHint().height());
    QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    row.render(&image, {}, {}, QWidget::DrawChildren);
    const int middle = row.height() / 2;
    // The dot is 20 across in a 24 area 8 pixels in: its left edge is at x = 10.
    EXPECT_LT(qRed(image.pixel(10, middle)), 0xF0);
    // The dot's centre, 8 + 24 / 2 = 20, stays pure white: the outline must not fill it.
    EXPECT_EQ(image.pixel(20, middle), 0xFFFFFFFFu);
}

} // namespace
} // namespace inkvale
