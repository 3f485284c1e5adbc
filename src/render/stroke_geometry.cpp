#include "render/stroke_geometry.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {

// The arrow's constants are part of its look. The half-turn is the constant 3.14159, not pi:
// the head sits 2.7e-6 radian off the shaft's line, too little to see, and every arrow keeps
// exactly the shape it was drawn with.
constexpr double arrowHalfTurn = 3.14159;
constexpr double arrowHeadWidths = 3.0;
constexpr double arrowHalfAngle = 0.45;
constexpr double arrowShaftInset = 0.6;

// The last fifth of the fade is where a segment loses its colour.
constexpr double laserAlphaFadeStart = 0.2;

QPointF midpoint(QPointF a, QPointF b) {
    return (a + b) / 2;
}

} // namespace

bool isDrawablePoint(QPointF p) {
    // Written so that NaN fails too.
    return std::abs(p.x()) <= maxDrawableCoordinate && std::abs(p.y()) <= maxDrawableCoordinate;
}

std::optional<double> drawableWidth(double width) {
    if (!(width > 0) || !std::isfinite(width))
        return std::nullopt;
    return std::min(width, maxDrawableWidth);
}

QList<QPointF> positionsOf(const QList<DrawingPoint>& points) {
    QList<QPointF> out;
    out.reserve(points.size());
    for (const DrawingPoint& p : points)
        out.append(p.position);
    return out;
}

QPainterPath freehandPath(const QList<QPointF>& points) {
    QPainterPath path;
    const qsizetype n = points.size();
    if (n < 2)
        return path;
    QList<bool> usable(n);
    for (qsizetype i = 0; i < n; ++i)
        usable[i] = isDrawablePoint(points[i]);
    // Whether the path's current position is where the next piece starts.
    bool connected = false;
    const auto startAt = [&](QPointF from) {
        if (!connected)
            path.moveTo(from);
        connected = true;
    };
    // Piece i (1 <= i <= n-2) runs from p0 (i = 1) or mid(p(i-1), p(i)) to mid(p(i), p(i+1)) with
    // p(i) as control point: it depends on p(i-1), p(i) and p(i+1).
    for (qsizetype i = 1; i <= n - 2; ++i) {
        if (!usable[i - 1] || !usable[i] || !usable[i + 1]) {
            connected = false;
            continue;
        }
        startAt(i == 1 ? points[0] : midpoint(points[i - 1], points[i]));
        path.quadTo(points[i], midpoint(points[i], points[i + 1]));
    }
    // The closing straight line depends on the last two samples.
    if (usable[n - 2] && usable[n - 1]) {
        startAt(n == 2 ? points[0] : midpoint(points[n - 2], points[n - 1]));
        path.lineTo(points[n - 1]);
    }
    return path;
}

QList<PathRun> runsOf(const QPainterPath& path) {
    QList<PathRun> runs;
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (runs.isEmpty() || !runs.last().pieces.isEmpty())
                runs.append(PathRun{});
            current = e;
            break;
        case QPainterPath::LineToElement:
            if (runs.isEmpty())
                runs.append(PathRun{});
            runs.last().pieces.append(PathPiece{false, current, current, e, e});
            current = e;
            break;
        case QPainterPath::CurveToElement: {
            if (runs.isEmpty())
                runs.append(PathRun{});
            const QPointF c2 = path.elementAt(i + 1);
            const QPointF end = path.elementAt(i + 2);
            runs.last().pieces.append(PathPiece{true, current, e, c2, end});
            current = end;
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (!runs.isEmpty() && runs.last().pieces.isEmpty())
        runs.removeLast();
    return runs;
}

void FreehandPathBuilder::add(QPointF sample) {
    m_recent[0] = m_recent[1];
    m_recent[1] = m_recent[2];
    m_recent[2] = sample;
    m_usable[0] = m_usable[1];
    m_usable[1] = m_usable[2];
    m_usable[2] = isDrawablePoint(sample);
    ++m_samples;
    if (m_samples < 3)
        return;
    // The curve around the sample before this one, as freehandPath adds it.
    const QPointF a = m_recent[0], b = m_recent[1], c = m_recent[2];
    if (!m_usable[0] || !m_usable[1] || !m_usable[2]) {
        m_connected = false;
        return;
    }
    startRunAt(m_samples == 3 ? a : midpoint(a, b));
    const QPointF end = midpoint(b, c);
    // Exactly as QPainterPath::quadTo raises the curve to a cubic, and as it and cubicTo leave
    // out a curve of no length (their comparisons are Qt's fuzzy ones).
    if (m_current == b && b == end)
        return;
    const QPointF c1((m_current.x() + 2 * b.x()) / 3, (m_current.y() + 2 * b.y()) / 3);
    const QPointF c2((end.x() + 2 * b.x()) / 3, (end.y() + 2 * b.y()) / 3);
    if (m_current == c1 && c1 == c2 && c2 == end)
        return;
    m_runs.last().pieces.append(PathPiece{true, m_current, c1, c2, end});
    ++m_curveCount;
    m_current = end;
}

void FreehandPathBuilder::startRunAt(QPointF from) {
    if (m_connected)
        return;
    // A run that never got a piece is taken over, as a second moveTo replaces the first.
    if (m_runs.isEmpty() || !m_runs.last().pieces.isEmpty())
        m_runs.append(PathRun{});
    m_current = from;
    m_connected = true;
}

std::optional<FreehandPathBuilder::ClosingLine> FreehandPathBuilder::closingLine() const {
    if (m_samples < 2 || !m_usable[1] || !m_usable[2])
        return std::nullopt;
    const QPointF b = m_recent[1], c = m_recent[2];
    const QPointF from = m_connected ? m_current : (m_samples == 2 ? b : midpoint(b, c));
    // QPainterPath::lineTo leaves out a line of no length.
    if (c == from)
        return std::nullopt;
    const bool continues = m_connected || (!m_runs.isEmpty() && m_runs.last().pieces.isEmpty());
    return ClosingLine{PathPiece{false, from, from, c, c}, continues};
}

QList<PathRun> FreehandPathBuilder::runs() const {
    QList<PathRun> out = m_runs;
    if (const std::optional<ClosingLine> closing = closingLine()) {
        if (closing->continuesLastRun && !out.isEmpty())
            out.last().pieces.append(closing->piece);
        else
            out.append(PathRun{{closing->piece}});
    }
    if (!out.isEmpty() && out.last().pieces.isEmpty())
        out.removeLast();
    return out;
}

QList<PathRun> freehandRuns(const QList<DrawingPoint>& samples) {
    FreehandPathBuilder builder;
    for (const DrawingPoint& sample : samples)
        builder.add(sample.position);
    return builder.runs();
}

QPainterPath pathOf(const PathRun& run, qsizetype from, qsizetype count) {
    QPainterPath path;
    const qsizetype end = count < 0 ? run.pieces.size() : std::min(run.pieces.size(), from + count);
    if (from >= end)
        return path;
    path.reserve(static_cast<int>(std::min<qsizetype>(3 * (end - from) + 1, 1 << 24)));
    path.moveTo(run.pieces[from].p0);
    for (qsizetype i = from; i < end; ++i) {
        const PathPiece& piece = run.pieces[i];
        if (piece.curve)
            path.cubicTo(piece.c1, piece.c2, piece.p3);
        else
            path.lineTo(piece.p3);
    }
    return path;
}

QPainterPath pathOf(const QList<PathRun>& runs) {
    QPainterPath path;
    for (const PathRun& run : runs)
        path.addPath(pathOf(run));
    return path;
}

namespace {

// Closed-interval tests: a straight horizontal piece has a box of zero height, which QRectF
// would call empty and never intersecting.
struct Box {
    double left, top, right, bottom;
};

Box boxOf(const PathPiece& piece) {
    Box b{piece.p0.x(), piece.p0.y(), piece.p0.x(), piece.p0.y()};
    const auto add = [&b](QPointF p) {
        b.left = std::min(b.left, p.x());
        b.right = std::max(b.right, p.x());
        b.top = std::min(b.top, p.y());
        b.bottom = std::max(b.bottom, p.y());
    };
    if (piece.curve) {
        add(piece.c1);
        add(piece.c2);
    }
    add(piece.p3);
    return b;
}

bool inside(const Box& b, const Box& outer) {
    return b.left >= outer.left && b.right <= outer.right && b.top >= outer.top && b.bottom <= outer.bottom;
}

bool meets(const Box& b, const Box& other) {
    return b.left <= other.right && b.right >= other.left && b.top <= other.bottom && b.bottom >= other.top;
}

struct LineCut {
    QPointF from, to;
    bool cutAtStart = false, cutAtEnd = false;
};

// Liang-Barsky: the part of the segment a-b inside the box, or none.
std::optional<LineCut> cutToBox(QPointF a, QPointF b, const Box& box) {
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x() - box.left) || !edge(dx, box.right - a.x()) || !edge(-dy, a.y() - box.top) ||
        !edge(dy, box.bottom - a.y()) || !(t0 <= t1))
        return std::nullopt;
    return LineCut{t0 > 0 ? a + QPointF(dx, dy) * t0 : a, t1 < 1 ? a + QPointF(dx, dy) * t1 : b, t0 > 0,
                   t1 < 1};
}

Box keepBoxOf(const QRectF& window);

// Pieces reaching up to this far beyond the window are handed to the rasteriser as they are; it
// clips them cheaply. Only longer reaches are cut.
constexpr double keepMargin = 1024;
// Halving a piece this often shrinks anything below maxDrawableCoordinate to under a pixel.
constexpr int maxSubdivisions = 48;

Box keepBoxOf(const QRectF& window) {
    return {window.left() - keepMargin, window.top() - keepMargin, window.right() + keepMargin,
            window.bottom() + keepMargin};
}

class WindowClipper {
public:
    WindowClipper(const QRectF& window)
        : m_window{window.left(), window.top(), window.right(), window.bottom()}, m_keep(keepBoxOf(window)) {}

    QList<PathRun> clip(const QList<PathRun>& runs) {
        QList<PathRun> out;
        for (const PathRun& run : runs)
            clipRun(run, out);
        return out;
    }

private:
    void clipRun(const PathRun& run, QList<PathRun>& out) {
        m_runs.clear();
        m_gap = true;
        for (const PathPiece& piece : run.pieces)
            clipPiece(piece, 0);
        if (m_runs.isEmpty())
            return;
        // A closed run cut somewhere keeps its join at the closing point: the cut becomes the
        // run's new start and end, and the pieces before the first cut follow the last ones.
        if (run.isClosed() && m_runs.size() > 1 &&
            m_runs.first().pieces.first().p0 == run.pieces.first().p0 &&
            m_runs.last().pieces.last().p3 == run.pieces.last().p3) {
            m_runs.last().pieces.append(m_runs.first().pieces);
            m_runs.removeFirst();
        }
        out.append(m_runs);
    }

    void push(const PathPiece& piece) {
        if (m_gap || m_runs.isEmpty())
            m_runs.append(PathRun{});
        m_runs.last().pieces.append(piece);
        m_gap = false;
    }

    void clipPiece(const PathPiece& piece, int depth) {
        const Box box = boxOf(piece);
        // A piece that cannot reach the window is dropped, however near it lies: the stroker
        // would otherwise walk every piece of a long path on each partial repaint.
        if (!meets(box, m_window)) {
            m_gap = true;
        } else if (inside(box, m_keep)) {
            push(piece);
        } else if (!piece.curve || depth >= maxSubdivisions) {
            clipLine(piece.p0, piece.p3);
        } else {
            // de Casteljau at t = 0.5: the halves trace exactly the same curve.
            const QPointF ab = (piece.p0 + piece.c1) / 2, bc = (piece.c1 + piece.c2) / 2,
                          cd = (piece.c2 + piece.p3) / 2;
            const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2;
            const QPointF mid = (abc + bcd) / 2;
            clipPiece({true, piece.p0, ab, abc, mid}, depth + 1);
            clipPiece({true, mid, bcd, cd, piece.p3}, depth + 1);
        }
    }

    void clipLine(QPointF a, QPointF b) {
        const std::optional<LineCut> cut = cutToBox(a, b, m_keep);
        if (!cut) {
            m_gap = true;
            return;
        }
        if (cut->cutAtStart)
            m_gap = true;
        push({false, cut->from, cut->from, cut->to, cut->to});
        if (cut->cutAtEnd)
            m_gap = true;
    }

    Box m_window;
    Box m_keep;
    QList<PathRun> m_runs; // of the run being clipped
    bool m_gap = true;     // whether the next piece starts a new run
};

} // namespace

QList<PathRun> clipToWindow(const QPainterPath& path, const QRectF& window) {
    return WindowClipper(window).clip(runsOf(path));
}

QList<PathRun> clipToWindow(const QList<PathRun>& runs, const QRectF& window) {
    return WindowClipper(window).clip(runs);
}

std::optional<QLineF> clipToWindow(const QLineF& line, const QRectF& window) {
    const PathPiece piece{false, line.p1(), line.p1(), line.p2(), line.p2()};
    const Box box = boxOf(piece);
    const Box keep = keepBoxOf(window);
    if (!meets(box, {window.left(), window.top(), window.right(), window.bottom()}))
        return std::nullopt;
    if (inside(box, keep))
        return line;
    const std::optional<LineCut> cut = cutToBox(line.p1(), line.p2(), keep);
    if (!cut)
        return std::nullopt;
    return QLineF(cut->from, cut->to);
}

ArrowGeometry arrowGeometry(QPointF from, QPointF to, double width) {
    const double theta = std::atan2(to.y() - from.y(), to.x() - from.x()) + arrowHalfTurn;
    const double h = arrowHeadWidths * width;
    const auto along = [&](double angle, double length) {
        return to + QPointF(std::cos(angle), std::sin(angle)) * length;
    };
    return {from, to, along(theta - arrowHalfAngle, h), along(theta + arrowHalfAngle, h),
            along(theta, arrowShaftInset * h)};
}

QPainterPath arrowShaftPath(const ArrowGeometry& arrow) {
    QPainterPath path(arrow.tail);
    path.lineTo(arrow.shaftEnd);
    return path;
}

QPainterPath arrowHeadPath(const ArrowGeometry& arrow) {
    QPainterPath path(arrow.tip);
    path.lineTo(arrow.barb1);
    path.lineTo(arrow.barb2);
    path.closeSubpath();
    return path;
}

Circle circleThrough(QPointF p, QPointF q) {
    return {midpoint(p, q), QLineF(p, q).length() / 2};
}

QRectF spannedRect(QPointF p, QPointF q) {
    return QRectF(p, q).normalized();
}

TrailPoint interp(const TrailPoint& a, const TrailPoint& b, double t) {
    const QPointF position = a.position + (b.position - a.position) * t;
    const double ms = static_cast<double>(a.ms) * (1 - t) + static_cast<double>(b.ms) * t;
    return {position, static_cast<qint64>(std::llround(ms))};
}

QList<TrailPoint> cutCorners(const QList<TrailPoint>& points) {
    if (points.size() < 2)
        return points;
    QList<TrailPoint> out;
    out.reserve(2 * points.size());
    out.append(points.first());
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        out.append(interp(points[i], points[i + 1], 0.25));
        out.append(interp(points[i], points[i + 1], 0.75));
    }
    out.append(points.last());
    return out;
}

QList<TrailPoint> laserTrail(const QList<TrailPoint>& points) {
    if (points.size() < 3)
        return points;
    return cutCorners(cutCorners(points));
}

double laserRemaining(double ageMs) {
    return std::clamp(1.0 - ageMs / laserFadeMs, 0.0, 1.0);
}

double laserSegmentAlpha(double remaining) {
    return remaining < laserAlphaFadeStart ? remaining / laserAlphaFadeStart : 1.0;
}

LaserSegmentStyle laserSegmentStyle(double ageMsA, double ageMsB) {
    const double age = (ageMsA + ageMsB) / 2;
    if (!(age <= laserFadeMs))
        return {};
    const double d = laserRemaining(age);
    return {true, d, laserSegmentAlpha(d)};
}

} // namespace inkvale
