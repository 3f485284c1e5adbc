#pragma once

#include "models/drawing_tool.h"
#include "models/privacy_effect.h"
#include "models/state_part.h"

#include <QMap>
#include <QRgb>

#include <functional>

namespace inkvale {

class DrawingState;

// How the next thing will be drawn: the tool, the colour, the widths per tool, the effect of
// new privacy regions, and whether the overlay takes the pointer for drawing.
class DrawingPen : public StatePart {
    Q_OBJECT
public:
    static constexpr QRgb defaultColor = 0xFFF44336;
    static constexpr double defaultWidth = 12.0;
    static constexpr double minWidth = 2.0;
    static constexpr double maxWidth = 24.0;

    explicit DrawingPen(ChangeHub& hub, QObject* parent = nullptr);

    DrawingTool currentTool() const { return m_currentTool; }
    QRgb currentColor() const { return m_currentColor; }
    double currentStrokeWidth() const { return m_currentStrokeWidth; }
    bool useSeparateStrokeWidths() const { return m_useSeparateStrokeWidths; }
    const QMap<DrawingTool, double>& strokeWidths() const { return m_strokeWidths; }
    double widthForTool(DrawingTool tool) const;
    QMap<QString, double> getStrokeWidthsMap() const;
    PrivacyEffect currentPrivacyEffect() const { return m_currentPrivacyEffect; }
    bool isDrawingMode() const { return m_isDrawingMode; }
    // The tool chosen last other than the cursor (the pen until one is chosen): what the
    // presenter's one key goes back to.
    DrawingTool lastDrawingTool() const { return m_lastDrawingTool; }

    void setUseSeparateStrokeWidths(bool on);
    // Does not announce: it is applied at start, before anything is drawn.
    void loadStrokeWidths(const QMap<QString, double>& widths);
    void setPrivacyEffect(PrivacyEffect effect);
    // Only ever switches drawing off (the overlay hidden); a tool switches it on.
    void setDrawingMode(bool on);
    // Told after every width the user sets, so the widths can be kept.
    void setOnStrokeWidthChanged(std::function<void()> hook) { m_onStrokeWidthChanged = std::move(hook); }

private:
    // Choosing a tool, a colour or a width reaches the selected text and the modes too, so
    // only the drawing state, which sees all of them, changes these.
    friend class DrawingState;
    void setTool(DrawingTool tool);
    // Set directly, as collapsing and expanding the toolbar do: no width change.
    void setToolOnly(DrawingTool tool, bool drawingMode);
    void setColor(QRgb color);
    // Clamps the width; answers whether anything changed.
    bool setStrokeWidth(double width);
    void strokeWidthChanged();
    void resetToDefaults();

    QRgb m_currentColor = defaultColor;
    double m_currentStrokeWidth = defaultWidth;
    bool m_useSeparateStrokeWidths = true;
    QMap<DrawingTool, double> m_strokeWidths;
    DrawingTool m_currentTool = DrawingTool::cursor;
    DrawingTool m_lastDrawingTool = DrawingTool::freehand;
    PrivacyEffect m_currentPrivacyEffect;
    bool m_isDrawingMode = false;
    std::function<void()> m_onStrokeWidthChanged;
};

// Text is sized from the stroke width.
double fontSizeForWidth(double width);

} // namespace inkvale
