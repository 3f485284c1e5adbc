#include "screens/overlay_geometry.h"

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

namespace {
// QRectF::contains counts the right and bottom edges in; the panels' rectangles do not.
bool containsHalfOpen(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}
} // namespace

bool isPointerOverPanels(QPointF pointer, const PanelLayout& layout) {
    if (containsHalfOpen(toolbarHoverRect(layout), pointer))
        return true;
    return layout.settingsWindowPosition &&
           containsHalfOpen(QRectF(*layout.settingsWindowPosition, settingsWindowSize), pointer);
}

QPointF locateToolbarPosition(QSizeF overlaySize, QMargins insets, bool horizontal) {
    const QPointF centre(insets.left() + (overlaySize.width() - insets.left() - insets.right()) / 2,
                         insets.top() + (overlaySize.height() - insets.top() - insets.bottom()) / 2);
    return centre - (horizontal ? QPointF(250, 22) : QPointF(22, 250));
}

} // namespace inkvale
