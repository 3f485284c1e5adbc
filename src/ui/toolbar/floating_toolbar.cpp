/*
 * Turns workspace and settings changes into the toolbar's widgets, size, position and frame.
 * Drawing changes are reduced to a ToolbarUiState and go to refresh() only if that state differs;
 * settings and theme changes go through build() first, which remakes the items only when its key
 * differs. Drags and wheel turns write to the workspace instead of to the widget, and their effect
 * is shown through the same refresh(). Moving or resizing the widget invalidates the backdrop and
 * carries the shadows along, and painting then layers backdrop, shadows and border.
 */
#include "ui/toolbar/floating_toolbar.h"

#include "models/multi_workspace_state.h"
#include "models/settings_state.h"
#include "ui/toolbar/tool_groups.h"
#include "ui/toolbar/toolbar_decoration.h"
#include "ui/toolbar/toolbar_handle.h"
#include "ui/toolbar/toolbar_icons.h"

#include <QBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace inkvale {

// Members are initialised in the order the header declares them, not the order listed here. The
// factory is handed the menus, the tips and the tools area, so those must stay declared above
// m_itemFactory, and m_inputs above the members that take its callbacks. The decoration is created
// on the toolbar's parent, which makes it a sibling rather than a child.
FloatingToolbar::FloatingToolbar(MultiWorkspaceState& workspace, SettingsState& settings,
                                 FloatingToolbarInputs inputs, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_settings(settings), m_inputs(std::move(inputs)),
      m_tips(new ToolbarTips(this, &m_menus, this)), m_decoration(new ToolbarDecoration(parent)),
      m_handle(new ToolbarHandle(this)), m_tools(new QWidget(this)),
      m_itemFactory({
          .workspace = m_workspace,
          .settings = m_settings,
          .inputs = m_inputs,
          .menus = m_menus,
          .tips = *m_tips,
          .state = m_state,
          .lastDrawTool = m_lastDrawTool,
          .lastShapeTool = m_lastShapeTool,
          .toolsArea = m_tools,
          .onGroupWheel =
              [this](const QWheelEvent& event, const QList<DrawingTool>& members) {
                  handleToolGroupScroll(event, members);
              },
      }),
      m_backdrop(blurSigma, cornerRadius, m_inputs.paintBackdrop),
      m_sizeAnimation(this, m_tools, resizeMs, fadeMs, m_inputs.onSizeChanged) {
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
        return QStringLiteral("Collapse Toolbar") +
               getShortcutForTooltip(m_settings.values().shortcuts, QStringLiteral("toggle_toolbar")) +
               QStringLiteral("\nDrag to move");
    });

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

    // The state has to be read before the first refresh(), and it is also what onDrawingChanged()
    // compares later changes with.
    m_state = selectToolbarUiState(m_workspace);
    m_borderColor = m_look.frameBorder(isBorderAccented());
    build();
    refresh();
}

// The decoration belongs to the toolbar's parent, so it would outlive the toolbar if it were not
// deleted here. If the parent has destroyed it already, the QPointer is null and the delete does
// nothing.
FloatingToolbar::~FloatingToolbar() {
    m_menus.closeAllMenus();
    delete m_decoration;
}

void FloatingToolbar::setSuppressHover(bool on) {
    if (on == m_suppressHover)
        return;
    m_suppressHover = on;
    m_tips->setSuppressed(on);
    m_itemFactory.setSuppressHover(on);
}

void FloatingToolbar::setWindowFocused(bool on) {
    if (on == m_windowFocused)
        return;
    m_windowFocused = on;
    updateBorder();
}

// The dark flag is part of the look inside the build key, so a change here gets past build()'s
// early return. The new items then need refresh() to show the current drawing values.
void FloatingToolbar::setDarkMode(bool on) {
    if (on == m_dark)
        return;
    m_dark = on;
    build();
    refresh();
}

// Both the area and geometry() are in the parent's coordinates, so they can be compared without
// mapping.
void FloatingToolbar::backdropChanged(const QRegion& area) {
    if (m_backdrop.changed(area, geometry()))
        update();
}

QWidget* FloatingToolbar::itemWidget(ToolbarItem kind) const {
    const qsizetype i = m_items.indexOf(kind);
    return i < 0 ? nullptr : m_itemWidgets.value(i);
}

// A focused window with the cursor tool is accented even outside drawing mode; with another tool
// selected, only drawing mode accents the border.
bool FloatingToolbar::isBorderAccented() const {
    return m_state.isDrawingMode || (m_windowFocused && m_state.currentTool == DrawingTool::cursor);
}

// --- building ---

void FloatingToolbar::onDrawingChanged() {
    const ToolbarUiState next = selectToolbarUiState(m_workspace);
    if (next == m_state)
        return;
    m_state = next;
    refresh();
}

// Callers follow this with refresh(), because it places the content but leaves the frame's own
// size, border and position alone.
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
    m_itemFactory.startItems(m_look, m_horizontal);
    for (QWidget* old : std::as_const(m_itemWidgets)) {
        // A press on one of these may have led here: it goes once its own call is done.
        old->hide();
        old->deleteLater();
    }
    m_itemWidgets.clear();
    // A widget can hold only one layout, so the old one must be gone before m_tools gets another.
    // Deleting a layout does not delete the widgets in it; those were scheduled above.
    delete m_toolsLayout;
    m_toolsLayout = new QBoxLayout(m_horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_tools);
    m_toolsLayout->setContentsMargins(0, 0, 0, 0);
    m_toolsLayout->setSpacing(0);
    m_toolsLayout->setSizeConstraint(QLayout::SetFixedSize);

    m_items = toolbarItemSequence(values.tools);
    for (ToolbarItem kind : std::as_const(m_items)) {
        QWidget* widget = m_itemFactory.make(kind);
        m_itemWidgets << widget;
        m_toolsLayout->addWidget(widget, 0, Qt::AlignCenter);
        // Children made after the toolbar was shown stay hidden, and count for no size, until
        // shown.
        widget->show();
    }
    // Runs the layout now instead of on the next event loop turn, so that m_tools has its new size
    // when targetSize() reads it.
    m_toolsLayout->activate();
    m_backdrop.invalidate();
    layoutContent();
}

// --- showing the drawing's values ---

void FloatingToolbar::refresh() {
    ++m_refreshCount;
    const QList<ToolConfig>& tools = m_settings.values().tools;
    // The remembered tools are brought up to date before the items are refreshed.
    m_lastDrawTool = rememberGroupTool(ToolGroup::draw, m_lastDrawTool, m_state.currentTool,
                                       groupMembers(tools, ToolGroup::draw));
    m_lastShapeTool = rememberGroupTool(ToolGroup::shapes, m_lastShapeTool, m_state.currentTool,
                                        groupMembers(tools, ToolGroup::shapes));
    m_itemFactory.refreshItems();

    m_handle->setExpanded(!m_state.isToolbarCollapsed);
    m_handle->setDragging(m_state.isDraggingToolbar);
    move(m_state.toolbarPosition.toPoint());

    m_sizeAnimation.showCollapsed(m_state.isToolbarCollapsed);
    updateBorder();
    m_sizeAnimation.applyTargetSize(targetSize(), true);
    // A move or resize updates the decoration by itself, but a change of only the locating flag or
    // the current colour does neither.
    updateDecoration();
    m_sizeAnimation.scheduleSizeReport();
}

// Does nothing when the border already has the target colour or is already heading there, so
// repeated refreshes do not restart the animation.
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
    // Starting from the colour last painted lets a change in mid-animation continue without a
    // jump.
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

// With a horizontal tools area 300 wide, the frame is the handle's extent + 302 wide and 46 high
// (44 plus a border of 1 on both sides); collapsed, it is the handle's extent + 2 wide.
QSize FloatingToolbar::targetSize() const {
    const int along =
        ToolbarHandle::extent +
        (m_state.isToolbarCollapsed ? 0 : (m_horizontal ? m_tools->width() : m_tools->height()));
    const QSize content = m_horizontal ? QSize(along, thickness) : QSize(thickness, along);
    return content + QSize(2 * border, 2 * border);
}

// --- dragging ---

void FloatingToolbar::dragStart(QPointF pointer) {
    // Keeps where the toolbar was grabbed. Grabbed at (110, 60) with the toolbar at (100, 50), the
    // offset is (10, 10), and a pointer at (150, 80) later puts the toolbar at (140, 70).
    m_dragGrabOffset = pointer - m_workspace.chrome().toolbarPosition();
    m_workspace.chrome().setDraggingToolbar(true);
}

void FloatingToolbar::dragUpdate(QPointF pointer) {
    // Without a dragStart() there is no offset to subtract, so the update is ignored.
    if (!m_dragGrabOffset)
        return;
    m_workspace.chrome().setToolbarPosition(pointer - *m_dragGrabOffset);
}

// The position is stored before onDragEnded runs, so the owner's callback can rely on it.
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
    // One notch away from the user gives 120 and becomes -120 here. Without a next tool the
    // current one stays.
    if (const auto next = nextGroupToolOnWheel(m_workspace.pen().currentTool(), members, towardsUser))
        m_workspace.setTool(*next);
}

// --- events ---

void FloatingToolbar::paintEvent(QPaintEvent* event) {
    m_backdrop.prepare(geometry(), devicePixelRatioF(), m_look.frameBackground());
    QPainter painter(this);
    // The layers go from back to front, and the shadows must come before the inside, which would
    // otherwise be darkened by them.
    painter.setClipRegion(event->region());
    m_backdrop.paintBeneath(painter);
    if (m_decoration)
        m_decoration->paintShadows(painter, QPointF(0, 0));
    m_backdrop.paintInside(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath edge;
    // A one-pixel pen is centred on its path, so the path is inset by half a pixel to fill exactly
    // the outermost pixel row. The radius shrinks by the same half, from 14 to 13.5, to stay
    // concentric with the frame.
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
    // What lies beneath the frame depends on where it is, so the prepared backdrop no longer fits.
    // The decoration is a sibling and has to be moved separately.
    m_backdrop.invalidate();
    updateDecoration();
}

void FloatingToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backdrop.invalidate();
    updateDecoration();
}

void FloatingToolbar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_sizeAnimation.scheduleSizeReport();
}

} // namespace inkvale
