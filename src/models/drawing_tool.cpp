/*
 * Maps tools to their stored names and back. One name table, indexed by enum value, serves both
 * directions, so a name written by drawingToolName reads back as the same tool.
 */
#include "models/drawing_tool.h"

namespace inkvale {

namespace {
// Must follow the enum's order entry by entry: a swapped pair would make stored names read back as
// a different tool.
constexpr std::array<const char*, drawingToolCount> names = {
    "freehand",
    "line",
    "rectangle",
    "circle",
    "ellipse",
    "arrow",
    "highlighter",
    "text",
    "cursor",
    "laserPointer",
    "magnifier",
    "eraser",
    "strokeWidth",
    "undo",
    "redo",
    "clear",
    "screenshotFull",
    "screenshotRegion",
    "quickColors",
    "colorPicker",
    "settingsTools",
    "settingsColors",
    "settingsShortcuts",
    "whiteboard",
    "settingsOrientation",
    "blur",
};
} // namespace

const std::array<DrawingTool, drawingToolCount>& allDrawingTools() {
    static const auto tools = [] {
        std::array<DrawingTool, drawingToolCount> t{};
        for (int i = 0; i < drawingToolCount; ++i)
            t[i] = static_cast<DrawingTool>(i);
        return t;
    }();
    return tools;
}

QString drawingToolName(DrawingTool tool) {
    const int i = static_cast<int>(tool);
    if (i < 0 || i >= drawingToolCount)
        return QString();
    return QString::fromLatin1(names[i]);
}

std::optional<DrawingTool> drawingToolFromName(QStringView name) {
    for (int i = 0; i < drawingToolCount; ++i) {
        if (name == QLatin1StringView(names[i]))
            return static_cast<DrawingTool>(i);
    }
    return std::nullopt;
}

bool canBeCurrentTool(DrawingTool tool) {
    // The range covers freehand (0) to eraser (11); blur, appended at 25, lies past the toolbar
    // items and needs its own test.
    return static_cast<int>(tool) <= static_cast<int>(DrawingTool::eraser) || tool == DrawingTool::blur;
}

} // namespace inkvale
