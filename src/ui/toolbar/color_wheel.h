#pragma once

#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QWidget>

namespace inkvale {

// Where things lie in the colour wheel: a hue ring 180 pixels across and 16 wide around a
// saturation-value square. Hue runs counter-clockwise from red at three o'clock; in the square
// saturation grows to the right and value upwards. Hue, saturation and value are 0..1.
struct ColorWheelGeometry {
    static constexpr qreal diameter = 180;
    static constexpr qreal ringWidth = 16;
    static constexpr qreal squareSide = 96; // inside the ring with room for the handles
    static constexpr qreal squareCornerRadius = 4;

    enum class Zone { none, ring, square };

    static QPointF center() { return {diameter / 2, diameter / 2}; }
    static qreal outerRadius() { return diameter / 2; }
    static qreal innerRadius() { return diameter / 2 - ringWidth; }
    static QRectF square();

    // What a press at p grabs. A few pixels of slack around each part, so a press on the edge
    // counts.
    static Zone zoneAt(QPointF p);
    static qreal hueAt(QPointF p);
    // Saturation and value at p, held to the square's edges while a drag leaves it.
    static QPointF saturationValueAt(QPointF p);
    static QPointF ringPoint(qreal hue);
    static QPointF squarePoint(qreal saturation, qreal value);
};

// The colour-picker dialog's wheel. Dragging on the ring turns the hue, dragging in the square
// picks saturation and value; there is no opacity. The hue is kept separately from the colour,
// so dragging through grey or black does not lose it.
class ColorWheel : public QWidget {
    Q_OBJECT
public:
    explicit ColorWheel(QRgb color, QWidget* parent = nullptr);

    QRgb color() const;
    // From outside (the hexadecimal field): moves the handles without announcing anything.
    void setColor(QRgb color);

    QSize sizeHint() const override;

signals:
    // The user moved a handle. Always opaque.
    void colorChanged(QRgb color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(QPointF p);

    qreal m_hue = 0;
    qreal m_saturation = 0;
    qreal m_value = 0;
    ColorWheelGeometry::Zone m_dragging = ColorWheelGeometry::Zone::none;
};

} // namespace inkvale
