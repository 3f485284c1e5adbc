#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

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
class PulsingCursor : public QWidget {
    Q_OBJECT
public:
    explicit PulsingCursor(QWidget* parent);

    void setPosition(QPointF position);
    void setColor(QRgb color);
    // The pulse steps and repaints on this pacer's frames from now on (on its own without one).
    void setFramePacer(FramePacer* pacer);
    bool isPreparingImages() const { return m_preparation.isActive(); }

    QPointF position() const { return m_ring.position; }
    double scale() const { return m_ring.scale; }
    double opacity() const { return m_ring.opacity; }
    bool isAnimating() const { return m_animating; }

    // Stops the clock at `ms` into the animation (a full period is 1000 ms and wraps), so tests
    // can look at any frame without waiting.
    void setAnimationTimeForTest(int ms);

    static constexpr int periodMs = 1000;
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
    void step();
    FramePacer& pacer();
    void showRing(const PulsingRingPainter& ring);
    void prepareImages();
    void prepareNextImages();

    PulsingRingPainter m_ring;
    FramePacer* m_ownPacer;
    QPointer<FramePacer> m_pacer;
    // Time into the pulse, from the ring's appearance; paused by setAnimationTimeForTest.
    QElapsedTimer m_pulseClock;
    bool m_animating = false;
    // The colour and resolution whose images are being made or were made last, and the next
    // radius step to make.
    QTimer m_preparation;
    QRgb m_preparedRgb = 0;
    double m_preparedDpr = 0;
    int m_nextStep = 0;
};

} // namespace inkvale
