#pragma once

#include "platform/global_hotkey_facility.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace inkvale {

class SettingsState;

// What each shortcut action id runs.
using HotkeyActionTable = QMap<QString, std::function<void()>>;

// Placeholder: turns the configured shortcuts into system-wide hotkeys.
class HotkeyService {
public:
    HotkeyService(GlobalHotkeyFacility& facility, HotkeyActionTable actions);

    void setSettings(const SettingsState* settings);
    QCoro::Task<> registerHotkeys();
    QCoro::Task<> unregisterHotkeys();
    const QList<GlobalHotkey>& registeredHotkeys() const { return m_registered; }

private:
    GlobalHotkeyFacility& m_facility;
    HotkeyActionTable m_actions;
    const SettingsState* m_settings = nullptr;
    QList<GlobalHotkey> m_registered;
};

} // namespace inkvale
