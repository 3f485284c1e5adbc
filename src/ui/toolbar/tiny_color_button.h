#pragma once

#include "ui/toolbar/look_transition.h"
#include "ui/toolbar/toolbar_look.h"

#include <QColor>
#include <QRgb>
#include <QWidget>

#include <functional>

namespace inkvale {

struct SwatchBorder {
    QColor color;
    qreal width = 1;
    friend bool operator==(const SwatchBorder&, const SwatchBorder&) = default;
};

// A quick-colour swatch's border, first match wins: the chosen colour, the one under the pointer,
// a colour too pale to see on a light toolbar, and otherwise none (a transparent line, so the
// swatch keeps its size).
SwatchBorder tinySwatchBorder(QRgb color, bool selected, bool hovered, const ToolbarLook& look);

// One swatch of the toolbar's quick-colours grid: a 14 x 14 rounded square with a pixel of air
// on either side. The pointer going down on it runs onTap.
class TinyColorButton : public QWidget {
    Q_OBJECT
public:
    TinyColorButton(QRgb color, const ToolbarLook& look, QWidget* parent = nullptr);

    void setColor(QRgb color);
    void setSelected(bool selected);
    void setLook(const ToolbarLook& look);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

    QRgb color() const { return m_color; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override { return {16, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void lookChanged();
    SwatchBorder shownBorder() const;

    QRgb m_color;
    ToolbarLook m_look;
    bool m_selected = false;
    bool m_hovered = false;
    std::function<void()> m_onTap;

    SwatchBorder m_from;
    SwatchBorder m_to;
    LookTransition m_transition;
};

} // namespace inkvale
