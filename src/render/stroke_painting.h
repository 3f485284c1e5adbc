#pragma once

#include "models/stroke.h"

#include <QList>
#include <QRectF>

class QPainter;

namespace inkvale {

// Draws one stroke as it shows on screen, in the painter's current coordinates (the overlay's
// logical pixels). nowUs (microseconds since the epoch, like the samples' timestamps) ages
// the samples of a laser stroke.
void drawStroke(QPainter& painter, const Stroke& stroke, qint64 nowUs);

// A box, in the same coordinates, outside which drawStroke never changes a pixel (brush width,
// caps, an arrow's head and anti-aliasing included). Empty when the stroke draws nothing at any
// time; a laser stroke's box is the one of its whole trail, whatever its age.
QRectF strokePaintBounds(const Stroke& stroke);

// Boxes that together cover everything drawStroke may draw, tighter than strokePaintBounds for
// a long pen or laser stroke (one box per stretch of samples), so that a change repaints a band
// along the stroke rather than the whole box around it.
QList<QRectF> strokePaintBoxes(const Stroke& stroke);

// A long pen path is stroked in chunks of this many pieces (see stroke_painting.cpp); the chunks
// always start at the same pieces, so growing a stroke never changes how its earlier part is
// drawn once it has more pieces than this.
inline constexpr qsizetype strokePiecesPerChunk = 16;

} // namespace inkvale
