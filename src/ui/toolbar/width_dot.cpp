#include "ui/toolbar/width_dot.h"

#include "ui/toolbar/color_rules.h"
#include "ui/toolbar/toolbar_look.h"

#include <QPainter>

namespace inkvale {

void paintWidthDot(QPainter& painter, QPointF center, qreal diameter, QRgb color) {
    const qreal radius = diameter / 2;
    painter.setBrush(QColor::fromRgba(color));
    if (isVeryLightColor(color))
        painter.setPen(QPen(ToolbarLook::greyAt(0.5), 1));
    else
        painter.setPen(Qt::NoPen);
    // The outline sits on the dot's edge, inside its diameter.
    const qreal inset = painter.pen().style() == Qt::NoPen ? 0 : 0.5;
    painter.drawEllipse(center, radius - inset, radius - inset);
}

} // namespace inkvale
