#pragma once

#include "models/stroke.h"
#include "models/stroke_in_progress.h"

#include <QList>
#include <QRegion>
#include <QSizeF>

#include <optional>

class QPainter;

namespace inkvale {

class LiveStroke;

// Everything the strokes layer shows in one frame: the finished strokes, the fading laser
// strokes and the stroke in progress, with the drawing's change counter and the time the laser
// trail is aged against. A plain value, made anew on every change of the drawing; the stroke in
// progress is a snapshot that shares the drawing's samples.
class DrawingPainter {
public:
    DrawingPainter() = default;
    DrawingPainter(QList<Stroke> strokes, QList<Stroke> laserStrokes,
                   std::optional<StrokeSnapshot> strokeInProgress, quint64 version, qint64 nowUs);

    const QList<Stroke>& strokes() const { return m_strokes; }
    const QList<Stroke>& laserStrokes() const { return m_laserStrokes; }
    const std::optional<StrokeSnapshot>& strokeInProgress() const { return m_strokeInProgress; }
    quint64 version() const { return m_version; }
    qint64 nowUs() const { return m_nowUs; }

    // Draws the finished strokes, then the laser strokes, then the stroke in progress, each in
    // order and afresh, over whatever the canvas already holds (nothing is cleared).
    void paint(QPainter& canvas, QSizeF size) const;
    void paintLaserStrokes(QPainter& canvas) const;

    // Every change of the drawing moves its version, so an equal version means nothing to redo.
    bool shouldRepaint(const DrawingPainter& old) const { return m_version != old.m_version; }

    // The part of the canvas, in logical pixels, where this frame can look different from `old`
    // (anti-aliased edges included): empty when they look the same, none when that is not worth
    // working out (a large change of the finished strokes). While the pen moves, only the end
    // of the stroke in progress and the fading laser trail are repainted.
    std::optional<QRegion> changedRegion(const DrawingPainter& old) const;
    // The same, with the stroke in progress compared with how `drawn` last drew it (old's stroke
    // in progress, on screen), which moves on to this frame's: a growing pen stroke then costs
    // only its new samples rather than a pass over all of them.
    std::optional<QRegion> changedRegion(const DrawingPainter& old, LiveStroke& drawn) const;

private:
    QList<Stroke> m_strokes;
    QList<Stroke> m_laserStrokes;
    std::optional<StrokeSnapshot> m_strokeInProgress;
    quint64 m_version = 0;
    qint64 m_nowUs = 0;
};

} // namespace inkvale
