/*
 * Checks the complete order of items on the toolbar and the snapshot of state the toolbar is drawn
 * from. The sequence has a leading part that follows the user's tool list and a tail whose order
 * is fixed, where tools can only be present or absent. The snapshot tests change the workspace and
 * compare values taken before and after, to see which changes the toolbar would notice.
 */
#include "ui/toolbar/toolbar_items.h"

#include "support/state_fixture.h"
#include "ui/toolbar/toolbar_ui_state.h"

#include <gtest/gtest.h>

namespace inkvale::test {
namespace {

using I = ToolbarItem;
using T = DrawingTool;

// Starts from the default table, so tools not named in `off` keep their default flag and place.
QList<ToolConfig> withDisabled(std::initializer_list<T> off) {
    QList<ToolConfig> tools = defaultToolTable();
    for (ToolConfig& entry : tools)
        if (std::find(off.begin(), off.end(), entry.tool) != off.end())
            entry.enabled = false;
    return tools;
}

TEST(ToolbarItemsTest, DefaultToolListGivesTheFullSequence) {
    const QList<I> expected{
        I::cursor,      I::divider,       I::drawGroup,   I::divider, I::shapesGroup, I::divider,
        I::eraser,      I::divider,       I::strokeWidth, I::divider, I::whiteboard,  I::laserPointer,
        I::divider,     I::undo,          I::redo,        I::clear,   I::divider,     I::screenshotGroup,
        I::divider,     I::privacyRegion, I::magnifier,   I::divider, I::settings,    I::divider,
        I::quickColors, I::colorSelector, I::spacer};
    EXPECT_EQ(toolbarItemSequence(defaultToolTable()), expected);
}

TEST(ToolbarItemsTest, OptionalToolsOffLeaveTheFixedSkeleton) {
    // Every tool with a fixed place off: the ordered section, one divider, settings, spacer.
    const QList<ToolConfig> tools = withDisabled({T::strokeWidth, T::whiteboard, T::laserPointer, T::undo,
                                                  T::redo, T::clear, T::screenshotFull, T::screenshotRegion,
                                                  T::quickColors, T::colorPicker, T::magnifier, T::blur});
    // Without the colour items the divider after settings goes too, so the spacer follows
    // directly.
    EXPECT_EQ(toolbarItemSequence(tools),
              (QList<I>{I::cursor, I::divider, I::drawGroup, I::divider, I::shapesGroup, I::divider,
                        I::eraser, I::divider, I::settings, I::spacer}));

    QList<ToolConfig> nothing = tools;
    for (ToolConfig& entry : nothing)
        entry.enabled = false;
    // Settings has no switch in the list that could remove it, so the toolbar still offers it when
    // every entry is off.
    EXPECT_EQ(toolbarItemSequence(nothing), (QList<I>{I::divider, I::settings, I::spacer}));
}

TEST(ToolbarItemsTest, ScreenshotToolsOffHidePrivacyAndMagnifier) {
    // Blur and the magnifier stay enabled in this list, yet their buttons vanish along with the
    // screenshot group.
    const QList<I> items = toolbarItemSequence(withDisabled({T::screenshotFull, T::screenshotRegion}));
    EXPECT_FALSE(items.contains(I::screenshotGroup));
    EXPECT_FALSE(items.contains(I::privacyRegion));
    EXPECT_FALSE(items.contains(I::magnifier));
    // The undo row is followed straight by the settings button.
    EXPECT_EQ(items.indexOf(I::settings), items.indexOf(I::clear) + 1);
}

TEST(ToolbarItemsTest, FixedItemsKeepTheirPlaceWhereverTheListPutsThem) {
    QList<ToolConfig> tools = defaultToolTable();
    std::reverse(tools.begin(), tools.end());
    // Four entries and the three dividers between them make up the first seven items, and only
    // these follow the reversed list. From index 7, the divider that closes this part, the result
    // must equal the default one.
    const QList<I> items = toolbarItemSequence(tools);
    EXPECT_EQ(items.mid(0, 7), (QList<I>{I::eraser, I::divider, I::shapesGroup, I::divider, I::drawGroup,
                                         I::divider, I::cursor}));
    EXPECT_EQ(items.mid(7), toolbarItemSequence(defaultToolTable()).mid(7));
}

class ToolbarUiStateTest : public StateFixture {};

TEST_F(ToolbarUiStateTest, SelectsTheTenValuesAndComparesThemAll) {
    const ToolbarUiState before = selectToolbarUiState(*workspace);
    EXPECT_EQ(before.toolbarPosition, QPointF(20, 20));
    EXPECT_EQ(before.currentTool, T::cursor);

    workspace->setColor(0xFF00FF00);
    ToolbarUiState after = selectToolbarUiState(*workspace);
    EXPECT_NE(after, before);
    EXPECT_EQ(after.currentColor, 0xFF00FF00u);

    // A stroke changes the drawing, not what the toolbar shows.
    workspace->setTool(T::freehand);
    // Taken again after the tool change, because the current tool is part of the snapshot; the
    // stroke is then the only difference left to detect.
    after = selectToolbarUiState(*workspace);
    drawStroke(T::freehand, {{10, 10}, {20, 20}});
    EXPECT_EQ(selectToolbarUiState(*workspace), after);

    // The position lives in the chrome state and not in the drawing, but the snapshot must pick it
    // up as well.
    workspace->chrome().setToolbarPosition({30, 40});
    EXPECT_NE(selectToolbarUiState(*workspace), after);
}

} // namespace
} // namespace inkvale::test
