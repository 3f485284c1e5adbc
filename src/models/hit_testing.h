#pragma once

#include <QPointF>

namespace inkvale {

inline constexpr double strokeHitTolerance = 30.0;

// Distance from p to the segment a-b; a degenerate segment is the point a.
double distToSegment(QPointF p, QPointF a, QPointF b);

} // namespace inkvale
