#include "ui/toolbar/color_selector_button.h"

#include "base/log.h"
#include "ui/toolbar/box_shadow.h"
#include "ui/toolbar/color_picker_dialog.h"
#include "ui/toolbar/color_preset_grid.h"
#include "ui/toolbar/more_colors_bar.h"

#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

namespace inkvale {

namespace {

constexpr qreal cornerRadius = 6;
const QRectF swatchBox(4, 1, 34, 32); // inside 4 pixels of margin left and right, 1 above and below
constexpr int barGap = 8;

// Runs a flow nobody awaits; a failure that reaches it is logged rather than lost.
QCoro::Task<> loggingFailure(QCoro::Task<> flow) {
    try {
        co_await std::move(flow);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error picking a color: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logLine(QStringLiteral("Error picking a color: ") + QStringLiteral("unknown error"));
    }
}

} // namespace

ColorSelectorButton::ColorSelectorButton(QRgb current, const ToolbarLook& look, MenuCoordinator* coordinator,
                                         Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_current(current), m_look(look), m_callbacks(std::move(callbacks)),
      m_dialog(showToolbarColorPickerDialog), m_menu(this, panelMetrics) {
    setFixedSize(sizeHint());
    m_menu.setLook(look);
    m_menu.setCoordinator(coordinator, menuId);
    m_menu.setCallbacks(m_callbacks.onMenuOpened, m_callbacks.onMenuClosed);
    m_menu.setBuilder([this](std::function<void()> close) { return buildPanel(std::move(close)); });
    // The border widens while the panel is open.
    connect(&m_menu, &PopupMenu::openChanged, this, [this] { update(); });
}

void ColorSelectorButton::setCurrentColor(QRgb current) {
    if (current == m_current)
        return;
    m_current = current;
    if (m_grid)
        m_grid->setCurrentColor(current);
    update();
}

void ColorSelectorButton::setLook(const ToolbarLook& look) {
    if (look == m_look)
        return;
    m_look = look;
    m_menu.setLook(look);
    m_menu.rebuild();
    update();
}

QWidget* ColorSelectorButton::buildPanel(std::function<void()> close) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_grid = new ColorPresetGrid(
        m_current, m_look, [this](QRgb color) { pick(color); }, body);
    column->addWidget(m_grid);
    column->addSpacing(barGap);
    column->addWidget(new MoreColorsBar(
        [this, close] {
            close();
            loggingFailure(pickMoreColors());
        },
        body));
    return body;
}

void ColorSelectorButton::pick(QRgb color) {
    if (m_callbacks.onChanged)
        m_callbacks.onChanged(color);
    m_menu.close();
}

QCoro::Task<> ColorSelectorButton::pickMoreColors() {
    // The panel is closed (that was one onMenuClosed); the dialog counts as a menu of its own.
    const QPointer<ColorSelectorButton> self(this);
    const Callbacks callbacks = m_callbacks;
    const ColorDialog dialog = m_dialog;
    if (callbacks.onMenuOpened)
        callbacks.onMenuOpened();
    std::optional<QRgb> chosen;
    try {
        chosen = co_await dialog(window(), m_current, m_look);
    } catch (...) {
        if (callbacks.onMenuClosed)
            callbacks.onMenuClosed();
        throw;
    }
    // A choice that arrives after the selector has gone is dropped.
    if (chosen && self && self->m_callbacks.onChanged)
        self->m_callbacks.onChanged(*chosen);
    if (callbacks.onMenuClosed)
        callbacks.onMenuClosed();
}

void ColorSelectorButton::paintGlow(QPainter& painter) const {
    // The glow cannot spill onto the neighbours, as a widget paints only itself, and cut off at
    // the margin's edge it would show as a box; so it fades out across the margins instead.
    const qreal dpr = devicePixelRatioF();
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    QColor glow = QColor::fromRgba(m_current);
    glow.setAlphaF(glow.alphaF() * 0.5);
    paintBoxShadow(p, swatchBox, cornerRadius, BoxShadow{glow, 6, 0, {}});
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    auto fadeAcross = [&](QPointF from, QPointF to, qreal inner, qreal length) {
        QLinearGradient fade(from, to);
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(inner / length, Qt::black);
        fade.setColorAt(1 - inner / length, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        p.fillRect(rect(), fade);
    };
    fadeAcross(QPointF(0, 0), QPointF(width(), 0), swatchBox.left(), width());
    fadeAcross(QPointF(0, 0), QPointF(0, height()), swatchBox.top(), height());
    p.end();
    painter.drawImage(QPointF(0, 0), layer);
}

void ColorSelectorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintGlow(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(m_current));
    p.drawRoundedRect(swatchBox, cornerRadius, cornerRadius);

    const bool emphasised = m_hovered || m_menu.isOpen();
    const qreal width = emphasised ? 2 : 1;
    QColor border;
    if (m_current == 0xFFFFFFFF)
        border = ToolbarLook::whiteSwatchBorder(); // white on a white toolbar needs an edge
    else if (emphasised)
        border = QColor::fromRgb(0xFF757575);
    else
        border = ToolbarLook::greyAt(0.3);
    const qreal inset = width / 2;
    p.setPen(QPen(border, width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(swatchBox.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                      cornerRadius - inset);
}

void ColorSelectorButton::enterEvent(QEnterEvent*) {
    m_hovered = true;
    m_menu.setAnchorHovered(true);
    update();
}

void ColorSelectorButton::leaveEvent(QEvent*) {
    // Leaving the swatch leaves the panel open; only the panel's own leave rule closes it.
    m_hovered = false;
    m_menu.setAnchorHovered(false);
    update();
}

void ColorSelectorButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    if (m_menu.isOpen())
        m_menu.close();
    else
        m_menu.open(false);
}

} // namespace inkvale
