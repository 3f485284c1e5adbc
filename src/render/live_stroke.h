#pragma once

#include "models/stroke_in_progress.h"
#include "render/pen_painting.h"
#include "render/stroke_geometry.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>

#include <optional>

class QPainter;

namespace inkvale {

// The stroke in progress on screen, drawn so that a new sample costs about what its own piece
// costs, however long the stroke has grown.
//
// A pen's path only grows at its end: the curve around a sample is final once the next sample
// has come (FreehandPathBuilder). Whole chunks of final curves are painted once into an image of
// their own; a frame lays the image down and strokes only the open chunk, and the joins and caps
// that can reach the area being repainted. The steps and their order are drawStroke's
// (pen_painting.h), so the pixels are those of painting the whole stroke afresh, and a
// translucent stroke keeps its one coverage, laid down at its alpha once. Dots, shapes and the
// laser (whose trail fades with time) are drawn afresh each frame.
class LiveStroke {
public:
    // Moves on to `next` (none: no stroke in progress) and answers boxes, in logical pixels, that
    // hold everything that now looks different from the stroke followed until now: while a pen
    // stroke grows, its old end and the new pieces; both strokes whole otherwise.
    QList<QRectF> follow(const std::optional<StrokeSnapshot>& next);
    const std::optional<StrokeSnapshot>& stroke() const { return m_stroke; }

    // Draws the stroke followed, over what the painter's device holds. The painter's coordinates
    // are the overlay's logical pixels; its device shows `size` logical pixels at
    // `devicePixelRatio`, the kept image's size and resolution. nowUs ages a laser stroke.
    void paint(QPainter& painter, QSize size, qreal devicePixelRatio, qint64 nowUs);

    void clear();

    // How many chunks of final curves the image holds (complete runs count theirs), for tests.
    qsizetype keptChunks() const { return m_keptChunksTotal; }

private:
    // The runs of the pen's path so far: curves() of the builder, with the closing line either
    // continuing the last of them or making a run of its own.
    struct Layout {
        std::optional<FreehandPathBuilder::ClosingLine> closing;
        qsizetype runs = 0;
        qsizetype pieces = 0;
    };
    Layout layout() const;
    penpaint::RunView runView(const Layout& layout, qsizetype index) const;

    void add(const DrawingPoint& sample);
    QList<QRectF> grow(const StrokeSnapshot& next);
    QList<QRectF> wholeBoxes() const;
    void forgetPath();
    void dropImage();

    void paintPen(QPainter& painter, QSize size, qreal devicePixelRatio);
    // Paints what became final since the last frame into the image; false when the image cannot
    // be had.
    bool keepFinalChunks(const Layout& layout, const QPen& pen, QSize size, qreal devicePixelRatio);
    void drawOpenRun(QPainter& painter, const Layout& layout, const QPen& pen, const QRectF& window);
    void fillOpenJoins(QPainter& painter, const penpaint::RunView& run, const QPen& pen, const QRectF& window,
                       qsizetype runIndex);

    std::optional<StrokeSnapshot> m_stroke;
    FreehandPathBuilder m_path;
    std::optional<QRectF> m_hull; // around the samples that can be drawn
    bool m_allAtFirst = false;    // every sample at the first, which can be drawn

    // The image of final chunks, in device pixels: every run before keptRuns whole, and the first
    // keptChunks chunks of run keptRuns.
    QImage m_image;
    QSize m_imageSize;
    QRectF m_keptBox; // what the kept chunks cover, in the canvas's coordinates
    qreal m_imageRatio = 1;
    qsizetype m_keptRuns = 0;
    qsizetype m_keptChunks = 0;
    qsizetype m_keptChunksTotal = 0;

    // Where the open run's chunks meet, filed by the 64-pixel cell they lie in, so that a frame
    // finds the joins near the repainted area without walking them all.
    QHash<quint64, QList<qsizetype>> m_joinCells;
    qsizetype m_joinsRun = -1;
    qsizetype m_joinsFiled = 0; // joins 1..m_joinsFiled are filed
};

} // namespace inkvale
