/*
 * Covers the rules that turn the user's ordered tool list into toolbar groups: where a group
 * stands, which members it has, which member its button shows, and how the wheel moves through
 * them. Most tests start from the default tool table, change it with the two helpers below and
 * compare whole lists, so order counts as much as content. The last tests tie tools to shortcut
 * actions and to the text a tooltip adds for them.
 */
#include "ui/toolbar/tool_groups.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

using I = ToolbarItem;
using T = DrawingTool;

// Returns the default table with one tool at index `to`, counted after the tool has been taken
// out. The tool must be in the table, since the search result is used without a check.
QList<ToolConfig> moved(T tool, qsizetype to) {
    QList<ToolConfig> tools = defaultToolTable();
    const auto it =
        std::find_if(tools.begin(), tools.end(), [tool](const ToolConfig& c) { return c.tool == tool; });
    // Copied before the erase, which invalidates the iterator.
    const ToolConfig entry = *it;
    tools.erase(it);
    tools.insert(to, entry);
    return tools;
}

// Switches off the tools named in `off` and leaves the flags of the others alone. The list comes
// in by value, so the caller's copy is unchanged.
QList<ToolConfig> onlyEnabled(QList<ToolConfig> tools, std::initializer_list<T> off) {
    for (ToolConfig& entry : tools)
        if (std::find(off.begin(), off.end(), entry.tool) != off.end())
            entry.enabled = false;
    return tools;
}

TEST(ToolGroupsTest, OrderedSectionFollowsFirstEnabledMembers) {
    struct Case {
        const char* what;
        QList<ToolConfig> tools;
        QList<I> expected;
    };
    // A group stands where its first enabled member stands, and dividers go only between entries,
    // so switching the cursor off also removes the divider after it. The last row is empty
    // although a missing tool counts as enabled: a tool has to be in the list to earn a place in
    // this section.
    const Case cases[] = {
        {"default list",
         defaultToolTable(),
         {I::cursor, I::divider, I::drawGroup, I::divider, I::shapesGroup, I::divider, I::eraser}},
        {"eraser moved before freehand",
         moved(T::eraser, 1),
         {I::cursor, I::divider, I::eraser, I::divider, I::drawGroup, I::divider, I::shapesGroup}},
        // Arrow first: the shapes group stands where the arrow stands.
        {"arrow moved to the top",
         moved(T::arrow, 0),
         {I::shapesGroup, I::divider, I::cursor, I::divider, I::drawGroup, I::divider, I::eraser}},
        {"cursor off",
         onlyEnabled(defaultToolTable(), {T::cursor}),
         {I::drawGroup, I::divider, I::shapesGroup, I::divider, I::eraser}},
        {"every draw tool off",
         onlyEnabled(defaultToolTable(), {T::freehand, T::highlighter, T::text}),
         {I::cursor, I::divider, I::shapesGroup, I::divider, I::eraser}},
        {"only fixed tools named", {{T::undo, "Undo"}, {T::blur, "Blur"}, {T::settingsTools, "Tools"}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildDynamicTools(c.tools), c.expected) << c.what;
}

TEST(ToolGroupsTest, MissingToolCountsAsEnabledAndTheFirstEntryDecides) {
    // The later enabled duplicate must not override the first, disabled entry; the magnifier is in
    // neither.
    const QList<ToolConfig> tools{{T::eraser, "Eraser", false}, {T::eraser, "Again", true}};
    EXPECT_FALSE(isToolEnabled(tools, T::eraser));
    EXPECT_TRUE(isToolEnabled(tools, T::magnifier));
}

TEST(ToolGroupsTest, MembersFollowTheListOrder) {
    // Ellipse now leads its group, circle drops out, and the rest keep their order from the table.
    QList<ToolConfig> tools = moved(T::ellipse, 0);
    tools = onlyEnabled(tools, {T::circle});
    EXPECT_EQ(groupMembers(tools, ToolGroup::shapes),
              (QList<T>{T::ellipse, T::line, T::rectangle, T::arrow}));
    EXPECT_EQ(groupMembers(defaultToolTable(), ToolGroup::screenshot),
              (QList<T>{T::screenshotFull, T::screenshotRegion}));
}

TEST(ToolGroupsTest, LastUsedToolRule) {
    const QList<T> draw{T::freehand, T::highlighter, T::text};
    struct Case {
        const char* what;
        T remembered, current;
        QList<T> members;
        T expected;
    };
    // The current tool wins only when it is among the members. Otherwise the remembered tool
    // stays, unless it is missing from a list of several members, and then the first member takes
    // over.
    const Case cases[] = {
        {"current tool of the group is remembered", T::freehand, T::highlighter, draw, T::highlighter},
        {"a tool outside keeps the memory", T::highlighter, T::cursor, draw, T::highlighter},
        {"a disabled memory falls back to the first member",
         T::highlighter,
         T::cursor,
         {T::text, T::freehand},
         T::text},
        // A single member is a plain button; the memory is left as it is.
        {"single member", T::highlighter, T::cursor, {T::text}, T::highlighter},
        // A hotkey may choose a tool the list has switched off; the button cannot show it.
        {"current but disabled", T::freehand, T::highlighter, {T::freehand, T::text}, T::freehand},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rememberGroupTool(ToolGroup::draw, c.remembered, c.current, c.members), c.expected)
            << c.what;
}

TEST(ToolGroupsTest, WheelStepsThroughMembersWrappingBothWays) {
    const QList<T> shapes{T::line, T::rectangle, T::arrow};
    struct Case {
        const char* what;
        T current;
        int deltaY;
        T expected;
    };
    // Only a delta above zero goes forward. With three members, forward from index 2 wraps to 0
    // and back from 0 wraps to 2. A tool outside the group does not step at all but enters at the
    // first member.
    const Case cases[] = {
        {"towards the user steps forward", T::line, 120, T::rectangle},
        {"away steps back", T::rectangle, -120, T::line},
        {"forward from the last wraps to the first", T::arrow, 120, T::line},
        {"back from the first wraps to the last", T::line, -120, T::arrow},
        {"zero delta counts as back", T::rectangle, 0, T::line},
        {"outside the group gives the first member", T::freehand, -120, T::line},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextGroupToolOnWheel(c.current, shapes, c.deltaY), c.expected) << c.what;
    // No members means nothing to choose, which differs from a lone member, where the step wraps
    // onto itself.
    EXPECT_EQ(nextGroupToolOnWheel(T::line, {}, 120), std::nullopt);
    EXPECT_EQ(nextGroupToolOnWheel(T::line, {T::line}, 120), T::line);
}

TEST(ToolGroupsTest, TooltipSuffix) {
    // The suffix brings its own leading space and brackets, so it can be appended to a label as it
    // is; with nothing to show it is empty and leaves no stray brackets.
    QList<ShortcutConfig> shortcuts = defaultShortcutTable();
    EXPECT_EQ(getShortcutForTooltip(shortcuts, "redo"), " (Ctrl+Shift+Z)");
    EXPECT_EQ(getShortcutForTooltip(shortcuts, "tool_cursor"), ""); // empty combination
    EXPECT_EQ(getShortcutForTooltip(shortcuts, "no_such_action"), "");
    EXPECT_EQ(getShortcutForTooltip(shortcuts, ""), "");
    shortcuts.prepend({"redo", "Redo", ""}); // the first entry decides
    EXPECT_EQ(getShortcutForTooltip(shortcuts, "redo"), "");
}

TEST(ToolGroupsTest, EveryPlacedToolHasItsShortcutAction) {
    EXPECT_EQ(shortcutActionOf(T::freehand), "tool_freehand");
    EXPECT_EQ(shortcutActionOf(T::screenshotRegion), "screenshot_region");
    EXPECT_EQ(shortcutActionOf(T::laserPointer), "tool_laser");
    EXPECT_EQ(shortcutActionOf(T::blur), "tool_blur");
    EXPECT_EQ(shortcutActionOf(T::undo), "");
    const QList<ShortcutConfig> table = defaultShortcutTable();
    // Tools without an action of their own, such as undo, are skipped. A misspelt action would
    // otherwise go unnoticed, because the tooltip lookup answers an unknown name with an empty
    // string.
    for (T tool : allDrawingTools()) {
        const QString action = shortcutActionOf(tool);
        if (action.isEmpty())
            continue;
        EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const ShortcutConfig& s) {
            return s.action == action;
        })) << action.toStdString();
    }
}

} // namespace
} // namespace inkvale
