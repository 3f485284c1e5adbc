/*
 * Fills a privacy rectangle with opaque grey, with a blurred piece of the desktop still under a
 * faint tint, or with a dark mask when there is no usable still or overlay size. For the blur,
 * paint turns the rectangle into still pixels, blurredPatch puts them together from tiles, and
 * blurredTile blurs a tile when it is first asked for. setStill has to supply the still and the
 * overlay's size beforehand, as the scale between the two comes from them.
 */
#include "render/privacy_mask.h"

#include "render/desktop_blur.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace inkvale {

void PrivacyMaskPainter::setStill(const QImage& still, QSizeF overlaySize) {
    if (still.cacheKey() == m_still.cacheKey() && overlaySize == m_overlaySize)
        return;
    m_tiles.clear();
    m_blurredTiles = 0;
    m_overlaySize = overlaySize;
    // The blur reads pixels as premultiplied; opaque formats already are.
    if (still.isNull() || still.format() == QImage::Format_ARGB32_Premultiplied ||
        still.format() == QImage::Format_RGB32)
        m_still = still;
    else
        m_still = still.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The reference points into the hash, so a later insertion may invalidate it; use it before asking
// for another tile.
const QImage& PrivacyMaskPainter::blurredTile(double sigma, QPoint index) {
    QHash<QPoint, QImage>& tiles = m_tiles[sigma];
    auto it = tiles.find(index);
    if (it == tiles.end()) {
        // Tiles at the still's edge are smaller: in a still 1000 pixels wide, tile 3 starts at 768
        // and is 232 wide.
        const QRect tile =
            QRect(index.x() * tileSide, index.y() * tileSide, tileSide, tileSide) & m_still.rect();
        it = tiles.insert(index, blurredDesktopArea(m_still, tile, sigma));
        ++m_blurredTiles;
    }
    return *it;
}

QImage PrivacyMaskPainter::blurredPatch(const QRect& pixels, double sigma) {
    QImage patch(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter copy(&patch);
    // The new patch holds uninitialised pixels, so tiles must replace them, not blend with them.
    copy.setCompositionMode(QPainter::CompositionMode_Source);
    const QPoint first(pixels.left() / tileSide, pixels.top() / tileSide);
    // right() and bottom() are the last pixels inside: a patch from 200 to 599 takes tiles 0 to 2,
    // and tile 1 is copied to x = 56 of the patch.
    const QPoint last(pixels.right() / tileSide, pixels.bottom() / tileSide);
    for (int ty = first.y(); ty <= last.y(); ++ty) {
        for (int tx = first.x(); tx <= last.x(); ++tx) {
            const QPoint origin(tx * tileSide, ty * tileSide);
            const QRect part = QRect(origin, QSize(tileSide, tileSide)) & pixels;
            copy.drawImage(part.topLeft() - pixels.topLeft(), blurredTile(sigma, {tx, ty}),
                           part.translated(-origin));
        }
    }
    return patch;
}

void PrivacyMaskPainter::paint(QPainter& painter, const QRectF& rect, const PrivacyEffect& effect) {
    const QRectF r = rect.normalized();
    if (!r.isValid())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = PrivacyMaskLook::cornerRadius;

    if (effect.style == PrivacyStyle::solid) {
        painter.setBrush(QColor::fromRgba(PrivacyMaskLook::solid));
        painter.drawRoundedRect(r, radius, radius);
        painter.restore();
        return;
    }
    const double sx = m_still.width() / m_overlaySize.width();
    const double sy = m_still.height() / m_overlaySize.height();
    // Tested after the divisions: a zero overlay size gives infinity or NaN, which isfinite
    // catches.
    if (m_still.isNull() || !std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0) || !(sy > 0)) {
        QColor dark = QColor::fromRgba(PrivacyMaskLook::darkMask);
        dark.setAlphaF(PrivacyMaskLook::darkMaskOpacity);
        painter.setBrush(dark);
        painter.drawRoundedRect(r, radius, radius);
        painter.restore();
        return;
    }

    const QRect pixels =
        QRectF(QPointF(r.left() * sx, r.top() * sy), QPointF(r.right() * sx, r.bottom() * sy))
            .toAlignedRect() &
        m_still.rect();
    if (!pixels.isEmpty()) {
        const double sigma = std::min(effect.sigma * std::sqrt(sx * sy), maxBlurSigmaPixels);
        // std::min lets a NaN sigma through, and as a key it would break the ordering of m_tiles,
        // so it becomes 0.
        QBrush blurred(blurredPatch(pixels, std::isfinite(sigma) ? sigma : 0.0));
        // A texture brush starts at the painter's origin, not at the shape, so the patch is moved
        // into place in still pixels, then scaled: left = 20 with sx = 2 lands at 10.
        blurred.setTransform(QTransform::fromScale(1 / sx, 1 / sy).translate(pixels.left(), pixels.top()));
        // Where the still's pixels land on the device's one for one (a display scaled as the
        // still was), sampling between them would only cost time.
        const QTransform onDevice = blurred.transform() * painter.deviceTransform();
        const bool oneToOne = onDevice.type() <= QTransform::TxTranslate &&
                              onDevice.dx() == std::round(onDevice.dx()) &&
                              onDevice.dy() == std::round(onDevice.dy());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
        painter.setBrush(blurred);
        painter.drawRoundedRect(r, radius, radius);
    }
    QColor tint = QColor::fromRgba(PrivacyMaskLook::tint);
    tint.setAlphaF(PrivacyMaskLook::tintOpacity);
    painter.setBrush(tint);
    painter.drawRoundedRect(r, radius, radius);
    painter.restore();
}

} // namespace inkvale
