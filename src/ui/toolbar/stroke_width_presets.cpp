/*
 * Keeps the table of named widths, finds the next one for a wheel step and turns widths into dot
 * sizes.
 */
#include "ui/toolbar/stroke_width_presets.h"

#include <algorithm>
#include <array>

namespace inkvale {

namespace {
// The order must stay thin to thick: the ends serve as limits and the searches stop at the first
// match.
constexpr std::array<StrokeWidthPreset, 5> presets{{
    {"X-Small", 4},
    {"Small", 8},
    {"Medium", 12},
    {"Large", 16},
    {"X-Large", 24},
}};
constexpr double tolerance = 0.1;
} // namespace

std::span<const StrokeWidthPreset> strokeWidthPresets() {
    return presets;
}

double steppedStrokeWidth(double current, bool towardsUser) {
    const double thinnest = presets.front().width;
    const double thickest = presets.back().width;
    if (towardsUser) {
        // Searching from the thick end finds the nearest thinner preset: 10 gives 8, while 8.05
        // counts as 8 and gives 4.
        for (auto it = presets.rbegin(); it != presets.rend(); ++it)
            if (it->width < current - tolerance)
                return it->width;
        return current > thinnest ? thinnest : current;
    }
    for (const StrokeWidthPreset& preset : presets)
        if (preset.width > current + tolerance)
            return preset.width;
    return current < thickest ? thickest : current;
}

double strokeWidthButtonDotDiameter(double width) {
    // 12 gives 8, and 4 would give 2.7 but is raised to 6.
    return std::clamp(width / 1.5, 6.0, 20.0);
}

double strokeWidthPresetDotDiameter(double width) {
    return std::clamp(width, 4.0, 20.0);
}

bool isCurrentStrokeWidth(double preset, double current) {
    return preset == current;
}

} // namespace inkvale
