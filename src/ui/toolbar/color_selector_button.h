#pragma once

#include "ui/toolbar/popup_menu.h"
#include "ui/toolbar/toolbar_look.h"

#include <QPointer>
#include <QRgb>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPainter;

namespace inkvale {

class ColorPresetGrid;
class MenuCoordinator;

// The toolbar's swatch of the current colour. A press opens a panel of the 32 presets and
// "More Colors" (the colour-picker dialog); a press again closes it. Every choice goes to
// onChanged. The panel takes part in the toolbar's menu coordination as "color_selector".
class ColorSelectorButton : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(QRgb)> onChanged;
        // Also bracket the colour-picker dialog, so the window keeps taking input while it is up.
        // onMenuClosed is called after the dialog even when this button has gone away in the
        // meantime (a toolbar rebuild), so the owner's count of open menus stays paired: the
        // owner's callbacks check their own lifetime.
        std::function<void()> onMenuOpened;
        std::function<void()> onMenuClosed;
    };
    // Shows the colour-picker dialog over `parent`'s window and yields the choice, if any.
    using ColorDialog =
        std::function<QCoro::Task<std::optional<QRgb>>(QWidget* parent, QRgb current, ToolbarLook look)>;

    static inline const QString menuId = QStringLiteral("color_selector");
    static constexpr PopupMenuMetrics panelMetrics{
        .panelWidth = 160, .assumedHeight = 340, .contentPadding = 10, .verticalStartOffset = -30};

    ColorSelectorButton(QRgb current, const ToolbarLook& look, MenuCoordinator* coordinator,
                        Callbacks callbacks, QWidget* parent = nullptr);

    void setCurrentColor(QRgb current);
    void setLook(const ToolbarLook& look);
    void setOrientation(Qt::Orientation orientation) { m_menu.setOrientation(orientation); }
    void setCoordinator(MenuCoordinator* coordinator) { m_menu.setCoordinator(coordinator, menuId); }
    void setCallbacks(Callbacks callbacks) {
        m_callbacks = std::move(callbacks);
        m_menu.setCallbacks(m_callbacks.onMenuOpened, m_callbacks.onMenuClosed);
    }
    // The real dialog unless a test puts another in.
    void setColorDialog(ColorDialog dialog) { m_dialog = std::move(dialog); }

    QRgb currentColor() const { return m_current; }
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

private:
    QWidget* buildPanel(std::function<void()> close);
    void paintGlow(QPainter& painter) const;
    void pick(QRgb color);
    QCoro::Task<> pickMoreColors();

    QRgb m_current;
    ToolbarLook m_look;
    Callbacks m_callbacks;
    ColorDialog m_dialog;
    bool m_hovered = false;
    QPointer<ColorPresetGrid> m_grid;
    PopupMenu m_menu;
};

} // namespace inkvale
