#pragma once

#include <QPointF>
#include <QString>
#include <QSvgRenderer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace inkvale {

// The toolbar's grip: a rounded square with the logo. Dragging it moves the toolbar, a tap
// collapses or expands it. It reports gestures in the coordinates of its toolbar's parent (the
// overlay window), which are those of the toolbar's position, and changes nothing itself.
class ToolbarHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int squareSize = 36;
    static constexpr int margin = 2;
    static constexpr int extent = squareSize + 2 * margin; // along the toolbar's main axis
    static constexpr int cornerRadius = 10;
    static constexpr int logoSize = 19;
    static constexpr int animationMs = 200;
    // A press that moves less than this is a tap: a hand resting on a mouse jitters a little.
    static constexpr int dragThreshold = 4;

    struct Callbacks {
        std::function<void(QPointF)> onDragStart;
        std::function<void(QPointF)> onDragUpdate;
        std::function<void()> onDragEnd;
        std::function<void()> onTap;
    };

    explicit ToolbarHandle(QWidget* parent = nullptr);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    void setLogoSvg(const QString& svg);
    // Expanded turns the logo half a turn; the turn animates.
    void setExpanded(bool expanded);
    // The toolbar is being dragged: the background shows as while hovered.
    void setDragging(bool dragging);

    bool isHovered() const { return m_hovered; }
    bool isDragging() const { return m_dragging; }
    double logoTurn() const { return m_turn; }         // degrees
    double backgroundLevel() const { return m_level; } // 0 transparent, 1 the hover fill

    QSize sizeHint() const override { return {extent, extent}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateBackground();
    QPointF inToolbarParent(const QPointF& globalPosition) const;

    Callbacks m_callbacks;
    QSvgRenderer m_logo;
    QString m_logoSvg;
    bool m_hovered = false;
    bool m_dragging = false;
    bool m_expanded = true;
    double m_turn = 180;
    double m_level = 0;
    QVariantAnimation m_turnAnimation;
    QVariantAnimation m_levelAnimation;
    std::optional<QPointF> m_pressGlobal;
    bool m_pressIsDrag = false;
};

} // namespace inkvale
