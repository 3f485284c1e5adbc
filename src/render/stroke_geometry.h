#pragma once

#include "models/drawing_point.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace inkvale {

// The exact geometry of each kind of stroke, free of any painter so that it can be checked
// without reading pixels. Coordinates are the overlay's logical pixels.

// Beyond this distance from the origin a coordinate is taken as corrupt: no desktop is anywhere
// near as large, and past about 1e15 a double cannot even tell neighbouring pixels apart.
inline constexpr double maxDrawableCoordinate = 1e9;
// Widths beyond this are clamped: the brush already covers any screen, and Qt's pens refuse
// widths from 32768 on.
inline constexpr double maxDrawableWidth = 16384;

// A sample usable for drawing: finite and within maxDrawableCoordinate on both axes.
bool isDrawablePoint(QPointF p);
// The stroke width to draw with, or none when nothing should be drawn (non-finite, zero or
// negative); an absurdly large width is clamped to maxDrawableWidth.
std::optional<double> drawableWidth(double width);

// The sample positions of a stroke, in order.
QList<QPointF> positionsOf(const QList<DrawingPoint>& points);

// The pen's smoothed path: from the first point, quadratic curves that use each inner sample as
// control point and end at the midpoint to the next sample, then a straight line to the last
// sample. Two points give a straight line; fewer give an empty path. A piece that depends on a
// sample that cannot be drawn (isDrawablePoint) is left out, and the path resumes after it as a
// new subpath: everything else stays exactly where it would be.
QPainterPath freehandPath(const QList<QPointF>& points);

// One piece of a path: a straight line from p0 to p3, or a cubic curve p0, c1, c2, p3.
struct PathPiece {
    bool curve = false;
    QPointF p0, c1, c2, p3;
};

// An unbroken run of pieces, each starting where the one before ends. A run that ends where it
// started is closed: it gets a join there, not two caps.
struct PathRun {
    QList<PathPiece> pieces;

    bool isClosed() const { return !pieces.isEmpty() && pieces.first().p0 == pieces.last().p3; }
};

// The runs of a path (one per subpath that has any piece).
QList<PathRun> runsOf(const QPainterPath& path);

// The pen's path, runsOf(freehandPath(samples)), built one sample at a time. The curve around a
// sample is known once the sample after it has come and never changes again: only the straight
// line that closes the path at the newest sample does. Each sample costs the same, however long
// the path has grown.
class FreehandPathBuilder {
public:
    void add(QPointF sample);

    qsizetype sampleCount() const { return m_samples; }
    // Every curve so far, in runs: what later samples can no longer change. The last run may be
    // empty (one that has begun but whose curves so far have no length).
    const QList<PathRun>& curves() const { return m_runs; }
    qsizetype curveCount() const { return m_curveCount; }

    // The straight line from the last curve's end to the newest sample, when the path has one;
    // it either continues the last run of curves() or begins a run of its own.
    struct ClosingLine {
        PathPiece piece;
        bool continuesLastRun = false;
    };
    std::optional<ClosingLine> closingLine() const;

    // The whole path: curves() and the closing line, without empty runs.
    QList<PathRun> runs() const;

private:
    void startRunAt(QPointF from);

    QList<PathRun> m_runs;
    qsizetype m_curveCount = 0;
    qsizetype m_samples = 0;
    // The three newest samples, oldest first, and whether each can be drawn.
    QPointF m_recent[3];
    bool m_usable[3] = {false, false, false};
    // Whether the next piece continues the last run, and where that run has got to.
    bool m_connected = false;
    QPointF m_current;
};

// The pen's path through the samples (the runs of freehandPath).
QList<PathRun> freehandRuns(const QList<DrawingPoint>& samples);
// A path made of the given pieces of one run (all of them by default).
QPainterPath pathOf(const PathRun& run, qsizetype from = 0, qsizetype count = -1);
QPainterPath pathOf(const QList<PathRun>& runs);

// The part of `path` that can show inside `window`. Pieces that cannot reach it (the box of their
// control points misses it) are left out, and pieces reaching far beyond it are cut (curves by
// exact subdivision), so that the rasteriser only ever sees geometry that meets the window.
// Inside `window` the path is unchanged; every cut lies outside it. Pass the visible area grown
// by the pen's reach, so that the caps at the cuts never show.
QList<PathRun> clipToWindow(const QPainterPath& path, const QRectF& window);
QList<PathRun> clipToWindow(const QList<PathRun>& runs, const QRectF& window);
// The same for one straight segment: none when it can be left out.
std::optional<QLineF> clipToWindow(const QLineF& line, const QRectF& window);

struct ArrowGeometry {
    QPointF tail;
    QPointF tip;
    QPointF barb1;
    QPointF barb2;
    QPointF shaftEnd; // where the shaft stops, inside the head
};

// Arrow from `from` to `to`: a head three widths long with a half-angle of 0.45 radian, and a
// shaft that stops 0.6 head lengths short of the tip.
ArrowGeometry arrowGeometry(QPointF from, QPointF to, double width);
// The shaft and the closed head triangle as paths.
QPainterPath arrowShaftPath(const ArrowGeometry& arrow);
QPainterPath arrowHeadPath(const ArrowGeometry& arrow);

struct Circle {
    QPointF centre;
    double radius = 0;
};

// The circle whose diameter runs from p to q.
Circle circleThrough(QPointF p, QPointF q);
// The axis-aligned rectangle with p and q as opposite corners, normalised.
QRectF spannedRect(QPointF p, QPointF q);

// A point of the laser trail: position and time in whole milliseconds since the epoch.
struct TrailPoint {
    QPointF position;
    qint64 ms = 0;

    friend bool operator==(const TrailPoint&, const TrailPoint&) = default;
};

// The point a fraction t of the way from a to b; its time is mixed the same way and rounded to
// the nearest millisecond.
TrailPoint interp(const TrailPoint& a, const TrailPoint& b, double t);
// One pass of corner cutting: the first point, the quarter and three-quarter points of every
// consecutive pair, then the last point.
QList<TrailPoint> cutCorners(const QList<TrailPoint>& points);
// The smoothed trail of a laser stroke: two points as they are, three or more cut twice.
QList<TrailPoint> laserTrail(const QList<TrailPoint>& points);

// The visible fade of a laser trail, in milliseconds.
inline constexpr double laserFadeMs = 1500.0;

// How much of the trail is left at an age in milliseconds: 1 when new, 0 at laserFadeMs.
double laserRemaining(double ageMs);
// The alpha factor of a trail segment with `remaining` left: full strength until the last fifth
// of the fade, then a linear fade to zero.
double laserSegmentAlpha(double remaining);

struct LaserSegmentStyle {
    bool visible = false;
    double widthFactor = 0; // of the stroke width
    double alphaFactor = 0; // of the colour's alpha
};

// The look of a trail segment whose two ends have the given ages in milliseconds.
LaserSegmentStyle laserSegmentStyle(double ageMsA, double ageMsB);

} // namespace inkvale
