#pragma once

#include "models/drawing_tool.h"

#include <QColor>
#include <QPixmap>
#include <QRgb>
#include <QString>

#include <array>
#include <optional>

namespace inkvale {

// Every glyph the toolbar and its menus draw: one stroke icon set of our own on a 24 x 24 grid
// (stroke width 1.5, round caps and joins), kept as SVG text in toolbar_icons.cpp.
enum class ToolbarIcon {
    cursor,      // a pointer arrow
    pen,         // the freehand pen
    highlighter, // a chisel marker over a bar
    text,        // a serif T
    line,        // a diagonal line with its two ends
    rectangle,
    circle,
    ellipse,
    arrow, // a diagonal arrow
    eraser,
    whiteboard,    // a board on a stand
    laser,         // a wand with sparkles
    undo,          // a curved arrow to the left
    redo,          // a curved arrow to the right
    clear,         // a waste bin
    screenshot,    // a camera (full screen)
    regionCapture, // a camera inside selection corners
    privacy,       // a drop, half hatched
    magnifier,     // a magnifying glass with a plus inside a dashed frame
    gear,
    info, // an information circle
    help, // a question-mark circle
    hide, // a crossed-out eye
    exit, // a door with an arrow going out
    eyedropper,
    check,       // a check mark
    strokeWidth, // three lines of growing width
    palette,     // a painter's palette
    keyboard,
    orientation, // a rotating arrow around a bar
};

inline constexpr int toolbarIconCount = 30;
const std::array<ToolbarIcon, toolbarIconCount>& allToolbarIcons();

// The glyph of a tool in the tool list, its settings row and its toolbar button.
ToolbarIcon toolbarIconForTool(DrawingTool tool);

// A complete SVG document of the glyph, stroked (and where the glyph needs it filled) in `color`;
// a colour that is not opaque becomes stroke and fill opacity.
QString toolbarIconSvg(ToolbarIcon icon, QColor color);

// The glyph rendered at `logicalSize` logical pixels for a screen of `devicePixelRatio`: the pixmap
// holds round(logicalSize * ratio) device pixels square and carries the ratio, so it is drawn
// crisp at 1, 1.5 and 2. Rendered once per (icon, colour, size, ratio) and then served from a
// bounded cache; a null pixmap for a size below one pixel.
QPixmap toolbarIconPixmap(ToolbarIcon icon, QColor color, int logicalSize, qreal devicePixelRatio);

// The program's mark on the toolbar's handle: a pen tip in the theme's foreground inside a ring in
// the accent colour.
QString getToolbarIconSvg(bool dark, QRgb accent);

} // namespace inkvale
