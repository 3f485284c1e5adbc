#pragma once

#include <QString>

#include <array>
#include <optional>

namespace inkvale {

// The drawing tools and the toolbar's item identifiers. The order is fixed and only ever
// appended to: the member name is what JSON, the width map and the tool list store.
enum class DrawingTool {
    freehand,
    line,
    rectangle,
    circle,
    ellipse,
    arrow,
    highlighter,
    text,
    cursor,
    laserPointer,
    magnifier,
    eraser,
    strokeWidth,
    undo,
    redo,
    clear,
    screenshotFull,
    screenshotRegion,
    quickColors,
    colorPicker,
    settingsTools,
    settingsColors,
    settingsShortcuts,
    whiteboard,
    settingsOrientation,
    blur,
};

inline constexpr int drawingToolCount = 26;

const std::array<DrawingTool, drawingToolCount>& allDrawingTools();
QString drawingToolName(DrawingTool tool);
std::optional<DrawingTool> drawingToolFromName(QStringView name);
// Whether the tool can be the one in hand: the rest name toolbar items and actions (undo, the
// screenshots, the settings tabs), which have no stroke to draw.
bool canBeCurrentTool(DrawingTool tool);

} // namespace inkvale
