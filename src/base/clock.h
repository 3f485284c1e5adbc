#pragma once

#include <QtGlobal>

#include <functional>

namespace inkvale {

// Wall-clock time as microseconds since the Unix epoch. Held as a function so that
// tests can move time forward without sleeping (laser fade, ids).
using Clock = std::function<qint64()>;

Clock systemClock();

} // namespace inkvale
