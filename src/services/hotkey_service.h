#pragma once

#include "models/shortcut_refusals.h"
#include "platform/global_hotkey_facility.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace inkvale {

class SettingsState;
struct ShortcutConfig;

// What each shortcut action id runs.
using HotkeyActionTable = QMap<QString, std::function<void()>>;

// Turns the configured shortcuts into system-wide hotkeys: one registration per shortcut that
// has a combination, an operation and a main key. A pressed hotkey runs its action's operation.
//
// Calls are meant to run one at a time. Should one start while a registration run waits for the
// desktop anyway, the older run takes back what it was registering and stops, so the newer call
// decides (an unregistration while leaving leaves nothing registered behind its back).
class HotkeyService {
public:
    // Registers the shortcuts of the actions in its table and no others. Alone on the facility
    // it takes the facility's presses itself; when several services share it (sharedRefusals
    // given: one Shortcuts tab for all), their owner hands each press to handlePressed().
    HotkeyService(GlobalHotkeyFacility& facility, HotkeyActionTable actions,
                  ShortcutRefusals* sharedRefusals = nullptr);
    // Takes the pressed handler back from the facility. Keep the service alive while one of its
    // runs waits (the runs touch it when they resume).
    ~HotkeyService();
    HotkeyService(const HotkeyService&) = delete;
    HotkeyService& operator=(const HotkeyService&) = delete;

    void setSettings(const SettingsState* settings);
    // Replaces every registration with those of the current shortcut list. A combination the
    // desktop refuses is logged and skipped.
    QCoro::Task<> registerHotkeys();
    // Removes every registration; errors are ignored and the list ends empty in any case.
    QCoro::Task<> unregisterHotkeys();
    const QList<GlobalHotkey>& registeredHotkeys() const { return m_registered; }
    // The combinations the desktop refused at their last registration, and why. Kept while the
    // hotkeys are unregistered; each registration judges every shortcut again.
    // Runs the press's action when the id is one of ours; true then.
    bool handlePressed(const QString& id);
    const ShortcutRefusals& refusals() const { return *m_refusals; }
    ShortcutRefusals& refusals() { return *m_refusals; }

private:
    QCoro::Task<> releaseAll();
    // The hotkey to register for the shortcut, if it is this service's and has a combination.
    std::optional<GlobalHotkey> hotkeyFor(const ShortcutConfig& shortcut);
    // Records the desktop's answer (an empty refusal: registered).
    void judge(const ShortcutConfig& shortcut, const GlobalHotkey& hotkey, const QString& refusal);
    QCoro::Task<> registerAsSet(quint64 run, QList<ShortcutConfig> shortcuts);

    GlobalHotkeyFacility& m_facility;
    HotkeyActionTable m_actions;
    const SettingsState* m_settings = nullptr;
    QList<GlobalHotkey> m_registered;
    QHash<QString, QString> m_actionOfHotkey; // hotkey id -> action id, for m_registered
    quint64 m_runs = 0;                       // registration and unregistration calls started
    ShortcutRefusals m_ownRefusals;
    ShortcutRefusals* m_refusals;
    bool m_ownsPresses;
};

} // namespace inkvale
