/*
 * Paints one preset as a dot and a label over a wash that fades in or out. setCurrent decides
 * whether the row is the current one and starts the fade only when that flips; the wash follows
 * the transition, while the label's weight and colour switch at once. A left press is handed to
 * onPicked, and the row does not change its own state.
 */
#include "ui/toolbar/stroke_width_preset_row.h"

#include "ui/toolbar/width_dot.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace inkvale {

namespace {
constexpr int padding = 8;
constexpr int dotArea = 24;
constexpr int labelGap = 12;
constexpr qreal cornerRadius = 6;
} // namespace

StrokeWidthPresetRow::StrokeWidthPresetRow(const StrokeWidthPreset& preset, const ToolbarLook& look,
                                           std::function<void()> onPicked, QWidget* parent)
    : QWidget(parent), m_preset(preset), m_look(look), m_onPicked(std::move(onPicked)), m_transition(this) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed once, which works because sizeHint measures the heavier font whether or
    // not the row is current.
    setFixedHeight(sizeHint().height());
}

QFont StrokeWidthPresetRow::labelFont() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(m_current ? QFont::DemiBold : QFont::Normal);
    return f;
}

QSize StrokeWidthPresetRow::sizeHint() const {
    QFont bold = labelFont();
    bold.setWeight(QFont::DemiBold); // room for the label when it is highlighted
    const QFontMetrics metrics(bold);
    // Besides the label the width takes 16 + 24 + 12 = 52 pixels. The height is 40 unless the font
    // is taller than the dot's area.
    return QSize(2 * padding + dotArea + labelGap +
                     metrics.horizontalAdvance(QString::fromUtf8(m_preset.label)),
                 2 * padding + std::max(dotArea, metrics.height()));
}

void StrokeWidthPresetRow::setCurrent(double width, QRgb color) {
    const bool current = isCurrentStrokeWidth(m_preset.width, width);
    if (current != m_current) {
        m_current = current;
        m_transition.restart();
    }
    // A new colour needs no fade, only the repaint.
    m_color = color;
    update();
}

void StrokeWidthPresetRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_transition.progress();
    // One progress value serves both directions: a quarter of the way through, the new row has
    // 0.25 of the wash and the old one still has 0.75.
    const qreal wash = m_current ? t : 1 - t;
    if (wash > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_look.accentAt(0.15 * wash));
        p.drawRoundedRect(rect(), cornerRadius, cornerRadius);
    }
    // The dot is centred in its 24-pixel area, at x = 8 + 12 = 20, so dots of different sizes line
    // up and the labels all start at 44.
    const QPointF dotCenter(padding + dotArea / 2.0, height() / 2.0);
    paintWidthDot(p, dotCenter, strokeWidthPresetDotDiameter(m_preset.width), m_color);

    p.setFont(labelFont());
    p.setPen(m_current ? QColor::fromRgb(m_look.accent) : m_look.rowLabelColor());
    p.drawText(QRectF(padding + dotArea + labelGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(m_preset.label));
}

void StrokeWidthPresetRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    // A copy: picking closes the panel this row lives in.
    if (auto onPicked = m_onPicked)
        onPicked();
}

} // namespace inkvale
