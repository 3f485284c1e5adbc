#pragma once

#include <array>

namespace inkvale {

// The blur intensity stops of the Blur tab: sigma 5 to 25 in steps of 5, shown as 20 % to 100 %.
inline constexpr std::array<double, 5> blurLevelSigmas{5.0, 10.0, 15.0, 20.0, 25.0};

// The first stop within 1.0 of sigma; the middle stop when none is.
int blurLevelForSigma(double sigma);
inline int blurLevelPercent(int level) {
    return level * 20 + 20;
}

} // namespace inkvale
