#include "screens/overlay_geometry.h"

#include "models/edge_rect.h"

namespace inkvale {

QRectF toolbarHoverRect(const PanelLayout& layout) {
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
    return centre - (horizontal ? QPointF(250, 22) : QPointF(22, 250));
}

} // namespace inkvale
