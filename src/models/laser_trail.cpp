/*
 * Keeps finished laser strokes until they expire, driven by a timer. Adding a stroke starts the
 * timer; its ticks drop expired strokes and notify, and the timer stops itself once no stroke is
 * left or being drawn.
 */
#include "models/laser_trail.h"

namespace inkvale {

LaserTrail::LaserTrail(ChangeHub& hub, Clock clock, std::function<bool()> isDrawingLaser, QObject* parent)
    : StatePart(hub, parent), m_clock(std::move(clock)), m_isDrawingLaser(std::move(isDrawingLaser)) {
    m_laserTimer.setInterval(laserTickMs);
    connect(&m_laserTimer, &QTimer::timeout, this, &LaserTrail::tick);
}

void LaserTrail::add(const Stroke& stroke) {
    m_laserStrokes.append(stroke);
    startLaserTimer();
    notify();
}

void LaserTrail::clear() {
    if (m_laserStrokes.isEmpty())
        return;
    m_laserStrokes.clear();
    notify();
}

void LaserTrail::startLaserTimer() {
    if (!m_laserTimer.isActive())
        m_laserTimer.start();
}

void LaserTrail::tick() {
    const bool drawingLaser = m_isDrawingLaser && m_isDrawingLaser();
    if (m_laserStrokes.isEmpty() && !drawingLaser) {
        m_laserTimer.stop();
        return;
    }
    const qint64 now = m_clock();
    // Age counts from the last point, in whole milliseconds: 2,000,999 microseconds gives 2000 and
    // the stroke stays, 2,001,000 gives 2001 and it goes.
    m_laserStrokes.removeIf([&](const Stroke& s) {
        return s.points().isEmpty() || (now - s.points().last().timestampUs) / 1000 > laserLifeMs;
    });
    // Also when nothing was removed: the trail's fade depends on the time.
    notify();
}

} // namespace inkvale
