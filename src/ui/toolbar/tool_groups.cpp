/*
 * Free functions without state turn the configured tool list into toolbar items and answer what a
 * group button, a wheel step or a tooltip needs. toolGroupOf and hasFixedPlace classify a tool by
 * switch, and the builders walk the list with those answers. The order of the list carries
 * through: it sets the order of the buttons and the order in which the wheel steps through a
 * group.
 */
#include "ui/toolbar/tool_groups.h"

#include <QSet>

namespace inkvale {

using T = DrawingTool;

ToolGroup toolGroupOf(DrawingTool tool) {
    switch (tool) {
    case T::freehand:
    case T::highlighter:
    case T::text:
        return ToolGroup::draw;
    case T::line:
    case T::rectangle:
    case T::circle:
    case T::ellipse:
    case T::arrow:
        return ToolGroup::shapes;
    case T::screenshotFull:
    case T::screenshotRegion:
        return ToolGroup::screenshot;
    case T::blur:
        return ToolGroup::blur;
    // A tool without a case above lands here, and buildDynamicTools then gives it no button unless
    // it is the cursor or the eraser.
    default:
        return ToolGroup::none;
    }
}

bool isShapeTool(DrawingTool tool) {
    return toolGroupOf(tool) == ToolGroup::shapes;
}

bool hasFixedPlace(DrawingTool tool) {
    switch (tool) {
    case T::strokeWidth:
    case T::undo:
    case T::redo:
    case T::clear:
    case T::screenshotFull:
    case T::screenshotRegion:
    case T::quickColors:
    case T::colorPicker:
    case T::laserPointer:
    case T::magnifier:
    case T::whiteboard:
    case T::blur:
        return true;
    default:
        return false;
    }
}

QString shortcutActionOf(DrawingTool tool) {
    switch (tool) {
    case T::screenshotFull:
        return QStringLiteral("screenshot_full");
    case T::screenshotRegion:
        return QStringLiteral("screenshot_region");
    case T::freehand:
    case T::highlighter:
    case T::text:
    case T::line:
    case T::rectangle:
    case T::circle:
    case T::ellipse:
    case T::arrow:
    case T::cursor:
    case T::eraser:
    case T::blur:
    case T::magnifier:
        // The id follows the tool's name, so a renamed tool also changes the id that
        // getShortcutForTooltip is asked to find.
        return QStringLiteral("tool_") + drawingToolName(tool);
    case T::laserPointer:
        return QStringLiteral("tool_laser");
    default:
        return {};
    }
}

// The result points into the caller's list, so it is valid only while that list lives and stays
// unmodified.
const ToolConfig* findToolConfig(const QList<ToolConfig>& tools, DrawingTool tool) {
    for (const ToolConfig& entry : tools)
        if (entry.tool == tool)
            return &entry;
    return nullptr;
}

bool isToolEnabled(const QList<ToolConfig>& tools, DrawingTool tool) {
    const ToolConfig* entry = findToolConfig(tools, tool);
    return !entry || entry->enabled;
}

QList<ToolbarItem> buildDynamicTools(const QList<ToolConfig>& tools) {
    QList<ToolbarItem> items;
    QSet<ToolGroup> placed;
    for (const ToolConfig& entry : tools) {
        if (!entry.enabled || hasFixedPlace(entry.tool))
            continue;
        const ToolGroup group = toolGroupOf(entry.tool);
        if (group == ToolGroup::none) {
            // Only the cursor and the eraser are single buttons here; other entries (the
            // settings window's own rows) have no button.
            if (entry.tool != T::cursor && entry.tool != T::eraser)
                continue;
            // The divider goes in front of an item, so skipped entries leave no doubled or
            // trailing one: freehand, line, cursor gives draw group, divider, shapes group,
            // divider, cursor.
            if (!items.isEmpty())
                items << ToolbarItem::divider;
            items << (entry.tool == T::cursor ? ToolbarItem::cursor : ToolbarItem::eraser);
            continue;
        }
        // A group stands where its first enabled member stands.
        if (placed.contains(group))
            continue;
        placed.insert(group);
        if (!items.isEmpty())
            items << ToolbarItem::divider;
        // Only draw and shapes arrive here, because hasFixedPlace has already skipped the
        // screenshot and blur tools. A tool of another group that got this far would be shown as
        // the shapes button.
        items << (group == ToolGroup::draw ? ToolbarItem::drawGroup : ToolbarItem::shapesGroup);
    }
    return items;
}

QList<ToolbarItem> buildScreenshotSection(const QList<ToolConfig>& tools) {
    if (!isToolEnabled(tools, T::screenshotFull) && !isToolEnabled(tools, T::screenshotRegion))
        return {};
    QList<ToolbarItem> items{ToolbarItem::divider, ToolbarItem::screenshotGroup};
    // The inner divider belongs to the privacy button: with blur off, the magnifier follows the
    // screenshot group directly.
    if (isToolEnabled(tools, T::blur))
        items << ToolbarItem::divider << ToolbarItem::privacyRegion;
    if (isToolEnabled(tools, T::magnifier))
        items << ToolbarItem::magnifier;
    items << ToolbarItem::divider;
    return items;
}

QList<DrawingTool> groupMembers(const QList<ToolConfig>& tools, ToolGroup group) {
    QList<DrawingTool> members;
    // Duplicates are dropped because the wheel finds its place with indexOf: in line, line, circle
    // a step down from line would land on line again and never reach circle.
    for (const ToolConfig& entry : tools)
        if (entry.enabled && toolGroupOf(entry.tool) == group && !members.contains(entry.tool))
            members << entry.tool;
    return members;
}

DrawingTool rememberGroupTool(ToolGroup group, DrawingTool remembered, DrawingTool current,
                              const QList<DrawingTool>& members) {
    if (toolGroupOf(current) == group)
        remembered = current;
    // The size test also keeps first() away from an empty list. With one member or none, the
    // remembered tool stays as it is.
    if (members.size() > 1 && !members.contains(remembered))
        remembered = members.first();
    return remembered;
}

std::optional<DrawingTool> nextGroupToolOnWheel(DrawingTool current, const QList<DrawingTool>& members,
                                                int scrollDownDelta) {
    if (members.isEmpty())
        return std::nullopt;
    const qsizetype position = members.indexOf(current);
    if (position < 0)
        return members.first();
    // A purely sideways scroll has no vertical delta and steps back, as a turn away would.
    const qsizetype step = scrollDownDelta > 0 ? 1 : -1;
    const qsizetype count = members.size();
    // C++ keeps the sign of the left operand in %, hence the added count: with 3 members, stepping
    // back from 0 gives -1, then 2, the last one.
    return members[((position + step) % count + count) % count];
}

QString getShortcutForTooltip(const QList<ShortcutConfig>& shortcuts, const QString& actionId) {
    if (actionId.isEmpty())
        return {};
    for (const ShortcutConfig& shortcut : shortcuts) {
        if (shortcut.action != actionId)
            continue;
        // The first entry for the action decides, even without keys; a later entry for the same
        // action is not consulted.
        if (shortcut.keyCombo.isEmpty())
            return {};
        return QStringLiteral(" (") + shortcut.keyCombo + QStringLiteral(")");
    }
    return {};
}

} // namespace inkvale
