#include "render/annotation_compositor.h"

#include "render/desktop_blur.h"
#include "render/privacy_mask.h"
#include "render/stroke_painting.h"
#include "render/text_drawing.h"

#include <QBrush>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace inkvale {

namespace {

// Blurs run over tiles of at most this side, so their working buffers stay small on any image.
constexpr int tileSide = 512;

// One privacy region: the blur of the whole desktop, shown only inside `area` (image pixels,
// already within the image) with anti-aliased edges and square corners.
void paintRegion(QPainter& painter, const QImage& desktop, const QRectF& area, double sigma) {
    const QRect pixels = area.toAlignedRect() & desktop.rect();
    if (pixels.isEmpty())
        return;
    const DesktopAreaBlur blur(desktop, pixels, sigma);
    painter.setPen(Qt::NoPen);
    for (const QRect& tile : blurTilesOf(pixels, tileSide)) {
        QBrush brush(blur.part(tile));
        brush.setTransform(QTransform::fromTranslate(tile.left(), tile.top()));
        painter.setBrush(brush);
        // Tiles meet on whole pixels, so only the region's own edges are partly covered.
        painter.drawRect(area.intersected(QRectF(tile)));
    }
}

// The region's rectangle in image pixels, normalised and cut to the image; none when a corner
// is not a number or nothing of it lies on the image.
std::optional<QRectF> regionPixels(const EdgeRect& rect, double sx, double sy, QSize image) {
    if (std::isnan(rect.left) || std::isnan(rect.top) || std::isnan(rect.right) || std::isnan(rect.bottom))
        return std::nullopt;
    const EdgeRect r = rect.normalized();
    const double left = std::clamp(r.left * sx, 0.0, double(image.width()));
    const double right = std::clamp(r.right * sx, 0.0, double(image.width()));
    const double top = std::clamp(r.top * sy, 0.0, double(image.height()));
    const double bottom = std::clamp(r.bottom * sy, 0.0, double(image.height()));
    if (!(right > left) || !(bottom > top))
        return std::nullopt;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

QImage compositeAnnotationsOnDesktop(const QImage& desktop, const AnnotationSnapshot& annotations,
                                     QSizeF totalSize) {
    const bool anything = !annotations.strokes.isEmpty() || !annotations.textElements.isEmpty() ||
                          !annotations.blurRegions.isEmpty();
    if (!annotations.drawingsVisible || !anything || desktop.isNull())
        return desktop;
    const double sx = desktop.width() / totalSize.width();
    const double sy = desktop.height() / totalSize.height();
    // Also refuses a size so small that the stretch itself would be infinite.
    if (!(totalSize.width() > 0) || !(totalSize.height() > 0) || !std::isfinite(sx) || !std::isfinite(sy) ||
        !(sx > 0) || !(sy > 0))
        return desktop;

    // Painted at a device pixel ratio of 1: the stretch from logical pixels to the image's is
    // ours to set, and a ratio carried by the image would apply a second one.
    QImage source = desktop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    source.setDevicePixelRatio(1);
    QImage out = source.copy();
    {
        QPainter painter(&out);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

        // Each region blurs the desktop itself, never what earlier regions made of it.
        const double sigmaScale = std::sqrt(sx * sy);
        for (const BlurRegion& region : annotations.blurRegions) {
            const std::optional<QRectF> area = regionPixels(region.rect, sx, sy, source.size());
            if (!area)
                continue;
            painter.save();
            if (region.effect.style == PrivacyStyle::solid) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor::fromRgba(PrivacyMaskLook::solid));
                painter.drawRect(*area);
            } else {
                paintRegion(painter, source, *area,
                            std::min(region.effect.sigma * sigmaScale, maxBlurSigmaPixels));
            }
            painter.restore();
        }

        painter.scale(sx, sy);
        for (const Stroke& stroke : annotations.strokes) {
            if (stroke.tool() == DrawingTool::laserPointer)
                continue;
            painter.save();
            drawStroke(painter, stroke, 0);
            painter.restore();
        }
        for (const TextElement& text : annotations.textElements)
            drawTextLine(painter, text.text(), text.position(), QColor::fromRgba(text.color()),
                         text.fontSize());
    }
    out.setDevicePixelRatio(desktop.devicePixelRatio());
    return out;
}

} // namespace inkvale
