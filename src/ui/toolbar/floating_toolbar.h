#pragma once

#include "models/drawing_tool.h"
#include "models/settings.h"
#include "ui/toolbar/floating_toolbar_inputs.h"
#include "ui/toolbar/menu_coordinator.h"
#include "ui/toolbar/toolbar_backdrop.h"
#include "ui/toolbar/toolbar_decoration.h"
#include "ui/toolbar/toolbar_icons.h"
#include "ui/toolbar/toolbar_item_factory.h"
#include "ui/toolbar/toolbar_items.h"
#include "ui/toolbar/toolbar_look.h"
#include "ui/toolbar/toolbar_size_animation.h"
#include "ui/toolbar/toolbar_tips.h"
#include "ui/toolbar/toolbar_ui_state.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QWheelEvent;

namespace inkvale {

class MultiWorkspaceState;
class SettingsState;
class ToolbarHandle;

// The floating toolbar: a handle followed by the tools area, laid out along one axis, over the
// drawing inside the overlay window. It observes the pen, the chrome and the settings; a change
// of the drawing reaches it only when one of the ten values it shows changed.
//
// The frame is an opaque widget that paints every pixel it covers itself, the rounded corners
// included (from what lies beneath, which it also blurs behind its background): Qt then never
// repaints the drawing canvas for a button's hover highlight or a rebuild. Its shadows live in
// a ToolbarDecoration below it, what it shows of the window beneath in a ToolbarBackdrop; a
// ToolbarItemFactory makes its items and a ToolbarSizeAnimation moves its far edges.
class FloatingToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 44;
    static constexpr int border = 1;
    static constexpr double cornerRadius = 14;
    static constexpr double blurSigma = 15;
    static constexpr int fadeMs = 250;
    static constexpr int resizeMs = 300;

    FloatingToolbar(MultiWorkspaceState& workspace, SettingsState& settings, FloatingToolbarInputs inputs,
                    QWidget* parent);
    ~FloatingToolbar() override;

    // While set, buttons show no hover highlight and open no menu on hover.
    void setSuppressHover(bool on);
    void setWindowFocused(bool on);
    void setDarkMode(bool on);
    // What lies beneath changed within `area` (the parent's coordinates).
    void backdropChanged(const QRegion& area);

    // --- for the owner and for tests ---
    ToolbarHandle* handle() const { return m_handle; }
    ToolbarDecoration* decoration() const { return m_decoration; }
    QWidget* toolsArea() const { return m_tools; }
    MenuCoordinator& menus() { return m_menus; }
    ToolbarTips& tips() { return *m_tips; }
    const ToolbarUiState& uiState() const { return m_state; }
    const QList<ToolbarItem>& items() const { return m_items; }
    // The item widgets in order, dividers and the spacer included.
    const QList<QWidget*>& itemWidgets() const { return m_itemWidgets; }
    // The widget of the first item of a kind, or null.
    QWidget* itemWidget(ToolbarItem kind) const;
    DrawingTool lastDrawTool() const { return m_lastDrawTool; }
    DrawingTool lastShapeTool() const { return m_lastShapeTool; }
    bool isHorizontal() const { return m_horizontal; }
    bool isBorderAccented() const;
    QColor borderColor() const { return m_borderColor; }
    // The size the frame is heading for; size() while an animation runs is on its way there.
    QSize targetSize() const;
    std::optional<QSizeF> lastReportedSize() const { return m_sizeAnimation.lastReportedSize(); }
    // How often the items were made anew (settings, theme) and refreshed (drawing values).
    int buildCount() const { return m_buildCount; }
    int refreshCount() const { return m_refreshCount; }
    int backdropRenderCount() const { return m_backdrop.renderCount(); }

    // Wheel over a group of several tools: steps through its members.
    void handleToolGroupScroll(const QWheelEvent& event, const QList<DrawingTool>& members);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onDrawingChanged();
    // Makes the items anew: the tool list, the palette, the shortcuts, the theme or the
    // orientation changed.
    void build();
    // Shows the current drawing values on the items, the handle, the frame and its shadows.
    void refresh();
    void layoutContent();
    void updateDecoration();
    void updateBorder();

    void dragStart(QPointF pointer);
    void dragUpdate(QPointF pointer);
    void dragEnd();

    // Everything of the settings and the theme that shapes the items, as opposed to their states.
    struct BuildKey {
        QList<ToolConfig> tools;
        QList<QRgb> quickColors;
        QList<ShortcutConfig> shortcuts;
        bool horizontal = false;
        ToolbarLook look;
        friend bool operator==(const BuildKey&, const BuildKey&) = default;
    };

    MultiWorkspaceState& m_workspace;
    SettingsState& m_settings;
    FloatingToolbarInputs m_inputs;
    MenuCoordinator m_menus;
    ToolbarTips* m_tips;
    QPointer<ToolbarDecoration> m_decoration;
    ToolbarHandle* m_handle;
    QWidget* m_tools;
    QBoxLayout* m_toolsLayout = nullptr;
    QVariantAnimation m_borderAnimation;

    ToolbarUiState m_state;
    std::optional<BuildKey> m_built;
    bool m_hasState = false;
    bool m_suppressHover = false;
    bool m_windowFocused = true;
    bool m_dark = false;
    bool m_horizontal = false;
    ToolbarLook m_look;
    QColor m_borderColor;
    QList<ToolbarItem> m_items;
    QList<QWidget*> m_itemWidgets;
    DrawingTool m_lastDrawTool = DrawingTool::freehand;
    DrawingTool m_lastShapeTool = DrawingTool::line;
    std::optional<QPointF> m_dragGrabOffset;
    ToolbarItemFactory m_itemFactory;
    ToolbarBackdrop m_backdrop;
    ToolbarSizeAnimation m_sizeAnimation;

    int m_buildCount = 0;
    int m_refreshCount = 0;
};

} // namespace inkvale
