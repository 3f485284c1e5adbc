#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

#include <optional>
#include <span>

namespace inkvale {

// The colour selector's 32 presets, row by row, four to a row.
std::span<const QRgb> toolbarPresetColors();

// Relative luminance (0 black .. 1 white) of the colour's RGB, ignoring alpha: how bright it
// looks, which decides the marks and outlines drawn over or around it.
double relativeLuminance(QRgb color);

// The check mark over a chosen preset: black on light colours, white on dark ones.
QColor checkMarkColor(QRgb color);

// A colour so light (white, the palest presets) that it vanishes on a light toolbar without an
// outline.
bool isVeryLightColor(QRgb color);

// The hexadecimal field's text for a colour: its RGB as six upper-case digits.
QString hexFieldText(QRgb color);

// What the field's text means while it is being typed: exactly six hexadecimal digits give that
// colour, fully opaque; anything else (too short, a stray character) gives nothing.
std::optional<QRgb> colorFromHexField(const QString& text);

// The same rule on submission (Enter), after every "#" is taken out, so a pasted "#1F4ED8"
// still counts.
std::optional<QRgb> colorFromSubmittedHexField(QString text);

} // namespace inkvale
