#pragma once

#include "models/blur_region.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace inkvale {

class PrivacyMaskPainter;

// One privacy region on the canvas: its mask fill and, while selected, a blue border with eight
// resize handles. A tap selects it; a selected region can be dragged by its body and resized by
// its handles. The widget covers the handles' frame (the region grown by a few pixels); a press
// there that is neither on the body nor on a handle is left to the canvas below.
class InteractiveBlurWidget : public QWidget {
public:
    static constexpr QRgb selectionBlue = 0xFF2196F3;

    // The mask painter is shared by every region of the canvas and outlives its widgets.
    InteractiveBlurWidget(const BlurRegion& region, PrivacyMaskPainter& mask, QWidget* parent);

    void setRegion(const BlurRegion& region);
    void setSelected(bool selected);
    // When off, pointer input passes through to the canvas below (drawing over a region).
    void setInteractive(bool interactive);

    const BlurRegion& region() const { return m_region; }
    bool isSelected() const { return m_selected; }
    bool isInteractive() const { return m_interactive; }

    std::function<void()> onSelect;
    std::function<void(const EdgeRect&)> onRectChanged;
    std::function<void()> onEditStart;
    std::function<void()> onEditEnd;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Grip { none, body, handle };

    void place();
    Qt::CursorShape shapeAt(QPointF at) const;
    // The region's rectangle in this widget's coordinates.
    QRectF bodyRect() const;
    // Runs a callback; answers false when the callback removed this widget.
    bool report(const std::function<void()>& callback);
    void endDrag();

    BlurRegion m_region;
    PrivacyMaskPainter& m_mask;
    bool m_selected = false;
    bool m_interactive = true;

    Grip m_grip = Grip::none;
    int m_handleEdges = 0;
    bool m_dragging = false;
    QPointF m_pressGlobal;
    EdgeRect m_rectAtPress;
};

} // namespace inkvale
