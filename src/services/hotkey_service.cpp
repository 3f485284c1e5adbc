#include "services/hotkey_service.h"

#include "base/log.h"
#include "models/settings_state.h"

#include <QUuid>

#include <exception>
#include <utility>

namespace inkvale {

HotkeyService::HotkeyService(GlobalHotkeyFacility& facility, HotkeyActionTable actions,
                             ShortcutRefusals* sharedRefusals)
    : m_facility(facility), m_actions(std::move(actions)),
      m_refusals(sharedRefusals ? sharedRefusals : &m_ownRefusals), m_ownsPresses(!sharedRefusals) {
    if (m_ownsPresses)
        m_facility.setPressedHandler([this](const QString& id) { handlePressed(id); });
}

HotkeyService::~HotkeyService() {
    if (m_ownsPresses)
        m_facility.setPressedHandler({});
}

void HotkeyService::setSettings(const SettingsState* settings) {
    m_settings = settings;
}

QCoro::Task<> HotkeyService::registerHotkeys() {
    const quint64 run = ++m_runs;
    co_await releaseAll();
    if (run != m_runs || !m_settings)
        co_return;
    // A copy: the list may be replaced while a registration is awaited.
    const QList<ShortcutConfig> shortcuts = m_settings->values().shortcuts;
    if (m_facility.bindsSets()) {
        co_await registerAsSet(run, shortcuts);
        co_return;
    }
    for (const ShortcutConfig& shortcut : shortcuts) {
        const std::optional<GlobalHotkey> hotkey = hotkeyFor(shortcut);
        if (!hotkey)
            continue;
        bool registered = false;
        QString refusal;
        try {
            co_await m_facility.registerHotkey(*hotkey);
            registered = true;
        } catch (const std::exception& e) {
            refusal = QString::fromUtf8(e.what());
        }
        if (run != m_runs) {
            // Another run or an unregistration started while we waited, and could not see this
            // one: take it back and leave the rest to that newer call.
            if (registered) {
                try {
                    co_await m_facility.unregisterHotkey(hotkey->id);
                } catch (...) {
                }
            }
            co_return;
        }
        judge(shortcut, *hotkey, registered ? QString() : refusal);
    }
}

std::optional<GlobalHotkey> HotkeyService::hotkeyFor(const ShortcutConfig& shortcut) {
    if (!m_actions.contains(shortcut.action))
        return std::nullopt; // another service's, or none's: its refusal is not ours to judge
    const auto combo = shortcut.keyCombo.isEmpty() || !m_actions.value(shortcut.action)
                           ? std::nullopt
                           : parseKeyCombo(shortcut.keyCombo);
    if (!combo) {
        m_refusals->forget(shortcut.action); // nothing to register, so nothing refused
        return std::nullopt;
    }
    return GlobalHotkey{QUuid::createUuid().toString(QUuid::WithoutBraces), combo->key, combo->modifiers,
                        shortcut.action, shortcut.displayName};
}

void HotkeyService::judge(const ShortcutConfig& shortcut, const GlobalHotkey& hotkey, const QString& refusal) {
    if (refusal.isEmpty()) {
        m_registered.append(hotkey);
        m_actionOfHotkey.insert(hotkey.id, shortcut.action);
        m_refusals->forget(shortcut.action);
        return;
    }
    logLine(QStringLiteral("Failed to register shortcut for ") + shortcut.action + QStringLiteral(": ") + refusal);
    m_refusals->refuse(shortcut.action, shortcut.keyCombo, refusal);
}

QCoro::Task<> HotkeyService::registerAsSet(quint64 run, QList<ShortcutConfig> shortcuts) {
    QList<ShortcutConfig> wanted;
    QList<GlobalHotkey> hotkeys;
    for (const ShortcutConfig& shortcut : shortcuts) {
        if (const std::optional<GlobalHotkey> hotkey = hotkeyFor(shortcut)) {
            wanted.append(shortcut);
            hotkeys.append(*hotkey);
        }
    }
    if (hotkeys.isEmpty())
        co_return;
    HotkeyRefusals refusals;
    QString failure;
    try {
        refusals = co_await m_facility.registerHotkeySet(hotkeys);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (run != m_runs) {
        // As above: a newer call decides; what this one registered goes back.
        for (const GlobalHotkey& hotkey : std::as_const(hotkeys)) {
            if (!failure.isEmpty() || refusals.contains(hotkey.id))
                continue;
            try {
                co_await m_facility.unregisterHotkey(hotkey.id);
            } catch (...) {
            }
        }
        co_return;
    }
    for (qsizetype i = 0; i < hotkeys.size(); ++i)
        judge(wanted[i], hotkeys[i], failure.isEmpty() ? refusals.value(hotkeys[i].id) : failure);
}

QCoro::Task<> HotkeyService::unregisterHotkeys() {
    ++m_runs;
    co_await releaseAll();
}

QCoro::Task<> HotkeyService::releaseAll() {
    // Taken out at once: from here on no press of these combinations runs anything, even while
    // the desktop is still releasing them, or if it fails to.
    const QList<GlobalHotkey> registered = std::exchange(m_registered, {});
    m_actionOfHotkey.clear();
    for (const GlobalHotkey& hotkey : registered) {
        try {
            co_await m_facility.unregisterHotkey(hotkey.id);
        } catch (...) {
        }
    }
}

bool HotkeyService::handlePressed(const QString& id) {
    const auto action = m_actionOfHotkey.constFind(id);
    if (action == m_actionOfHotkey.constEnd())
        return false;
    // A copy: the operation may change the settings and so start a new registration run.
    const std::function<void()> operation = m_actions.value(*action);
    if (operation)
        operation();
    return true;
}

} // namespace inkvale
