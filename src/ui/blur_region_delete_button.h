#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace inkvale {

// The round red button above a selected privacy region that deletes it. The widget is larger
// than the circle by its shadow; only the circle takes the pointer.
class BlurRegionDeleteButton : public QWidget {
public:
    static constexpr QRgb fill = 0xFFF44336;

    explicit BlurRegionDeleteButton(QWidget* parent);

    // Places the button over a region (canvas coordinates).
    void placeOver(const QRectF& region);
    // The circle in the parent's coordinates.
    QRectF circle() const;

    std::function<void()> onPressed;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isOnCircle(QPointF at) const;

    QPointF m_circleOffset; // the circle's top-left inside the widget
    bool m_pressed = false;
};

} // namespace inkvale
