/*
 * Decides whether a point is near enough to a stroke's outline. touchesStrokeOutline settles empty
 * and single-point strokes first, then passes the first and last points to touchesOutline, which
 * rebuilds the shape those two span. Tools without such a shape are tested segment by segment
 * along their samples.
 */
#include "models/hit_testing.h"

#include "models/edge_rect.h"

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {

constexpr double tol = strokeHitTolerance;
// The ellipse is hit on a ring as wide as the tolerance, centred on its outline.
constexpr double ellipseRingHalf = tol / 2;

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

bool insideEllipse(QPointF p, QPointF c, double rx, double ry) {
    // The ring's inner ellipse shrinks to nothing on a small shape; answering false then makes the
    // whole interior count as a hit, and avoids a division by zero.
    if (rx <= 0 || ry <= 0)
        return false;
    const double dx = (p.x() - c.x()) / rx;
    const double dy = (p.y() - c.y()) / ry;
    return dx * dx + dy * dy <= 1.0;
}

bool touchesOutline(QPointF p, QPointF a, QPointF b, DrawingTool tool, const QList<DrawingPoint>& points) {
    switch (tool) {
    case DrawingTool::line:
    case DrawingTool::arrow:
        return distToSegment(p, a, b) < tol;
    case DrawingTool::rectangle:
    case DrawingTool::blur: {
        const EdgeRect r = EdgeRect::fromCorners(a, b);
        const QPointF tl(r.left, r.top), tr(r.right, r.top), bl(r.left, r.bottom), br(r.right, r.bottom);
        return distToSegment(p, tl, tr) < tol || distToSegment(p, bl, br) < tol ||
               distToSegment(p, tl, bl) < tol || distToSegment(p, tr, br) < tol;
    }
    case DrawingTool::circle: {
        const QPointF c = (a + b) / 2;
        // The two points are the ends of a diameter: (0,0) and (60,80) give centre (30,40) and
        // radius 50, so distances between 20 and 80 from the centre hit.
        const double r = length(a - b) / 2;
        return std::abs(length(p - c) - r) < tol;
    }
    case DrawingTool::ellipse: {
        const EdgeRect r = EdgeRect::fromCorners(a, b);
        const QPointF c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        const double rx = r.width() / 2, ry = r.height() / 2;
        // A 200 by 100 box has radii 100 and 50, so the ring lies between ellipses with radii 115
        // and 65 outside, 85 and 35 inside.
        const bool inOuter = insideEllipse(p, c, rx + ellipseRingHalf, ry + ellipseRingHalf);
        return inOuter && !insideEllipse(p, c, rx - ellipseRingHalf, ry - ellipseRingHalf);
    }
    default:
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            if (distToSegment(p, points[i].position, points[i + 1].position) < tol)
                return true;
        }
        return false;
    }
}

} // namespace

double distToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    if (len2 == 0.0) {
        const QPointF d = p - a;
        return std::hypot(d.x(), d.y());
    }
    // Clamping keeps the nearest point on the segment: with a (0,0), b (10,0) and p (13,4), t is
    // 1.3 and becomes 1, so the distance is measured to b and is 5.
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

bool touchesStrokeOutline(const QList<DrawingPoint>& points, DrawingTool tool, QPointF p) {
    if (points.isEmpty())
        return false;
    if (points.size() == 1)
        return length(p - points.first().position) < tol; // a dot, whatever the tool
    return touchesOutline(p, points.first().position, points.last().position, tool, points);
}

} // namespace inkvale
