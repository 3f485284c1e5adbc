#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>

namespace inkvale {

// A thin line between groups of items, across the toolbar's main axis.
class ToolbarDivider : public QWidget {
public:
    ToolbarDivider(bool horizontalToolbar, QColor color, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QRect m_line;
};

} // namespace inkvale
