#pragma once

#include "ui/settings/settings_look.h"

#include <QWidget>

#include <functional>
#include <span>

namespace inkvale {

class SectionCard;
class SettingsState;
class SettingsSwitch;
struct Settings;

// One on/off preference: its title (size 12) over a grey description (size 10) on the left, a
// switch on the right. Flipping the switch calls onChanged with the new value at once.
class SettingToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingToggleRow(const QString& title, const QString& description, bool on,
                     std::function<void(bool)> onChanged, const SettingsLook& look,
                     QWidget* parent = nullptr);

    QString title() const { return m_title; }
    SettingsSwitch* toggle() const { return m_switch; }
    bool isOn() const;

private:
    QString m_title;
    SettingsSwitch* m_switch;
};

// One on/off preference as a tab lists it: the texts, the value it shows and the setter it calls.
struct BoolSettingRow {
    const char* title;
    const char* description;
    bool Settings::*field;
    void (SettingsState::*setter)(bool);
};

// A card with one toggle row per entry, each writing through its setter at once.
SectionCard* makeToggleCard(std::span<const BoolSettingRow> rows, SettingsState& settings,
                            const SettingsLook& look);

} // namespace inkvale
