#pragma once

#include "ui/toolbar/compact_tool_button.h"
#include "ui/toolbar/popup_menu.h"
#include "ui/toolbar/toolbar_look.h"

#include <QWidget>

#include <functional>

namespace inkvale {

class AnimatedColor;
class MenuCoordinator;

// What the settings menu's rows do; the toolbar wires them to the program.
struct SettingsButtonActions {
    std::function<void(int tab)> onOpenSettings; // 0: the first tab, 8: About, 9: Help
    std::function<void()> onHide;
    std::function<void()> onQuit;
    std::function<void()> onMenuOpened;
    std::function<void()> onMenuClosed;
};

// The gear at the end of the toolbar. Hovering only highlights it; a press opens its menu
// (Settings, About, Help, Hide, Quit), pinned, or closes it. Its menu id is "settings".
class SettingsButton : public QWidget {
    Q_OBJECT
public:
    SettingsButton(SettingsButtonActions actions, MenuCoordinator* coordinator, const ToolbarLook& look,
                   Qt::Orientation orientation, QWidget* parent = nullptr);
    ~SettingsButton() override;

    void setLook(const ToolbarLook& look);
    void setOrientation(Qt::Orientation orientation) { m_menu.setOrientation(orientation); }
    void setCoordinator(MenuCoordinator* coordinator);
    void setBackdrop(Backdrop backdrop);

    bool isHovered() const { return m_hovered; }
    const PopupMenu& menu() const { return m_menu; }
    void closeMenu() { m_menu.close(); }

    QSize sizeHint() const override { return {42, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* buildMenu(std::function<void()> close);
    void restyle();

    SettingsButtonActions m_actions;
    ToolbarLook m_look;
    Backdrop m_backdrop;
    bool m_hovered = false;
    AnimatedColor* m_fill = nullptr;
    PopupMenu m_menu; // last: closed (and its owner told) before anything above goes
};

} // namespace inkvale
