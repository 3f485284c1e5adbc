#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace inkvale {

// Paints the blurred shadow of a rounded rectangle (a swatch's glow in its own colour, a chosen
// preset's accent halo). blurRadius is the shadow's reach as a designer gives it; the blurred
// images are kept per size, colour and pixel ratio, so repaints only blit.
void paintSoftShadow(QPainter& painter, const QRectF& box, qreal cornerRadius, const QColor& color,
                     qreal blurRadius, QPointF offset = {});

} // namespace inkvale
