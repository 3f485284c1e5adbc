#pragma once

#include "models/stroke.h"

#include <QImage>
#include <QList>

namespace inkvale::bench {

// Freehand strokes of pointsPerStroke samples, each a small zig-zag, spread over a
// 1920x1080 desktop in a grid so that they overlap about as much as a busy drawing.
QList<Stroke> makeFreehandStrokes(int strokes, int pointsPerStroke);

// A 3840x2160 still of a desktop with detail everywhere (seeded noise), so no blur has an easy
// time.
QImage noisyStill4k();

} // namespace inkvale::bench
