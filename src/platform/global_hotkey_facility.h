#pragma once

#include "base/key_combo.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace inkvale {

// One system-wide key combination as handed to the desktop.
struct GlobalHotkey {
    QString id; // fresh for every registration
    Key key;
    QList<KeyModifier> modifiers;
    // What it does: a stable name (the action's id) and words for a person, for desktops that
    // list a program's shortcuts and remember the user's own choice of keys for each.
    QString name;
    QString description;
};

// The desktop's answer to a set of hotkeys: why it refused each one it did not take, by id.
using HotkeyRefusals = QHash<QString, QString>;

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

    // A desktop that binds a program's shortcuts as one set (a portal session takes its list
    // once) is handed each registration run's hotkeys together, through registerHotkeySet.
    virtual bool bindsSets() const { return false; }
    // Registers the hotkeys; answers those the desktop did not take. Throws PlatformError when
    // the desktop could not be asked at all.
    virtual QCoro::Task<HotkeyRefusals> registerHotkeySet(QList<GlobalHotkey> hotkeys);

    // One line for the Shortcuts tab about what this desktop's shortcuts cannot do; empty when
    // they work everywhere.
    virtual QString limitation() const { return {}; }

    // Lets go of every registration at once, for a program on its way out: an instance taking
    // over can register the same combinations straight away.
    virtual void releaseAll() {}
};

} // namespace inkvale
