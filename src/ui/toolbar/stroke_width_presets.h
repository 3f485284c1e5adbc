#pragma once

#include <QString>

#include <span>

namespace inkvale {

// One of the five named widths the stroke-width selector offers; the wheel steps through the
// same widths, over the toolbar's button and over the drawing alike.
struct StrokeWidthPreset {
    const char* label;
    double width;
};

std::span<const StrokeWidthPreset> strokeWidthPresets();

// The width one wheel step gives. towardsUser: the wheel turned towards the user (thinner), which
// is also what a step without vertical movement counts as; otherwise away from the user (thicker).
// A width between presets snaps to the next one in that direction, widths within 0.1 of a preset
// count as it, and widths outside 4..24 come back into the range.
double steppedStrokeWidth(double current, bool towardsUser);

// The diameter of the button's dot: the width shrunk by 1.5 so the thickest pen still fits the
// button, but never so small that it stops reading as a colour.
double strokeWidthButtonDotDiameter(double width);

// The diameter of a preset row's preview dot: true to size up to the row's 20-pixel limit.
double strokeWidthPresetDotDiameter(double width);

// A row is highlighted only for an exact match, so a width set elsewhere (10) highlights none.
bool isCurrentStrokeWidth(double preset, double current);

} // namespace inkvale
