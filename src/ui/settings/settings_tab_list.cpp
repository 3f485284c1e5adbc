/*
 * Builds a scrolling column of checkable buttons from a list of labels and lets setSelected()
 * decide which one is checked. A click first moves the check there and then reports the index to
 * the callback; a call to setSelected() from outside reports nothing. The buttons belong to the
 * column widget, which the scroll area owns, so the stored pointers are not deleted here.
 */
#include "ui/settings/settings_tab_list.h"

#include "ui/settings/section_card.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace inkvale {

namespace {

class TabEntry : public QAbstractButton {
public:
    TabEntry(const QString& label, const SettingsLook& look, QWidget* parent)
        : QAbstractButton(parent), m_look(look) {
        setText(label);
        setCheckable(true);
        // A click on the checked entry unchecks it at first; setSelected(), called from the click
        // handler, checks it again.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        // Repaints the entry when the pointer enters or leaves, which the underMouse() test in
        // paintEvent() needs.
        setAttribute(Qt::WA_Hover);
    }
    void setLook(const SettingsLook& look) {
        m_look = look;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(8, 2, -8, -2);
        p.setPen(Qt::NoPen);
        if (isChecked())
            p.setBrush(m_look.accentAt(0.15));
        else if (underMouse())
            p.setBrush(m_look.hoverFill());
        else
            p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 8, 8);
        p.setFont(settingsFont(13, isChecked() ? 600 : 500));
        p.setPen(isChecked() ? m_look.accentColor() : m_look.grey());
        p.drawText(box.adjusted(12, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    SettingsLook m_look;
};

} // namespace

SettingsTabList::SettingsTabList(const QStringList& labels, int selected, std::function<void(int)> onPicked,
                                 const SettingsLook& look, QWidget* parent)
    : QScrollArea(parent), m_look(look) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // The panel paints the column's shade beneath.
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(2);
    for (int i = 0; i < labels.size(); ++i) {
        auto* entry = new TabEntry(labels[i], look, column);
        entry->setObjectName(labels[i]);
        connect(entry, &QAbstractButton::clicked, this, [this, i, onPicked] {
            setSelected(i);
            if (onPicked)
                onPicked(i);
        });
        layout->addWidget(entry);
        m_entries.append(entry);
    }
    layout->addStretch(1);
    setWidget(column);
    // Comes after setWidget(), as ensureWidgetVisible() works on descendants of the scroll area's
    // widget.
    setSelected(selected);
}

void SettingsTabList::setSelected(int index) {
    // An index outside the list unchecks all entries and scrolls nowhere.
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries[i]->setChecked(i == index);
    if (index >= 0 && index < m_entries.size())
        ensureWidgetVisible(m_entries[index], 0, 0);
}

void SettingsTabList::setLook(const SettingsLook& look) {
    m_look = look;
    // The cast below holds because the constructor fills m_entries with TabEntry objects alone.
    for (auto* entry : m_entries)
        static_cast<TabEntry*>(entry)->setLook(look);
    viewport()->update();
    update();
}

QAbstractButton* SettingsTabList::entry(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index] : nullptr;
}

} // namespace inkvale
