#pragma once

#include "platform/global_hotkey_facility.h"

namespace inkvale {

// Placeholder: records registrations; tests press combinations by hand.
class FakeGlobalHotkeyFacility : public GlobalHotkeyFacility {
public:
    QCoro::Task<> registerHotkey(GlobalHotkey hotkey) override {
        registered.append(hotkey);
        co_return;
    }
    QCoro::Task<> unregisterHotkey(QString id) override {
        registered.removeIf([&](const GlobalHotkey& h) { return h.id == id; });
        co_return;
    }
    void setPressedHandler(std::function<void(const QString& id)> handler) override { pressed = std::move(handler); }

    QList<GlobalHotkey> registered;
    std::function<void(const QString& id)> pressed;
};

} // namespace inkvale
