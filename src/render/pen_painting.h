#pragma once

#include "render/stroke_geometry.h"
#include "render/stroke_painting.h"

#include <QColor>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

// How drawStroke lays down a pen's path, in steps that the stroke in progress can also take one at
// a time (LiveStroke), so that both put exactly the same pixels down. Internal to the renderer.
//
// Qt's anti-aliasing rasteriser slows down with the square of the edges that cross one scan line,
// which a long path crossing itself (a scribble) piles up: stroked as one path, a 200-point
// scribble took tens of milliseconds and a zig-zag far off screen seconds. A run longer than
// piecesPerChunk is therefore stroked in chunks with flat ends that always start at the same
// pieces; then the discs where chunks meet (exactly the round join the whole path would have
// there), then the run's own ends. Where chunks overlap within a pixel their anti-aliased edges
// add up a little differently from one path's: a few rim pixels, a step or two apart.
namespace inkvale::penpaint {

inline constexpr qsizetype piecesPerChunk = strokePiecesPerChunk;

// How far the brush reaches from the centre line: a square cap's corner lies w/2 * sqrt(2) out,
// and one more pixel covers the anti-aliased edge.
double reachOf(double width);

// The area of the device the painter can reach, in its current coordinates (within its clip);
// none when the device does not say how large it is.
std::optional<QRectF> visibleArea(const QPainter& painter);

// What geometry is cut to: the visible area grown by the brush's reach, or, without a known
// device, everything a drawable coordinate can reach.
QRectF windowFor(const std::optional<QRectF>& visible, double reach);

// A filled circle: a click without movement, the laser's head, a round cap or join.
void fillDisc(QPainter& painter, QPointF centre, double width, const QColor& color);

// The pieces of a run and, when given, one more after them (the line that closes a stroke in
// progress), read without copying the run.
struct RunView {
    const PathRun* run = nullptr;
    const PathPiece* closing = nullptr;

    qsizetype size() const { return (run ? run->pieces.size() : 0) + (closing ? 1 : 0); }
    const PathPiece& operator[](qsizetype i) const {
        return run && i < run->pieces.size() ? run->pieces[i] : *closing;
    }
    bool isClosed() const { return size() > 0 && (*this)[0].p0 == (*this)[size() - 1].p3; }
};

inline qsizetype chunkCount(qsizetype pieces) {
    return (pieces + piecesPerChunk - 1) / piecesPerChunk;
}

// Strokes the runs, cut to the window, as one path with the pen.
void strokeWhole(QPainter& painter, const QList<PathRun>& runs, const QPen& pen, const QRectF& window);
// Chunk `index` of a long run (its pieces from index * piecesPerChunk on), with flat ends.
void strokeChunk(QPainter& painter, const RunView& run, qsizetype index, const QPen& pen,
                 const QRectF& window);
// The disc where chunk `index` (from 1) of a long run meets the chunk before it.
QPointF chunkJoin(const RunView& run, qsizetype index);
void fillJoin(QPainter& painter, QPointF centre, const QPen& pen, const QRectF& window);
// The ends of a long run: a disc where a closed run meets itself, the pen's caps otherwise.
void fillEnds(QPainter& painter, const RunView& run, const QPen& pen, const QRectF& window);
// A whole run with an opaque pen: as one path when short, in chunks otherwise.
void strokeOpaqueRun(QPainter& painter, const RunView& run, const QPen& pen, const QRectF& window);

// A path of no length, which Qt's path would drop: the brush still leaves its mark. A closed shape
// shrunk to a point is the round join all around, a disc; an open line shows its caps, a disc for
// round ones, a square for square ones, nothing for flat ones.
void fillZeroLength(QPainter& painter, QPointF spot, const QPen& pen, bool closedShape);

// Strokes the runs, as far as they can show within the window, as if they were one path stroked
// once with the pen: a short path as it is, a long one in chunks, a translucent one through a
// single opaque coverage (paintThroughCoverage) over the visible part of `bounds` (where the
// runs can draw).
void strokeRuns(QPainter& painter, const QList<PathRun>& runs, const QPen& pen, const QRectF& window,
                const std::optional<QRectF>& visible, const QRectF& bounds);

// The pen with its colour made opaque: a translucent stroke is drawn as one opaque coverage that
// goes down at its alpha once, so it never darkens where it covers itself.
QPen opaque(QPen pen);

// Runs drawOpaque on a scratch image over `area` (painter coordinates) with the painter's device
// mapping, scales what it drew by `alpha` exactly as a translucent pen would, and lays it onto
// the painter. drawOpaque also gets the scratch's box in the painter's device pixels. False when
// the painter's mapping rotates or the scratch cannot be made (nothing is drawn then).
bool paintThroughCoverage(QPainter& painter, const QRectF& area, int alpha,
                          const std::function<void(QPainter& scratch, const QRect& deviceBox)>& drawOpaque);

} // namespace inkvale::penpaint
