#include "screens/wheel_stroke_width.h"

#include "ui/toolbar/stroke_width_presets.h"

namespace inkvale {

bool wheelAdjustsStrokeWidth(DrawingTool tool) {
    switch (tool) {
    case DrawingTool::freehand:
    case DrawingTool::highlighter:
    case DrawingTool::eraser:
    case DrawingTool::line:
    case DrawingTool::rectangle:
    case DrawingTool::circle:
    case DrawingTool::ellipse:
    case DrawingTool::arrow:
    case DrawingTool::strokeWidth:
        return true;
    default:
        return false;
    }
}

double wheelStrokeWidth(double current, bool towardsUser) {
    // The same five widths as the toolbar's selector, so the wheel agrees wherever it turns.
    return steppedStrokeWidth(current, towardsUser);
}

} // namespace inkvale
