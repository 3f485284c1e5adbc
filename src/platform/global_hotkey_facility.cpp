/*
 * Awaits each registration in list order and collects failures by id, so one refusal doesn't stop
 * the rest.
 */
#include "platform/global_hotkey_facility.h"

#include <exception>

namespace inkvale {

QCoro::Task<HotkeyRefusals> GlobalHotkeyFacility::registerHotkeySet(QList<GlobalHotkey> hotkeys) {
    HotkeyRefusals refusals;
    for (const GlobalHotkey& hotkey : hotkeys) {
        try {
            co_await registerHotkey(hotkey);
        } catch (const std::exception& e) {
            // Insert replaces, so a repeated id keeps its last message.
            refusals.insert(hotkey.id, QString::fromUtf8(e.what()));
        }
    }
    co_return refusals;
}

} // namespace inkvale
