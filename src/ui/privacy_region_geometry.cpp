/*
 * Computes where a region's handles and delete button sit, and what rectangle a handle drag
 * produces. Touch squares are derived from the grown frame and visible squares from the touch
 * squares, so drawing and hit areas share one centre.
 */
#include "ui/privacy_region_geometry.h"

namespace inkvale::privacy_region {

const std::array<Handle, 8>& handles() {
    static const std::array<Handle, 8> all{{
        {left | top, {0, 0}},
        {right | top, {1, 0}},
        {left | bottom, {0, 1}},
        {right | bottom, {1, 1}},
        {top, {0.5, 0}},
        {bottom, {0.5, 1}},
        {left, {0, 0.5}},
        {right, {1, 0.5}},
    }};
    return all;
}

QRectF handleFrame(const QRectF& region) {
    return region.adjusted(-handleFrameOutset, -handleFrameOutset, handleFrameOutset, handleFrameOutset);
}

QRectF handleTouchRect(const QRectF& region, const Handle& handle) {
    const QRectF frame = handleFrame(region);
    // The alignment spreads the square over the free length only, so it stays inside a frame that
    // is large enough. For a region from x = 0 to 100 the frame runs from -6 to 106, and alignment
    // 0.5 gives -6 + 84 * 0.5 = 36.
    const QPointF topLeft(frame.left() + (frame.width() - handleTouchSide) * handle.alignment.x(),
                          frame.top() + (frame.height() - handleTouchSide) * handle.alignment.y());
    return QRectF(topLeft, QSizeF(handleTouchSide, handleTouchSide));
}

QRectF handleSquareRect(const QRectF& region, const Handle& handle) {
    const QPointF centre = handleTouchRect(region, handle).center();
    return QRectF(centre.x() - handleSquareSide / 2, centre.y() - handleSquareSide / 2, handleSquareSide,
                  handleSquareSide);
}

QRectF deleteButtonRect(const QRectF& region) {
    return QRectF(region.left() + region.width() / 2 - deleteButtonSide / 2,
                  region.top() - deleteButtonGap - deleteButtonSide, deleteButtonSide, deleteButtonSide);
}

EdgeRect handlePanUpdate(const EdgeRect& rect, QPointF delta, int edges) {
    EdgeRect r = rect;
    if (edges & left)
        r.left += delta.x();
    if (edges & top)
        r.top += delta.y();
    if (edges & right)
        r.right += delta.x();
    if (edges & bottom)
        r.bottom += delta.y();
    // Only a moved edge gives way; the opposite one stays fixed. Dragging the left edge of 0 to
    // 100 by 90 leaves a width of 10, so left goes back to 80.
    if (r.right - r.left < minimumSide) {
        if (edges & left)
            r.left = r.right - minimumSide;
        else if (edges & right)
            r.right = r.left + minimumSide;
    }
    if (r.bottom - r.top < minimumSide) {
        if (edges & top)
            r.top = r.bottom - minimumSide;
        else if (edges & bottom)
            r.bottom = r.top + minimumSide;
    }
    return r;
}

} // namespace inkvale::privacy_region
