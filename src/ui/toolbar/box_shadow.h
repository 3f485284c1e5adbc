#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace inkvale {

// One soft shadow under a rounded rectangle, as the toolbar's frame and panels describe theirs:
// a colour, a blur radius, a spread that grows the shape, and an offset.
struct BoxShadow {
    QColor color;
    qreal blurRadius = 0;
    qreal spread = 0;
    QPointF offset;

    // How far the shadow can reach beyond the shape on any side.
    qreal extent() const;
    friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// Paints the shadow of the rounded rectangle `shape` (corner radius `radius`) at the painter's
// device pixel ratio. Blurred images are cached by shape size, radius, shadow and ratio, so a
// shadow that stays the same costs one image draw per paint.
void paintBoxShadow(QPainter& painter, const QRectF& shape, qreal radius, const BoxShadow& shadow);

} // namespace inkvale
