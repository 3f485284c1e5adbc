/*
 * Supplies the text styles and containers from which the settings pages are put together. Fonts
 * and labels are built on one another, from settingsFont through settingsLabel to the heading and
 * the note, so a change in the lower ones reaches them all. SectionCard stacks rows and paints the
 * box behind them, and titledPart makes a row that can be handed to addRow.
 */
#include "ui/settings/section_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace inkvale {

QFont settingsFont(int pixelSize, int weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    // Qt accepts weights from 1 to 1000, so values outside are pulled to the nearest end.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    return f;
}

QLabel* settingsLabel(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(settingsFont(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* settingsHeading(const QString& text, const SettingsLook& look, QWidget* parent) {
    return settingsLabel(text, 12, 600, look.text(), parent);
}

QLabel* settingsNote(const QString& text, const SettingsLook& look, QWidget* parent) {
    auto* label = settingsLabel(text, 10, 400, look.grey(), parent);
    label->setWordWrap(true);
    return label;
}

namespace {

class Divider : public QWidget {
public:
    Divider(QColor color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

} // namespace

SectionCard::SectionCard(const SettingsLook& look, QWidget* parent)
    : QWidget(parent), m_look(look), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 4, 0, 4);
    m_layout->setSpacing(0);
}

// Takes over the row as a child of the card. Dividers are not counted: three rows put five widgets
// into the layout while rowCount() gives 3.
void SectionCard::addRow(QWidget* row) {
    if (m_rows > 0)
        m_layout->addWidget(new Divider(m_look.line(), this));
    row->setParent(this);
    m_layout->addWidget(row);
    ++m_rows;
}

void SectionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_look.cardBorder(), 1));
    p.setBrush(m_look.cardBackground());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// The result has no parent, so the caller must place it in a layout or a card. A null control
// leaves just the texts, and a null trailing gives them the full width.
QWidget* titledPart(const QString& title, const QString& note, QWidget* control, const SettingsLook& look,
                    QWidget* trailing) {
    auto* part = new QWidget;
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsLabel(title, 12, 500, look.text()));
    texts->addWidget(settingsNote(note, look));
    head->addLayout(texts, 1);
    if (trailing)
        head->addWidget(trailing, 0, Qt::AlignTop);
    // Until now the labels and the trailing widget sat in layouts without an owner; joining the
    // part's own layout makes them its children.
    column->addLayout(head);
    if (control) {
        column->addSpacing(8);
        column->addWidget(control);
    }
    return part;
}

} // namespace inkvale
