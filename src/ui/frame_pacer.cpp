#include "ui/frame_pacer.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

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

} // namespace

FramePacer::FramePacer(QObject* parent, MonotonicClock clock)
    : QObject(parent), m_clock(clock ? std::move(clock) : steadyClock()),
      m_lastFrameUs(std::numeric_limits<qint64>::min() / 2), m_intervalUs(frameIntervalUs(nullptr)) {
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
        widget->update(area);
        return;
    }
    const qint64 now = m_clock();
    m_intervalUs = frameIntervalUs(widget);
    if (!m_timer.isActive() && now - m_lastFrameUs >= m_intervalUs) {
        // Whatever else the same event asks for joins this frame: Qt paints it all at once.
        m_frameOpen = true;
        m_lastFrameUs = now;
        QMetaObject::invokeMethod(
            this, [this] { m_frameOpen = false; }, Qt::QueuedConnection);
        widget->update(area);
        return;
    }
    const auto same = [widget](const Pending& p) { return p.widget == widget; };
    if (const auto it = std::find_if(m_pending.begin(), m_pending.end(), same); it != m_pending.end())
        it->area += area;
    else
        m_pending.append({widget, area});
    scheduleFrame(now);
}

void FramePacer::requestFrame() {
    if (m_inFrame)
        m_frameWanted = true;
    else
        scheduleFrame(m_clock());
}

void FramePacer::scheduleFrame(qint64 nowUs) {
    if (m_timer.isActive())
        return;
    const qint64 waitUs = std::max<qint64>(0, m_lastFrameUs + m_intervalUs - nowUs);
    m_timer.start(static_cast<int>((waitUs + 999) / 1000));
}

void FramePacer::flush() {
    const qint64 now = m_clock();
    m_lastFrameUs = now;
    m_inFrame = true;
    m_frameWanted = false;
    emit frame();
    for (const Pending& p : std::exchange(m_pending, {})) {
        if (p.widget)
            p.widget->update(p.area);
    }
    m_inFrame = false;
    if (m_frameWanted)
        scheduleFrame(now);
}

} // namespace inkvale
