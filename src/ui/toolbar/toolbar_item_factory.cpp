/*
 * Builds the toolbar's item widgets and wires them to the workspace, the settings and the owner's
 * callbacks. The toolbar calls startItems(), then make() for each item, then refreshItems(),
 * because several builders leave the selected state to the first refresh. A click only asks the
 * workspace for a change; the new value comes back through m_state and shows at the next refresh.
 * To make that possible, builders leave closures in m_refreshers and m_suppressors, which hold
 * plain pointers to the widgets they update.
 */
#include "ui/toolbar/toolbar_item_factory.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "ui/toolbar/color_selector_button.h"
#include "ui/toolbar/compact_tool_button.h"
#include "ui/toolbar/floating_toolbar_inputs.h"
#include "ui/toolbar/menu_coordinator.h"
#include "ui/toolbar/menu_row.h"
#include "ui/toolbar/settings_button.h"
#include "ui/toolbar/stroke_width_button.h"
#include "ui/toolbar/sub_menu_item.h"
#include "ui/toolbar/tiny_color_button.h"
#include "ui/toolbar/tool_groups.h"
#include "ui/toolbar/toolbar_divider.h"
#include "ui/toolbar/toolbar_tips.h"
#include "ui/toolbar/toolbar_ui_state.h"
#include "ui/toolbar/wheel_filter.h"
#include "ui/toolbar/whiteboard_color_item.h"

#include <QBoxLayout>

namespace inkvale {

namespace {

using T = DrawingTool;

using Builder = PopupMenu::Builder;

} // namespace

ToolbarItemFactory::ToolbarItemFactory(Context context)
    : m_workspace(context.workspace), m_settings(context.settings), m_inputs(context.inputs),
      m_menus(context.menus), m_tips(context.tips), m_state(context.state),
      m_lastDrawTool(context.lastDrawTool), m_lastShapeTool(context.lastShapeTool),
      m_tools(context.toolsArea), m_onGroupWheel(std::move(context.onGroupWheel)) {}

void ToolbarItemFactory::startItems(const ToolbarLook& look, bool horizontal) {
    m_look = look;
    m_horizontal = horizontal;
    // The closures in both lists point at the previous widgets, so they have to be gone before the
    // next refresh or hover change, which would otherwise reach deleted buttons. m_suppressHover
    // is kept on purpose: it describes the toolbar, not one round of items.
    m_refreshers.clear();
    m_suppressors.clear();
}

void ToolbarItemFactory::refreshItems() const {
    for (const auto& refresher : m_refreshers)
        refresher();
}

void ToolbarItemFactory::setSuppressHover(bool on) {
    // Stored as well as passed on, so that buttons made while hover is suppressed start out
    // suppressed too.
    m_suppressHover = on;
    for (const auto& suppress : m_suppressors)
        suppress(on);
}

QString ToolbarItemFactory::tooltipFor(const QString& label, const QString& action) const {
    // The two texts are joined directly, so any space or bracket between them has to come from
    // getShortcutForTooltip().
    return label + getShortcutForTooltip(m_settings.values().shortcuts, action);
}

QWidget* ToolbarItemFactory::make(ToolbarItem kind) {
    using I = ToolbarItem;
    switch (kind) {
    case I::divider:
        return makeDivider();
    case I::spacer: {
        auto* spacer = new QWidget(m_tools);
        spacer->setFixedSize(2, 2);
        return spacer;
    }
    case I::cursor: {
        // The cursor is where the presenter's one key leads, and where it comes back from.
        const QString toggle =
            getShortcutForTooltip(m_settings.values().shortcuts, QStringLiteral("toggle_drawing"));
        // The second tooltip line appears only when toggle_drawing has a shortcut text; otherwise
        // the tooltip ends after the label and the cursor's own shortcut.
        return makeToolButton(T::cursor, QStringLiteral("Cursor"),
                              toggle.isEmpty() ? QString() : QStringLiteral("\nToggle Drawing") + toggle);
    }
    case I::eraser:
        return makeToolButton(T::eraser, QStringLiteral("Eraser"));
    case I::laserPointer:
        return makeToolButton(T::laserPointer, QStringLiteral("Laser Pointer"));
    case I::privacyRegion:
        // The privacyRegion item selects the tool called blur, and its label follows the tool, not
        // the item.
        return makeToolButton(T::blur, QStringLiteral("Blur"));
    case I::magnifier:
        return makeToolButton(T::magnifier, QStringLiteral("Magnifier"));
    case I::drawGroup:
    case I::shapesGroup:
        return makeGroupButton(kind);
    case I::screenshotGroup:
        return makeScreenshotGroup();
    case I::quickColors:
        return makeQuickColors();
    case I::settings:
        return makeSettingsButton();
    case I::whiteboard:
        return makeWhiteboardButton();
    case I::undo:
        // makeCompact() takes the callback by value, so a callback replaced later in m_inputs
        // reaches this button only when the items are made anew. The same holds for redo and
        // clear.
        return makeCompact(ToolbarIcon::undo, tooltipFor(QStringLiteral("Undo"), QStringLiteral("undo")),
                           m_inputs.onUndo);
    case I::redo:
        return makeCompact(ToolbarIcon::redo, tooltipFor(QStringLiteral("Redo"), QStringLiteral("redo")),
                           m_inputs.onRedo);
    case I::clear:
        return makeCompact(ToolbarIcon::clear, tooltipFor(QStringLiteral("Clear"), QStringLiteral("clear")),
                           m_inputs.onClear);
    case I::strokeWidth:
        return makeStrokeWidthButton();
    case I::colorSelector:
        return makeColorSelector();
    }
    // Reached only by a kind without a case above. An empty widget keeps the result from being
    // null, so the caller can lay it out like the others.
    return new QWidget(m_tools);
}

// The common base of the tool, group, screenshot, whiteboard, undo, redo and clear buttons. It
// sets what they share and registers the hover closure and the tooltip; a caller adds its
// sub-menu, menu name and refresher afterwards.
CompactToolButton* ToolbarItemFactory::makeCompact(ToolbarIcon icon, const QString& tooltip,
                                                   std::function<void()> onPressed) {
    auto* button = new CompactToolButton(m_tools);
    button->setLook(m_look);
    button->setIcon(icon);
    button->setToolTipText(tooltip);
    button->setOnPressed(std::move(onPressed));
    // No menu name yet: builders whose button can open a menu call setCoordinator() again with a
    // name of their own, such as "draw".
    button->setCoordinator(&m_menus, std::nullopt);
    button->setOrientation(m_horizontal ? Qt::Horizontal : Qt::Vertical);
    button->setSuppressHover(m_suppressHover);
    button->setFocusWindow(m_inputs.focusWindow);
    m_suppressors.push_back([button](bool on) { button->setSuppressHover(on); });
    // The text is read from the button whenever the tip asks for it, so a later setToolTipText()
    // needs no new attach().
    m_tips.attach(button, [button] { return button->toolTipText(); });
    return button;
}

QWidget* ToolbarItemFactory::makeDivider() {
    return new ToolbarDivider(m_horizontal, m_look.dividerColor(), m_tools);
}

QWidget* ToolbarItemFactory::makeToolButton(DrawingTool tool, const QString& label,
                                            const QString& moreTooltip) {
    CompactToolButton* button =
        makeCompact(toolbarIconForTool(tool), tooltipFor(label, shortcutActionOf(tool)) + moreTooltip,
                    [this, tool] { m_workspace.setTool(tool); });
    // The button does not select itself when pressed. It follows m_state, so a tool chosen by
    // another route, such as a sub-menu, is shown correctly too.
    m_refreshers.push_back([this, button, tool] { button->setSelected(m_state.currentTool == tool); });
    return button;
}

QWidget* ToolbarItemFactory::makeGroupButton(ToolbarItem kind) {
    // make() passes only drawGroup and shapesGroup, so anything that is not the first is the
    // second.
    const bool draw = kind == ToolbarItem::drawGroup;
    const ToolGroup group = draw ? ToolGroup::draw : ToolGroup::shapes;
    const QList<ToolConfig>& tools = m_settings.values().tools;
    const QList<T> members = groupMembers(tools, group);
    // A group with a single member needs no menu and becomes a plain tool button, named from the
    // settings or, without an entry there, by drawingToolName().
    if (members.size() == 1) {
        const ToolConfig* entry = findToolConfig(tools, members.first());
        return makeToolButton(members.first(), entry ? entry->name : drawingToolName(members.first()));
    }
    // Points at the owner's variable and is read at each press and refresh, not copied here. A
    // tool picked in the menu is therefore what the next press on the button selects.
    DrawingTool* last = draw ? &m_lastDrawTool : &m_lastShapeTool;
    CompactToolButton* button =
        makeCompact(toolbarIconForTool(*last), draw ? QStringLiteral("Draw") : QStringLiteral("Shapes"),
                    [this, last] { m_workspace.setTool(*last); });
    // The rows' names are copied now, while the highlight is worked out each time this closure
    // builds the menu. A tool renamed in the settings shows up only once the items are made anew.
    button->setSubMenu(true, [this, rows = namedMembers(tools, members), last](std::function<void()> close) {
        return toolRows(rows, true, [this, last, close](T tool) {
            *last = tool;
            // The group's tool is stored first, so a refresh set off during setTool() already
            // finds the right icon.
            m_workspace.setTool(tool);
            close();
        });
    });
    button->setMenuCallbacks(m_inputs.onMenuOpened, m_inputs.onMenuClosed);
    button->setCoordinator(&m_menus, draw ? QStringLiteral("draw") : QStringLiteral("shapes"));
    // The wheel steps through the group; other pointer signals pass on.
    auto* wheel = new WheelFilter(
        [this, members](const QWheelEvent& event) { m_onGroupWheel(event, members); }, button);
    button->installEventFilter(wheel);
    m_refreshers.push_back([this, button, group, last] {
        button->setIcon(toolbarIconForTool(*last));
        // Compares groups, not tools, so the button stays selected when the current tool changes
        // to another member of its group.
        button->setSelected(toolGroupOf(m_state.currentTool) == group);
        // The rows get their highlight when they are created, so an open menu has to be rebuilt to
        // move it to the new tool.
        if (button->menu().isOpen())
            button->rebuildMenu();
    });
    return button;
}

QWidget* ToolbarItemFactory::makeScreenshotGroup() {
    const QList<ToolConfig>& tools = m_settings.values().tools;
    const QList<T> members = groupMembers(tools, ToolGroup::screenshot);
    // Returns the callback without running it: screenshotFull gives onScreenshot, any other tool
    // gives onRegionScreenshot. The single button below takes the result as its press action, and
    // the menu calls it when a row is chosen.
    const auto shoot = [this](T tool) {
        return tool == T::screenshotFull ? m_inputs.onScreenshot : m_inputs.onRegionScreenshot;
    };
    if (members.size() == 1) {
        const T tool = members.first();
        const ToolConfig* entry = findToolConfig(tools, tool);
        return makeCompact(toolbarIconForTool(tool),
                           tooltipFor(entry ? entry->name : QString(), shortcutActionOf(tool)), shoot(tool));
    }
    // With several members, a press on the button itself runs onScreenshot, and the menu offers
    // the rest. A capture is an action and not a selected tool, so there is no refresher and the
    // rows are made without a highlight.
    CompactToolButton* button =
        makeCompact(ToolbarIcon::screenshot, QStringLiteral("Screenshot"), m_inputs.onScreenshot);
    button->setSubMenu(true, [this, rows = namedMembers(tools, members), shoot](std::function<void()> close) {
        return toolRows(rows, false, [shoot, close](T tool) {
            // The capture is asked for first; the menu goes afterwards.
            if (const auto action = shoot(tool))
                action();
            // Outside the condition, so the menu closes even when no callback was set; calling an
            // empty std::function would throw.
            close();
        });
    });
    button->setMenuCallbacks(m_inputs.onMenuOpened, m_inputs.onMenuClosed);
    button->setCoordinator(&m_menus, QStringLiteral("screenshot"));
    return button;
}

// Keeps the order of the members. A member without an entry in the settings still gets a row,
// under the name from drawingToolName().
QList<std::pair<DrawingTool, QString>> ToolbarItemFactory::namedMembers(const QList<ToolConfig>& tools,
                                                                        const QList<DrawingTool>& members) {
    QList<std::pair<T, QString>> rows;
    for (T member : members) {
        const ToolConfig* entry = findToolConfig(tools, member);
        rows.append({member, entry ? entry->name : drawingToolName(member)});
    }
    return rows;
}

// A group's sub-menu: one row per member, the current tool's row highlighted where the group
// selects tools.
QWidget* ToolbarItemFactory::toolRows(const QList<std::pair<DrawingTool, QString>>& rows,
                                      bool highlightCurrent, std::function<void(DrawingTool)> choose) {
    QList<QWidget*> items;
    for (const auto& [tool, name] : rows) {
        // Each row holds its own copies of choose and of its tool, since both have to last after
        // this function has returned.
        auto* row = new SubMenuItem(
            toolbarIconForTool(tool), name, highlightCurrent && m_state.currentTool == tool,
            [choose, tool] { choose(tool); }, m_look);
        row->setFocusWindow(m_inputs.focusWindow);
        items.append(row);
    }
    return menuColumn(items);
}

QWidget* ToolbarItemFactory::makeStrokeWidthButton() {
    // Built without makeCompact(), so orientation, hover suppression and the tooltip are set up
    // again below. The constructor receives the current width and colour, and the refresher keeps
    // both up to date.
    auto* button =
        new StrokeWidthButton(m_state.currentStrokeWidth, m_state.currentColor, m_look, &m_menus,
                              StrokeWidthButton::Callbacks{
                                  .onChanged = [this](double width) { m_workspace.setStrokeWidth(width); },
                                  .onMenuOpened = m_inputs.onMenuOpened,
                                  .onMenuClosed = m_inputs.onMenuClosed,
                              },
                              m_tools);
    button->setOrientation(m_horizontal ? Qt::Horizontal : Qt::Vertical);
    button->setSuppressHover(m_suppressHover);
    m_refreshers.push_back([this, button] {
        button->setWidth(m_state.currentStrokeWidth);
        button->setColor(m_state.currentColor);
    });
    m_suppressors.push_back([button](bool on) { button->setSuppressHover(on); });
    // Put together anew at each request, so changed shortcuts show without remaking the button. A
    // line is added only for a shortcut that exists: with just stroke_increase set, the tip has
    // two lines, "Stroke Width" and "Increase" with its shortcut.
    m_tips.attach(button, [this] {
        const QList<ShortcutConfig>& shortcuts = m_settings.values().shortcuts;
        QString tip = QStringLiteral("Stroke Width");
        const QString wider = getShortcutForTooltip(shortcuts, QStringLiteral("stroke_increase"));
        const QString thinner = getShortcutForTooltip(shortcuts, QStringLiteral("stroke_decrease"));
        if (!wider.isEmpty())
            tip += QStringLiteral("\nIncrease") + wider;
        if (!thinner.isEmpty())
            tip += QStringLiteral("\nDecrease") + thinner;
        return tip;
    });
    return button;
}

QWidget* ToolbarItemFactory::makeColorSelector() {
    auto* button =
        new ColorSelectorButton(m_state.currentColor, m_look, &m_menus,
                                ColorSelectorButton::Callbacks{
                                    .onChanged = [this](QRgb color) { m_workspace.setColor(color); },
                                    .onMenuOpened = m_inputs.onMenuOpened,
                                    .onMenuClosed = m_inputs.onMenuClosed,
                                },
                                m_tools);
    button->setOrientation(m_horizontal ? Qt::Horizontal : Qt::Vertical);
    // Colours picked here, by a quick colour or elsewhere all arrive through m_state, so the
    // button needs no link to the other colour items.
    m_refreshers.push_back([this, button] { button->setCurrentColor(m_state.currentColor); });
    m_tips.attach(button, [] { return QStringLiteral("Color"); });
    return button;
}

QWidget* ToolbarItemFactory::makeWhiteboardButton() {
    CompactToolButton* button =
        makeCompact(ToolbarIcon::whiteboard,
                    tooltipFor(QStringLiteral("Whiteboard"), QStringLiteral("toggle_whiteboard")),
                    m_inputs.onToggleWhiteboard);
    // Its colour menu takes part in the coordination but is not counted as an open menu.
    button->setCoordinator(&m_menus, QStringLiteral("whiteboard_color"));
    // Stored by value in the refresher below, which hands it to the button whenever the board
    // appears. Each call creates new content, so the highlighted colour is the one in the settings
    // at that moment.
    const auto builder = [this](std::function<void()> close) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(0);
        const QRgb chosen = m_settings.values().whiteboardColor;
        for (QRgb color : whiteboardColorChoices())
            row->addWidget(new WhiteboardColorItem(
                color, color == chosen, m_look,
                [this, color, close] {
                    // The settings take the colour before the menu closes, so a menu built after
                    // that highlights the new choice.
                    m_settings.setWhiteboardColor(color);
                    close();
                },
                content));
        return content;
    };
    // The sub-menu is set only when the mode and the button disagree. When the board appears, the
    // mode is true and hasSubMenu() false, so the builder goes in; at the next refresh both are
    // true and the menu is left alone. When the board goes, an empty builder takes its place.
    m_refreshers.push_back([this, button, builder] {
        button->setSelected(m_state.isWhiteboardMode);
        // The board's colours are offered only while the board shows.
        if (m_state.isWhiteboardMode != button->hasSubMenu())
            button->setSubMenu(m_state.isWhiteboardMode, m_state.isWhiteboardMode ? builder : Builder{});
    });
    return button;
}

QWidget* ToolbarItemFactory::makeQuickColors() {
    auto* area = new QWidget(m_tools);
    auto* column = new QVBoxLayout(area);
    // Four pixels at both ends along the toolbar's axis.
    column->setContentsMargins(m_horizontal ? 4 : 0, m_horizontal ? 0 : 4, m_horizontal ? 4 : 0,
                               m_horizontal ? 0 : 4);
    column->setSpacing(2);
    // A copy taken now; swatches for a changed palette appear only when the items are made anew.
    const QList<QRgb> palette = m_settings.values().quickColors;
    // Two colours to a row. A palette of five gives the rows 0 and 1, 2 and 3, then 4 alone, where
    // std::min stops the inner loop at the palette's end. An empty palette leaves just the
    // margins.
    for (qsizetype i = 0; i < palette.size(); i += 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->setAlignment(Qt::AlignCenter);
        for (qsizetype j = i; j < std::min(i + 2, palette.size()); ++j) {
            const QRgb color = palette[j];
            auto* swatch = new TinyColorButton(color, m_look, area);
            // Object names count from zero while labels and shortcut actions count from one: the
            // first swatch is quickColor0, with the tip "Quick Color 1" and the action color_1.
            swatch->setObjectName(QStringLiteral("quickColor%1").arg(j));
            swatch->setOnTap([this, color] { m_workspace.setColor(color); });
            m_tips.attach(swatch, [this, j] {
                return tooltipFor(QStringLiteral("Quick Color %1").arg(j + 1),
                                  QStringLiteral("color_%1").arg(j + 1));
            });
            // Compares the whole QRgb value, alpha included. If the palette holds the same colour
            // twice, both swatches show as selected.
            m_refreshers.push_back(
                [this, swatch, color] { swatch->setSelected(m_state.currentColor == color); });
            row->addWidget(swatch);
        }
        column->addLayout(row);
    }
    return area;
}

QWidget* ToolbarItemFactory::makeSettingsButton() {
    // Shows none of the drawing's values, so it registers no refresher. Look and orientation are
    // fixed at construction and change only when the items are made anew.
    auto* button = new SettingsButton(
        SettingsButtonActions{
            .onOpenSettings = m_inputs.onOpenSettings,
            .onHide = m_inputs.onHide,
            .onQuit = m_inputs.onQuit,
            .onMenuOpened = m_inputs.onMenuOpened,
            .onMenuClosed = m_inputs.onMenuClosed,
        },
        &m_menus, m_look, m_horizontal ? Qt::Horizontal : Qt::Vertical, m_tools);
    m_tips.attach(button, [] { return QStringLiteral("Settings"); });
    return button;
}

} // namespace inkvale
