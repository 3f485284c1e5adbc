/*
 * Paints a rounded rainbow bar with a centred eyedropper and label, and turns a left press and a
 * release over the bar into one call of the callback. The size hint and the painting both measure
 * with the same label font, so the room asked for matches the text drawn. The press only sets a
 * flag; the release needs that flag, clears it and then decides whether the tap counts.
 */
#include "ui/toolbar/more_colors_bar.h"

#include "ui/toolbar/toolbar_icons.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace inkvale {

namespace {
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int iconSize = 14;
constexpr int iconGap = 8;
constexpr qreal cornerRadius = 6;
// Red, orange, yellow, green, blue and purple, evenly spaced.
constexpr std::array<QRgb, 6> rainbow{0xFFF44336, 0xFFFF9800, 0xFFFFEB3B, 0xFF4CAF50, 0xFF2196F3, 0xFF9C27B0};
const QString label = QStringLiteral("More Colors");
} // namespace

MoreColorsBar::MoreColorsBar(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QFont MoreColorsBar::labelFont() const {
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    return f;
}

QSize MoreColorsBar::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    const int content = std::max(iconSize, metrics.height());
    return QSize(2 * horizontalPadding + iconSize + iconGap + metrics.horizontalAdvance(label),
                 2 * verticalPadding + content);
}

void MoreColorsBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), 0);
    // Stops fall at 0, 0.2, 0.4 and so on up to 1. Without the cast, the integer division would
    // give 0 for all but the last.
    for (size_t i = 0; i < rainbow.size(); ++i)
        gradient.setColorAt(qreal(i) / (rainbow.size() - 1), QColor::fromRgb(rainbow[i]));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(rect(), cornerRadius, cornerRadius);

    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int contentWidth = iconSize + iconGap + metrics.horizontalAdvance(label);
    // Icon, gap and label are centred as one block: a bar 200 wide with a 70-pixel label has 92
    // pixels of content, so it starts at 54.
    const qreal left = (width() - contentWidth) / 2.0;
    const qreal middle = height() / 2.0;
    p.drawPixmap(QPointF(left, middle - iconSize / 2.0),
                 toolbarIconPixmap(ToolbarIcon::eyedropper, Qt::white, iconSize, devicePixelRatioF()));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(left + iconSize + iconGap, 0, metrics.horizontalAdvance(label) + 1, height()),
               Qt::AlignLeft | Qt::AlignVCenter, label);
}

void MoreColorsBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    event->accept();
}

void MoreColorsBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    event->accept();
    // Qt keeps sending the mouse to the pressed widget, so a release can arrive from outside the
    // bar; that cancels the tap.
    if (!rect().contains(event->position().toPoint()))
        return;
    // A copy: the tap closes the panel this bar lives in.
    if (auto onTap = m_onTap)
        onTap();
}

} // namespace inkvale
