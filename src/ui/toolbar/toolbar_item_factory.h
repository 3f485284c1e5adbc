#pragma once

#include "models/drawing_tool.h"
#include "ui/toolbar/toolbar_icons.h"
#include "ui/toolbar/toolbar_items.h"
#include "ui/toolbar/toolbar_look.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWheelEvent;
class QWidget;

namespace inkvale {

class CompactToolButton;
class MenuCoordinator;
class MultiWorkspaceState;
class SettingsState;
class ToolbarTips;
struct FloatingToolbarInputs;
struct ToolbarUiState;

// Makes the widgets of the toolbar's items from the settings, the look and the owner's
// callbacks, and keeps them showing the drawing's values. It owns none of the widgets (the tools
// area does) and none of what it is given; the toolbar makes the items anew through it whenever
// their shape changes.
class ToolbarItemFactory {
public:
    // Everything here outlives the factory and the items it makes.
    struct Context {
        MultiWorkspaceState& workspace;
        SettingsState& settings;
        const FloatingToolbarInputs& inputs;
        MenuCoordinator& menus;
        ToolbarTips& tips;
        // The values the items show, read whenever they are refreshed.
        const ToolbarUiState& state;
        // The tool each group button stands for; the items choose them, the toolbar follows the
        // drawing's tool in them.
        DrawingTool& lastDrawTool;
        DrawingTool& lastShapeTool;
        // The items' parent.
        QWidget* toolsArea;
        // Wheel over a group of several tools.
        std::function<void(const QWheelEvent&, const QList<DrawingTool>&)> onGroupWheel;
    };

    explicit ToolbarItemFactory(Context context);

    // Forgets the items made so far (the toolbar drops their widgets); the next ones take this
    // look and orientation.
    void startItems(const ToolbarLook& look, bool horizontal);
    QWidget* make(ToolbarItem kind);

    // Shows the current values of the state on every item made since startItems.
    void refreshItems() const;
    // While set, the items show no hover highlight and open no menu on hover.
    void setSuppressHover(bool on);

private:
    CompactToolButton* makeCompact(ToolbarIcon icon, const QString& tooltip, std::function<void()> onPressed);
    QWidget* makeDivider();
    // moreTooltip: a line more under the tooltip's label and shortcut.
    QWidget* makeToolButton(DrawingTool tool, const QString& label, const QString& moreTooltip = {});
    QWidget* makeGroupButton(ToolbarItem kind);
    QWidget* makeScreenshotGroup();
    static QList<std::pair<DrawingTool, QString>> namedMembers(const QList<ToolConfig>& tools,
                                                               const QList<DrawingTool>& members);
    QWidget* toolRows(const QList<std::pair<DrawingTool, QString>>& rows, bool highlightCurrent,
                      std::function<void(DrawingTool)> choose);
    QWidget* makeStrokeWidthButton();
    QWidget* makeColorSelector();
    QWidget* makeWhiteboardButton();
    QWidget* makeQuickColors();
    QWidget* makeSettingsButton();
    QString tooltipFor(const QString& label, const QString& action) const;

    MultiWorkspaceState& m_workspace;
    SettingsState& m_settings;
    const FloatingToolbarInputs& m_inputs;
    MenuCoordinator& m_menus;
    ToolbarTips& m_tips;
    const ToolbarUiState& m_state;
    DrawingTool& m_lastDrawTool;
    DrawingTool& m_lastShapeTool;
    QWidget* m_tools;
    std::function<void(const QWheelEvent&, const QList<DrawingTool>&)> m_onGroupWheel;
    ToolbarLook m_look;
    bool m_horizontal = false;
    bool m_suppressHover = false;
    std::vector<std::function<void()>> m_refreshers;
    std::vector<std::function<void(bool)>> m_suppressors;
};

} // namespace inkvale
