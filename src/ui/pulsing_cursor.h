#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

class QPainter;

namespace inkvale {

class FramePacer;

// One frame of the cursor ring: a thin ring around the pointer with a soft glow laid over it.
// Only the colour's hue is used; its alpha is replaced by the frame's opacity, so a translucent
// drawing colour gives the same ring as an opaque one.
struct PulsingRingPainter {
    QPointF position;
    QColor color;
    double scale = 0.5;
    double opacity = 0.6;

    void paint(QPainter& painter) const;
    bool shouldRepaint(const PulsingRingPainter& old) const;
    // Everything paint() can touch, in the painter's coordinates, rounded out to whole pixels.
    QRect bounds() const;
    double radius() const { return baseRadius * scale; }

    static constexpr double baseRadius = 16.0;
    static constexpr double ringWidth = 2.5;
    static constexpr double glowWidth = 6.0;
    static constexpr double glowAlpha = 0.3;
    static constexpr double glowSigma = 4.0;

    // The ring and glow images made so far, however many are kept (for tests: a frame whose
    // images were prepared makes none).
    static int imagesMade();
};

// The pulsing ring that marks the pointer for an audience. It covers its parent (the canvas),
// takes no pointer input and paints no background; each animation frame repaints only the
// few pixels around the ring, so the stroke layer beneath is never redrawn as a whole. The pulse
// steps on the frames of its FramePacer (the canvas's, shared with the strokes, or one of its
// own), so it never adds a repaint of its own while the pointer draws. The images it is drawn
// from are made in idle time whenever its colour changes, shown or not.
//
// Once the pointer has been still for restAfterMs, the pulse finishes its period and rests in
// the look each period starts with (small and strong), which still marks the pointer; the next
// move starts it again from that same look. By then the audience has found the pointer, and a
// pulse that went on would only keep the program, the X server and the compositor busy sixty
// times a second while a presenter talks.
class PulsingCursor : public QWidget {
    Q_OBJECT
public:
    // Time in microseconds from any fixed start; a steady clock unless a test gives one.
    using MonotonicClock = std::function<qint64()>;

    explicit PulsingCursor(QWidget* parent, MonotonicClock clock = {});

    void setPosition(QPointF position);
    void setColor(QRgb color);
    // The pulse steps and repaints on this pacer's frames from now on (on its own without one).
    void setFramePacer(FramePacer* pacer);
    bool isPreparingImages() const { return m_preparation.isActive(); }

    QPointF position() const { return m_ring.position; }
    double scale() const { return m_ring.scale; }
    double opacity() const { return m_ring.opacity; }
    // The pulse runs (false while it rests, is hidden, or is stopped for a test).
    bool isAnimating() const { return m_animating; }

    // Stops the clock at `ms` into the animation (a full period is 1000 ms and wraps), so tests
    // can look at any frame without waiting.
    void setAnimationTimeForTest(int ms);

    static constexpr int periodMs = 1000;
    static constexpr int restAfterMs = 2000;
    // scale and opacity at a point of the period (0 to 1).
    static double scaleAt(double progress);
    static double opacityAt(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyProgress(double progress);
    qint64 pulseMs() const;
    // The pointer moved: the pulse runs (again) and rests restAfterMs from now, at a period's end.
    void noteMovement();
    void step();
    FramePacer& pacer();
    void showRing(const PulsingRingPainter& ring);
    void prepareImages();
    void prepareNextImages();

    PulsingRingPainter m_ring;
    FramePacer* m_ownPacer;
    QPointer<FramePacer> m_pacer;
    MonotonicClock m_clock;
    // When the running pulse began, on m_clock, and when (in ms into it) it is to rest.
    qint64 m_pulseStartUs = 0;
    qint64 m_restAtMs = 0;
    bool m_animating = false;
    bool m_stoppedForTest = false;
    // The colour and resolution whose images are being made or were made last, and the next
    // radius step to make.
    QTimer m_preparation;
    QRgb m_preparedRgb = 0;
    double m_preparedDpr = 0;
    int m_nextStep = 0;
};

} // namespace inkvale
