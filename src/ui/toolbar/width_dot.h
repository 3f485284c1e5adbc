#pragma once

#include <QColor>
#include <QPointF>
#include <QRgb>

class QPainter;

namespace inkvale {

// A filled dot of the drawing colour that previews a stroke width; a very pale colour gets a thin
// grey outline so the dot does not vanish on a light background.
void paintWidthDot(QPainter& painter, QPointF center, qreal diameter, QRgb color);

} // namespace inkvale
