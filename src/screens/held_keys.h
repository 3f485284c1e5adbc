#pragma once

#include <QSet>
#include <QString>
#include <Qt>

namespace inkvale {

// The keys down at one moment, as the hold-to-interact check sees them: the modifiers, and the
// names of every other key that is down.
struct HeldKeys {
    bool meta = false;
    bool control = false;
    bool alt = false;
    bool shift = false;
    QSet<QString> names;
};

// The upper-case name of a key for matching held keys, as the shortcut recorder writes it
// (shortcutKeyName): "ESC", "A", "F5", "PGDOWN"; "1" for "!" typed with Shift. Empty for keys
// with no label.
QString heldKeyName(int qtKey, Qt::KeyboardModifiers modifiers = {});

// Whether every part of a combination ("Ctrl+Alt", "Ctrl+K") is down. Modifier words are
// satisfied by either the left or the right key; an empty combination is never held.
bool isKeyComboHeld(const QString& combo, const HeldKeys& held);

} // namespace inkvale
