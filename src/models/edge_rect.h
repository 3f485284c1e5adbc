#pragma once

#include <QPointF>
#include <QRectF>

#include <algorithm>

namespace inkvale {

// A rectangle kept as its four edges. QRectF stores origin and size, and going through it
// changes "right" by a rounding step, which would alter stored files on every save.
struct EdgeRect {
    double left = 0, top = 0, right = 0, bottom = 0;

    static EdgeRect fromCorners(QPointF a, QPointF b) {
        return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                std::max(a.y(), b.y())};
    }
    static EdgeRect fromRectF(const QRectF& r) { return {r.left(), r.top(), r.right(), r.bottom()}; }

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    EdgeRect normalized() const { return fromCorners({left, top}, {right, bottom}); }
    QRectF toRectF() const { return QRectF(QPointF(left, top), QPointF(right, bottom)); }
    // Half-open, so that two touching regions never both claim a pixel.
    bool contains(QPointF p) const {
        return left <= p.x() && p.x() < right && top <= p.y() && p.y() < bottom;
    }

    friend bool operator==(const EdgeRect&, const EdgeRect&) = default;
};

} // namespace inkvale
