#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>

#include <functional>

class QWidget;

namespace inkvale {

// Paces the repaints of one window's layers to the display's frames. The first repaint asked for
// after a frame without one (animations' frames do not count) goes out at once, with whatever else the same
// turn of the event loop asks for; what is asked for later within that frame waits for the next one and goes
// out with it, areas merged. A burst of pointer moves (a pen or a gaming mouse reports several hundred a
// second) then costs one repaint and one trip to the X server per display frame. Nothing asked
// for is dropped: the layers paint their newest state when the frame comes.
//
// Animations step on the same frames (frame()), so that an animated layer and the pointer's
// layers share one wake-up and one repaint per frame.
class FramePacer : public QObject {
    Q_OBJECT
public:
    // Time in microseconds from any fixed start; a steady clock unless a test gives one.
    using MonotonicClock = std::function<qint64()>;

    explicit FramePacer(QObject* parent = nullptr, MonotonicClock clock = {});

    // Asks for `area` (the widget's coordinates) to be repainted.
    void update(QWidget* widget, const QRegion& area);
    // Asks for a frame, and so for frame(), when the next display frame is due, even when nothing
    // is to be repainted yet (an animation's next step).
    void requestFrame();
    // Asks for a frame for the pointer's own change (a new pen point), which the layers then
    // repaint from frame(): after a frame without ink it comes once the current event is handled,
    // not when an animation's next frame is due; within a frame of the last ink it waits for the
    // next frame, as update() does.
    void requestInkFrame();

    // The length of a display frame in microseconds: the refresh rate of the widget's screen, or
    // 60 Hz when the screen does not say (a virtual display) or says something implausible.
    static qint64 frameIntervalUs(const QWidget* widget);

signals:
    // A frame begins: animations step now; what they ask to repaint goes out with this frame.
    void frame();

private:
    void flush();
    void scheduleFrame(qint64 nowUs);
    void addPending(QWidget* widget, const QRegion& area);
    // Hands the waiting areas to Qt.
    void issuePending();
    // Marks the rest of this turn of the event loop as inside a frame that went out.
    void openFrame();

    MonotonicClock m_clock;
    QTimer m_timer;
    qint64 m_lastFrameUs;
    qint64 m_lastInkUs; // the last frame that carried a repaint asked for outside a frame
    qint64 m_intervalUs;
    bool m_inkPending = false; // such a repaint waits for the timer
    bool m_frameOpen = false;  // a frame went out in this turn of the event loop
    bool m_inFrame = false;    // frame() is being emitted
    bool m_frameWanted = false;
    bool m_flushQueued = false; // an ink frame goes out once the current event is handled
    struct Pending {
        QPointer<QWidget> widget;
        QRegion area;
    };
    QList<Pending> m_pending;
};

} // namespace inkvale
