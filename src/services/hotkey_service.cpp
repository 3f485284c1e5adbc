#include "services/hotkey_service.h"

namespace inkvale {

HotkeyService::HotkeyService(GlobalHotkeyFacility& facility, HotkeyActionTable actions)
    : m_facility(facility), m_actions(std::move(actions)) {}

void HotkeyService::setSettings(const SettingsState* settings) {
    m_settings = settings;
}

QCoro::Task<> HotkeyService::registerHotkeys() {
    co_return;
}

QCoro::Task<> HotkeyService::unregisterHotkeys() {
    m_registered.clear();
    co_return;
}

} // namespace inkvale
