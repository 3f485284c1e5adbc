#pragma once

#include <QImage>

namespace inkvale {

// A Gaussian blur of a large sigma, computed on a smaller copy: the result holds no detail finer
// than the sigma, so blurring at a fraction of the size and scaling back looks the same and costs
// a small fraction. The result has the image's size and device pixel ratio.
QImage softBlurred(const QImage& image, double sigma);

} // namespace inkvale
