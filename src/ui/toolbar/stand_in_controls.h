#pragma once

#include "ui/toolbar/toolbar_icons.h"
#include "ui/toolbar/toolbar_look.h"

#include <QRgb>
#include <QWidget>

#include <functional>

namespace inkvale {

// Plain controls that stand where the pop-up buttons and the colour and width selectors will
// go, behind the same callbacks: a press, a wheel turn, a highlight.
class StandInButton : public QWidget {
    Q_OBJECT
public:
    enum class Face { icon, colorDot, widthDot };

    StandInButton(Face face, QWidget* parent = nullptr);

    std::function<void()> onPress;
    std::function<void(QWheelEvent*)> onWheel;

    void setIcon(ToolbarIcon icon);
    void setColor(QRgb color);
    void setWidthValue(double width);
    void setHighlighted(bool on);
    void setLook(const ToolbarLook& look);
    void setSuppressHover(bool on);
    bool isHighlighted() const { return m_highlighted; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Face m_face;
    ToolbarIcon m_icon = ToolbarIcon::cursor;
    QRgb m_color = 0xFF000000;
    double m_width = 4;
    bool m_highlighted = false;
    bool m_hovered = false;
    bool m_suppressHover = false;
    ToolbarLook m_look;
};

} // namespace inkvale
