#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QRgb>

#include <optional>

namespace inkvale {

// A round colour button. A chosen one wears a thicker border in `markColor` and a check mark
// that stays readable on it (black on light colours, white on dark ones); a label (a palette
// slot's number) is drawn bold in the same readable colour.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatch(QRgb color, int diameter, QWidget* parent = nullptr);

    QRgb color() const { return m_color; }
    void setChosen(bool chosen, QColor markColor);
    bool isChosen() const { return m_chosen; }
    void setLabel(const QString& label);
    // A faint outline so that near-white swatches show on a light card.
    void setOutline(QColor outline);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb m_color;
    int m_diameter;
    bool m_chosen = false;
    QColor m_markColor;
    QColor m_outline;
    QString m_label;
};

} // namespace inkvale
