#include "ui/frame_pacer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <utility>

namespace inkvale {

namespace {

constexpr double fallbackRefreshHz = 60;

FramePacer::MonotonicClock steadyClock() {
    return [] {
        static QElapsedTimer started = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return started.nsecsElapsed() / 1000;
    };
}

// A repaint costs Qt a clear, a paint and a hand-over to the X server per rectangle: the few
// small rectangles around the pointer (the ring where it was and is, the stroke's new end) cost
// less as the one rectangle around them. Large or scattered areas stay as they are.
constexpr qint64 smallArea = 256 * 256;

QRegion compacted(const QRegion& area) {
    if (area.rectCount() <= 1)
        return area;
    const QRect bounds = area.boundingRect();
    return qint64(bounds.width()) * bounds.height() <= smallArea ? QRegion(bounds) : area;
}

} // namespace

FramePacer::FramePacer(QObject* parent, MonotonicClock clock)
    : QObject(parent), m_clock(clock ? std::move(clock) : steadyClock()),
      m_lastFrameUs(std::numeric_limits<qint64>::min() / 2), m_lastInkUs(m_lastFrameUs),
      m_intervalUs(frameIntervalUs(nullptr)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FramePacer::flush);
}

qint64 FramePacer::frameIntervalUs(const QWidget* widget) {
    double hz = fallbackRefreshHz;
    if (const QScreen* screen = widget ? widget->screen() : nullptr) {
        const double rate = screen->refreshRate();
        if (rate >= 24 && rate <= 500)
            hz = rate;
    }
    return static_cast<qint64>(1e6 / hz);
}

void FramePacer::update(QWidget* widget, const QRegion& area) {
    if (!widget || area.isEmpty())
        return;
    if (m_inFrame || m_frameOpen) {
        addPending(widget, area); // goes out with this frame's other areas
        return;
    }
    const qint64 now = m_clock();
    m_intervalUs = frameIntervalUs(widget);
    // Paced against the last frame that carried the pointer's own repaints, not against the
    // animations' frames: a ring that pulses sixty times a second must not make a pen point
    // that arrives between two of its frames wait for the next one.
    if (now - m_lastInkUs >= m_intervalUs) {
        if (m_timer.isActive()) {
            // A frame is waiting for its timer and the pointer is already here: it goes out with
            // this event instead of waking the program once more for the timer.
            addPending(widget, area);
            m_timer.stop();
            flush();
            m_lastInkUs = m_lastFrameUs; // the display's rhythm, as flush() keeps it
            openFrame();
            return;
        }
        // Whatever else the same event asks for joins this frame: Qt paints it all at once.
        m_lastFrameUs = now;
        m_lastInkUs = now;
        addPending(widget, area);
        openFrame();
        return;
    }
    addPending(widget, area);
    m_inkPending = true;
    scheduleFrame(now);
}

void FramePacer::openFrame() {
    m_frameOpen = true;
    // Runs before Qt paints: its repaint requests wait behind ordinary posted events.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_frameOpen = false;
            issuePending();
        },
        Qt::QueuedConnection);
}

void FramePacer::issuePending() {
    const QList<Pending> pending = std::exchange(m_pending, {});
    // The areas of one window together: a few small ones become the one rectangle around them
    // for every layer, so that Qt clears, paints and hands over a single rectangle.
    QHash<QWidget*, QRegion> windows;
    for (const Pending& p : pending) {
        if (p.widget)
            windows[p.widget->window()] += p.area.translated(p.widget->mapTo(p.widget->window(), QPoint()));
    }
    for (QRegion& all : windows) {
        const QRegion merged = compacted(all);
        // An empty entry: that window's layers keep their own areas.
        all = merged.rectCount() == 1 && all.rectCount() > 1 ? merged : QRegion();
    }
    for (const Pending& p : pending) {
        if (!p.widget)
            continue;
        const QRegion& merged = windows[p.widget->window()];
        if (merged.isEmpty())
            p.widget->update(p.area);
        else
            p.widget->update(merged.translated(-p.widget->mapTo(p.widget->window(), QPoint())) &
                             p.widget->rect());
    }
}

void FramePacer::addPending(QWidget* widget, const QRegion& area) {
    const auto same = [widget](const Pending& p) { return p.widget == widget; };
    if (const auto it = std::find_if(m_pending.begin(), m_pending.end(), same); it != m_pending.end())
        it->area += area;
    else
        m_pending.append({widget, area});
}

void FramePacer::requestFrame() {
    if (m_inFrame) {
        m_frameWanted = true;
        return;
    }
    const qint64 now = m_clock();
    if (m_timer.isActive() && now - m_lastFrameUs >= m_intervalUs) {
        m_timer.stop();
        flush();
        openFrame();
        return;
    }
    scheduleFrame(now);
}

void FramePacer::requestInkFrame() {
    if (m_inFrame) {
        m_inkPending = true;
        m_frameWanted = true;
        return;
    }
    m_inkPending = true;
    if (m_flushQueued)
        return;
    const qint64 now = m_clock();
    if (now - m_lastInkUs >= m_intervalUs) {
        // Queued rather than at once: whatever else the same event changes (the ring follows the
        // pen) goes out with this frame.
        m_timer.stop();
        m_flushQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_flushQueued = false;
                flush();
            },
            Qt::QueuedConnection);
        return;
    }
    scheduleFrame(now);
}

void FramePacer::scheduleFrame(qint64 nowUs) {
    if (m_flushQueued)
        return;
    // The timer waits a little past the frame's due time: while the pointer moves, its next event
    // usually comes first and carries the frame (see update()), and the timer then never wakes
    // the program. When the pointer stops, the last frame is that little late.
    // Waiting ink is due a frame after the last ink frame; an animation's step a frame after the
    // last frame of any kind.
    const qint64 last = m_inkPending ? std::min(m_lastFrameUs, m_lastInkUs) : m_lastFrameUs;
    const qint64 waitUs = std::max<qint64>(0, last + m_intervalUs + m_intervalUs / 4 - nowUs);
    const int waitMs = static_cast<int>((waitUs + 999) / 1000);
    // An animation's timer may be set later than waiting ink is due.
    if (m_timer.isActive() && m_timer.remainingTime() <= waitMs)
        return;
    m_timer.start(waitMs);
}

void FramePacer::flush() {
    const qint64 now = m_clock();
    // A frame that goes out late keeps the display's rhythm: the next one is due a frame after
    // this one was, not a frame after now.
    const qint64 due = m_lastFrameUs + m_intervalUs;
    m_lastFrameUs = now - due < m_intervalUs ? std::min(now, due) : now;
    if (std::exchange(m_inkPending, false))
        m_lastInkUs = m_lastFrameUs;
    m_inFrame = true;
    m_frameWanted = false;
    emit frame();
    issuePending();
    m_inFrame = false;
    if (m_frameWanted)
        scheduleFrame(now);
}

} // namespace inkvale
