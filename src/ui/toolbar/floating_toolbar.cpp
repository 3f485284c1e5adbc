#include "ui/toolbar/floating_toolbar.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "ui/toolbar/color_selector_button.h"
#include "ui/toolbar/compact_tool_button.h"
#include "ui/toolbar/menu_row.h"
#include "ui/toolbar/settings_button.h"
#include "ui/toolbar/soft_blur.h"
#include "ui/toolbar/stroke_width_button.h"
#include "ui/toolbar/sub_menu_item.h"
#include "ui/toolbar/tiny_color_button.h"
#include "ui/toolbar/tool_groups.h"
#include "ui/toolbar/toolbar_decoration.h"
#include "ui/toolbar/toolbar_handle.h"
#include "ui/toolbar/toolbar_icons.h"
#include "ui/toolbar/whiteboard_color_item.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>

namespace inkvale {

namespace {

using T = DrawingTool;

// A thin line between groups of items, across the toolbar's main axis.
class Divider : public QWidget {
public:
    Divider(bool horizontalToolbar, QColor color, QWidget* parent) : QWidget(parent), m_color(color) {
        // Horizontal toolbar: a vertical line 1 x 24 with 2 pixels beside and 4 above and below.
        setFixedSize(horizontalToolbar ? QSize(1 + 2 * 2, 24 + 2 * 4) : QSize(24 + 2 * 4, 1 + 2 * 2));
        m_line = horizontalToolbar ? QRect(2, 4, 1, 24) : QRect(4, 2, 24, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(m_line, m_color); }

private:
    QColor m_color;
    QRect m_line;
};

// Hands the wheel events of a group button to the toolbar and keeps them from scrolling anything
// else.
class WheelFilter : public QObject {
public:
    WheelFilter(std::function<void(const QWheelEvent&)> onWheel, QObject* parent)
        : QObject(parent), m_onWheel(std::move(onWheel)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        m_onWheel(*static_cast<QWheelEvent*>(event));
        return true;
    }

private:
    std::function<void(const QWheelEvent&)> m_onWheel;
};

using Builder = PopupMenu::Builder;

QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

FloatingToolbar::FloatingToolbar(MultiWorkspaceState& workspace, SettingsState& settings,
                                 FloatingToolbarInputs inputs, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_settings(settings), m_inputs(std::move(inputs)),
      m_tips(new ToolbarTips(this, &m_menus, this)), m_decoration(new ToolbarDecoration(parent)),
      m_handle(new ToolbarHandle(this)), m_tools(new QWidget(this)) {
    // Every pixel of the frame is painted here, the corners from what lies beneath: Qt then has
    // nothing below the frame to repaint when anything inside it changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_decoration->stackUnder(this);
    connect(m_decoration, &ToolbarDecoration::shadowsChanged, this, [this] { update(); });

    m_handle->setCallbacks({
        .onDragStart = [this](QPointF p) { dragStart(p); },
        .onDragUpdate = [this](QPointF p) { dragUpdate(p); },
        .onDragEnd = [this] { dragEnd(); },
        .onTap = [this] { m_workspace.toggleToolbarCollapse(); },
    });
    m_tips->attach(m_handle, [this] {
        return tooltipFor(QStringLiteral("Collapse Toolbar"), QStringLiteral("toggle_toolbar")) +
               QStringLiteral("\nDrag to move");
    });

    m_fade.setDuration(fadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_fadeEffect)
            m_fadeEffect->setOpacity(value.toDouble());
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        // The effect draws the area through an image of its own: only while fading.
        m_tools->setGraphicsEffect(nullptr);
        m_fadeEffect = nullptr;
        m_tools->setVisible(!m_state.isToolbarCollapsed);
    });
    m_resize.setDuration(resizeMs);
    m_resize.setEasingCurve(easeInOut());
    connect(&m_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { resize(value.toSize()); });
    connect(&m_resize, &QVariantAnimation::finished, this, [this] { reportSize(); });
    m_borderAnimation.setDuration(ToolbarDecoration::animationMs);
    connect(&m_borderAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_borderColor = value.value<QColor>();
        update();
    });

    connect(&m_workspace.pen(), &DrawingPen::changed, this, &FloatingToolbar::onDrawingChanged);
    connect(&m_workspace.chrome(), &OverlayChrome::changed, this, &FloatingToolbar::onDrawingChanged);
    connect(&m_settings, &SettingsState::changed, this, [this] {
        build();
        refresh();
    });

    m_state = selectToolbarUiState(m_workspace);
    m_borderColor = m_look.frameBorder(isBorderAccented());
    build();
    refresh();
}

FloatingToolbar::~FloatingToolbar() {
    m_menus.closeAllMenus();
    delete m_decoration;
}

void FloatingToolbar::setSuppressHover(bool on) {
    if (on == m_suppressHover)
        return;
    m_suppressHover = on;
    m_tips->setSuppressed(on);
    for (const auto& suppress : m_suppressors)
        suppress(on);
}

void FloatingToolbar::setWindowFocused(bool on) {
    if (on == m_windowFocused)
        return;
    m_windowFocused = on;
    updateBorder();
}

void FloatingToolbar::setDarkMode(bool on) {
    if (on == m_dark)
        return;
    m_dark = on;
    build();
    refresh();
}

void FloatingToolbar::backdropChanged(const QRegion& area) {
    const int reach = static_cast<int>(std::ceil(3 * blurSigma));
    if (!area.intersects(geometry().adjusted(-reach, -reach, reach, reach)))
        return;
    m_backdropStale = true;
    update();
}

QWidget* FloatingToolbar::itemWidget(ToolbarItem kind) const {
    const qsizetype i = m_items.indexOf(kind);
    return i < 0 ? nullptr : m_itemWidgets.value(i);
}

bool FloatingToolbar::isBorderAccented() const {
    return m_state.isDrawingMode || (m_windowFocused && m_state.currentTool == T::cursor);
}

// --- building ---

void FloatingToolbar::onDrawingChanged() {
    const ToolbarUiState next = selectToolbarUiState(m_workspace);
    if (next == m_state)
        return;
    m_state = next;
    refresh();
}

void FloatingToolbar::build() {
    const Settings& values = m_settings.values();
    const ToolbarLook look{.dark = m_dark, .accent = values.accentColor};
    BuildKey key{values.tools, values.quickColors, values.shortcuts, values.isToolbarHorizontal, look};
    // A settings announcement that changed nothing the items show leaves them standing, so a
    // colour pick (which becomes the default colour) does not make every button anew.
    if (m_built == key)
        return;
    m_built = std::move(key);
    ++m_buildCount;
    m_look = look;
    m_horizontal = values.isToolbarHorizontal;
    m_handle->setLogoSvg(getToolbarIconSvg(m_dark, values.accentColor));

    m_menus.closeAllMenus();
    m_tips->hide();
    m_tips->setHorizontal(m_horizontal);
    m_tips->setLook(m_look);
    m_refreshers.clear();
    m_suppressors.clear();
    for (QWidget* old : std::as_const(m_itemWidgets)) {
        // A press on one of these may have led here: it goes once its own call is done.
        old->hide();
        old->deleteLater();
    }
    m_itemWidgets.clear();
    delete m_toolsLayout;
    m_toolsLayout = new QBoxLayout(m_horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_tools);
    m_toolsLayout->setContentsMargins(0, 0, 0, 0);
    m_toolsLayout->setSpacing(0);
    m_toolsLayout->setSizeConstraint(QLayout::SetFixedSize);

    m_items = toolbarItemSequence(values.tools);
    for (ToolbarItem kind : std::as_const(m_items)) {
        QWidget* widget = makeItem(kind);
        m_itemWidgets << widget;
        m_toolsLayout->addWidget(widget, 0, Qt::AlignCenter);
        // Children made after the toolbar was shown stay hidden, and count for no size, until
        // shown.
        widget->show();
    }
    m_toolsLayout->activate();
    m_backdropStale = true;
    layoutContent();
}

QString FloatingToolbar::tooltipFor(const QString& label, const QString& action) const {
    return label + getShortcutForTooltip(m_settings.values().shortcuts, action);
}

QWidget* FloatingToolbar::makeItem(ToolbarItem kind) {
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
        return makeToolButton(T::cursor, QStringLiteral("Cursor"),
                              toggle.isEmpty() ? QString() : QStringLiteral("\nToggle Drawing") + toggle);
    }
    case I::eraser:
        return makeToolButton(T::eraser, QStringLiteral("Eraser"));
    case I::laserPointer:
        return makeToolButton(T::laserPointer, QStringLiteral("Laser Pointer"));
    case I::privacyRegion:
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
        return makeCompact(ToolbarIcon::undo, tooltipFor(QStringLiteral("Undo"), QStringLiteral("undo")),
                           m_inputs.onUndo);
    case I::redo:
        return makeCompact(ToolbarIcon::redo, tooltipFor(QStringLiteral("Redo"), QStringLiteral("redo")),
                           m_inputs.onRedo);
    case I::clear:
        return makeCompact(ToolbarIcon::clear, tooltipFor(QStringLiteral("Clear"), QStringLiteral("clear")),
                           m_inputs.onClear);
    case I::strokeWidth: {
        auto* button = new StrokeWidthButton(
            m_state.currentStrokeWidth, m_state.currentColor, m_look, &m_menus,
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
        m_tips->attach(button, [this] {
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
    case I::colorSelector: {
        auto* button =
            new ColorSelectorButton(m_state.currentColor, m_look, &m_menus,
                                    ColorSelectorButton::Callbacks{
                                        .onChanged = [this](QRgb color) { m_workspace.setColor(color); },
                                        .onMenuOpened = m_inputs.onMenuOpened,
                                        .onMenuClosed = m_inputs.onMenuClosed,
                                    },
                                    m_tools);
        button->setOrientation(m_horizontal ? Qt::Horizontal : Qt::Vertical);
        m_refreshers.push_back([this, button] { button->setCurrentColor(m_state.currentColor); });
        m_tips->attach(button, [] { return QStringLiteral("Color"); });
        return button;
    }
    }
    return new QWidget(m_tools);
}

CompactToolButton* FloatingToolbar::makeCompact(ToolbarIcon icon, const QString& tooltip,
                                                std::function<void()> onPressed) {
    auto* button = new CompactToolButton(m_tools);
    button->setLook(m_look);
    button->setIcon(icon);
    button->setToolTipText(tooltip);
    button->setOnPressed(std::move(onPressed));
    button->setCoordinator(&m_menus, std::nullopt);
    button->setOrientation(m_horizontal ? Qt::Horizontal : Qt::Vertical);
    button->setSuppressHover(m_suppressHover);
    button->setFocusWindow(m_inputs.focusWindow);
    m_suppressors.push_back([button](bool on) { button->setSuppressHover(on); });
    m_tips->attach(button, [button] { return button->toolTipText(); });
    return button;
}

QWidget* FloatingToolbar::makeDivider() {
    return new Divider(m_horizontal, m_look.dividerColor(), m_tools);
}

QWidget* FloatingToolbar::makeToolButton(DrawingTool tool, const QString& label, const QString& moreTooltip) {
    CompactToolButton* button =
        makeCompact(toolbarIconForTool(tool), tooltipFor(label, shortcutActionOf(tool)) + moreTooltip,
                    [this, tool] { m_workspace.setTool(tool); });
    m_refreshers.push_back([this, button, tool] { button->setSelected(m_state.currentTool == tool); });
    return button;
}

QWidget* FloatingToolbar::makeGroupButton(ToolbarItem kind) {
    const bool draw = kind == ToolbarItem::drawGroup;
    const ToolGroup group = draw ? ToolGroup::draw : ToolGroup::shapes;
    const QList<ToolConfig>& tools = m_settings.values().tools;
    const QList<T> members = groupMembers(tools, group);
    if (members.size() == 1) {
        const ToolConfig* entry = findToolConfig(tools, members.first());
        return makeToolButton(members.first(), entry ? entry->name : drawingToolName(members.first()));
    }
    DrawingTool* last = draw ? &m_lastDrawTool : &m_lastShapeTool;
    CompactToolButton* button =
        makeCompact(toolbarIconForTool(*last), draw ? QStringLiteral("Draw") : QStringLiteral("Shapes"),
                    [this, last] { m_workspace.setTool(*last); });
    button->setSubMenu(true, [this, rows = namedMembers(tools, members), last](std::function<void()> close) {
        return toolRows(rows, true, [this, last, close](T tool) {
            *last = tool;
            m_workspace.setTool(tool);
            close();
        });
    });
    button->setMenuCallbacks(m_inputs.onMenuOpened, m_inputs.onMenuClosed);
    button->setCoordinator(&m_menus, draw ? QStringLiteral("draw") : QStringLiteral("shapes"));
    // The wheel steps through the group; other pointer signals pass on.
    auto* wheel = new WheelFilter(
        [this, members](const QWheelEvent& event) { handleToolGroupScroll(event, members); }, button);
    button->installEventFilter(wheel);
    m_refreshers.push_back([this, button, group, last] {
        button->setIcon(toolbarIconForTool(*last));
        button->setSelected(toolGroupOf(m_state.currentTool) == group);
        if (button->menu().isOpen())
            button->rebuildMenu();
    });
    return button;
}

QWidget* FloatingToolbar::makeScreenshotGroup() {
    const QList<ToolConfig>& tools = m_settings.values().tools;
    const QList<T> members = groupMembers(tools, ToolGroup::screenshot);
    const auto shoot = [this](T tool) {
        return tool == T::screenshotFull ? m_inputs.onScreenshot : m_inputs.onRegionScreenshot;
    };
    if (members.size() == 1) {
        const T tool = members.first();
        const ToolConfig* entry = findToolConfig(tools, tool);
        return makeCompact(toolbarIconForTool(tool),
                           tooltipFor(entry ? entry->name : QString(), shortcutActionOf(tool)), shoot(tool));
    }
    CompactToolButton* button =
        makeCompact(ToolbarIcon::screenshot, QStringLiteral("Screenshot"), m_inputs.onScreenshot);
    button->setSubMenu(true, [this, rows = namedMembers(tools, members), shoot](std::function<void()> close) {
        return toolRows(rows, false, [shoot, close](T tool) {
            // The capture is asked for first; the menu goes afterwards.
            if (const auto action = shoot(tool))
                action();
            close();
        });
    });
    button->setMenuCallbacks(m_inputs.onMenuOpened, m_inputs.onMenuClosed);
    button->setCoordinator(&m_menus, QStringLiteral("screenshot"));
    return button;
}

QList<std::pair<DrawingTool, QString>> FloatingToolbar::namedMembers(const QList<ToolConfig>& tools,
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
QWidget* FloatingToolbar::toolRows(const QList<std::pair<DrawingTool, QString>>& rows, bool highlightCurrent,
                                   std::function<void(DrawingTool)> choose) {
    QList<QWidget*> items;
    for (const auto& [tool, name] : rows) {
        auto* row = new SubMenuItem(
            toolbarIconForTool(tool), name, highlightCurrent && m_state.currentTool == tool,
            [choose, tool] { choose(tool); }, m_look);
        row->setFocusWindow(m_inputs.focusWindow);
        items.append(row);
    }
    return menuColumn(items);
}

QWidget* FloatingToolbar::makeWhiteboardButton() {
    CompactToolButton* button =
        makeCompact(ToolbarIcon::whiteboard,
                    tooltipFor(QStringLiteral("Whiteboard"), QStringLiteral("toggle_whiteboard")),
                    m_inputs.onToggleWhiteboard);
    // Its colour menu takes part in the coordination but is not counted as an open menu.
    button->setCoordinator(&m_menus, QStringLiteral("whiteboard_color"));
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
                    m_settings.setWhiteboardColor(color);
                    close();
                },
                content));
        return content;
    };
    m_refreshers.push_back([this, button, builder] {
        button->setSelected(m_state.isWhiteboardMode);
        // The board's colours are offered only while the board shows.
        if (m_state.isWhiteboardMode != button->hasSubMenu())
            button->setSubMenu(m_state.isWhiteboardMode, m_state.isWhiteboardMode ? builder : Builder{});
    });
    return button;
}

QWidget* FloatingToolbar::makeQuickColors() {
    auto* area = new QWidget(m_tools);
    auto* column = new QVBoxLayout(area);
    // Four pixels at both ends along the toolbar's axis.
    column->setContentsMargins(m_horizontal ? 4 : 0, m_horizontal ? 0 : 4, m_horizontal ? 4 : 0,
                               m_horizontal ? 0 : 4);
    column->setSpacing(2);
    const QList<QRgb> palette = m_settings.values().quickColors;
    for (qsizetype i = 0; i < palette.size(); i += 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->setAlignment(Qt::AlignCenter);
        for (qsizetype j = i; j < std::min(i + 2, palette.size()); ++j) {
            const QRgb color = palette[j];
            auto* swatch = new TinyColorButton(color, m_look, area);
            swatch->setObjectName(QStringLiteral("quickColor%1").arg(j));
            swatch->setOnTap([this, color] { m_workspace.setColor(color); });
            m_tips->attach(swatch, [this, j] {
                return tooltipFor(QStringLiteral("Quick Color %1").arg(j + 1),
                                  QStringLiteral("color_%1").arg(j + 1));
            });
            m_refreshers.push_back(
                [this, swatch, color] { swatch->setSelected(m_state.currentColor == color); });
            row->addWidget(swatch);
        }
        column->addLayout(row);
    }
    return area;
}

QWidget* FloatingToolbar::makeSettingsButton() {
    auto* button = new SettingsButton(
        SettingsButtonActions{
            .onOpenSettings = m_inputs.onOpenSettings,
            .onHide = m_inputs.onHide,
            .onQuit = m_inputs.onQuit,
            .onMenuOpened = m_inputs.onMenuOpened,
            .onMenuClosed = m_inputs.onMenuClosed,
        },
        &m_menus, m_look, m_horizontal ? Qt::Horizontal : Qt::Vertical, m_tools);
    m_tips->attach(button, [] { return QStringLiteral("Settings"); });
    return button;
}

// --- showing the drawing's values ---

void FloatingToolbar::refresh() {
    ++m_refreshCount;
    const QList<ToolConfig>& tools = m_settings.values().tools;
    m_lastDrawTool = rememberGroupTool(ToolGroup::draw, m_lastDrawTool, m_state.currentTool,
                                       groupMembers(tools, ToolGroup::draw));
    m_lastShapeTool = rememberGroupTool(ToolGroup::shapes, m_lastShapeTool, m_state.currentTool,
                                        groupMembers(tools, ToolGroup::shapes));
    for (const auto& refresher : m_refreshers)
        refresher();

    m_handle->setExpanded(!m_state.isToolbarCollapsed);
    m_handle->setDragging(m_state.isDraggingToolbar);
    move(m_state.toolbarPosition.toPoint());

    const bool collapsed = m_state.isToolbarCollapsed;
    const bool shownCollapsed = m_fade.state() == QAbstractAnimation::Running
                                    ? m_fade.endValue().toDouble() == 0.0
                                    : !m_tools->isVisible() && m_sized;
    if (collapsed != shownCollapsed) {
        if (!isVisible() || !m_sized) {
            m_tools->setVisible(!collapsed);
        } else {
            if (!m_fadeEffect) {
                m_fadeEffect = new QGraphicsOpacityEffect(m_tools);
                m_fadeEffect->setOpacity(collapsed ? 1.0 : 0.0);
                m_tools->setGraphicsEffect(m_fadeEffect);
            }
            m_tools->setVisible(true);
            m_fade.stop();
            m_fade.setStartValue(m_fadeEffect->opacity());
            m_fade.setEndValue(collapsed ? 0.0 : 1.0);
            m_fade.start();
        }
    }
    updateBorder();
    applyTargetSize(true);
    updateDecoration();
    scheduleSizeReport();
}

void FloatingToolbar::updateBorder() {
    const QColor target = m_look.frameBorder(isBorderAccented());
    if (m_borderAnimation.state() == QAbstractAnimation::Running && m_borderAnimation.endValue() == target)
        return;
    if (m_borderAnimation.state() != QAbstractAnimation::Running && m_borderColor == target)
        return;
    m_borderAnimation.stop();
    if (!isVisible()) {
        m_borderColor = target;
        update();
        return;
    }
    m_borderAnimation.setStartValue(m_borderColor);
    m_borderAnimation.setEndValue(target);
    m_borderAnimation.start();
}

void FloatingToolbar::updateDecoration() {
    if (m_decoration)
        m_decoration->setFrame(geometry(), toolbarShadows(m_dark, m_state.isLocating, m_state.currentColor));
}

// --- size ---

void FloatingToolbar::layoutContent() {
    const QSize tools = m_toolsLayout ? m_toolsLayout->sizeHint() : QSize();
    if (m_horizontal) {
        m_handle->setGeometry(border, border, ToolbarHandle::extent, thickness);
        m_tools->setGeometry(border + ToolbarHandle::extent, border, tools.width(), thickness);
    } else {
        m_handle->setGeometry(border, border, thickness, ToolbarHandle::extent);
        m_tools->setGeometry(border, border + ToolbarHandle::extent, thickness, tools.height());
    }
}

QSize FloatingToolbar::targetSize() const {
    const int along =
        ToolbarHandle::extent +
        (m_state.isToolbarCollapsed ? 0 : (m_horizontal ? m_tools->width() : m_tools->height()));
    const QSize content = m_horizontal ? QSize(along, thickness) : QSize(thickness, along);
    return content + QSize(2 * border, 2 * border);
}

void FloatingToolbar::applyTargetSize(bool animate) {
    const QSize target = targetSize();
    if (!m_sized || !animate || !isVisible()) {
        m_resize.stop();
        resize(target);
        m_sized = true;
        return;
    }
    if (m_resize.state() == QAbstractAnimation::Running) {
        if (m_resize.endValue().toSize() == target)
            return;
    } else if (size() == target) {
        return;
    }
    // Anchored at the top-left: only the far edges move, so the handle stays under the pointer.
    m_resize.stop();
    m_resize.setStartValue(size());
    m_resize.setEndValue(target);
    m_resize.start();
}

void FloatingToolbar::scheduleSizeReport() {
    if (m_sizeReportPending)
        return;
    m_sizeReportPending = true;
    // After layout: the next turn of the event loop reads the finished geometry.
    QTimer::singleShot(0, this, [this] { reportSize(); });
}

void FloatingToolbar::reportSize() {
    m_sizeReportPending = false;
    if (!isVisible() || size().isEmpty())
        return;
    // While it grows, the area it is growing into is already the toolbar's: a click on a button
    // as it appears must not pass through to the desktop. Its final size follows at the end.
    QSize reach = size();
    if (m_resize.state() == QAbstractAnimation::Running)
        reach = reach.expandedTo(m_resize.endValue().toSize());
    const QSizeF measured(reach);
    if (m_lastReportedSize == measured)
        return;
    m_lastReportedSize = measured;
    if (m_inputs.onSizeChanged)
        m_inputs.onSizeChanged(measured);
}

// --- dragging ---

void FloatingToolbar::dragStart(QPointF pointer) {
    m_dragGrabOffset = pointer - m_workspace.chrome().toolbarPosition();
    m_workspace.chrome().setDraggingToolbar(true);
}

void FloatingToolbar::dragUpdate(QPointF pointer) {
    if (!m_dragGrabOffset)
        return;
    m_workspace.chrome().setToolbarPosition(pointer - *m_dragGrabOffset);
}

void FloatingToolbar::dragEnd() {
    m_dragGrabOffset.reset();
    m_workspace.chrome().setDraggingToolbar(false);
    // Only the end of a drag is kept for the next start; the positions on the way are not.
    m_settings.setToolbarPosition(m_workspace.chrome().toolbarPosition());
    if (m_inputs.onDragEnded)
        m_inputs.onDragEnded();
}

void FloatingToolbar::handleToolGroupScroll(const QWheelEvent& event, const QList<DrawingTool>& members) {
    if (!m_settings.values().mouseWheelToolGroup)
        return;
    // Qt counts a turn away from the user as positive; the group steps forward on a turn towards.
    const int towardsUser = -event.angleDelta().y();
    if (const auto next = nextGroupToolOnWheel(m_workspace.pen().currentTool(), members, towardsUser))
        m_workspace.setTool(*next);
}

// --- events ---

void FloatingToolbar::renderBackdrop() {
    m_backdropStale = false;
    ++m_backdropRenders;
    const qreal ratio = devicePixelRatioF();
    const QRect frame = geometry();
    const int reach = static_cast<int>(std::ceil(3 * blurSigma));
    const QRect area = frame.adjusted(-reach, -reach, reach, reach);

    QImage below(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    below.setDevicePixelRatio(ratio);
    below.fill(Qt::transparent);
    if (m_inputs.paintBackdrop) {
        QPainter painter(&below);
        painter.translate(-area.topLeft());
        m_inputs.paintBackdrop(painter, area);
    }
    const QRect inside(QPoint(reach, reach) * ratio, frame.size() * ratio);
    m_sharpBackdrop = below.copy(inside);
    m_sharpBackdrop.setDevicePixelRatio(ratio);

    QImage blurred = softBlurred(below, blurSigma * ratio).copy(inside);
    blurred.setDevicePixelRatio(ratio);
    {
        QPainter painter(&blurred);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(frame.size())), m_look.frameBackground());
        // Only the rounded inside: the corners show what lies beneath.
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), QSizeF(frame.size())));
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(frame.size())), cornerRadius, cornerRadius);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.fillPath(outside.subtracted(rounded), Qt::black);
    }
    m_blurredInside = std::move(blurred);
}

void FloatingToolbar::paintEvent(QPaintEvent* event) {
    if (m_backdropStale || m_sharpBackdrop.size() != size() * devicePixelRatioF())
        renderBackdrop();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), m_sharpBackdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_decoration)
        m_decoration->paintShadows(painter, QPointF(0, 0));
    painter.drawImage(QPointF(0, 0), m_blurredInside);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath edge;
    edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                        cornerRadius - 0.5);
    painter.strokePath(edge, QPen(m_borderColor, border));
}

void FloatingToolbar::enterEvent(QEnterEvent* event) {
    if (m_inputs.onHoverEnter)
        m_inputs.onHoverEnter();
    QWidget::enterEvent(event);
}

void FloatingToolbar::leaveEvent(QEvent* event) {
    if (m_inputs.onHoverExit)
        m_inputs.onHoverExit();
    QWidget::leaveEvent(event);
}

void FloatingToolbar::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    m_backdropStale = true;
    updateDecoration();
}

void FloatingToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backdropStale = true;
    updateDecoration();
}

void FloatingToolbar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scheduleSizeReport();
}

} // namespace inkvale
