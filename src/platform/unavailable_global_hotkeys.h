#pragma once

#include "platform/global_hotkey_facility.h"
#include "platform/platform_error.h"

namespace inkvale {

// For a desktop that offers no system-wide hotkeys to us (a Wayland session without X11):
// every registration is refused with a reason the log can show.
class UnavailableGlobalHotkeys : public GlobalHotkeyFacility {
public:
    QCoro::Task<> registerHotkey(GlobalHotkey) override {
        throw PlatformError(
            QStringLiteral("this desktop offers no global shortcuts (they need an X11 session)"));
        co_return;
    }
    QCoro::Task<> unregisterHotkey(QString) override { co_return; }
    void setPressedHandler(std::function<void(const QString& id)>) override {}
};

} // namespace inkvale
