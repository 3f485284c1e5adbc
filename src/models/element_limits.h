#pragma once

namespace inkvale {

// What a drawing read from a file may hold. Far beyond anything the program draws (X11 screens
// end at 32767 pixels, the widest pen is 24); a value past them is brought back within, so a
// hand-edited or damaged file cannot paint the whole screen or overflow a pixel position.
namespace elementLimits {
constexpr double maxCoordinate = 1e6;
constexpr double maxStrokeWidth = 256;
constexpr double minFontSize = 1;
constexpr double maxFontSize = 1000;
} // namespace elementLimits

} // namespace inkvale
