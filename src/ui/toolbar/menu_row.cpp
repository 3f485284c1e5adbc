/*
 * Draws a menu entry as an icon and a label over a rounded highlight, and stacks such entries in a
 * column. Pointer enter and leave set the hover flag and call restyle(), which passes the fill
 * from style() to an animated colour. Painting reads that animated fill but takes the other
 * colours and the font weight straight from style(), so those switch without a blend.
 */
#include "ui/toolbar/menu_row.h"

#include "ui/toolbar/animated_color.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace inkvale {

namespace {

constexpr int highlightMs = 150;
constexpr int iconSize = 16;
constexpr int gap = 10;
constexpr int paddingX = 12;
constexpr int paddingY = 8;
constexpr int labelPixels = 13;
constexpr qreal radius = 6;

} // namespace

MenuRow::MenuRow(ToolbarIcon icon, const QString& label, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(label) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row paints the panel under its highlight itself. Qt repaints everything below a widget
    // that is not opaque, the drawing canvas included, on every step of a hover animation.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fill = new AnimatedColor(this, highlightMs);
}

MenuRow::~MenuRow() = default;

QFont MenuRow::labelFont(int weight) const {
    QFont f = font();
    f.setPixelSize(labelPixels);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QSize MenuRow::sizeHint() const {
    // Measured semi-bold, so a row keeps its size when it becomes the selected one.
    const QFontMetrics metrics(labelFont(600));
    // A label 100 pixels wide gives 12 + 16 + 10 + 100 + 12 = 150.
    return {paddingX + iconSize + gap + metrics.horizontalAdvance(m_label) + paddingX,
            paddingY + std::max(iconSize, metrics.height()) + paddingY};
}

void MenuRow::restyle() {
    m_fill->setTarget(style().fill);
    update();
}

void MenuRow::paintEvent(QPaintEvent*) {
    const MenuRowStyle look = style();
    QPainter painter(this);
    // The opaque attribute promises that every pixel gets painted, and the rounded highlight
    // leaves the corners out, so the panel colour must fill the whole row first.
    painter.fillRect(rect(), look.panel);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill->current().alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill->current());
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    const int middle = height() / 2;
    painter.drawPixmap(QPoint(paddingX, middle - iconSize / 2),
                       toolbarIconPixmap(m_icon, look.icon, iconSize, devicePixelRatioF()));
    painter.setFont(labelFont(look.weight));
    painter.setPen(look.label);
    const QRect text(paddingX + iconSize + gap, 0, width() - paddingX - iconSize - gap - paddingX, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_label);
}

void MenuRow::enterEvent(QEnterEvent*) {
    m_hovered = true;
    restyle();
}

void MenuRow::leaveEvent(QEvent*) {
    m_hovered = false;
    restyle();
}

void MenuRow::mouseReleaseEvent(QMouseEvent* event) {
    // Accepting the release keeps Qt from passing it on to the parent widget.
    event->accept();
}

QWidget* menuColumn(const QList<QWidget*>& rows) {
    // The column is created without a parent, so the caller must take ownership; the layout makes
    // the rows its children, and they are deleted with it.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* row : rows)
        layout->addWidget(row);
    return column;
}

} // namespace inkvale
