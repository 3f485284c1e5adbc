#pragma once

#include "ui/toolbar/compact_tool_button.h"
#include "ui/toolbar/menu_row.h"

namespace inkvale {

MenuRowStyle subMenuItemStyle(const ToolbarLook& look, bool selected, bool hovered);

// A row of a group button's sub-menu (a tool of the group, a screenshot kind). The selected row
// shows the accent; a press gives the window focus when it lacks it, then runs onTap.
class SubMenuItem : public MenuRow {
    Q_OBJECT
public:
    SubMenuItem(ToolbarIcon icon, const QString& label, bool selected, std::function<void()> onTap,
                const ToolbarLook& look, QWidget* parent = nullptr);

    void setFocusWindow(FocusWindow focusWindow) { m_focusWindow = std::move(focusWindow); }
    bool isSelected() const { return m_selected; }

protected:
    MenuRowStyle style() const override { return subMenuItemStyle(m_look, m_selected, isHovered()); }
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> press();

    bool m_selected;
    std::function<void()> m_onTap;
    ToolbarLook m_look;
    FocusWindow m_focusWindow;
};

} // namespace inkvale
