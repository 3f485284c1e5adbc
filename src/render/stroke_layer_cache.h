#pragma once

#include "render/drawing_painter.h"
#include "render/live_stroke.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <optional>

class QPainter;

namespace inkvale {

// Draws a frame of strokes with the finished strokes kept in a layer image between frames.
//
// Finished strokes never change (a change makes a new stroke), so the layer only needs work when
// the list itself changes, and then only where it changed: an appended stroke is painted onto
// the layer; a removed or inserted one clears and repaints just the band it covers; undoing the
// stroke just finished puts back the pixels it was painted over; clearing everything keeps the
// layer aside, and undoing the clear brings it back at once. Every frame then costs one blit
// of the layer plus the laser strokes and the stroke in progress (drawn by a LiveStroke, which
// keeps its final part in an image of its own), however large the drawing or the stroke has
// grown. The result matches DrawingPainter::paint to one step per channel on a transparent
// canvas; over an opaque one a rare pixel under several translucent strokes rounds two apart.
class StrokeLayerCache {
public:
    static constexpr qint64 defaultPieceBudgetUs = 8'000;

    // pieceBudgetUs: how long one paint may spend building the layer (0: a few strokes a paint).
    explicit StrokeLayerCache(qint64 pieceBudgetUs = defaultPieceBudgetUs) : m_pieceBudgetUs(pieceBudgetUs) {}

    // Draws `frame` onto `painter`, whose device shows `size` logical pixels at `devicePixelRatio`,
    // touching only `exposed` (logical pixels). The painter's coordinates must be the overlay's
    // logical pixels. A layer to be built from many strokes (the first frame of a large drawing,
    // a new screen size) is built a piece per paint, the piece budget at a time, so the interface
    // never stops for it; isBuilding() tells that more is to come.
    void paint(QPainter& painter, const DrawingPainter& frame, QSize size, qreal devicePixelRatio,
               const QRegion& exposed);

    // Brings the layer fully in step with `strokes` without drawing anything else. nowUs only
    // matters for a laser stroke among them, which only an edited content file can put there.
    void update(const QList<Stroke>& strokes, QSize size, qreal devicePixelRatio, qint64 nowUs);

    // Draws the finished strokes lying in `area` (logical pixels) onto `painter`, in the overlay's
    // logical pixels: from the layer, and while it is still being built, the strokes it does not
    // hold yet drawn straight over it (a panel's background must not wait for the whole layer,
    // nor miss strokes).
    void paintFinished(QPainter& painter, const QList<Stroke>& strokes, QSize size, qreal devicePixelRatio,
                       qint64 nowUs, const QRect& area);

    // Whether strokes of the layer are still to be painted into it.
    bool isBuilding() const { return m_painted < m_strokes.size(); }

    // Drops the layer and everything remembered about it; the next paint builds it afresh.
    void clear();

    // How the stroke in progress was last drawn: frames compare their stroke in progress with it
    // (DrawingPainter::changedRegion).
    LiveStroke& liveStroke() { return m_live; }

    // The finished strokes in device pixels (its device pixel ratio is 1).
    const QImage& layer() const { return m_layer; }

    // How the layer was last brought up to date, for tests and benchmarks.
    enum class LastUpdate { none, unchanged, rebuilt, appended, patched, restored, cleared, broughtBack };
    LastUpdate lastUpdate() const { return m_lastUpdate; }

private:
    static constexpr qint64 noBudget = -1;

    void bringUpToDate(const QList<Stroke>& strokes, QSize size, qreal devicePixelRatio, qint64 nowUs,
                       qint64 budgetUs);
    // While building: takes the new list if what changed is still to be painted, else starts
    // over.
    void followWhileBuilding(const QList<Stroke>& strokes, qint64 nowUs);
    void paintPending(qint64 budgetUs);
    void rebuild(const QList<Stroke>& strokes, qint64 nowUs);
    void append(const QList<Stroke>& strokes, qsizetype from, qint64 nowUs);
    void patch(const QList<Stroke>& strokes, QList<QRect> bounds, const QRegion& dirty, qint64 nowUs);

    void restoreBeforeLast(const QList<Stroke>& strokes, qint64 nowUs);
    void keepAsideAndClear(qint64 nowUs);
    bool bringBackCleared(const QList<Stroke>& strokes);
    void forgetBeforeLast() { m_beforeLast = {}; }
    // The strokes of the layer stay, with `beneath` new ones under them.
    void insertBeneath(const QList<Stroke>& strokes, qsizetype beneath, qint64 nowUs);
    // The strokes kept above (see m_above), over what the painter holds, in logical pixels.
    void drawAbove(QPainter& painter) const;

    // The device pixels a stroke may touch on the layer: one box, and a tighter region.
    QRect deviceBounds(const Stroke& stroke) const;
    QRegion deviceRegion(const Stroke& stroke) const;
    QRect toDevice(const QRectF& logical) const;
    void boxInk();

    qint64 m_pieceBudgetUs;
    QImage m_layer;
    QSize m_size;
    qreal m_devicePixelRatio = 1;
    QList<Stroke> m_strokes; // what the layer shows
    qsizetype m_painted = 0; // how many of them, in order, are painted into it so far
    QList<QRect> m_bounds;   // device pixels each of them may touch, in the same order
    QRect m_inkBox;          // the box around all of m_bounds: the layer is transparent outside it
    qint64 m_layerNowUs = 0; // the time the layer was last drawn at
    qint64 m_fadeEndMs = 0;  // after this no stroke of the layer changes with time
    LastUpdate m_lastUpdate = LastUpdate::none;
    LiveStroke m_live;

    // The layer's pixels under the last stroke appended on its own, from before it was painted:
    // undoing that stroke, by far the commonest undo, puts them back.
    struct BeforeLast {
        std::optional<Stroke> stroke;
        QRect rect;
        QImage pixels;
    };
    BeforeLast m_beforeLast;

    // The layer as it was when every stroke went at once (Clear All), with what it showed:
    // painting ten thousand strokes again for its undo would hold the interface for a moment
    // the audience sees. One layer's worth of memory, kept until the next clear or a new size.
    struct Cleared {
        QImage layer;
        QList<Stroke> strokes;
        QList<QRect> bounds;
        QRect inkBox;
    };
    std::optional<Cleared> m_cleared;

    // While a drawing loaded beneath the strokes already shown is built (what was drawn while
    // the file was read), the layer those strokes were on: shown over the part built so far, and
    // laid onto it in their place once the build gets there, so that they never leave the screen.
    struct Above {
        QImage layer;
        qsizetype at = 0;    // where its strokes begin in m_strokes
        qsizetype count = 0; // how many of them it holds
    };
    std::optional<Above> m_above;
};

} // namespace inkvale
