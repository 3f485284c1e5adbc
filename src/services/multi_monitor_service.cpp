#include "services/multi_monitor_service.h"

#include <cmath>
#include <limits>

namespace inkvale {
namespace {

QPointF positionOf(const Display& d) {
    return d.visiblePosition.value_or(QPointF(0, 0));
}

EdgeRect primaryBounds(const Display& primary) {
    return {0, 0, primary.size.width(), primary.size.height()};
}

} // namespace

QList<Display> MultiMonitorService::getAllDisplays() const {
    return m_facility.allDisplays();
}

Display MultiMonitorService::getPrimaryDisplay() const {
    return m_facility.primaryDisplay();
}

QList<EdgeRect> MultiMonitorService::getAllDisplayBounds() const {
    QList<EdgeRect> bounds;
    for (const Display& d : m_facility.allDisplays()) {
        const QPointF p = positionOf(d);
        // Always the full size: the overlay covers panels and docks too.
        bounds.append({p.x(), p.y(), p.x() + d.size.width(), p.y() + d.size.height()});
    }
    return bounds;
}

EdgeRect MultiMonitorService::getTotalBounds() const {
    return getVisibleBounds();
}

QSizeF MultiMonitorService::getTotalSize() const {
    const EdgeRect r = getVisibleBounds();
    return QSizeF(r.right - r.left, r.bottom - r.top);
}

QPointF MultiMonitorService::getTotalOffset() const {
    const EdgeRect r = getVisibleBounds();
    return QPointF(r.left, r.top);
}

EdgeRect MultiMonitorService::getVisibleBounds() const {
    const QList<Display> displays = m_facility.allDisplays();
    if (displays.isEmpty())
        return primaryBounds(m_facility.primaryDisplay());

    constexpr double inf = std::numeric_limits<double>::infinity();
    EdgeRect r{inf, inf, -inf, -inf};
    // Written as plain comparisons on purpose: a NaN compares false, so a display reporting
    // nonsense never replaces an edge that another display set.
    for (const Display& d : displays) {
        const QPointF p = positionOf(d);
        const double right = p.x() + d.size.width();
        const double bottom = p.y() + d.size.height();
        if (p.x() < r.left)
            r.left = p.x();
        if (p.y() < r.top)
            r.top = p.y();
        if (right > r.right)
            r.right = right;
        if (bottom > r.bottom)
            r.bottom = bottom;
    }
    // When no display gave a usable number for some edge, that edge is still infinite; a window
    // of that geometry cannot exist, so answer the primary display as if the list were empty.
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) ||
        !std::isfinite(r.bottom))
        return primaryBounds(m_facility.primaryDisplay());
    return r;
}

} // namespace inkvale
