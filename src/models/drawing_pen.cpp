/*
 * Keeps the current tool, colour and width together with a table of widths per tool, and announces
 * changes through notify. Choosing a tool copies its width from the table into the current width;
 * setting a width writes it back, to one entry or to all of them depending on the separate widths
 * setting. Lookups go through widthKey, so the shape tools read and write a single entry. Widths
 * from the user or from stored settings are clamped before they enter the table.
 */
#include "models/drawing_pen.h"

#include "models/text_element.h"

#include <algorithm>
#include <cmath>

namespace inkvale {

namespace {

double clampWidth(double w) {
    // NaN would slip through std::clamp and poison every later width.
    if (std::isnan(w))
        return DrawingPen::defaultWidth;
    // Holds widths between 2 and 24, so 30 becomes 24 and 0 becomes 2.
    return std::clamp(w, DrawingPen::minWidth, DrawingPen::maxWidth);
}

// The five shape tools share one width, kept under line.
DrawingTool widthKey(DrawingTool tool) {
    switch (tool) {
    case DrawingTool::line:
    case DrawingTool::rectangle:
    case DrawingTool::circle:
    case DrawingTool::ellipse:
    case DrawingTool::arrow:
        return DrawingTool::line;
    default:
        return tool;
    }
}

} // namespace

// The limits apply after the multiplication, so the thinnest and thickest pens still give text
// within the allowed sizes.
double fontSizeForWidth(double width) {
    return std::clamp(width * textFontSizePerWidth, minTextFontSize, maxTextFontSize);
}

DrawingPen::DrawingPen(ChangeHub& hub, QObject* parent) : StatePart(hub, parent) {
    for (DrawingTool t : {DrawingTool::freehand, DrawingTool::highlighter, DrawingTool::text,
                          DrawingTool::laserPointer, DrawingTool::line, DrawingTool::rectangle,
                          DrawingTool::circle, DrawingTool::ellipse, DrawingTool::arrow, DrawingTool::blur})
        m_strokeWidths.insert(t, defaultWidth);
}

double DrawingPen::widthForTool(DrawingTool tool) const {
    // A tool without an entry, such as the cursor at first, gets the default of 12.
    return m_strokeWidths.value(widthKey(tool), defaultWidth);
}

QMap<QString, double> DrawingPen::getStrokeWidthsMap() const {
    QMap<QString, double> out;
    for (auto it = m_strokeWidths.cbegin(); it != m_strokeWidths.cend(); ++it)
        out.insert(drawingToolName(it.key()), it.value());
    return out;
}

void DrawingPen::setTool(DrawingTool tool) {
    const double width = widthForTool(tool);
    const bool drawingMode = tool != DrawingTool::cursor;
    // The mode is compared too: after setDrawingMode(false), choosing the same tool again must
    // still switch drawing back on.
    if (tool == m_currentTool && width == m_currentStrokeWidth && drawingMode == m_isDrawingMode)
        return;
    m_currentTool = tool;
    m_currentStrokeWidth = width;
    m_isDrawingMode = drawingMode;
    // The cursor is not remembered, so there is still a drawing tool to return to.
    if (drawingMode)
        m_lastDrawingTool = tool;
    notify();
}

void DrawingPen::setToolOnly(DrawingTool tool, bool drawingMode) {
    if (tool == m_currentTool && drawingMode == m_isDrawingMode)
        return;
    m_currentTool = tool;
    m_isDrawingMode = drawingMode;
    notify();
}

void DrawingPen::setColor(QRgb color) {
    assign(m_currentColor, color);
}

bool DrawingPen::setStrokeWidth(double width) {
    const double w = clampWidth(width);
    const QMap<DrawingTool, double> before = m_strokeWidths;
    if (m_useSeparateStrokeWidths) {
        // With the arrow chosen, a width of 8 goes under line, and the rectangle and circle then
        // read 8 as well.
        m_strokeWidths[widthKey(m_currentTool)] = w;
    } else {
        for (auto it = m_strokeWidths.begin(); it != m_strokeWidths.end(); ++it)
            it.value() = w;
    }
    // The table alone does not settle it: setToolOnly changes the tool without its width, so the
    // current width can differ from the entry.
    if (m_strokeWidths == before && w == m_currentStrokeWidth)
        return false;
    m_currentStrokeWidth = w;
    notify();
    return true;
}

void DrawingPen::strokeWidthChanged() {
    if (m_onStrokeWidthChanged)
        m_onStrokeWidthChanged();
}

void DrawingPen::setUseSeparateStrokeWidths(bool on) {
    if (on == m_useSeparateStrokeWidths)
        return;
    m_useSeparateStrokeWidths = on;
    // All tools start equal after a switch in either direction. Turning it off with the pen at 8
    // and the highlighter at 20 gives every tool 8 if the pen is chosen, or 20 if the highlighter
    // is.
    const double w = on ? m_currentStrokeWidth : widthForTool(m_currentTool);
    for (auto it = m_strokeWidths.begin(); it != m_strokeWidths.end(); ++it)
        it.value() = w;
    m_currentStrokeWidth = w;
    notify();
}

void DrawingPen::loadStrokeWidths(const QMap<QString, double>& widths) {
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        const auto tool = drawingToolFromName(it.key());
        // Unknown names and tools without an entry are skipped, and tools not mentioned keep their
        // width. An entry for a shape other than line is stored, but lookups do not read it.
        if (!tool || !m_strokeWidths.contains(*tool))
            continue;
        m_strokeWidths[*tool] = clampWidth(it.value());
    }
    // The current width is a copy, so it must be fetched again once the table has changed.
    m_currentStrokeWidth = widthForTool(m_currentTool);
}

void DrawingPen::setPrivacyEffect(PrivacyEffect effect) {
    assign(m_currentPrivacyEffect, effect);
}

void DrawingPen::setDrawingMode(bool on) {
    assign(m_isDrawingMode, on);
}

void DrawingPen::resetToDefaults() {
    m_currentColor = defaultColor;
    m_useSeparateStrokeWidths = true;
    for (auto it = m_strokeWidths.begin(); it != m_strokeWidths.end(); ++it)
        it.value() = defaultWidth;
    m_currentTool = DrawingTool::cursor;
    m_lastDrawingTool = DrawingTool::freehand;
    // Read after the table is reset, so the result is the default width even if the cursor had
    // gained an entry of its own.
    m_currentStrokeWidth = widthForTool(DrawingTool::cursor);
    m_isDrawingMode = false;
    notify();
}

} // namespace inkvale
