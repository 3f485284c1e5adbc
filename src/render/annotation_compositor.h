#pragma once

#include "models/blur_region.h"
#include "models/stroke.h"
#include "models/text_element.h"

#include <QImage>
#include <QList>
#include <QSizeF>

namespace inkvale {

// What the compositor draws: the drawing's three element lists as they are at one moment, and
// whether the drawings are shown at all.
struct AnnotationSnapshot {
    bool drawingsVisible = true;
    QList<Stroke> strokes;
    QList<TextElement> textElements;
    QList<BlurRegion> blurRegions;
};

// The desktop image with the annotations drawn in as the overlay shows them: privacy regions
// first (a blurred copy of the same image inside each region's rectangle, or the opaque fill of
// a solid one; square corners, no tint), then the strokes, then the texts. totalSize is the
// overlay's logical size; the image may have more pixels than that (a scaled display), and
// logical coordinates are stretched onto its pixels. A region's sigma is in logical pixels and
// grows with that stretch.
//
// Returns the image unchanged when the drawings are hidden, when there is nothing to draw, or
// when totalSize is not a finite positive size; otherwise a new premultiplied ARGB image of the
// same pixel size and device pixel ratio. Strokes of the laser pointer are never drawn: a trail
// that fades within a second and a half has no place in a still.
QImage compositeAnnotationsOnDesktop(const QImage& desktop, const AnnotationSnapshot& annotations,
                                     QSizeF totalSize);

} // namespace inkvale
