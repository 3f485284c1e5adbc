#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

namespace inkvale {

// The font every text annotation uses: the application's family at medium weight (500).
// Qt sizes fonts in whole pixels, so a fractional size rounds to the nearest pixel.
QFont annotationFont(double pixelSize);

// Whether a font size can be drawn at all (finite and positive); anything else draws nothing.
bool isDrawableFontSize(double pixelSize);

// Draws text as one line, left to right, no width limit, with the top of the line box at
// topLeft.y(). The entry box, the on-screen text and the composited picture all go through
// here, so a text looks the same in each.
void drawTextLine(QPainter& painter, const QString& text, QPointF topLeft, const QColor& color,
                  double pixelSize);

} // namespace inkvale
