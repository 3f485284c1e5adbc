#pragma once

#include "models/text_element.h"

#include <QPointF>
#include <QWidget>

#include <functional>

class QTimer;

namespace inkvale {

// One text element on the canvas. It sits with its top-left corner at the element's position
// and draws the text inside a transparent margin, which gives the pointer a little room around
// thin glyphs. A tap selects the element, a double tap opens it for editing, and a selected
// element can be dragged.
class InteractiveTextWidget : public QWidget {
public:
    // The transparent margin on every side of the text.
    static constexpr double padding = 4;

    InteractiveTextWidget(const TextElement& element, QWidget* parent);

    void setElement(const TextElement& element);
    void setSelected(bool selected);
    // When off, pointer input passes through to the canvas below.
    void setInteractive(bool interactive);

    const TextElement& element() const { return m_element; }
    bool isSelected() const { return m_selected; }
    bool isInteractive() const { return m_interactive; }

    // How long after a tap a second one still makes a double tap; the desktop's double-click
    // interval unless set.
    void setDoubleTapInterval(int milliseconds);

    std::function<void()> onSelect;
    std::function<void()> onEdit;
    std::function<void()> onEditStart;
    std::function<void()> onEditEnd;
    // The element's new position: where it was at the press plus the pointer's travel since.
    std::function<void(QPointF)> onMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void place();
    // Runs a callback; answers false when the callback removed this widget.
    bool report(const std::function<void()>& callback);
    void endDrag();

    TextElement m_element;
    bool m_selected = false;
    bool m_interactive = true;
    bool m_drawable = false;
    // Where the text starts inside the widget: the padding plus the position's fraction of a pixel.
    QPointF m_textOffset;

    QTimer* m_singleTapTimer;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_dragging = false;
    bool m_secondTap = false;
    QPointF m_pressGlobal;
    QPointF m_positionAtPress;
};

} // namespace inkvale
