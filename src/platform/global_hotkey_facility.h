#pragma once

#include "base/key_combo.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace inkvale {

// One system-wide key combination as handed to the desktop.
struct GlobalHotkey {
    QString id; // fresh for every registration
    Key key;
    QList<KeyModifier> modifiers;
};

// The desktop's system-wide hotkeys: a registered combination calls back whichever window has
// the keyboard focus. One implementation per kind of desktop; tests use the fake.
class GlobalHotkeyFacility {
public:
    virtual ~GlobalHotkeyFacility() = default;

    // Throws PlatformError when the desktop refuses the combination (another program holds it).
    virtual QCoro::Task<> registerHotkey(GlobalHotkey hotkey) = 0;
    // Errors are possible; callers may ignore them.
    virtual QCoro::Task<> unregisterHotkey(QString id) = 0;
    // Called with the hotkey's id each time its combination is pressed. Set once, not per
    // registration, so no callable crosses an awaited call.
    virtual void setPressedHandler(std::function<void(const QString& id)> handler) = 0;
};

} // namespace inkvale
