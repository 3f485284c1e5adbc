#pragma once

#include <QWidget>

#include <functional>

namespace inkvale {

// "More Colors" under the presets: a rainbow bar with an eyedropper that opens the colour-picker
// dialog. A tap (press and release on the bar) runs onTap.
class MoreColorsBar : public QWidget {
    Q_OBJECT
public:
    explicit MoreColorsBar(std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;

    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace inkvale
