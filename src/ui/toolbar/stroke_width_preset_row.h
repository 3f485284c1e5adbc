#pragma once

#include "ui/toolbar/look_transition.h"
#include "ui/toolbar/stroke_width_presets.h"
#include "ui/toolbar/toolbar_look.h"

#include <QRgb>
#include <QWidget>

#include <functional>

namespace inkvale {

// One row of the stroke-width panel: a preview dot of the preset's width in the current colour
// and its label. The row of the current width (an exact match) is washed in the accent colour.
// The pointer going down on it runs onPicked.
class StrokeWidthPresetRow : public QWidget {
    Q_OBJECT
public:
    StrokeWidthPresetRow(const StrokeWidthPreset& preset, const ToolbarLook& look,
                         std::function<void()> onPicked, QWidget* parent = nullptr);

    // The current width and colour: which row is highlighted and what the dot shows.
    void setCurrent(double width, QRgb color);

    double presetWidth() const { return m_preset.width; }
    bool isCurrent() const { return m_current; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;

    StrokeWidthPreset m_preset;
    ToolbarLook m_look;
    std::function<void()> m_onPicked;
    QRgb m_color = 0xFF000000;
    bool m_current = false;
    LookTransition m_transition;
};

} // namespace inkvale
