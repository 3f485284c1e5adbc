#pragma once

#include "models/drawing_point.h"
#include "models/drawing_tool.h"

#include <QList>
#include <QPointF>

namespace inkvale {

inline constexpr double strokeHitTolerance = 30.0;

// Distance from p to the segment a-b; a degenerate segment is the point a.
double distToSegment(QPointF p, QPointF a, QPointF b);

// Whether p lies within the tolerance of the outline that these points draw with this tool.
// The exact test, without the bounding-box shortcut that Stroke::hitTest puts in front of it.
bool touchesStrokeOutline(const QList<DrawingPoint>& points, DrawingTool tool, QPointF p);

} // namespace inkvale
