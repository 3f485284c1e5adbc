/*
 * Maps a stored sigma to a slider stop: 10.4 gives 1, while 12 falls back to 2.
 */
#include "ui/settings/blur_levels.h"

#include <cmath>

namespace inkvale {

int blurLevelForSigma(double sigma) {
    for (int i = 0; i < int(blurLevelSigmas.size()); ++i)
        if (std::abs(blurLevelSigmas[i] - sigma) < 1.0)
            return i;
    return 2;
}

} // namespace inkvale
