#include "ui/toolbar/menu_placement.h"

#include <algorithm>

namespace inkvale {

namespace {

// What the rules assume of a button they cannot measure.
constexpr int unknownButtonWidth = 42;
constexpr int unknownButtonHeight = 44;
// The height the horizontal rules reserve for a button row, and the distance kept from the
// window's edges.
constexpr int rowHeight = 44;
constexpr int edgeMargin = 20;

MenuPlacement placeHorizontal(const MenuPlacementRequest& r, QRect button) {
    const int y = button.y();
    const int h = r.window.height();
    const bool fitsAbove = y - menuGap - r.assumedHeight >= edgeMargin;
    const bool fitsBelow = y + rowHeight + menuGap + r.assumedHeight <= h - edgeMargin;
    // A button in the lower half prefers above; one in the upper half goes above only when below
    // has no room and above has.
    const bool lowerHalf = 2 * (y + rowHeight / 2) > h;
    const bool above = lowerHalf ? (fitsAbove || !fitsBelow) : (fitsAbove && !fitsBelow);

    int x = button.x() + (button.width() - r.panelWidth) / 2;
    // Centred under a button near the window's side the panel would hang off the window and lose
    // its rows' icons; it is kept inside whenever it fits.
    if (r.panelWidth <= r.window.width())
        x = std::clamp(x, 0, r.window.width() - r.panelWidth);

    if (above)
        return {MenuSide::above, QPoint(x, y - menuGap)};
    return {MenuSide::below, QPoint(x, y + button.height() + menuGap)};
}

MenuPlacement placeVertical(const MenuPlacementRequest& r, QRect button) {
    const int x = button.x();
    const int y = button.y();
    const int h = r.window.height();
    int offset = r.verticalStartOffset;
    if (y + offset + r.assumedHeight > h)
        offset = h - y - r.assumedHeight - edgeMargin;
    if (y + offset < edgeMargin)
        offset = edgeMargin - y;

    if (2 * x > r.window.width())
        return {MenuSide::left, QPoint(x - menuGap, y + offset)};
    return {MenuSide::right, QPoint(x + button.width() + menuGap, y + offset)};
}

} // namespace

QPoint MenuPlacement::topLeft(QSize panel) const {
    switch (side) {
    case MenuSide::above:
        return corner - QPoint(0, panel.height());
    case MenuSide::left:
        return corner - QPoint(panel.width(), 0);
    case MenuSide::below:
    case MenuSide::right:
        break;
    }
    return corner;
}

MenuPlacement placeMenu(const MenuPlacementRequest& request) {
    const QRect button = request.anchor.value_or(QRect(0, 0, unknownButtonWidth, unknownButtonHeight));
    return request.orientation == Qt::Horizontal ? placeHorizontal(request, button)
                                                 : placeVertical(request, button);
}

} // namespace inkvale
