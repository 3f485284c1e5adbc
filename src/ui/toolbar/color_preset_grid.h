#pragma once

#include "ui/toolbar/look_transition.h"
#include "ui/toolbar/toolbar_look.h"

#include <QRectF>
#include <QRgb>
#include <QWidget>

#include <functional>
#include <optional>

namespace inkvale {

// Where the presets lie in a grid `width` pixels wide: eight rows of four 26-pixel squares,
// spread evenly across each row (equal space before, between and after), 4 pixels between rows.
struct ColorPresetGridLayout {
    static constexpr int columns = 4;
    static constexpr qreal itemSize = 26;
    static constexpr qreal rowGap = 4;

    static QRectF itemRect(int index, qreal width);
    static qreal height();
    // The preset under p; none in the gaps.
    static std::optional<int> indexAt(QPointF p, qreal width);
};

// The colour selector's 32 presets, painted as one widget. The one equal to the current colour
// wears an accent ring, an accent glow and a check mark that stays readable on it; pure white
// gets a light grey edge. The pointer going down on a preset runs onPicked with its colour.
class ColorPresetGrid : public QWidget {
    Q_OBJECT
public:
    ColorPresetGrid(QRgb current, const ToolbarLook& look, std::function<void(QRgb)> onPicked,
                    QWidget* parent = nullptr);

    void setCurrentColor(QRgb current);
    QRgb currentColor() const { return m_current; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<int> indexOf(QRgb color) const;
    // How far preset i is dressed as the current one, 0 to 1, while the choice blends over.
    qreal selectedWeight(int index) const;

    QRgb m_current;
    ToolbarLook m_look;
    std::function<void(QRgb)> m_onPicked;
    std::optional<int> m_previousIndex;
    LookTransition m_transition;
};

} // namespace inkvale
