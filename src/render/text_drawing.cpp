/*
 * Places one line of text by its top left corner rather than its baseline. The same font object
 * serves for the painter and for measuring the ascent, so the offset fits the glyphs drawn.
 */
#include "render/text_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace inkvale {

namespace {
// Far beyond any screen; keeps a corrupt size from asking the font engine for giant glyphs.
constexpr double maxPixelSize = 4096.0;
} // namespace

bool isDrawableFontSize(double pixelSize) {
    return std::isfinite(pixelSize) && pixelSize > 0;
}

QFont annotationFont(double pixelSize) {
    QFont font;
    // A size that cannot be drawn still yields a valid font, of 1 pixel. 0.3 rounds to 0 and is
    // lifted to 1; 5000 is cut to 4096.
    const double size = isDrawableFontSize(pixelSize) ? std::min(pixelSize, maxPixelSize) : 1.0;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(QFont::Medium);
    return font;
}

void drawTextLine(QPainter& painter, const QString& text, QPointF topLeft, const QColor& color,
                  double pixelSize) {
    if (text.isEmpty() || !isDrawableFontSize(pixelSize) || !std::isfinite(topLeft.x()) ||
        !std::isfinite(topLeft.y()))
        return;
    const QFont font = annotationFont(pixelSize);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // drawText takes the baseline, so the ascent moves it down from the top.
    painter.drawText(topLeft + QPointF(0, QFontMetricsF(font).ascent()), text);
    painter.restore();
}

} // namespace inkvale
