#pragma once

#include "ui/toolbar/menu_row.h"

namespace inkvale {

MenuRowStyle settingsMenuItemStyle(const ToolbarLook& look, bool destructive, bool hovered);

// A row of the settings button's menu; a destructive row (Quit) is red. A press runs onTap at
// once.
class SettingsMenuItem : public MenuRow {
    Q_OBJECT
public:
    SettingsMenuItem(ToolbarIcon icon, const QString& label, std::function<void()> onTap, bool destructive,
                     const ToolbarLook& look, QWidget* parent = nullptr);

    bool isDestructive() const { return m_destructive; }

protected:
    MenuRowStyle style() const override { return settingsMenuItemStyle(m_look, m_destructive, isHovered()); }
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    bool m_destructive;
    ToolbarLook m_look;
};

} // namespace inkvale
