#pragma once

#include "base/clock.h"
#include "models/state_part.h"
#include "models/stroke.h"

#include <QList>
#include <QTimer>

#include <functional>

namespace inkvale {

class DrawingState;

// The laser pointer's finished strokes, fading out. They never enter the drawing or its
// history; a timer removes each one once it has faded.
class LaserTrail : public StatePart {
    Q_OBJECT
public:
    static constexpr int laserTickMs = 32;
    static constexpr qint64 laserLifeMs = 2000;

    // isDrawingLaser tells whether a laser stroke is being drawn: its trail fades as it grows,
    // so the timer keeps running for it.
    LaserTrail(ChangeHub& hub, Clock clock, std::function<bool()> isDrawingLaser, QObject* parent = nullptr);

    QList<Stroke> laserStrokes() const { return m_laserStrokes; }
    bool isLaserTimerActive() const { return m_laserTimer.isActive(); }

private:
    friend class DrawingState;
    void add(const Stroke& stroke);
    void clear();
    void startLaserTimer();
    void tick();
    void dispose() { m_laserTimer.stop(); }

    Clock m_clock;
    std::function<bool()> m_isDrawingLaser;
    QList<Stroke> m_laserStrokes;
    QTimer m_laserTimer;
};

} // namespace inkvale
