#pragma once

#include "models/stroke.h"

#include <QList>
#include <QRegion>
#include <QSizeF>

#include <optional>

class QPainter;

namespace inkvale {

// Everything the strokes layer shows in one frame: the finished strokes, the fading laser
// strokes and the stroke in progress, with the drawing's change counter and the time the laser
// trail is aged against. A plain value, made anew on every change of the drawing.
class DrawingPainter {
public:
    DrawingPainter() = default;
    DrawingPainter(QList<Stroke> strokes, QList<Stroke> laserStrokes, std::optional<Stroke> currentStroke,
                   quint64 version, qint64 nowUs);

    const QList<Stroke>& strokes() const { return m_strokes; }
    const QList<Stroke>& laserStrokes() const { return m_laserStrokes; }
    const std::optional<Stroke>& currentStroke() const { return m_currentStroke; }
    quint64 version() const { return m_version; }
    qint64 nowUs() const { return m_nowUs; }

    // Draws the finished strokes, then the laser strokes, then the stroke in progress, each in
    // order, over whatever the canvas already holds (nothing is cleared).
    void paint(QPainter& canvas, QSizeF size) const;
    // The laser strokes and the stroke in progress: what changes while the finished strokes
    // stay the same.
    void paintLive(QPainter& canvas) const;

    // Every change of the drawing moves its version, so an equal version means nothing to redo.
    bool shouldRepaint(const DrawingPainter& old) const { return m_version != old.m_version; }

    // The part of the canvas, in logical pixels, where this frame can look different from `old`
    // (anti-aliased edges included): empty when they look the same, none when that is not worth
    // working out (a large change of the finished strokes). While the pen moves, only the end
    // of the stroke in progress and the fading laser trail are repainted.
    std::optional<QRegion> changedRegion(const DrawingPainter& old) const;

private:
    QList<Stroke> m_strokes;
    QList<Stroke> m_laserStrokes;
    std::optional<Stroke> m_currentStroke;
    quint64 m_version = 0;
    qint64 m_nowUs = 0;
};

} // namespace inkvale
