/*
 * Works out where the overlay's toolbar and settings window lie, whether the pointer is over them,
 * and where the toolbar should go. The functions keep no state. The pointer test and the input
 * region share one toolbar rectangle, so they agree to within pixel rounding.
 */
#include "screens/overlay_geometry.h"

#include "models/edge_rect.h"

#include <algorithm>

namespace inkvale {

QRectF toolbarHoverRect(const PanelLayout& layout) {
    // Collapsed wins over a measured size. Unmeasured and horizontal at (100, 50), the result is
    // (95, 45) with 510 by 54.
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

QRegion panelsRegion(const PanelLayout& layout) {
    QRegion region(toolbarHoverRect(layout).toAlignedRect());
    if (layout.settingsWindowPosition)
        region += QRectF(*layout.settingsWindowPosition, settingsWindowSize).toAlignedRect();
    return region;
}

QPointF locateToolbarPosition(QSizeF overlaySize, QMargins insets, bool horizontal) {
    // An overlay of 1920 by 1080 with a bottom inset of 40 has its centre at (960, 520), which
    // puts a horizontal toolbar at (710, 498).
    const QPointF centre(insets.left() + (overlaySize.width() - insets.left() - insets.right()) / 2,
                         insets.top() + (overlaySize.height() - insets.top() - insets.bottom()) / 2);
    return centre - (horizontal ? QPointF(250, 22) : QPointF(22, 250));
}

std::optional<QPointF> keepToolbarOnDisplay(QRectF toolbar, const QList<QRectF>& displays) {
    // Compared with a small tolerance: positions are stored as reals and drawn at whole pixels.
    constexpr double slack = 0.5;
    std::optional<QPointF> best;
    double bestDistance = 0;
    for (const QRectF& display : displays) {
        if (display.isEmpty())
            continue;
        // One display that holds the toolbar settles it, even if an earlier one has already
        // offered a move.
        if (display.adjusted(-slack, -slack, slack, slack).contains(toolbar))
            return std::nullopt;
        // Within the display, edge to edge; a toolbar longer than the display keeps its start.
        const QPointF at(
            std::max(display.left(), std::min(toolbar.left(), display.right() - toolbar.width())),
            std::max(display.top(), std::min(toolbar.top(), display.bottom() - toolbar.height())));
        // On a 1920 by 1080 display at the origin, a 500 by 44 toolbar at (1800, 1060) goes to
        // (1420, 1036). Squared distances suffice for comparing.
        const QPointF moved = at - toolbar.topLeft();
        const double distance = moved.x() * moved.x() + moved.y() * moved.y();
        // On a tie the earlier display in the list stays.
        if (!best || distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace inkvale
