/*
 * Draws a row of equal buttons with one highlight behind the selected one. The control paints the
 * background and the highlight, and the child buttons then paint their icon and label over it,
 * which is why the highlight can move across button borders. A click only reports its index; the
 * selection is fixed at construction, so the owner builds a new control and passes the earlier
 * index to get the slide.
 */
#include "ui/settings/segmented_control.h"

#include "ui/settings/section_card.h"

#include <QHBoxLayout>
#include <QPainter>

namespace inkvale {

namespace {

class SegmentButton : public QAbstractButton {
public:
    SegmentButton(SegmentedControl::Option option, bool selected, SegmentedControl::Style style,
                  const SettingsLook& look, QWidget* parent)
        : QAbstractButton(parent), m_option(std::move(option)), m_selected(selected), m_style(style),
          m_look(look) {
        setText(m_option.label);
        setObjectName(m_option.label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The same 3 pixel inset as in highlightRect(), so that the hover box and the highlight
        // cover the same area.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        p.setPen(Qt::NoPen);
        // The selected option's highlight is the control's, so that it can slide.
        if (!m_selected && underMouse()) {
            p.setBrush(m_look.hoverFill());
            p.drawRoundedRect(box, 7, 7);
        }
        const QColor color = m_selected ? m_look.accentColor() : m_look.grey();
        QFont font = settingsFont(12, m_selected ? 700 : 500);
        // Measured with the font that is drawn, because the bold label of the selected option is
        // wider.
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        const int iconSize = 16;
        // Centres icon, gap and label as one block. In a button 100 wide with a label of 40, the
        // block is 16 + 6 + 40 = 62, so the icon starts at 19 and the label at 41.
        const qreal left = (width() - (iconSize + 6 + textWidth)) / 2.0;
        p.drawPixmap(QPointF(left, (height() - iconSize) / 2.0),
                     settingsIconPixmap(m_option.icon, color, iconSize, devicePixelRatioF()));
        p.setFont(font);
        p.setPen(color);
        // The box is 2 pixels wider than measured, as slack against cutting off the last letter.
        p.drawText(QRectF(left + iconSize + 6, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
    }

private:
    SegmentedControl::Option m_option;
    bool m_selected;
    SegmentedControl::Style m_style;
    SettingsLook m_look;
};

} // namespace

SegmentedControl::SegmentedControl(QList<Option> options, int selected, Style style,
                                   std::function<void(int)> onPicked, const SettingsLook& look,
                                   QWidget* parent, std::optional<int> shownBefore)
    : QWidget(parent), m_selected(selected), m_style(style), m_look(look) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new SegmentButton(options[i], i == selected, style, look, this);
        // Each button keeps its own copy of the function and its index. Clicking the option that
        // is already selected is reported too.
        connect(button, &QAbstractButton::clicked, this, [onPicked, i] {
            if (onPicked)
                onPicked(i);
        });
        row->addWidget(button, 1);
        m_buttons.append(button);
    }
    // Slides only between two different, existing options. The range test also protects
    // highlightRect(), which uses m_from as an index without checking it.
    if (shownBefore && *shownBefore != selected && *shownBefore >= 0 && *shownBefore < options.size()) {
        m_from = shownBefore;
        m_slide.setStartValue(0.0);
        m_slide.setEndValue(1.0);
        m_slide.setDuration(animationMs);
        m_slide.setEasingCurve(QEasingCurve::OutCubic);
        // The running value is not stored; each step just asks for a repaint, and highlightRect()
        // reads the value then.
        connect(&m_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_slide.start();
    }
}

QRectF SegmentedControl::highlightRect() const {
    // Reads the geometry on each call, since the buttons have not been laid out yet when the
    // constructor starts the slide.
    auto boxOf = [this](int i) { return QRectF(m_buttons[i]->geometry()).adjusted(3, 3, -3, -3); };
    // With no valid selection the empty rectangle makes paintEvent stop after the background.
    if (m_selected < 0 || m_selected >= m_buttons.size())
        return {};
    const QRectF to = boxOf(m_selected);
    if (!m_from || m_slide.state() != QAbstractAnimation::Running)
        return to;
    const QRectF from = boxOf(*m_from);
    const qreal t = m_slide.currentValue().toReal();
    // Moves and resizes in a straight line between the boxes: from x = 5 to x = 105, a value of
    // 0.25 gives x = 30.
    return QRectF(from.topLeft() + (to.topLeft() - from.topLeft()) * t,
                  from.size() + (to.size() - from.size()) * t);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_style == Style::tinted ? QPen(m_look.line(), 1) : QPen(Qt::NoPen));
    p.setBrush(m_style == Style::raised ? m_look.segmentGroove() : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    const QRectF box = highlightRect();
    if (box.isEmpty())
        return;
    p.setPen(Qt::NoPen);
    if (m_style == Style::raised) {
        p.setBrush(SettingsLook::withAlpha(0xFF000000, m_look.dark ? 0.35 : 0.08));
        // The shadow is the same box one pixel lower. It has to be drawn first, so that the option
        // covers all but its lower edge.
        p.drawRoundedRect(box.translated(0, 1), 7, 7);
        p.setBrush(m_look.raisedOption());
    } else {
        p.setBrush(m_look.accentAt(0.2));
    }
    p.drawRoundedRect(box, 7, 7);
}

} // namespace inkvale
