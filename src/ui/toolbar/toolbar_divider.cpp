#include "ui/toolbar/toolbar_divider.h"

#include <QPainter>

namespace inkvale {

ToolbarDivider::ToolbarDivider(bool horizontalToolbar, QColor color, QWidget* parent)
    : QWidget(parent), m_color(color) {
    // Horizontal toolbar: a vertical line 1 x 24 with 2 pixels beside and 4 above and below.
    setFixedSize(horizontalToolbar ? QSize(1 + 2 * 2, 24 + 2 * 4) : QSize(24 + 2 * 4, 1 + 2 * 2));
    m_line = horizontalToolbar ? QRect(2, 4, 1, 24) : QRect(4, 2, 24, 1);
}

void ToolbarDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(m_line, m_color);
}

} // namespace inkvale
