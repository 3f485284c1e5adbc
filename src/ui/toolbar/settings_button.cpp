/*
 * Draws the gear, eases its highlight in and out, and toggles a pop-up menu on a press. The menu
 * is a member anchored at this widget: it calls back into buildMenu for its rows whenever it opens
 * or is rebuilt, and its openChanged signal leads to restyle. Hover events feed both the highlight
 * and the menu's leave check.
 */
#include "ui/toolbar/settings_button.h"

#include "ui/toolbar/animated_color.h"
#include "ui/toolbar/settings_menu_item.h"
#include "ui/toolbar/toolbar_icons.h"

#include <QMouseEvent>
#include <QPainter>

namespace inkvale {

namespace {

constexpr int highlightMs = 150;
constexpr int iconSize = 18;
constexpr qreal boxRadius = 8;
// Centred in the 42 by 34 widget: 4 pixels stay free left and right, 1 above and below.
const QRect box(4, 1, 34, 32);

} // namespace

SettingsButton::SettingsButton(SettingsButtonActions actions, MenuCoordinator* coordinator,
                               const ToolbarLook& look, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_look(look),
      m_menu(this, PopupMenuMetrics{180, 220, 8, -4}) {
    setFixedSize(sizeHint());
    m_fill = new AnimatedColor(this, highlightMs);
    m_menu.setLook(look);
    m_menu.setOrientation(orientation);
    m_menu.setCoordinator(coordinator, QStringLiteral("settings"));
    m_menu.setCallbacks(m_actions.onMenuOpened, m_actions.onMenuClosed);
    m_menu.setBuilder([this](std::function<void()> close) { return buildMenu(std::move(close)); });
    connect(&m_menu, &PopupMenu::openChanged, this, [this] { restyle(); });
}

SettingsButton::~SettingsButton() = default;

void SettingsButton::setLook(const ToolbarLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    m_menu.setLook(look);
    // Rows are handed the look when they are built, so an open menu needs new ones; a closed menu
    // ignores this call.
    m_menu.rebuild();
    update();
}

void SettingsButton::setCoordinator(MenuCoordinator* coordinator) {
    m_menu.setCoordinator(coordinator, QStringLiteral("settings"));
}

void SettingsButton::setBackdrop(Backdrop backdrop) {
    m_backdrop = std::move(backdrop);
    // With this attribute Qt does not clear the widget before painting, so a backdrop has to cover
    // all of it.
    setAttribute(Qt::WA_OpaquePaintEvent, bool(m_backdrop));
    update();
}

QWidget* SettingsButton::buildMenu(std::function<void()> close) {
    // Each row closes the menu before it acts, so a settings window or a hidden overlay never
    // finds the menu still counted as open.
    auto closeThen = [close](std::function<void()> action) {
        return [close, action] {
            close();
            if (action)
                action();
        };
    };
    // Captures a copy of the callback rather than this, so the row's action does not reach back
    // into the button after the menu has closed.
    auto openTab = [this](int tab) {
        return [onOpen = m_actions.onOpenSettings, tab] {
            if (onOpen)
                onOpen(tab);
        };
    };
    return menuColumn({
        new SettingsMenuItem(ToolbarIcon::gear, QStringLiteral("Settings"), closeThen(openTab(0)), false,
                             m_look),
        new SettingsMenuItem(ToolbarIcon::info, QStringLiteral("About"), closeThen(openTab(8)), false,
                             m_look),
        new SettingsMenuItem(ToolbarIcon::help, QStringLiteral("Help"), closeThen(openTab(9)), false, m_look),
        new SettingsMenuItem(ToolbarIcon::hide, QStringLiteral("Hide"), closeThen(m_actions.onHide), false,
                             m_look),
        // Quitting takes the window away, and the menu with it.
        new SettingsMenuItem(ToolbarIcon::exit, QStringLiteral("Quit"), m_actions.onQuit, true, m_look),
    });
}

void SettingsButton::restyle() {
    // An open menu keeps the highlight after the pointer has moved from the gear to the panel.
    // PopupMenu clears its open flag before it emits openChanged, so the fill fades on closing
    // unless the gear is hovered.
    m_fill->setTarget(m_hovered || m_menu.isOpen() ? m_look.hoverFill() : QColor(Qt::transparent));
    update();
}

void SettingsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The backdrop gets this widget's rectangle in its parent's coordinates, while the painter's
    // origin is the widget's own corner.
    if (m_backdrop)
        m_backdrop(painter, geometry());
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill->current().alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill->current());
        painter.drawRoundedRect(QRectF(box), boxRadius, boxRadius);
    }
    // The box centre is (21, 17), so the 18-pixel icon starts at (12, 8).
    const QPointF iconAt = QRectF(box).center() - QPointF(iconSize, iconSize) / 2;
    painter.drawPixmap(
        iconAt, toolbarIconPixmap(ToolbarIcon::gear, m_look.iconColor(), iconSize, devicePixelRatioF()));
}

void SettingsButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    // Lets the pointer go from the panel back to the gear within the leave delay without the menu
    // closing.
    m_menu.setAnchorHovered(true);
    restyle();
}

void SettingsButton::leaveEvent(QEvent*) {
    m_hovered = false;
    m_menu.setAnchorHovered(false);
    restyle();
    // The menu is always pinned (it opens only by a press); its panel's own leave rule applies.
}

void SettingsButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The menu's press watcher leaves presses on its anchor alone, so the menu is still open here;
    // had it closed first, this same press would open it again.
    if (m_menu.isOpen())
        m_menu.close();
    else
        m_menu.open(true);
}

void SettingsButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace inkvale
