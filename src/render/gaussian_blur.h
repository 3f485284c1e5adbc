#pragma once

#include <QImage>

namespace inkvale {

// A Gaussian blur of the given standard deviation (in the image's pixels), applied in both
// directions. Pixels beyond the edges count as transparent, so edges fade out rather than
// smear. Returns a premultiplied ARGB32 image of the same size; a sigma that is not a finite
// positive number returns the image unblurred.
QImage gaussianBlurred(const QImage& image, double sigma);

} // namespace inkvale
