/*
 * Builds rows that pair a title and a description with a switch, and cards made of such rows. A
 * row passes the user's flip to its callback and stores nothing itself. makeToggleCard connects
 * that callback to a setter of SettingsState through member pointers, so a new preference needs
 * just a table entry.
 */
#include "ui/settings/setting_toggle_row.h"

#include "models/settings_state.h"
#include "ui/settings/section_card.h"
#include "ui/settings/settings_switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace inkvale {

SettingToggleRow::SettingToggleRow(const QString& title, const QString& description, bool on,
                                   std::function<void(bool)> onChanged, const SettingsLook& look,
                                   QWidget* parent)
    : QWidget(parent), m_title(title), m_switch(new SettingsSwitch(look, false, this)) {
    setObjectName(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsLabel(title, 12, 400, look.text()));
    texts->addWidget(settingsNote(description, look));
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // Shows the stored value; this makes no clicked signal, so nothing is written back while the
    // page is built.
    m_switch->setChecked(on);
    // clicked, not toggled: only the user's flip is a change to store.
    connect(m_switch, &SettingsSwitch::clicked, this, [onChanged = std::move(onChanged)](bool checked) {
        if (onChanged)
            onChanged(checked);
    });
}

bool SettingToggleRow::isOn() const {
    return m_switch->isChecked();
}

// The table is only read during this call, since texts, value and setter are copied out of it. The
// settings are captured by reference and must outlive the card.
SectionCard* makeToggleCard(std::span<const BoolSettingRow> rows, SettingsState& settings,
                            const SettingsLook& look) {
    auto* card = new SectionCard(look);
    for (const BoolSettingRow& row : rows)
        card->addRow(new SettingToggleRow(
            QString::fromUtf8(row.title), QString::fromUtf8(row.description), settings.values().*row.field,
            [&settings, setter = row.setter](bool on) { (settings.*setter)(on); }, look));
    return card;
}

} // namespace inkvale
