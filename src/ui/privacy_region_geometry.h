#pragma once

#include "models/edge_rect.h"

#include <QPointF>
#include <QRectF>

#include <array>

namespace inkvale {

// Where the parts of a privacy region sit on screen, and how its handles resize it. Plain
// functions of numbers, so the rules are tested without a widget.
namespace privacy_region {

// Resizing never makes a region narrower or lower than this.
inline constexpr double minimumSide = 20;
// The handles sit on a frame this far outside the region.
inline constexpr double handleFrameOutset = 6;
// A handle catches presses anywhere in this square...
inline constexpr double handleTouchSide = 28;
// ... and shows a square of this side at its centre.
inline constexpr double handleSquareSide = 10;
// The delete button: a circle of this diameter, its lower edge this far above the region.
inline constexpr double deleteButtonSide = 28;
inline constexpr double deleteButtonGap = 10;

// The region's edges a handle moves.
enum Edge : int {
    left = 1,
    top = 2,
    right = 4,
    bottom = 8,
};

struct Handle {
    int edges = 0;
    // Where the handle sits in the frame: 0 at its left/top, 0.5 at its centre, 1 at its
    // right/bottom.
    QPointF alignment;
};

// The eight handles: four corners, then the middles of the top, bottom, left and right sides.
const std::array<Handle, 8>& handles();

// The frame the handles are aligned to: the region grown by the outset on every side.
QRectF handleFrame(const QRectF& region);
// A handle's touch square, lying inside the frame at the handle's alignment.
QRectF handleTouchRect(const QRectF& region, const Handle& handle);
// The visible square at the touch square's centre.
QRectF handleSquareRect(const QRectF& region, const Handle& handle);

// The delete button's circle: centred over the region, its lower edge the gap above the top.
QRectF deleteButtonRect(const QRectF& region);

// The rectangle a handle drag makes of `rect`: the handle's edges moved by delta, and a moved
// edge pulled back wherever the region would become narrower or lower than the minimum, so a
// region never flips.
EdgeRect handlePanUpdate(const EdgeRect& rect, QPointF delta, int edges);

} // namespace privacy_region
} // namespace inkvale
