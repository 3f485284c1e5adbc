/*
 * Draws one board colour as a rounded square whose border tells whether it is chosen. The chosen
 * state lives in m_selected, while m_border carries the border colour on its way to a new target,
 * and painting reads both. A change of state only sets a new target; a press only calls the
 * callback and leaves the selection to the owner.
 */
#include "ui/toolbar/whiteboard_color_item.h"

#include "ui/toolbar/animated_color.h"
#include "ui/toolbar/box_shadow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace inkvale {

namespace {
constexpr double cornerRadius = 4;
constexpr double borderWidth = 2;

QColor borderFor(bool selected, const ToolbarLook& look) {
    return selected ? QColor(look.dark ? Qt::white : Qt::black) : QColor(Qt::transparent);
}
} // namespace

const QList<QRgb>& whiteboardColorChoices() {
    static const QList<QRgb> choices{0xFFFAFAFA, 0xFFF2F2F2, 0xFFEEF6FB, 0xFF1F1F1F};
    return choices;
}

WhiteboardColorItem::WhiteboardColorItem(QRgb color, bool selected, const ToolbarLook& look,
                                         std::function<void()> onPick, QWidget* parent)
    : QWidget(parent), m_color(color), m_selected(selected), m_look(look), m_onPick(std::move(onPick)),
      m_border(new AnimatedColor(this, 150, borderFor(selected, look))) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void WhiteboardColorItem::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_border->setTarget(borderFor(selected, m_look));
}

void WhiteboardColorItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(sideSpace, 0, squareSize, squareSize);
    const QColor border = m_border->current();
    if (m_selected) {
        QColor shade(Qt::black);
        // The shadow's strength follows the border: at half border alpha it is 0.1, at full alpha
        // 0.2, so both appear together.
        shade.setAlphaF(0.2 * border.alphaF());
        paintBoxShadow(painter, square, cornerRadius, BoxShadow{shade, 4, 0, {}});
    }
    QPainterPath path;
    path.addRoundedRect(square, cornerRadius, cornerRadius);
    painter.fillPath(path, QColor::fromRgba(m_color));
    if (border.alpha() > 0) {
        QPainterPath edge;
        // A stroke lies half on either side of its path, so the path moves in by 1 to a 24 x 24
        // square with radius 3, which keeps the border inside the filled square.
        const double inset = borderWidth / 2;
        edge.addRoundedRect(square.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
        painter.strokePath(edge, QPen(border, borderWidth));
    }
}

void WhiteboardColorItem::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_onPick)
        m_onPick();
}

} // namespace inkvale
