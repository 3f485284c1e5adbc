#pragma once

#include "models/edge_rect.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace inkvale {

// The layer over the whole window on which the user drags out the rectangle of a region
// screenshot. It dims the desktop, leaves the rectangle being dragged undimmed with its size
// above it, and reports the finished rectangle or a cancellation; it captures nothing itself.
class RegionSelectionOverlay : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void()> onCancel;
        std::function<void(EdgeRect)> onRegionSelected;
        std::function<void(bool)> onSelectingChanged;
    };

    // A rectangle is usable when both sides are longer than this (logical pixels).
    static constexpr double minimumSide = 5.0;
    // A press that moves no further than this is a tap, which cancels.
    static constexpr double tapSlop = 2.0;

    explicit RegionSelectionOverlay(Inputs inputs, QWidget* parent = nullptr);

    // The rectangle spanned by the drag, whatever its direction; none before a drag.
    std::optional<EdgeRect> selection() const;
    // "300 x 200" for a selection of 300.7 by 200.2.
    static QString sizeLabel(const EdgeRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setPoints(std::optional<QPointF> start, std::optional<QPointF> end);

    Inputs m_inputs;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    std::optional<QPointF> m_start;
    std::optional<QPointF> m_end;
};

} // namespace inkvale
