/*
 * Paints one toolbar button and turns pointer events into its highlight, its action and its
 * sub-menu. Changes of selection, hover and look go through restyle(), which hands a new target to
 * the animated fill that paintEvent reads. Entering the button opens its sub-menu or else has the
 * coordinator close open menus. A press runs as a coroutine: focus first, then the press callback,
 * then the sub-menu toggle.
 */
#include "ui/toolbar/compact_tool_button.h"

#include "ui/toolbar/animated_color.h"
#include "ui/toolbar/menu_coordinator.h"

#include <QMouseEvent>
#include <QPainter>

namespace inkvale {

namespace {

constexpr int highlightMs = 150;
constexpr int iconSize = 18;
constexpr qreal boxRadius = 8;
constexpr int dotDiameter = 5;

} // namespace

QColor compactButtonFill(const ToolbarLook& look, bool selected, bool hovered) {
    if (selected)
        return look.selectedFill();
    if (hovered)
        return look.hoverFill();
    return Qt::transparent;
}

QColor compactButtonIconColor(const ToolbarLook& look, bool selected) {
    return selected ? QColor::fromRgb(look.accent) : look.iconColor();
}

CompactToolButton::CompactToolButton(QWidget* parent)
    : QWidget(parent), m_menu(this, PopupMenuMetrics{160, 150, 8, -4}) {
    setFixedSize(sizeHint());
    m_fill = new AnimatedColor(this, highlightMs);
}

CompactToolButton::~CompactToolButton() = default;

void CompactToolButton::setIcon(ToolbarIcon icon) {
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void CompactToolButton::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    restyle();
}

void CompactToolButton::setSubMenu(bool hasSubMenu, Builder builder) {
    const bool dotChanged = hasSubMenu != m_hasSubMenu;
    m_hasSubMenu = hasSubMenu;
    m_builder = std::move(builder);
    m_menu.setBuilder(m_builder);
    // The panel needs both the flag and a builder; with either missing, an open one is closed
    // instead of rebuilt.
    if (!m_hasSubMenu || !m_builder)
        m_menu.close();
    else
        m_menu.rebuild();
    if (dotChanged)
        update();
}

void CompactToolButton::setMenuCallbacks(std::function<void()> onMenuOpened,
                                         std::function<void()> onMenuClosed) {
    m_menu.setCallbacks(std::move(onMenuOpened), std::move(onMenuClosed));
}

void CompactToolButton::setCoordinator(MenuCoordinator* coordinator, std::optional<QString> menuId) {
    m_coordinator = coordinator;
    m_menu.setCoordinator(coordinator, std::move(menuId));
}

void CompactToolButton::setLook(const ToolbarLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    m_menu.setLook(look);
    restyle();
    update();
}

void CompactToolButton::setBackdrop(Backdrop backdrop) {
    m_backdrop = std::move(backdrop);
    // An opaque widget gets nothing painted beneath it by Qt, so the backdrop has to cover the
    // whole button; an empty backdrop clears the attribute again.
    setAttribute(Qt::WA_OpaquePaintEvent, bool(m_backdrop));
    update();
}

void CompactToolButton::restyle() {
    m_fill->setTarget(compactButtonFill(m_look, m_selected, m_hovered));
    // The icon and dot colours are not animated, so they need a repaint of their own even when the
    // fill's target stays the same.
    update();
}

void CompactToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_backdrop)
        m_backdrop(painter, geometry());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_fill->current().alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill->current());
        painter.drawRoundedRect(box, boxRadius, boxRadius);
    }
    const QPixmap icon =
        toolbarIconPixmap(m_icon, compactButtonIconColor(m_look, m_selected), iconSize, devicePixelRatioF());
    // At the fixed 36 x 34 size the box is 34 x 32 at (1, 1) with its centre at (18, 17), which
    // puts the icon at (9, 8).
    const QPointF iconAt = box.center() - QPointF(iconSize, iconSize) / 2;
    painter.drawPixmap(iconAt, icon);
    if (m_hasSubMenu) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.subMenuDot(m_selected));
        painter.drawEllipse(QRectF(box.right() - 5 - dotDiameter, box.top() + 4, dotDiameter, dotDiameter));
    }
}

void CompactToolButton::enterEvent(QEnterEvent*) {
    if (m_suppressHover)
        return;
    m_hovered = true;
    m_menu.setAnchorHovered(true);
    restyle();
    if (m_hasSubMenu && m_builder)
        m_menu.open(false);
    else if (m_coordinator)
        m_coordinator->closeAllMenus(); // moving onto a plain button closes the toolbar's open menu
}

void CompactToolButton::leaveEvent(QEvent*) {
    // Hover is cleared even while suppressed, so a highlight that began before suppression does
    // not stick.
    m_hovered = false;
    m_menu.setAnchorHovered(false);
    restyle();
    if (!m_menu.isPinned())
        m_menu.scheduleLeaveCheck();
}

void CompactToolButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    press(); // runs on by itself when the focus step has to wait
}

void CompactToolButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

QCoro::Task<> CompactToolButton::press() {
    // The focus step and the callback can each outlive this button, so self is checked after both
    // before any member is touched.
    const QPointer<CompactToolButton> self(this);
    if (m_focusWindow) {
        const FocusWindow focusWindow = m_focusWindow;
        co_await focusWindow();
        if (!self)
            co_return;
    }
    if (m_onPressed) {
        // Called through a local copy, so the function stays alive if the callback replaces
        // m_onPressed or destroys the button.
        const auto onPressed = m_onPressed;
        onPressed();
        if (!self)
            co_return;
    }
    if (!m_hasSubMenu)
        co_return;
    // A click on a group whose menu hovering opened selects the group's tool and closes the menu.
    if (m_menu.isOpen())
        m_menu.close();
    else
        m_menu.open(true);
}

} // namespace inkvale
