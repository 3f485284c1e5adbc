/*
 * Turns the list of tools into the toolbar's row, front to back, by appending to the user-ordered
 * start. One divider and the settings and spacer items are added whatever is enabled. Undo, redo
 * and clear share one divider, present when at least one of them is on, and the colour selector
 * brings none of its own.
 */
#include "ui/toolbar/toolbar_items.h"

#include "ui/toolbar/tool_groups.h"

namespace inkvale {

QList<ToolbarItem> toolbarItemSequence(const QList<ToolConfig>& tools) {
    using T = DrawingTool;
    using I = ToolbarItem;
    const auto enabled = [&tools](T tool) { return isToolEnabled(tools, tool); };

    QList<I> items = buildDynamicTools(tools);
    if (enabled(T::strokeWidth))
        items << I::divider << I::strokeWidth;
    items << I::divider;
    if (enabled(T::whiteboard))
        items << I::whiteboard;
    if (enabled(T::laserPointer))
        items << I::laserPointer;
    if (enabled(T::undo) || enabled(T::redo) || enabled(T::clear))
        items << I::divider;
    if (enabled(T::undo))
        items << I::undo;
    if (enabled(T::redo))
        items << I::redo;
    if (enabled(T::clear))
        items << I::clear;
    items << buildScreenshotSection(tools);
    items << I::settings;
    if (enabled(T::quickColors))
        items << I::divider << I::quickColors;
    if (enabled(T::colorPicker))
        items << I::colorSelector;
    items << I::spacer;
    return items;
}

} // namespace inkvale
