/*
 * Supplies the real clock by reading the system time in whole microseconds.
 */
#include "base/clock.h"

#include <chrono>

namespace inkvale {

Clock systemClock() {
    return [] {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    };
}

} // namespace inkvale
