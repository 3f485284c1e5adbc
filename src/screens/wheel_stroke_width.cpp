#include "screens/wheel_stroke_width.h"

#include <array>

namespace inkvale {

namespace {
constexpr std::array<double, 5> presets{4, 8, 12, 16, 24};
constexpr double tolerance = 0.1;
} // namespace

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
    if (towardsUser) {
        for (auto it = presets.rbegin(); it != presets.rend(); ++it)
            if (*it < current - tolerance)
                return *it;
        return current > presets.front() ? presets.front() : current;
    }
    for (double preset : presets)
        if (preset > current + tolerance)
            return preset;
    return current < presets.back() ? presets.back() : current;
}

} // namespace inkvale
