#include "models/hit_testing.h"

#include <algorithm>
#include <cmath>

namespace inkvale {

double distToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    if (len2 == 0.0) {
        const QPointF d = p - a;
        return std::hypot(d.x(), d.y());
    }
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

} // namespace inkvale
