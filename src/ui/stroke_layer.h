#pragma once

#include "render/drawing_painter.h"
#include "render/stroke_layer_cache.h"

#include <QPointer>
#include <QWidget>

namespace inkvale {

class FramePacer;

// The strokes of the drawing on screen: a child covering the whole canvas that takes no
// pointer input and paints no background of its own. The canvas hands it a new frame on every
// change of the drawing; the finished strokes come from a cached layer, so a repaint costs the
// same however large the drawing has grown. A large drawing's layer is built a piece per frame
// (loading, a new screen size), the strokes appearing as they are painted, so the interface
// never stops for it. The layer is kept while the drawings are hidden:
// building it again for a large drawing takes far longer than the memory is worth.
class StrokeLayer : public QWidget {
    Q_OBJECT

public:
    // pieceBudgetUs: how long one repaint may spend building a large drawing's layer.
    explicit StrokeLayer(QWidget* parent = nullptr,
                         qint64 pieceBudgetUs = StrokeLayerCache::defaultPieceBudgetUs);

    // Whether the layer of finished strokes is still being built, a piece per frame.
    bool isBuilding() const { return m_cache.isBuilding(); }

    // Takes the frame to show; schedules a repaint only when it differs from the shown one, and
    // then only of the area that can have changed.
    void setFrame(DrawingPainter frame);
    const DrawingPainter& frame() const { return m_frame; }

    // Repaints go through the pacer from now on (at once without one).
    void setFramePacer(FramePacer* pacer);

    // Draws the finished strokes and the laser trail lying in `area` (logical pixels) onto
    // `painter`, whose coordinates must be the layer's own, from the cached layer image: a blit,
    // no paint event. The stroke in progress is left out; it is drawn only on screen.
    void renderCached(QPainter& painter, const QRect& area);

signals:
    // An area of the finished drawing (logical pixels) whose pixels are about to change, before
    // the repaint happens. The stroke in progress changes nothing here: what lies beneath a
    // panel is the finished drawing, and a signal per pointer move would have it redone per move.
    void areaChanged(const QRegion& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void requestRepaint(const QRegion& area);

    DrawingPainter m_frame;
    QPointer<FramePacer> m_pacer;
    StrokeLayerCache m_cache;
};

} // namespace inkvale
