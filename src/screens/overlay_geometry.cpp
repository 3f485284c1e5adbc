/*
 * Turns panel positions, sizes and display rectangles into answers about the pointer and the
 * toolbar. The pointer test tries the grown toolbar rectangle first, then the settings window if
 * it has a position. The placement functions give back a new top-left corner for the toolbar.
 * Nothing is stored between calls, so their order does not matter.
 */
#include "screens/overlay_geometry.h"

#include "models/edge_rect.h"

#include <algorithm>

namespace inkvale {

QRectF toolbarHoverRect(const PanelLayout& layout) {
    // The collapsed flag wins over a measured size. A horizontal toolbar measured 300 wide at
    // (100, 100) ends up covering x 95 to 405 and y 95 to 149.
    double length = unmeasuredToolbarLength;
    if (layout.toolbarCollapsed)
        length = collapsedToolbarLength;
    else if (layout.toolbarSize)
        length = layout.toolbarHorizontal ? layout.toolbarSize->width() : layout.toolbarSize->height();
    const QSizeF size =
        layout.toolbarHorizontal ? QSizeF(length, toolbarThickness) : QSizeF(toolbarThickness, length);
    return QRectF(layout.toolbarPosition, size)
        .adjusted(-toolbarHoverMargin, -toolbarHoverMargin, toolbarHoverMargin, toolbarHoverMargin);
}

bool isPointerOverPanels(QPointF pointer, const PanelLayout& layout) {
    // Half-open (EdgeRect), where QRectF::contains would count the right and bottom edges in.
    if (EdgeRect::fromRectF(toolbarHoverRect(layout)).contains(pointer))
        return true;
    return layout.settingsWindowPosition &&
           EdgeRect::fromRectF(QRectF(*layout.settingsWindowPosition, settingsWindowSize)).contains(pointer);
}

QPointF locateToolbarPosition(QSizeF overlaySize, QMargins insets, bool horizontal) {
    const QPointF centre(insets.left() + (overlaySize.width() - insets.left() - insets.right()) / 2,
                         insets.top() + (overlaySize.height() - insets.top() - insets.bottom()) / 2);
    // Half of 500 by 44: a 1920 by 1080 overlay without insets has its centre at (960, 540), which
    // gives (710, 518) when horizontal.
    return centre - (horizontal ? QPointF(250, 22) : QPointF(22, 250));
}

std::optional<QPointF> rescueToolbarPosition(QPointF position, const QList<QRectF>& displays) {
    // The handle is the part that must stay reachable: from it the toolbar can be dragged back
    // or expanded. It is as long as the toolbar is thick.
    const QRectF handle(position, QSizeF(toolbarThickness, toolbarThickness));
    const QRectF* nearest = nullptr;
    double nearestDistance = 0;
    for (const QRectF& display : displays) {
        // Such a display cannot hold the handle, and std::clamp below would get a lower bound
        // above its upper one, which is undefined.
        if (display.width() < handle.width() || display.height() < handle.height())
            continue;
        if (display.contains(handle))
            return std::nullopt;
        const double dx =
            std::max({display.left() - handle.center().x(), 0.0, handle.center().x() - display.right()});
        const double dy =
            std::max({display.top() - handle.center().y(), 0.0, handle.center().y() - display.bottom()});
        const double distance = dx * dx + dy * dy;
        // Squared distances sort like real ones; on a tie the earlier display in the list wins.
        if (!nearest || distance < nearestDistance) {
            nearest = &display;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return std::nullopt;
    // With one 1920 by 1080 display at the origin, (2500, 300) becomes (1876, 300): 1920 less the
    // handle's 44, with y unchanged.
    return QPointF(std::clamp(position.x(), nearest->left(), nearest->right() - handle.width()),
                   std::clamp(position.y(), nearest->top(), nearest->bottom() - handle.height()));
}

} // namespace inkvale
