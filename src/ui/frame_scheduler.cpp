#include "ui/frame_scheduler.h"

#include <QEvent>
#include <QTimer>

namespace inkvale {

FrameScheduler::FrameScheduler(QWidget* widget) : QObject(widget), m_widget(widget) {
    widget->installEventFilter(this);
}

FrameScheduler::~FrameScheduler() {
    // Work that never saw its frame still runs: it only releases memory.
    for (auto& callback : std::exchange(m_pending, {}))
        callback();
}

void FrameScheduler::afterNextFrame(std::function<void()> callback) {
    // A minimized window stays "visible" but paints no frame until it is restored.
    if (m_widget && m_widget->isVisible() && !m_widget->window()->isMinimized()) {
        m_pending.push_back(std::move(callback));
        m_widget->update();
    } else {
        QTimer::singleShot(0, this, std::move(callback));
    }
}

bool FrameScheduler::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the paint before the widget draws it; running the work in the next turn
    // puts it after the frame.
    if (watched == m_widget && event->type() == QEvent::Paint && !m_pending.empty())
        runLater();
    return false;
}

void FrameScheduler::runLater() {
    // Only the work queued before this frame: later work waits for a frame of its own.
    QTimer::singleShot(0, this, [batch = std::exchange(m_pending, {})] {
        for (const auto& callback : batch)
            callback();
    });
}

} // namespace inkvale
