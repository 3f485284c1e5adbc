#pragma once

#include "ui/toolbar/popup_menu.h"
#include "ui/toolbar/toolbar_icons.h"
#include "ui/toolbar/toolbar_look.h"

#include <QTimer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace inkvale {

class AnimatedColor;
class MenuCoordinator;

// Gives the overlay window the keyboard focus when it lacks it, and finishes once it has it.
using FocusWindow = std::function<QCoro::Task<>()>;

// Paints what lies under a control (its parent's own pixels at `rectInParent`) into the control's
// painter, at the control's origin. Qt repaints every widget below a control that is not opaque,
// the drawing canvas under the toolbar included, on every step of a hover animation; a control
// given a backdrop is opaque and repaints only itself.
using Backdrop = std::function<void(QPainter& painter, const QRect& rectInParent)>;

// The background a toolbar button eases to: selected wins over hovered.
QColor compactButtonFill(const ToolbarLook& look, bool selected, bool hovered);
QColor compactButtonIconColor(const ToolbarLook& look, bool selected);

// One toolbar button: an 18-pixel icon in a 34 x 32 rounded box (1 pixel of margin around it), a
// highlight for the active tool, a tooltip after the pointer rests a second, and optionally a
// pop-up sub-menu marked by a dot. It reacts to the press, not the release. Entering a plain
// button closes whatever menu of the toolbar is open; entering one with a sub-menu opens it.
class CompactToolButton : public QWidget {
    Q_OBJECT
public:
    using Builder = PopupMenu::Builder;

    explicit CompactToolButton(QWidget* parent = nullptr);
    ~CompactToolButton() override;

    void setIcon(ToolbarIcon icon);
    void setToolTipText(const QString& text) { m_toolTipText = text; }
    void setOnPressed(std::function<void()> onPressed) { m_onPressed = std::move(onPressed); }
    void setSelected(bool selected);
    // hasSubMenu draws the dot; the builder makes the panel's content. Given while the menu is
    // open, the content is built anew; losing the sub-menu closes it.
    void setSubMenu(bool hasSubMenu, Builder builder = {});
    void setMenuCallbacks(std::function<void()> onMenuOpened, std::function<void()> onMenuClosed);
    void setCoordinator(MenuCoordinator* coordinator, std::optional<QString> menuId);
    void setSuppressHover(bool suppress) { m_suppressHover = suppress; }
    void setFocusWindow(FocusWindow focusWindow) { m_focusWindow = std::move(focusWindow); }
    void setLook(const ToolbarLook& look);
    void setOrientation(Qt::Orientation orientation) { m_menu.setOrientation(orientation); }
    void setBackdrop(Backdrop backdrop);

    ToolbarIcon icon() const { return m_icon; }
    QString toolTipText() const { return m_toolTipText; }
    bool isSelected() const { return m_selected; }
    bool hasSubMenu() const { return m_hasSubMenu; }
    bool isHovered() const { return m_hovered; }
    const PopupMenu& menu() const { return m_menu; }
    // Rebuilds the open panel's content (its highlights follow the drawing and the settings).
    void rebuildMenu() { m_menu.rebuild(); }
    void closeMenu() { m_menu.close(); }

    QSize sizeHint() const override { return {36, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> press();
    void restyle();

    ToolbarLook m_look;
    ToolbarIcon m_icon = ToolbarIcon::cursor;
    QString m_toolTipText;
    std::function<void()> m_onPressed;
    bool m_selected = false;
    bool m_hasSubMenu = false;
    Builder m_builder;
    QPointer<MenuCoordinator> m_coordinator;
    bool m_suppressHover = false;
    FocusWindow m_focusWindow;
    Backdrop m_backdrop;
    bool m_hovered = false;
    AnimatedColor* m_fill = nullptr;
    PopupMenu m_menu; // last: closed (and its owner told) before anything above goes
};

} // namespace inkvale
