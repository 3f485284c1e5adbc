#pragma once

#include "ui/toolbar/look_transition.h"
#include "ui/toolbar/popup_menu.h"
#include "ui/toolbar/toolbar_look.h"

#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <functional>
#include <vector>

namespace inkvale {

class MenuCoordinator;
class StrokeWidthPresetRow;

// The toolbar's stroke-width control: a dot of the current colour as thick as the width allows.
// Hovering (or a tap) opens a panel of the five presets; the wheel over it steps through them.
// Every choice goes to onChanged. The panel takes part in the toolbar's menu coordination as
// "stroke_width".
class StrokeWidthButton : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(double)> onChanged;
        std::function<void()> onMenuOpened;
        std::function<void()> onMenuClosed;
    };

    static inline const QString menuId = QStringLiteral("stroke_width");
    static constexpr PopupMenuMetrics panelMetrics{
        .panelWidth = 180, .assumedHeight = 200, .contentPadding = 12, .verticalStartOffset = -14};

    StrokeWidthButton(double width, QRgb color, const ToolbarLook& look, MenuCoordinator* coordinator,
                      Callbacks callbacks, QWidget* parent = nullptr);

    void setWidth(double width);
    void setColor(QRgb color);
    void setLook(const ToolbarLook& look);
    void setOrientation(Qt::Orientation orientation) { m_menu.setOrientation(orientation); }
    void setCoordinator(MenuCoordinator* coordinator) { m_menu.setCoordinator(coordinator, menuId); }
    void setCallbacks(Callbacks callbacks) {
        m_callbacks = std::move(callbacks);
        m_menu.setCallbacks(m_callbacks.onMenuOpened, m_callbacks.onMenuClosed);
    }
    // While a region is being selected hovering and taps do nothing (the wheel still works), and
    // an open panel closes.
    void setSuppressHover(bool suppress);

    double strokeWidth() const { return m_width; }
    bool isHovered() const { return m_hovered; }
    bool isMenuOpen() const { return m_menu.isOpen(); }
    // The open panel, or none.
    QWidget* panel() const { return m_menu.panel(); }

    QSize sizeHint() const override { return {42, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Look {
        QColor fill;
        QColor border;
    };
    Look targetLook() const;
    Look shownLook() const;
    void lookChanged();
    QWidget* buildPanel(std::function<void()> close);
    void refreshPanelSoon();

    double m_width;
    QRgb m_color;
    ToolbarLook m_look;
    Callbacks m_callbacks;
    bool m_suppressHover = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_refreshPending = false;
    std::vector<QPointer<StrokeWidthPresetRow>> m_rows;
    Look m_from;
    Look m_to;
    LookTransition m_transition;
    PopupMenu m_menu;
};

} // namespace inkvale
