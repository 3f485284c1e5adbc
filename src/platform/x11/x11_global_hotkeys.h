#pragma once

#include "platform/global_hotkey_facility.h"

namespace inkvale {

// Placeholder: key grabs on the root window.
class X11GlobalHotkeys : public GlobalHotkeyFacility {
public:
    QCoro::Task<> registerHotkey(GlobalHotkey) override { co_return; }
    QCoro::Task<> unregisterHotkey(QString) override { co_return; }
    void setPressedHandler(std::function<void(const QString& id)>) override {}
};

} // namespace inkvale
