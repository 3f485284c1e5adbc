/*
 * Keeps the button, its pop-up panel and the panel's rows showing one width and colour. Picks and
 * wheel steps are only reported through onChanged; the shown width moves when setWidth is called.
 * Hovering and the menu's state choose a target fill and border, and lookChanged fades towards it
 * from whatever is on screen. An open panel is brought up to date a moment later, through a zero
 * timer.
 */
#include "ui/toolbar/stroke_width_button.h"

#include "ui/toolbar/stroke_width_preset_row.h"
#include "ui/toolbar/stroke_width_presets.h"
#include "ui/toolbar/width_dot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace inkvale {

namespace {
const QRectF box(4, 1, 34, 32); // inside 4 pixels of margin left and right, 1 above and below
constexpr qreal cornerRadius = 8;
constexpr int rowGap = 2;
constexpr qreal menuDotDiameter = 5;
} // namespace

StrokeWidthButton::StrokeWidthButton(double width, QRgb color, const ToolbarLook& look,
                                     MenuCoordinator* coordinator, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_width(width), m_color(color), m_look(look), m_callbacks(std::move(callbacks)),
      m_transition(this), m_menu(this, panelMetrics) {
    setFixedSize(sizeHint());
    m_menu.setLook(look);
    m_menu.setCoordinator(coordinator, menuId);
    m_menu.setCallbacks(m_callbacks.onMenuOpened, m_callbacks.onMenuClosed);
    m_menu.setBuilder([this](std::function<void()> close) { return buildPanel(std::move(close)); });
    connect(&m_menu, &PopupMenu::openChanged, this, [this] { lookChanged(); });
    // Both ends start equal, so the first paint has nothing to fade.
    m_from = m_to = targetLook();
}

void StrokeWidthButton::setWidth(double width) {
    if (width == m_width)
        return;
    // onChanged is not called here, so an owner may answer onChanged with setWidth without causing
    // a loop.
    m_width = width;
    update();
    refreshPanelSoon();
}

void StrokeWidthButton::setColor(QRgb color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    refreshPanelSoon();
}

void StrokeWidthButton::setLook(const ToolbarLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    m_menu.setLook(look);
    // The rows take their look only in their constructor, so a new one reaches them by building
    // them again.
    m_menu.rebuild();
    lookChanged();
}

void StrokeWidthButton::setSuppressHover(bool suppress) {
    if (suppress == m_suppressHover)
        return;
    m_suppressHover = suppress;
    if (suppress)
        m_menu.close();
}

void StrokeWidthButton::refreshPanelSoon() {
    // After the frame in which the width changed (a wheel step, a hotkey), so the highlight
    // follows; several changes in one turn refresh once.
    if (!m_menu.isOpen() || m_refreshPending)
        return;
    m_refreshPending = true;
    // The values are read when the timer fires: widths 8, 12 and 16 set in one turn give a single
    // refresh with 16. With this as its context, the timer is dropped if the button is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        // The panel may have gone since the refresh was asked for; the pointers to deleted rows
        // are then null.
        for (const QPointer<StrokeWidthPresetRow>& row : m_rows)
            if (row)
                row->setCurrent(m_width, m_color);
    });
}

QWidget* StrokeWidthButton::buildPanel(std::function<void()> close) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowGap);
    // Forgets the rows of an earlier panel, so refreshes reach only the ones built here.
    m_rows.clear();
    for (const StrokeWidthPreset& preset : strokeWidthPresets()) {
        const double width = preset.width;
        // Each row holds its own copy of close and its preset's width. The width is reported first
        // and the panel closed after it.
        auto* row = new StrokeWidthPresetRow(
            preset, m_look,
            [this, width, close] {
                if (m_callbacks.onChanged)
                    m_callbacks.onChanged(width);
                close();
            },
            body);
        row->setCurrent(m_width, m_color);
        column->addWidget(row);
        m_rows.emplace_back(row);
    }
    // The last row keeps its 2 pixels below too.
    column->addSpacing(rowGap);
    return body;
}

// An open menu wins over hovering, so the button stays marked while the pointer is in the panel.
StrokeWidthButton::Look StrokeWidthButton::targetLook() const {
    if (m_menu.isOpen())
        return {ToolbarLook::greyAt(0.15), ToolbarLook::greyAt(0.2)};
    if (m_hovered)
        return {ToolbarLook::greyAt(0.1), QColor(Qt::transparent)};
    return {QColor(Qt::transparent), QColor(Qt::transparent)};
}

StrokeWidthButton::Look StrokeWidthButton::shownLook() const {
    const qreal t = m_transition.progress();
    return {mixColors(m_from.fill, m_to.fill, t), mixColors(m_from.border, m_to.border, t)};
}

void StrokeWidthButton::lookChanged() {
    const Look target = targetLook();
    // Comparing with the target rather than the shown look lets a running fade continue when
    // nothing new is wanted.
    if (target.fill != m_to.fill || target.border != m_to.border) {
        // This must come before m_to changes, since shownLook mixes both ends. A fade turned back
        // halfway starts from the half-mixed colours instead of jumping.
        m_from = shownLook();
        m_to = target;
        m_transition.restart();
    }
    update();
}

void StrokeWidthButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look look = shownLook();
    if (look.fill.alpha() > 0 || look.border.alpha() > 0) {
        p.setBrush(look.fill);
        p.setPen(look.border.alpha() > 0 ? QPen(look.border, 1) : Qt::NoPen);
        // The half-pixel inset centres the 1-pixel line on whole pixels and keeps it inside the
        // box; the radius shrinks with it, from 8 to 7.5.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    }
    paintWidthDot(p, box.center(), strokeWidthButtonDotDiameter(m_width), m_color);

    // The mark of a control with a pop-up, 4 pixels from the top and 5 from the right.
    const qreal r = menuDotDiameter / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(m_look.subMenuDot(false));
    // With the box's right edge at 38 and its top at 1, the centre falls on (30.5, 7.5).
    p.drawEllipse(QPointF(box.right() - 5 - r, box.top() + 4 + r), r, r);
}

void StrokeWidthButton::enterEvent(QEnterEvent*) {
    // Returning before m_hovered is set also keeps the hover fill away. When suppression ends with
    // the pointer already here, the panel waits for a new enter or a click.
    if (m_suppressHover)
        return;
    m_hovered = true;
    m_menu.setAnchorHovered(true);
    lookChanged();
    m_menu.open(false);
}

void StrokeWidthButton::leaveEvent(QEvent*) {
    // Leaving the button leaves the panel open; only the panel's own leave rule closes it.
    m_hovered = false;
    m_menu.setAnchorHovered(false);
    lookChanged();
}

void StrokeWidthButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    event->accept();
}

void StrokeWidthButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press that began on this button.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the checks below, so a release that is refused or lands outside still ends
    // the press.
    m_pressed = false;
    event->accept();
    if (m_suppressHover || !rect().contains(event->position().toPoint()))
        return;
    // When hovering has already opened the panel, the click closes it; a tap on a closed one opens
    // it.
    if (m_menu.isOpen())
        m_menu.close();
    else
        m_menu.open(false);
}

void StrokeWidthButton::wheelEvent(QWheelEvent* event) {
    event->accept();
    // Phase-only events (a touchpad lifting its fingers) carry no movement and are no scroll.
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    // Qt counts a turn away from the user as positive; a purely sideways scroll counts as
    // towards the user, as over the drawing.
    const int vertical = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    // From 12, a delta of 120 gives 16 and one of -120 gives 8. Zero counts as towards the user.
    const double next = steppedStrokeWidth(m_width, vertical <= 0);
    // At either end the step returns the same width, and nothing is reported.
    if (next != m_width && m_callbacks.onChanged)
        m_callbacks.onChanged(next);
}

} // namespace inkvale
