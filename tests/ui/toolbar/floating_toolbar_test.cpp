/*
 * Drives a live FloatingToolbar inside a visible host window and checks what it shows, stores and
 * reports. The fixture hands the toolbar callbacks that merely count or record, so a test changes
 * workspace, settings or pointer and then compares widget state with those counters. Workspace and
 * settings are shared with the toolbar, which makes a change to either one show up in its widgets.
 * Sizes, fades, colours and tips take time, so checks of their end state come after a wait. Tip
 * placement is tested apart from this, as plain rectangle arithmetic without a window.
 */
#include "ui/toolbar/floating_toolbar.h"

#include "support/state_fixture.h"
#include "ui/toolbar/compact_tool_button.h"
#include "ui/toolbar/settings_button.h"
#include "ui/toolbar/toolbar_decoration.h"
#include "ui/toolbar/toolbar_handle.h"
#include "ui/toolbar/whiteboard_color_item.h"

#include <QTest>
#include <QWheelEvent>

namespace inkvale::test {
namespace {

using I = ToolbarItem;
using T = DrawingTool;

// A toolbar in a window of its own on the offscreen platform, with every report it makes kept.
class FloatingToolbarTest : public StateFixture {
protected:
    // The callbacks capture this and write to members declared further down; that works because
    // the members already exist when the constructor body runs. None of them acts on the
    // workspace, so a click on undo or on the whiteboard button leaves a count and nothing else.
    FloatingToolbarTest() : settings(loadedSettings()) {
        host.resize(1000, 800);
        toolbar = new FloatingToolbar(*workspace, *settings,
                                      FloatingToolbarInputs{
                                          .onUndo = [this] { ++undos; },
                                          .onScreenshot = [this] { ++fullShots; },
                                          .onRegionScreenshot = [this] { ++regionShots; },
                                          .onHoverEnter = [this] { ++hoverEnters; },
                                          .onHoverExit = [this] { ++hoverExits; },
                                          .onMenuOpened = [this] { ++menusOpened; },
                                          .onMenuClosed = [this] { ++menusClosed; },
                                          .onToggleWhiteboard = [this] { ++whiteboardToggles; },
                                          .onSizeChanged = [this](QSizeF size) { sizes.push_back(size); },
                                      },
                                      &host);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Waiting for the first report gives a test at least one entry to begin with, so
        // sizes.back() is valid from its first line.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !sizes.empty(); }, 1000));
    }

    // The destructor body runs before the members are destroyed, so host and its child widgets
    // still exist to take the leave events this move causes.
    ~FloatingToolbarTest() override {
        // No test may leave the pointer over a widget that goes away with it: the next test's
        // first move would find the window system's view of the pointer out of date.
        QTest::mouseMove(&host, QPoint(990, 790));
    }

    // Waits for the size animation to settle and its final report.
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return toolbar->size() == toolbar->targetSize(); }, 2000));
        // Reaching the target size does not prove that the report of it has been made. A tenth of
        // the animation time and one more pass of the event loop let it arrive before a test reads
        // sizes.back().
        QTest::qWait(FloatingToolbar::resizeMs / 10);
        QCoreApplication::processEvents();
    }

    // Gives null for an item that has no widget, such as a disabled tool, and for one of another
    // class. Fetch the button again after a change that rebuilds the items, since an older pointer
    // then refers to a widget that has been replaced.
    CompactToolButton* button(I kind) const {
        return qobject_cast<CompactToolButton*>(toolbar->itemWidget(kind));
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    // Declared before host, so it is destroyed after it: the toolbar holds a reference to these
    // settings and dies as a child of host.
    std::unique_ptr<SettingsState> settings;
    QWidget host;
    FloatingToolbar* toolbar = nullptr;
    // Keeps the whole history and not just the latest size, so a test can also prove that no
    // further report was made.
    std::vector<QSizeF> sizes;
    int undos = 0;
    int hoverEnters = 0;
    int hoverExits = 0;
    int whiteboardToggles = 0;
    int fullShots = 0;
    int regionShots = 0;
    int menusOpened = 0;
    int menusClosed = 0;
};

TEST_F(FloatingToolbarTest, StandsAtThePositionAndReportsItsWholeSizeOnce) {
    EXPECT_EQ(toolbar->pos(), QPoint(20, 20));
    EXPECT_EQ(toolbar->items(), toolbarItemSequence(settings->values().tools));
    // Upright by default: 44 across plus the border, the handle first.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes.back(), QSizeF(toolbar->size()));
    // The border takes one pixel on either side: 1 + 44 + 1 = 46. For the same reason the handle
    // starts at (1, 1) and not at the corner.
    EXPECT_EQ(toolbar->width(), 46);
    EXPECT_EQ(toolbar->handle()->geometry(), QRect(1, 1, 44, 40));
    EXPECT_GT(toolbar->height(), 500);

    // A value the toolbar does not show changes nothing and reports nothing.
    const int refreshes = toolbar->refreshCount();
    // Two tool changes happen here: the stroke goes from the cursor to freehand, and the next line
    // goes back. The later stroke is made with the cursor already chosen, so it must add no
    // refresh.
    drawStroke(T::freehand, {{300, 300}, {400, 400}});
    workspace->setTool(T::cursor);
    const int afterTools = toolbar->refreshCount();
    drawStroke(T::cursor, {{300, 300}, {400, 400}});
    QCoreApplication::processEvents();
    EXPECT_EQ(toolbar->refreshCount(), afterTools);
    EXPECT_EQ(afterTools, refreshes + 2) << "one refresh per tool change";
    EXPECT_EQ(sizes.size(), 1u);
}

TEST_F(FloatingToolbarTest, CollapsesToItsHandleAndBack) {
    const QSize expanded = toolbar->size();
    EXPECT_EQ(toolbar->handle()->logoTurn(), 180);

    click(toolbar->handle());
    EXPECT_TRUE(workspace->chrome().isToolbarCollapsed());
    EXPECT_EQ(toolbar->pos(), QPoint(20, 20)) << "anchored at its top-left";
    settle();
    // Upright: 44 + border across, the handle's 40 + border along.
    EXPECT_EQ(toolbar->size(), QSize(46, 42));
    EXPECT_EQ(sizes.back(), QSizeF(46, 42));
    EXPECT_EQ(toolbar->handle()->logoTurn(), 0);
    EXPECT_FALSE(toolbar->toolsArea()->isVisible());
    // The double negative passes when the stored position is still (20, 20).
    EXPECT_FALSE(settings->values().toolbarPosition != QPointF(20, 20)) << "a tap stores nothing";

    click(toolbar->handle());
    QCoreApplication::processEvents(); // the first report, with the growth only begun
    // Growing, the report runs ahead of the frame: the height is still below the expanded one
    // while the last reported size is already the full one. Calling settle() before these two
    // checks would hide that difference.
    EXPECT_LT(toolbar->height(), expanded.height());
    EXPECT_EQ(sizes.back(), QSizeF(expanded)) << "a button appearing already counts as the toolbar";
    settle();
    EXPECT_EQ(toolbar->size(), expanded);
    EXPECT_EQ(sizes.back(), QSizeF(expanded));
    EXPECT_TRUE(toolbar->toolsArea()->isVisible());
    EXPECT_EQ(toolbar->handle()->logoTurn(), 180);
}

TEST_F(FloatingToolbarTest, SwitchingOrientationLaysOutTheOtherAxisAndReportsIt) {
    settings->setToolbarHorizontal(true);
    settle();
    EXPECT_EQ(toolbar->height(), 46);
    EXPECT_GT(toolbar->width(), 500);
    EXPECT_EQ(sizes.back(), QSizeF(toolbar->size()));
    // The handle swaps its sides with the axis: 44 by 40 upright becomes 40 by 44 lying down.
    // Collapsed, the frame is therefore 40 + 2 = 42 wide and 44 + 2 = 46 high, the upright 46 by
    // 42 turned over.
    EXPECT_EQ(toolbar->handle()->geometry(), QRect(1, 1, 40, 44));

    workspace->toggleToolbarCollapse();
    settle();
    EXPECT_EQ(toolbar->size(), QSize(42, 46));
}

TEST_F(FloatingToolbarTest, DraggingTheHandleMovesTheToolbarAndStoresOnlyWhereItEnds) {
    QWidget* handle = toolbar->handle();
    const QPoint grab(10, 10);
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    // Positions are local to the handle. Moving the pointer by (30, 5) from the grab point takes
    // the toolbar from (20, 20) to (50, 25), which the workspace shows at once while the settings
    // keep the old value.
    QTest::mouseMove(handle, grab + QPoint(30, 5));
    EXPECT_TRUE(workspace->chrome().isDraggingToolbar());
    EXPECT_EQ(workspace->chrome().toolbarPosition(), QPointF(50, 25));
    EXPECT_EQ(settings->values().toolbarPosition, QPointF(20, 20)) << "not stored on the way";
    // The handle has already travelled (30, 5), so that much is taken off to make the pointer's
    // whole path (100, 200) from the grab point. The toolbar ends at (20 + 100, 20 + 200) = (120,
    // 220).
    QTest::mouseMove(handle, grab + QPoint(100, 200) - QPoint(30, 5)); // the handle moved with it
    // The same local point now lies farther along, because the handle moved again with the last
    // move. The expected end of (120, 220) thus also shows that the last move decides the
    // position, not the place of the release.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grab + QPoint(100, 200) - QPoint(30, 5));

    EXPECT_FALSE(workspace->chrome().isDraggingToolbar());
    EXPECT_FALSE(workspace->chrome().isToolbarCollapsed()) << "a drag is no tap";
    EXPECT_EQ(workspace->chrome().toolbarPosition(), QPointF(120, 220));
    EXPECT_EQ(settings->values().toolbarPosition, QPointF(120, 220));
    EXPECT_EQ(toolbar->pos(), QPoint(120, 220));
}

TEST_F(FloatingToolbarTest, BorderTakesTheAccentWhileTheToolbarIsInUse) {
    const ToolbarLook light{.dark = false, .accent = settings->values().accentColor};
    struct Case {
        const char* what;
        T tool;
        bool focused;
        bool accented;
    };
    // Focus suffices with the cursor tool, and a drawing tool suffices without focus; of these
    // cases only the unfocused cursor leaves the border plain. They run in order on one toolbar,
    // so the border has to lose the accent and gain it again.
    const Case cases[] = {
        {"cursor, focused", T::cursor, true, true},
        {"cursor, not focused", T::cursor, false, false},
        {"drawing, not focused", T::freehand, false, true},
        {"eraser draws too", T::eraser, true, true},
    };
    for (const Case& c : cases) {
        workspace->setTool(c.tool);
        toolbar->setWindowFocused(c.focused);
        EXPECT_EQ(toolbar->isBorderAccented(), c.accented) << c.what;
        // The accent flag is right at once, but the painted colour takes time to reach its new
        // value, hence the wait. The comparison after it repeats the condition so that a failure
        // prints both colours and the name of the case.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return toolbar->borderColor() == light.frameBorder(c.accented); }, 1000));
        EXPECT_EQ(toolbar->borderColor(), light.frameBorder(c.accented)) << c.what;
    }
}

TEST_F(FloatingToolbarTest, TheGlowFollowsTheColourWhileLocating) {
    EXPECT_EQ(toolbar->decoration()->shadows(), toolbarShadows(false, false, 0));
    auto glow = workspace->chrome().triggerLocateToolbar({300, 200});
    EXPECT_EQ(toolbar->pos(), QPoint(300, 200));
    // The colour changes after the locating has begun, here and once more below, so a glow that
    // took its colour only at the start would fail.
    workspace->setColor(0xFF1F4ED8);
    ASSERT_EQ(toolbar->decoration()->shadows().size(), 2);
    EXPECT_EQ(toolbar->decoration()->shadows()[0].color, locateGlowColor(0xFF1F4ED8));
    EXPECT_NEAR(locateGlowColor(0xFF1F4ED8).lightnessF(), 0.6, 1e-6);
    workspace->setColor(0xFF15803D);
    EXPECT_EQ(toolbar->decoration()->shadows()[0].color, locateGlowColor(0xFF15803D));
    EXPECT_NEAR(toolbar->decoration()->shadows()[1].color.alphaF(), 0.6, 1e-6);
    // The shadows reach beyond the frame: the decoration stands below it and covers more.
    EXPECT_TRUE(toolbar->decoration()->geometry().contains(toolbar->geometry()));
    // Qt keeps child widgets in stacking order, the lowest first, so a smaller index means that
    // the decoration is painted beneath the toolbar.
    const auto siblings = host.children();
    EXPECT_LT(siblings.indexOf(toolbar->decoration()), siblings.indexOf(toolbar));
}

TEST_F(FloatingToolbarTest, DrawGroupRemembersTheToolChosenElsewhere) {
    workspace->setTool(T::highlighter); // as a hotkey would
    workspace->setTool(T::cursor);
    // Going back to the cursor must not overwrite the remembered tool. The click on the group then
    // brings back the highlighter, although the group itself was never used to choose it.
    EXPECT_EQ(toolbar->lastDrawTool(), T::highlighter);
    EXPECT_FALSE(button(I::drawGroup)->isSelected());
    click(button(I::drawGroup));
    EXPECT_EQ(workspace->pen().currentTool(), T::highlighter);
    EXPECT_TRUE(button(I::drawGroup)->isSelected());
    EXPECT_TRUE(button(I::cursor)->isSelected() == false);
}

TEST_F(FloatingToolbarTest, WheelOverAGroupStepsOnlyWhenTheOptionIsOn) {
    // Sends one wheel step straight to the button, 120 being the usual angle of a single notch.
    // The button is looked up on each call, so a rebuild after a settings change cannot leave the
    // lambda with an old pointer.
    const auto turn = [this](int angle) {
        QWidget* shapes = button(I::shapesGroup);
        const QPointF at = shapes->rect().center();
        QWheelEvent event(at, shapes->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(shapes, &event);
    };
    turn(-120);
    EXPECT_EQ(workspace->pen().currentTool(), T::cursor) << "the option is off by default";

    settings->setMouseWheelToolGroup(true);
    turn(-120); // towards the user: outside the group, the first member
    EXPECT_EQ(workspace->pen().currentTool(), T::line);
    turn(120); // away: back from the first wraps to the last
    EXPECT_EQ(workspace->pen().currentTool(), T::arrow);
    turn(-120);
    EXPECT_EQ(workspace->pen().currentTool(), T::line);
    EXPECT_EQ(toolbar->lastShapeTool(), T::line);
}

TEST_F(FloatingToolbarTest, SettingsThatChangeNothingShownLeaveTheItemsStanding) {
    const int builds = toolbar->buildCount();
    QWidget* cursor = toolbar->itemWidget(I::cursor);
    settings->setDefaultColor(0xFF123456);
    settings->setCursorIndicatorEnabled(false);
    EXPECT_EQ(toolbar->buildCount(), builds);
    // The same pointer as before proves that the widget itself was kept, which the build count
    // alone would only suggest.
    EXPECT_EQ(toolbar->itemWidget(I::cursor), cursor);

    settings->setShortcut("tool_cursor", "Ctrl+Shift+C");
    EXPECT_EQ(toolbar->buildCount(), builds + 1);
    EXPECT_EQ(button(I::cursor)->toolTipText(), "Cursor (Ctrl+Shift+C)\nToggle Drawing (Ctrl+Alt+Shift+D)")
        << "the cursor names the presenter's one key too";
    settings->clearShortcut("toggle_drawing");
    // The second line of the tip exists only as long as its shortcut does; clearing that shortcut
    // removes the whole line and leaves the cursor's own key.
    EXPECT_EQ(button(I::cursor)->toolTipText(), "Cursor (Ctrl+Shift+C)");
    settings->setToolEnabled(T::eraser, false);
    EXPECT_EQ(toolbar->itemWidget(I::eraser), nullptr);
}

TEST_F(FloatingToolbarTest, ReportsThePointerEnteringAndLeaving) {
    // Starts from a point known to be outside, so that the next move is a real crossing and counts
    // as one entry.
    QTest::mouseMove(&host, QPoint(600, 600));
    QTest::qWait(10);
    QTest::mouseMove(toolbar, QPoint(20, 200));
    QTest::mouseMove(toolbar->handle(), QPoint(10, 10)); // within the toolbar still
    // Going from the toolbar to its handle is no exit, because Qt sends a parent no leave event
    // when the pointer passes to one of its children.
    EXPECT_EQ(hoverEnters, 1);
    EXPECT_EQ(hoverExits, 0);
    EXPECT_TRUE(toolbar->handle()->isHovered());
    QTest::mouseMove(&host, QPoint(600, 600));
    QTest::qWait(10);
    EXPECT_EQ(hoverExits, 1);
}

TEST_F(FloatingToolbarTest, FixedButtonsCallTheirInputs) {
    click(button(I::undo));
    EXPECT_EQ(undos, 1);
    click(button(I::whiteboard));
    EXPECT_EQ(whiteboardToggles, 1);
    click(button(I::laserPointer));
    EXPECT_EQ(workspace->pen().currentTool(), T::laserPointer);
    EXPECT_TRUE(button(I::laserPointer)->isSelected());
    EXPECT_EQ(button(I::redo)->toolTipText(), "Redo (Ctrl+Shift+Z)");
}

TEST_F(FloatingToolbarTest, GroupsOfOneMemberAreFlatButtons) {
    settings->setToolEnabled(T::freehand, false);
    settings->setToolEnabled(T::highlighter, false);
    settings->setShortcut("tool_text", "Ctrl+T");
    settings->setToolEnabled(T::screenshotFull, false);

    // Fetched after the settings have changed, since those changes alter the items. With two of
    // its tools off, the draw group takes the tip and the click of the one left, text, and no
    // longer has a menu.
    CompactToolButton* text = button(I::drawGroup);
    EXPECT_EQ(text->toolTipText(), "Text (Ctrl+T)");
    EXPECT_FALSE(text->hasSubMenu());
    CompactToolButton* shot = button(I::screenshotGroup);
    EXPECT_EQ(shot->toolTipText(), "Select Region");
    EXPECT_FALSE(shot->hasSubMenu());
    click(shot);
    EXPECT_EQ(regionShots, 1);
    EXPECT_EQ(fullShots, 0);
    click(text);
    EXPECT_EQ(workspace->pen().currentTool(), T::text);
}

TEST_F(FloatingToolbarTest, WhiteboardColoursAreOfferedOnlyWhileTheBoardShowsAndAreNotCounted) {
    CompactToolButton* board = button(I::whiteboard);
    EXPECT_FALSE(board->hasSubMenu());
    workspace->toggleWhiteboardMode(false);
    EXPECT_TRUE(board->hasSubMenu());
    EXPECT_TRUE(board->isSelected());

    QTest::mouseMove(board, board->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->menu().isOpen(); }, 1000));
    EXPECT_EQ(menusOpened, 0) << "the board's colours keep the window's count of menus";
    const auto items = board->menu().panel()->findChildren<WhiteboardColorItem*>();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[0]->isSelected()) << "the board's colour to begin with";
    // The press alone picks the colour and closes the panel, so the release goes to host: the item
    // pressed may no longer exist.
    QTest::mousePress(items[3], Qt::LeftButton, {}, items[3]->rect().center());
    QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(990, 790)); // the panel is gone by now
    EXPECT_EQ(settings->values().whiteboardColor, 0xFF1F1F1Fu);
    EXPECT_FALSE(board->menu().isOpen());
    EXPECT_EQ(menusClosed, 0);
}

TEST_F(FloatingToolbarTest, EveryMenuThatOpensIsReportedClosedOnce) {
    // The first move lands one pixel beside the centre, so the second is a real move even if the
    // pointer was resting there already. Only a button with a menu is waited for; a plain one gets
    // a short pause.
    const auto hover = [&](QWidget* w) {
        QTest::mouseMove(w, w->rect().center() + QPoint(1, 0));
        QTest::mouseMove(w, w->rect().center());
        if (auto* button = qobject_cast<CompactToolButton*>(w); button && button->hasSubMenu()) {
            EXPECT_TRUE(QTest::qWaitFor([button] { return button->menu().isOpen(); }, 500));
        }
        QTest::qWait(10);
    };
    QTest::mouseMove(&host, QPoint(600, 600));
    QTest::qWait(10);
    // Counts the menus reported open and not yet closed. Moving from draw to shapes makes it 2 - 1
    // = 1; a missed close would leave 2, and a close reported twice would leave 0.
    const auto openMenus = [&] { return menusOpened - menusClosed; };
    CompactToolButton* draw = button(I::drawGroup);
    CompactToolButton* shapes = button(I::shapesGroup);

    hover(draw);
    EXPECT_EQ(openMenus(), 1);
    hover(shapes); // the coordinator closes the draw menu
    EXPECT_TRUE(shapes->menu().isOpen());
    EXPECT_FALSE(draw->menu().isOpen());
    EXPECT_EQ(openMenus(), 1);
    hover(button(I::undo)); // a plain button closes any menu
    EXPECT_EQ(openMenus(), 0);

    click(draw); // pinned by the press
    EXPECT_EQ(openMenus(), 1);
    QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(900, 700)); // outside
    QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(900, 700));
    EXPECT_EQ(openMenus(), 0);

    // Cast here to its own class, since button() looks for a CompactToolButton.
    auto* gear = qobject_cast<SettingsButton*>(toolbar->itemWidget(I::settings));
    click(gear);
    EXPECT_TRUE(gear->menu().isOpen());
    EXPECT_EQ(openMenus(), 1);
    click(gear);
    EXPECT_EQ(openMenus(), 0);

    hover(shapes);
    ASSERT_EQ(openMenus(), 1);
    // From here on draw and shapes must not be used, as their widgets are replaced. The steps
    // below ask button() again.
    settings->setToolbarHorizontal(true); // the items are made anew under the open menu
    QCoreApplication::processEvents();
    EXPECT_EQ(openMenus(), 0);
    QTest::qWait(FloatingToolbar::resizeMs + 100); // the frame grows along the other axis

    hover(button(I::drawGroup));
    ASSERT_EQ(openMenus(), 1);
    workspace->toggleToolbarCollapse(); // the items fade away
    QTest::qWait(FloatingToolbar::fadeMs + 100);
    EXPECT_EQ(openMenus(), 0);

    workspace->toggleToolbarCollapse();
    QTest::qWait(FloatingToolbar::fadeMs + 100);
    hover(button(I::shapesGroup));
    ASSERT_EQ(openMenus(), 1);
    // Deleting a child takes it out of its parent's list, so host will not delete it a second
    // time. The counters belong to the fixture and can still take the report of the menu closing.
    delete toolbar; // the toolbar goes with a menu open
    toolbar = nullptr;
    EXPECT_EQ(openMenus(), 0);
    // The openings asked for are draw, shapes, draw by click, settings, shapes, draw and shapes,
    // seven in all. Without this check the differences above would also come out as zero if both
    // reports were lost.
    EXPECT_GE(menusOpened, 7);
}

// A tip beside the toolbar, on the side away from the display's edge, never over the next item
// nor an open menu's rows.
TEST(ToolbarTipPlacement, BesideTheToolbarOnTheSideAwayFromTheEdge) {
    // The gap to the toolbar is 8: upright at the left 20 + 46 + 8 = 74, at the right 1854 - 8 -
    // 120 = 1726. Centring uses QRect::center(), which rounds down: an item at 100 of height 34
    // has its centre at 116, and 116 - 13 = 103. In the last case that sum gives 1069 - 13 = 1056,
    // which is held back to 1080 - 26 = 1054.
    const QRect display(0, 0, 1920, 1080);
    const QSize tip(120, 26);
    const struct {
        const char* name;
        QRect toolbar;
        QRect item;
        bool horizontal;
        QPoint at;
    } cases[] = {
        {"upright at the left: to its right, level with the item",
         {20, 20, 46, 600},
         {21, 100, 44, 34},
         false,
         {74, 103}},
        {"upright at the right: to its left", {1854, 20, 46, 600}, {1855, 100, 44, 34}, false, {1726, 103}},
        {"lying at the top: below it, centred on the item",
         {300, 20, 600, 46},
         {400, 21, 34, 44},
         true,
         {356, 74}},
        {"lying at the bottom: above it", {300, 1014, 600, 46}, {400, 1015, 34, 44}, true, {356, 980}},
        {"an item at the display's end: the tip stays on the display",
         {20, 1000, 46, 80},
         {21, 1060, 44, 20},
         false,
         {74, 1054}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = placeToolbarTip(c.toolbar, c.item, tip, c.horizontal, display);
        EXPECT_EQ(at, c.at);
        EXPECT_FALSE(QRect(at, tip).intersects(c.toolbar)) << "never over the toolbar's items";
    }
}

TEST_F(FloatingToolbarTest, ATipShowsBesideTheToolbarAfterARestAndNeverOverAnOpenMenu) {
    QWidget* redo = button(I::redo);
    ASSERT_NE(redo, nullptr);
    QTest::mouseMove(&host, redo->mapTo(&host, redo->rect().center()));
    // Half the delay must show nothing, and twice the delay is the limit for the tip to appear, so
    // neither check depends on exact timing.
    QTest::qWait(ToolbarTips::delayMs / 2);
    EXPECT_EQ(toolbar->tips().shownTip(), nullptr) << "not before a moment of rest";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toolbar->tips().shownTip() != nullptr; }, 2 * ToolbarTips::delayMs));
    EXPECT_EQ(toolbar->tips().shownText(), "Redo (Ctrl+Shift+Z)");
    const QRect tip = toolbar->tips().shownTip()->geometry();
    // QRect::right() is the last column inside the toolbar, 20 + 46 - 1 = 65, so this comparison
    // alone would allow an overlap of one column. The intersection check below rules that out.
    EXPECT_GE(tip.left(), toolbar->geometry().right()) << "beside the upright toolbar, not below the button";
    EXPECT_FALSE(tip.intersects(toolbar->geometry()));
    QTest::mouseMove(&host, QPoint(700, 500));
    EXPECT_TRUE(QTest::qWaitFor([&] { return toolbar->tips().shownTip() == nullptr; }, 1000));

    // The handle, the swatches and the settings button have tips too.
    for (QWidget* item :
         {static_cast<QWidget*>(toolbar->handle()), toolbar->findChild<QWidget*>("quickColor0")}) {
        // Asks for the tip directly, with no pointer and no time of rest, so the text can be read
        // at once.
        toolbar->tips().showFor(item);
        EXPECT_FALSE(toolbar->tips().shownText().isEmpty());
    }
    // The swatch comes last in the loop, so its tip is the one still shown. Its object name counts
    // from 0, the text from 1.
    EXPECT_EQ(toolbar->tips().shownText(), "Quick Color 1");

    // With a menu open, no tip: it would cover the rows the user reaches for.
    toolbar->menus().openMenu(QStringLiteral("screenshot"));
    EXPECT_EQ(toolbar->tips().shownTip(), nullptr);
    // Opening the menu took the tip away; this checks the other half, that a direct request is
    // refused while the menu is open.
    toolbar->tips().showFor(redo);
    EXPECT_EQ(toolbar->tips().shownTip(), nullptr);
    toolbar->menus().closeAllMenus();
}

} // namespace
} // namespace inkvale::test
