#pragma once

#include "models/drawing_tool.h"

namespace inkvale {

// Whether the wheel over the drawing area steps the stroke width for this tool.
bool wheelAdjustsStrokeWidth(DrawingTool tool);

// The width one wheel step gives, through the presets 4, 8, 12, 16, 24. towardsUser: the wheel
// turned towards the user (thinner); otherwise away from the user (thicker). A width between
// presets snaps to the next one in that direction; widths within 0.1 of a preset count as it.
double wheelStrokeWidth(double current, bool towardsUser);

} // namespace inkvale
