#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace inkvale::test {

// Black and white squares of `cell` pixels: sharp detail that any blur greys out.
QImage checkerboard(QSize size, int cell);

// Largest minus smallest grey inside a rectangle: high for sharp detail, low once blurred.
int greySpread(const QImage& image, const QRect& area);

} // namespace inkvale::test
