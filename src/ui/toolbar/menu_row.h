#pragma once

#include "ui/toolbar/toolbar_icons.h"
#include "ui/toolbar/toolbar_look.h"

#include <QWidget>

#include <functional>

namespace inkvale {

class AnimatedColor;

// The colours of one row as it should look now.
struct MenuRowStyle {
    QColor panel; // the panel under the row
    QColor fill;
    QColor icon;
    QColor label;
    int weight = 400;
};

// A full-width row of a pop-up menu: a 16-pixel icon, 10 pixels, a label at 13 pixels, inside 12
// pixels of padding left and right and 8 above and below, on a rounded background that eases over
// 150 ms. What the row looks like in each state, and what a press does, is its subclass's.
class MenuRow : public QWidget {
    Q_OBJECT
public:
    MenuRow(ToolbarIcon icon, const QString& label, QWidget* parent);
    ~MenuRow() override;

    QString label() const { return m_label; }
    ToolbarIcon icon() const { return m_icon; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    virtual MenuRowStyle style() const = 0;
    // Called when a look-changing input changed.
    void restyle();

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont labelFont(int weight) const;

    ToolbarIcon m_icon;
    QString m_label;
    bool m_hovered = false;
    AnimatedColor* m_fill = nullptr;
};

// A column of rows, the content of a menu panel.
QWidget* menuColumn(const QList<QWidget*>& rows);

} // namespace inkvale
