#pragma once

#include "platform/global_hotkey_facility.h"

#include <QHash>
#include <QSet>

namespace inkvale {

// Two facilities as one: the hotkeys of some actions (by GlobalHotkey::name) go to `wide`, every
// other to `near`. Under Wayland the portal binds the shortcuts that must work whatever has the
// keyboard, while the X11 grabs take those that are wanted only while the overlay has it, where
// they work as well and cost the desktop no new binding each time the overlay comes into use.
class RoutedGlobalHotkeys : public GlobalHotkeyFacility {
public:
    RoutedGlobalHotkeys(GlobalHotkeyFacility& wide, GlobalHotkeyFacility& near, QSet<QString> wideActions);

    QCoro::Task<> registerHotkey(GlobalHotkey hotkey) override;
    QCoro::Task<> unregisterHotkey(QString id) override;
    void setPressedHandler(std::function<void(const QString& id)> handler) override;
    bool bindsSets() const override { return true; }
    QCoro::Task<HotkeyRefusals> registerHotkeySet(QList<GlobalHotkey> hotkeys) override;
    void releaseAll() override;

private:
    QCoro::Task<> registerPart(GlobalHotkeyFacility& facility, QList<GlobalHotkey> part, HotkeyRefusals& refusals);
    GlobalHotkeyFacility& facilityFor(const GlobalHotkey& hotkey) {
        return m_wideActions.contains(hotkey.name) ? m_wide : m_near;
    }

    GlobalHotkeyFacility& m_wide;
    GlobalHotkeyFacility& m_near;
    QSet<QString> m_wideActions;
    QHash<QString, GlobalHotkeyFacility*> m_holder; // hotkey id -> the facility that took it
};

} // namespace inkvale
