#pragma once

#include "ui/settings/settings_look.h"

#include <QWidget>

#include <functional>

namespace inkvale {

class SettingsSwitch;

// One on/off preference: its title (size 12) over a grey description (size 10) on the left, a
// switch on the right. Flipping the switch calls onChanged with the new value at once.
class SettingToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingToggleRow(const QString& title, const QString& description, bool on,
                     std::function<void(bool)> onChanged, const SettingsLook& look, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    SettingsSwitch* toggle() const { return m_switch; }
    bool isOn() const;

private:
    QString m_title;
    SettingsSwitch* m_switch;
};

} // namespace inkvale
