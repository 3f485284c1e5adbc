/*
 * Tests the toolbar's buttons and their menus by rendering single widgets to images, by moving and
 * pressing the pointer through a real window, and by counting repaints. In the menu tests the
 * buttons share one coordinator, so opening one menu closes another, and opened and closed
 * callbacks move a common counter that must return to zero. Those tests are long sequences in
 * which each step starts from the pointer position and menu state left by the one before, so
 * reordering steps changes what they check. The last test only draws a sheet for viewing, and only
 * on request.
 */
#include "ui/toolbar/compact_tool_button.h"

#include "ui/toolbar/menu_coordinator.h"
#include "ui/toolbar/settings_button.h"
#include "ui/toolbar/settings_menu_item.h"
#include "ui/toolbar/sub_menu_item.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace inkvale {
namespace {

using namespace std::chrono_literals;

// The first value selects the dark theme, the second is the accent colour; the tests derive their
// expected fills from it instead of repeating mixed colours.
const ToolbarLook lightLook{false, 0xFF2196F3};

// Computes the opaque result of painting a translucent colour over a solid one, channel by
// channel. For example, 0xFF2196F3 at alpha 0.15 over white gives (222, 239, 253): red is 255 *
// 0.85 + 33 * 0.15 = 221.7, rounded up.
QRgb over(QRgb below, QColor paint) {
    const qreal a = paint.alphaF();
    auto mix = [a](int b, int p) { return qRound(b * (1 - a) + p * a); };
    return qRgb(mix(qRed(below), paint.red()), mix(qGreen(below), paint.green()),
                mix(qBlue(below), paint.blue()));
}

// The tolerance absorbs the rounding differences between Qt's blending and over(); alpha is not
// compared.
bool near(QRgb a, QRgb b, int tolerance = 3) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The widget is never shown, so it has to be polished by hand before rendering. Leaving out the
// window background keeps the image white wherever the widget paints nothing.
QImage renderOnWhite(QWidget& widget) {
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pointer events go to the window, so a widget's centre has to be given in the window's
// coordinates.
QPoint centreIn(QWidget& window, QWidget* widget) {
    return widget->mapTo(&window, widget->rect().center());
}

TEST(CompactToolButtonLookTest, SelectedHoveredAndPlainAsPixels) {
    CompactToolButton button;
    button.setLook(lightLook);
    button.setIcon(ToolbarIcon::pen);
    const QPoint inBox(4, 17); // inside the rounded box, clear of the icon
    EXPECT_EQ(renderOnWhite(button).pixel(inBox), qRgb(255, 255, 255)) << "plain: transparent";

    button.setSelected(true);
    EXPECT_TRUE(near(renderOnWhite(button).pixel(inBox), over(0xFFFFFFFF, lightLook.accentAt(0.15))));
    EXPECT_EQ(renderOnWhite(button).pixel(0, 0), qRgb(255, 255, 255))
        << "1 pixel of margin and a rounded corner";

    // The flags are selected, then hovered. With both set, the next check expects the plain
    // selection fill: hovering adds nothing to a selected button.
    EXPECT_EQ(compactButtonFill(lightLook, false, true).rgba(),
              ToolbarLook::withAlpha(0xFF9E9E9E, 0.1).rgba());
    EXPECT_EQ(compactButtonFill(lightLook, true, true).rgba(), lightLook.accentAt(0.15).rgba());
    // QColor::rgb() reports full alpha whatever the colour's own is, so only the colour channels
    // are compared here, unlike rgba() above.
    EXPECT_EQ(compactButtonIconColor(ToolbarLook{true, 0xFF2196F3}, false).rgb(), 0xFFE0E0E0);
    EXPECT_EQ(compactButtonIconColor(lightLook, false).rgb(), 0xFF616161);
}

TEST(CompactToolButtonLookTest, SubMenuDotIsPinkUntilSelected) {
    CompactToolButton button;
    button.setLook(lightLook);
    // Vertically, the margin of 1, the gap of 4 and half the dot's 5 pixels add up to 7.5, which
    // falls in pixel row 7.
    const QPoint dot(27, 7); // 5 pixels across, 4 below the box's top and 5 in from its right
    EXPECT_EQ(renderOnWhite(button).pixel(dot), qRgb(255, 255, 255));
    button.setSubMenu(true, [](auto) { return new QWidget; });
    EXPECT_TRUE(near(renderOnWhite(button).pixel(dot), 0xFFF06292));
    button.setSelected(true);
    EXPECT_TRUE(near(renderOnWhite(button).pixel(dot), lightLook.accent));
}

TEST(CompactToolButtonLookTest, RowsShowSelectionAndTheDestructiveRed) {
    SubMenuItem selected(ToolbarIcon::pen, QStringLiteral("Pen"), true, {}, lightLook);
    // No layout sizes the row, so the test does it. At 160 wide, x = 150 lies near the right end,
    // past the short label, where only the row's fill shows.
    selected.resize(160, selected.sizeHint().height());
    EXPECT_TRUE(near(renderOnWhite(selected).pixel(150, selected.height() / 2),
                     over(0xFFFFFFFF, lightLook.accentAt(0.15))));
    EXPECT_EQ(subMenuItemStyle(lightLook, true, false).weight, 600);
    EXPECT_EQ(subMenuItemStyle(ToolbarLook{true, 0xFF2196F3}, false, true).fill.rgba(),
              ToolbarLook::withAlpha(0xFF616161, 0.5).rgba());
    EXPECT_EQ(subMenuItemStyle(lightLook, false, false).label.rgb(), 0xFF424242);

    SettingsMenuItem quit(ToolbarIcon::exit, QStringLiteral("Quit"), {}, true, lightLook);
    SettingsMenuItem help(ToolbarIcon::help, QStringLiteral("Help"), {}, false, lightLook);
    for (SettingsMenuItem* row : {&quit, &help})
        row->resize(180, row->sizeHint().height());
    // Counts pixels within 10 of the red on each channel. Most blended edge pixels fall outside
    // that, so the check below asks for just over 20, not for a whole glyph area.
    auto redPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += near(image.pixel(x, y), 0xFFEF5350, 10);
        return count;
    };
    EXPECT_GT(redPixels(renderOnWhite(quit)), 20) << "icon and label in red";
    EXPECT_EQ(redPixels(renderOnWhite(help)), 0);
    EXPECT_EQ(settingsMenuItemStyle(lightLook, false, false).icon.rgb(), 0xFF757575);
    EXPECT_EQ(quit.cursor().shape(), Qt::PointingHandCursor);
}

// A window with a canvas under a toolbar strip holding the draw and shapes groups, a plain undo
// button and the settings button, all sharing one coordinator and one count of open menus.
class ToolbarMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(900, 600);
        canvas = new QWidget(&window);
        canvas->setGeometry(window.rect());
        // The filter only watches: it sees the events sent to the canvas itself, not those that
        // land on the buttons above it.
        canvas->installEventFilter(&canvasPresses);
        strip = new QWidget(&window);
        strip->setGeometry(20, 20, 400, 44);
        draw = groupButton(QStringLiteral("draw"), 0);
        shapes = groupButton(QStringLiteral("shapes"), 1);
        undo = new CompactToolButton(strip);
        undo->move(2 * 36, 5);
        // Without a group id the button still takes part, so hovering it can close another
        // button's menu, although it has none of its own.
        undo->setCoordinator(&coordinator, std::nullopt);
        undo->setOnPressed([this] { ++pressed; });
        SettingsButtonActions actions;
        actions.onOpenSettings = [this](int tab) { openedTabs.push_back(tab); };
        actions.onHide = [this] { ++hides; };
        actions.onQuit = [this] { ++quits; };
        actions.onMenuOpened = [this] { ++openMenus; };
        actions.onMenuClosed = [this] { --openMenus; };
        settings = new SettingsButton(actions, &coordinator, lightLook, Qt::Horizontal, strip);
        settings->move(3 * 36, 5);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Qt drops a move to where the pointer already is, and the previous test may have left it
        // just where this one first goes.
        moveTo(QPoint(5, 590));
        moveTo(QPoint(6, 590));
    }

    // Through the window, as the pointer does: entering and leaving follow, and a press reaches
    // whatever widget lies at that point.
    void moveTo(QPoint at) { QTest::mouseMove(window.windowHandle(), at); }
    void moveTo(QWidget* widget) { moveTo(centreIn(window, widget)); }
    // Press and release go to the same window point, and the widget there is looked up on
    // delivery. A menu panel that covers the point would get the press instead of what lies
    // beneath.
    void pressAt(QPoint at) {
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
    }

    // Slots are 36 pixels apart. The id is what the coordinator tells the groups apart by, so each
    // must differ.
    CompactToolButton* groupButton(const QString& id, int slot) {
        auto* button = new CompactToolButton(strip);
        button->move(slot * 36, 5);
        button->setCoordinator(&coordinator, id);
        button->setMenuCallbacks([this] { ++openMenus; }, [this] { --openMenus; });
        button->setOnPressed([this] { ++pressed; });
        // The builder receives the function that closes the menu. The row keeps its own copy,
        // because it is tapped long after the builder has returned.
        button->setSubMenu(true, [this](std::function<void()> close) {
            auto* row = new SubMenuItem(
                ToolbarIcon::line, QStringLiteral("Line"), false,
                [this, close] {
                    ++rowTaps;
                    close();
                },
                lightLook);
            return menuColumn({row});
        });
        return button;
    }

    // Returning false lets the event continue to the canvas, so counting does not change what is
    // tested. The comparison adds 1 for a press and 0 for other events.
    struct PressCount : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    };

    QWidget window;
    QWidget* canvas = nullptr;
    PressCount canvasPresses;
    QWidget* strip = nullptr;
    MenuCoordinator coordinator;
    CompactToolButton* draw = nullptr;
    CompactToolButton* shapes = nullptr;
    CompactToolButton* undo = nullptr;
    SettingsButton* settings = nullptr;
    // Goes up on each opened callback and down on each closed one. A missing close leaves it above
    // 0, and a double one takes it below, so checking the number also checks the pairing.
    int openMenus = 0;
    int pressed = 0;
    int rowTaps = 0;
    int hides = 0;
    int quits = 0;
    std::vector<int> openedTabs;
};

TEST_F(ToolbarMenusTest, EveryWayOfOpeningAndClosingKeepsTheCountPaired) {
    const QPoint emptySpace(700, 500);

    // Hover opens, leaving into empty space closes 300 ms later.
    moveTo(draw);
    EXPECT_TRUE(draw->menu().isOpen());
    EXPECT_EQ(openMenus, 1);
    moveTo(emptySpace);
    // Leaving only starts the delay, so the menu must still be open right after the move.
    EXPECT_TRUE(draw->menu().isOpen());
    // The extra 80 ms leave room for a late timer, so that the check does not run before the close
    // is due.
    QTest::qWait(menuLeaveDelayMs + 80);
    EXPECT_EQ(openMenus, 0);

    // A press on a group whose menu hovering opened selects the tool and closes the menu; the
    // next press opens it pinned, the one after closes it.
    moveTo(draw);
    pressAt(centreIn(window, draw));
    EXPECT_FALSE(draw->menu().isOpen());
    pressAt(centreIn(window, draw));
    EXPECT_TRUE(draw->menu().isPinned());
    EXPECT_EQ(openMenus, 1);
    pressAt(centreIn(window, draw));
    EXPECT_EQ(openMenus, 0);
    // Each press on the button runs its action, whether it closed a hovered menu, opened a pinned
    // one or closed that again.
    EXPECT_EQ(pressed, 3);

    // A press outside closes it, and the canvas still gets the press.
    pressAt(centreIn(window, draw));
    EXPECT_EQ(openMenus, 1);
    pressAt(emptySpace);
    EXPECT_EQ(openMenus, 0);
    // Exactly 1, since the earlier presses all landed on the draw button and never reached the
    // canvas.
    EXPECT_EQ(canvasPresses.count, 1);

    // Hovering from one group to the next switches menus at once; a plain button closes them.
    moveTo(draw);
    moveTo(shapes);
    EXPECT_FALSE(draw->menu().isOpen());
    EXPECT_TRUE(shapes->menu().isOpen());
    EXPECT_EQ(openMenus, 1);
    moveTo(undo);
    EXPECT_FALSE(shapes->menu().isOpen());
    EXPECT_EQ(openMenus, 0);

    // Into the panel within 300 ms it stays; a row's action closes it.
    moveTo(shapes);
    // Looked up only now, because the builder creates the row when the menu opens.
    QWidget* row = shapes->menu().panel()->findChild<SubMenuItem*>();
    moveTo(row);
    // Waits past the delay that leaving the button started. Entering the panel must have cancelled
    // it or made it harmless.
    QTest::qWait(menuLeaveDelayMs + 80);
    ASSERT_TRUE(shapes->menu().isOpen());
    pressAt(centreIn(window, row));
    EXPECT_EQ(rowTaps, 1);
    EXPECT_EQ(openMenus, 0);

    // The settings menu takes part, and a group opening closes it.
    pressAt(centreIn(window, settings));
    EXPECT_EQ(openMenus, 1);
    moveTo(draw);
    EXPECT_FALSE(settings->menu().isOpen());
    EXPECT_EQ(openMenus, 1);

    // A button destroyed with its menu open still says so.
    moveTo(emptySpace); // leaves a leave check behind, which must then find nothing to do
    delete draw;
    // Cleared so that no dangling pointer to the deleted button stays in the fixture.
    draw = nullptr;
    EXPECT_EQ(openMenus, 0);
    // Lets the leave check that is still pending run after the button is gone. Reporting the close
    // a second time would take the count to -1.
    QTest::qWait(menuLeaveDelayMs + 80);
    EXPECT_EQ(openMenus, 0);
}

// A menu opened by hovering closes once the pointer leaves its button. A pinned one survives that,
// and closes only after the pointer has been in the panel and left it.
TEST_F(ToolbarMenusTest, PinnedMenuOutlivesLeavingTheButtonButNotLeavingThePanel) {
    settings->setEnabled(false);  // out of the way
    draw->setSuppressHover(true); // so the first press opens it pinned
    pressAt(centreIn(window, draw));
    // Hovering has to work again from here on, or the moves below would be ignored and the menu
    // would stay open for that reason alone.
    draw->setSuppressHover(false);
    ASSERT_TRUE(draw->menu().isPinned());
    moveTo(QPoint(700, 500));
    QTest::qWait(menuLeaveDelayMs + 80);
    ASSERT_TRUE(draw->menu().isOpen());

    moveTo(draw->menu().panel());
    moveTo(QPoint(700, 500));
    QTest::qWait(menuLeaveDelayMs + 80);
    EXPECT_FALSE(draw->menu().isOpen());
    EXPECT_EQ(openMenus, 0);
}

TEST_F(ToolbarMenusTest, SuppressedHoverChangesNothingButPressesWork) {
    for (CompactToolButton* b : {draw, shapes, undo})
        b->setSuppressHover(true);
    // With hovering suppressed no menu opens on the way in, so the first press finds it closed and
    // pins it. In the test of opening and closing, hovering came first and the first press closed
    // the menu.
    pressAt(centreIn(window, shapes));
    EXPECT_TRUE(shapes->menu().isPinned());
    moveTo(undo);
    EXPECT_FALSE(undo->isHovered());
    EXPECT_TRUE(shapes->menu().isOpen()) << "a suppressed hover closes nothing";
    moveTo(draw);
    EXPECT_FALSE(draw->menu().isOpen());
    // Only the press on shapes counts; passing over undo and draw must not run an action.
    EXPECT_EQ(pressed, 1);
}

TEST_F(ToolbarMenusTest, SettingsMenuRowsCloseThenAct) {
    moveTo(settings);
    EXPECT_TRUE(settings->isHovered());
    EXPECT_FALSE(settings->menu().isOpen()) << "hovering only highlights";

    // Opens the menu anew and returns the rows of that opening. Each tap on the first four rows
    // closes the menu, so rows kept from an earlier opening must not be used again.
    auto rowsOfOpenMenu = [this] {
        pressAt(centreIn(window, settings));
        EXPECT_TRUE(settings->menu().isPinned());
        return settings->menu().panel()->findChildren<SettingsMenuItem*>();
    };
    // Pairs of row index and the settings tab it opens: the second row opens tab 8 and the third
    // tab 9, so a row's index is not its tab number.
    const std::vector<std::pair<int, int>> rowTabs = {{0, 0}, {1, 8}, {2, 9}};
    for (auto [row, tab] : rowTabs) {
        const auto items = rowsOfOpenMenu();
        ASSERT_EQ(items.size(), 5);
        pressAt(centreIn(window, items[row]));
        ASSERT_FALSE(openedTabs.empty());
        EXPECT_EQ(openedTabs.back(), tab);
        EXPECT_FALSE(settings->menu().isOpen());
    }
    pressAt(centreIn(window, rowsOfOpenMenu()[3]));
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(openMenus, 0);

    const auto items = rowsOfOpenMenu();
    EXPECT_EQ(items[4]->label(), QStringLiteral("Quit"));
    EXPECT_TRUE(items[4]->isDestructive());
    pressAt(centreIn(window, items[4]));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(settings->menu().isOpen()) << "quitting takes the window away, and the menu with it";
}

// Hovering a button eases its highlight over several frames. Inside an opaque area that itself sits
// in a frame that is not opaque (rounded corners), as a panel's rows do, each frame also repaints
// the canvas below unless the button is opaque through a backdrop.
TEST(CompactToolButtonRepaintTest, HoverWithABackdropNeverRepaintsTheCanvas) {
    // Stands in for the canvas; a call to its paintEvent means that Qt had to redraw what lies
    // under the toolbar.
    struct Counting : QWidget {
        using QWidget::QWidget;
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    // WA_OpaquePaintEvent promises Qt that the widget fills its whole area, which the fillRect
    // then does. Its parent makes no such promise, and that combination is the one under test.
    struct OpaqueFrame : QWidget {
        explicit OpaqueFrame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
    };
    auto canvasPaintsWhileHovering = [](bool withBackdrop) {
        QWidget window;
        window.resize(400, 200);
        auto* canvas = new Counting(&window);
        canvas->setGeometry(window.rect());
        auto* rounded = new QWidget(&window);
        rounded->setGeometry(20, 20, 300, 44);
        auto* frame = new OpaqueFrame(rounded);
        frame->setGeometry(rounded->rect());
        std::vector<CompactToolButton*> buttons;
        for (int i = 0; i < 6; ++i) {
            auto* button = new CompactToolButton(frame);
            button->move(4 + 36 * i, 5);
            // The backdrop fills with the frame's own white, so the button looks the same with or
            // without it. Only the size of the rectangle is used, because the fill starts at the
            // painter's origin.
            if (withBackdrop)
                button->setBackdrop(
                    [](QPainter& p, const QRect& r) { p.fillRect(QRect(QPoint(), r.size()), Qt::white); });
            buttons.push_back(button);
        }
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Parks the pointer below the buttons. The second move differs by a pixel because a move
        // to where the pointer already is would be dropped.
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        QTest::mouseMove(window.windowHandle(), QPoint(301, 150));
        // Lets the paints caused by showing the window finish, so that they do not end up in the
        // difference taken from before.
        QTest::qWait(50);
        const int before = canvas->paints;
        for (CompactToolButton* button : buttons) {
            QTest::mouseMove(window.windowHandle(), button->mapTo(&window, button->rect().center()));
            EXPECT_TRUE(button->isHovered());
            // Stays long enough on each button for several frames of its fade to be painted;
            // moving on at once could hide the repaints.
            QTest::qWait(60);
        }
        QTest::mouseMove(window.windowHandle(), QPoint(300, 150));
        // The last button still fades out after the pointer has left, and those frames must be
        // counted too.
        QTest::qWait(250);
        return canvas->paints - before;
    };
    const int withBackdrop = canvasPaintsWhileHovering(true);
    const int without = canvasPaintsWhileHovering(false);
    // The count without a backdrop is printed for comparison only. The check covers the count with
    // one, which must be exactly 0.
    std::printf("canvas repaints while hovering across 6 buttons: %d with a backdrop, %d without\n",
                withBackdrop, without);
    EXPECT_EQ(withBackdrop, 0);
}

TEST_F(ToolbarMenusTest, PressWaitsForTheWindowToTakeFocus) {
    bool focusAsked = false;
    // A QCoro task starts running at once, so focusAsked is already true when the press returns,
    // while the action waits for the 50 ms sleep to end. The 120 ms wait below covers the rest and
    // keeps the captured local alive until the coroutine is done.
    undo->setFocusWindow([&focusAsked]() -> QCoro::Task<> {
        focusAsked = true;
        co_await QCoro::sleepFor(50ms);
    });
    pressAt(centreIn(window, undo));
    EXPECT_TRUE(focusAsked);
    EXPECT_EQ(pressed, 0);
    QTest::qWait(120);
    EXPECT_EQ(pressed, 1);
}

} // namespace
} // namespace inkvale

namespace inkvale {
namespace {

// Not a check: a strip of buttons with the settings menu open, in both themes, for a person to
// look at. INKVALE_CONTROLS_SHEET=/tmp/controls.png ./inkvale_toolbar_tests --gtest_filter='*Sheet*'
TEST(ToolbarControlsSheet, ButtonsAndMenusInBothThemes) {
    const QByteArray path = qgetenv("INKVALE_CONTROLS_SHEET");
    // qgetenv gives an empty array both for an unset and for an empty variable, so either one
    // skips the test.
    if (path.isEmpty())
        GTEST_SKIP() << "set INKVALE_CONTROLS_SHEET to a PNG path to write the sheet";
    // Two halves of 420 by 330, light on the left and dark on the right. The image is not filled
    // first, because the two window grabs cover it completely.
    QImage sheet(2 * 420, 330, QImage::Format_ARGB32);
    QPainter sheetPainter(&sheet);
    for (bool dark : {false, true}) {
        const ToolbarLook look{dark, 0xFF2196F3};
        QWidget window;
        window.resize(420, 330);
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(0xFF3A3F4B) : QColor(0xFFDDE3EA));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* strip = new QWidget(&window);
        strip->setGeometry(10, 10, 400, 44);
        strip->setAutoFillBackground(true);
        QPalette stripPalette;
        stripPalette.setColor(QPalette::Window, look.panelBackground());
        strip->setPalette(stripPalette);
        MenuCoordinator coordinator;
        const ToolbarIcon icons[] = {ToolbarIcon::cursor, ToolbarIcon::pen,  ToolbarIcon::rectangle,
                                     ToolbarIcon::eraser, ToolbarIcon::undo, ToolbarIcon::clear};
        int x = 4;
        for (ToolbarIcon icon : icons) {
            auto* button = new CompactToolButton(strip);
            button->setLook(look);
            button->setIcon(icon);
            button->setSelected(icon == ToolbarIcon::pen);
            // Marks these two buttons as having a menu so that the dot is drawn. Their menus are
            // not opened here, so an empty widget will do.
            if (icon == ToolbarIcon::pen || icon == ToolbarIcon::rectangle)
                button->setSubMenu(true, [](auto) { return new QWidget; });
            button->move(x, 5);
            x += 36;
        }
        auto* settings = new SettingsButton({}, &coordinator, look, Qt::Horizontal, strip);
        // After six buttons x is 4 + 6 * 36 = 220. The group button further down goes to 220 + 42
        // + 60 = 322, which sets it apart from the settings button.
        settings->move(x, 5);
        auto* group = new CompactToolButton(strip);
        group->setLook(look);
        group->setIcon(ToolbarIcon::pen);
        // Captures the look by value, since the builder runs only when the menu opens.
        group->setSubMenu(true, [look](auto) {
            return menuColumn(
                {new SubMenuItem(ToolbarIcon::pen, QStringLiteral("Pen"), true, {}, look),
                 new SubMenuItem(ToolbarIcon::highlighter, QStringLiteral("Highlighter"), false, {}, look),
                 new SubMenuItem(ToolbarIcon::text, QStringLiteral("Text"), false, {}, look)});
        });
        group->move(x + 42 + 60, 5);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // One menu at a time: the group's in the light theme, the settings menu in the dark one.
        QTest::mousePress(dark ? static_cast<QWidget*>(settings) : group, Qt::LeftButton);
        // Gives the menu time to appear before the window and its children are grabbed.
        QTest::qWait(50);
        sheetPainter.drawPixmap(dark ? 420 : 0, 0, window.grab());
    }
    // Ends painting before the image is saved, so that all drawing has reached it and no painter
    // is still active on it.
    sheetPainter.end();
    ASSERT_TRUE(sheet.save(QString::fromLocal8Bit(path)));
}

} // namespace
} // namespace inkvale
