#pragma once

#include "models/drawing_tool.h"
#include "models/settings.h"
#include "ui/toolbar/toolbar_items.h"

#include <QList>
#include <QString>

#include <optional>

namespace inkvale {

// How the tool list folds into the toolbar: drawing and shape tools into two group buttons that
// remember the tool last used, the two screenshot tools into one button.
enum class ToolGroup { none, draw, shapes, screenshot, blur };

ToolGroup toolGroupOf(DrawingTool tool);
bool isShapeTool(DrawingTool tool);
// Tools the toolbar places itself, whatever their position in the tool list.
bool hasFixedPlace(DrawingTool tool);
// The shortcut action shown in a tool's tooltip; empty for tools without one.
QString shortcutActionOf(DrawingTool tool);

// The enabled flag of the first entry for tool; a tool the list does not name is enabled.
bool isToolEnabled(const QList<ToolConfig>& tools, DrawingTool tool);
// The first entry for tool, for its display name.
const ToolConfig* findToolConfig(const QList<ToolConfig>& tools, DrawingTool tool);

// The user-ordered section: cursor, eraser and the draw and shapes groups in the order of their
// first enabled member, one divider between neighbours.
QList<ToolbarItem> buildDynamicTools(const QList<ToolConfig>& tools);
// Divider, screenshot group, the privacy-region and magnifier buttons and a closing divider;
// nothing at all while both screenshot tools are off.
QList<ToolbarItem> buildScreenshotSection(const QList<ToolConfig>& tools);

// The enabled tools of a group, in list order.
QList<DrawingTool> groupMembers(const QList<ToolConfig>& tools, ToolGroup group);

// The group's last-used tool after a build: the current tool when it belongs to the group (so a
// tool chosen by hotkey or tray is remembered too), else the one remembered, unless that is no
// longer a member of a group of several, which falls back to the first member.
DrawingTool rememberGroupTool(ToolGroup group, DrawingTool remembered, DrawingTool current,
                              const QList<DrawingTool>& members);

// The tool a wheel step over a group selects: the next member when the wheel turns towards the
// user (scrollDownDelta > 0, the way a page scrolls down), else the previous one, wrapping both
// ways; the first member when the current tool is outside the group. None for a group without
// members.
std::optional<DrawingTool> nextGroupToolOnWheel(DrawingTool current, const QList<DrawingTool>& members,
                                                int scrollDownDelta);

// " (Ctrl+Shift+Z)" for an action with a key combination, else nothing.
QString getShortcutForTooltip(const QList<ShortcutConfig>& shortcuts, const QString& actionId);

} // namespace inkvale
