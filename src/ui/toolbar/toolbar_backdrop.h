#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <functional>

class QPainter;

namespace inkvale {

// What lies beneath the toolbar's frame, kept as two images in the frame's coordinates: sharp,
// for the rounded corners, and blurred under the frame's background, for the inside. They are
// painted again only after what lies beneath, the frame's place or its size changed.
class ToolbarBackdrop {
public:
    // paintBeneath paints the window below the frame for an area of the frame's parent.
    ToolbarBackdrop(double blurSigma, double cornerRadius,
                    std::function<void(QPainter&, const QRect&)> paintBeneath);

    // Whether a change within `area` (the parent's coordinates) shows through, blurred or sharp,
    // in a frame at `frame`; if so the images are stale.
    bool changed(const QRegion& area, const QRect& frame);
    void invalidate() { m_stale = true; }
    // Paints the images anew if stale or made for another size.
    void prepare(const QRect& frame, qreal devicePixelRatio, const QColor& background);

    // What lies beneath, over the whole frame.
    void paintBeneath(QPainter& painter) const;
    // The blurred inside under the background colour, the corners left out.
    void paintInside(QPainter& painter) const;

    int renderCount() const { return m_renders; }

private:
    int reach() const;
    void render(const QRect& frame, qreal devicePixelRatio, const QColor& background);

    double m_blurSigma;
    double m_cornerRadius;
    std::function<void(QPainter&, const QRect&)> m_paintBeneath;
    bool m_stale = true;
    QImage m_sharp;         // what lies beneath, for the corners
    QImage m_blurredInside; // blurred, under the background colour, for the inside
    int m_renders = 0;
};

} // namespace inkvale
