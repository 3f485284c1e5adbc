#pragma once

#include "ui/toolbar/toolbar_look.h"

#include <QRgb>
#include <QWidget>

#include <functional>

namespace inkvale {

class AnimatedColor;

// One board colour in the whiteboard button's menu: a 26 x 26 rounded square with 3 pixels of air
// on either side. The chosen one wears a 2-pixel border in the theme's strongest colour and a
// faint shadow; the border eases in and out over 150 ms. A press runs onPick.
class WhiteboardColorItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int squareSize = 26;
    static constexpr int sideSpace = 3;

    WhiteboardColorItem(QRgb color, bool selected, const ToolbarLook& look, std::function<void()> onPick,
                        QWidget* parent = nullptr);

    QRgb color() const { return m_color; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override { return {squareSize + 2 * sideSpace, squareSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRgb m_color;
    bool m_selected;
    ToolbarLook m_look;
    std::function<void()> m_onPick;
    AnimatedColor* m_border;
};

// The board colours the whiteboard button offers, in order.
const QList<QRgb>& whiteboardColorChoices();

} // namespace inkvale
