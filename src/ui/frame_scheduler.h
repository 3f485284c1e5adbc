#pragma once

#include "models/frame_callbacks.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace inkvale {

// Runs work once the widget has painted its next frame: the model frees a desktop still this
// way, never while a frame in flight may still be drawing it. A widget that cannot paint (hidden,
// or gone) would never run the work, so then it runs in the next turn of the event loop.
class FrameScheduler : public QObject, public FrameCallbacks {
    Q_OBJECT
public:
    explicit FrameScheduler(QWidget* widget);
    ~FrameScheduler() override;

    void afterNextFrame(std::function<void()> callback) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runLater();

    QPointer<QWidget> m_widget;
    std::vector<std::function<void()>> m_pending;
};

} // namespace inkvale
