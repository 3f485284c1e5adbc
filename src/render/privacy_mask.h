#pragma once

#include "models/privacy_effect.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QtGui/qrgb.h>

#include <map>

class QPainter;

namespace inkvale {

// The fill that hides a privacy region on screen, drawn with rounded corners.
struct PrivacyMaskLook {
    static constexpr double cornerRadius = 4;
    // Over the blurred still, so a region reads as a pane rather than a smudge of the desktop.
    static constexpr QRgb tint = 0xFFFFFFFF;
    static constexpr double tintOpacity = 0.04;
    // Without a still (the capture failed, or it has not arrived yet).
    static constexpr QRgb darkMask = 0xFF424242;
    static constexpr double darkMaskOpacity = 0.92;
    // The solid style: the same grey, fully opaque, whether there is a still or not.
    static constexpr QRgb solid = 0xFF424242;
};

// Paints the fill of privacy regions from the frozen still of the desktop: the still stretched
// over the overlay, so each desktop point sits where it is on screen, blurred with the region's
// sigma. The blur of the still is computed once per (still, sigma), tile by tile as regions come
// to cover them, and kept until the still changes; a region dragged across the screen then costs
// a copy of pixels per frame, not a blur.
class PrivacyMaskPainter {
public:
    // Blurred tiles are this many still pixels on a side, on a grid anchored at the origin.
    static constexpr int tileSide = 256;

    // The still behind the regions (null: none) and the overlay's logical size, which the still
    // covers whatever its pixel size. A different still or size drops every blurred tile, so an
    // old still is never held here once the drawing has let it go.
    void setStill(const QImage& still, QSizeF overlaySize);
    bool hasStill() const { return !m_still.isNull(); }

    // The mask fill of a region's rectangle (logical pixels, any orientation).
    void paint(QPainter& painter, const QRectF& rect, const PrivacyEffect& effect);

    // How many tiles have been blurred since the still was set: what the cache saves is
    // measured by it.
    int blurredTileCount() const { return m_blurredTiles; }

private:
    const QImage& blurredTile(double sigma, QPoint index);
    QImage blurredPatch(const QRect& pixels, double sigma);

    QImage m_still;
    QSizeF m_overlaySize;
    std::map<double, QHash<QPoint, QImage>> m_tiles; // by sigma in still pixels
    int m_blurredTiles = 0;
};

} // namespace inkvale
