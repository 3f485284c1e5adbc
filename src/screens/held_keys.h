#pragma once

#include <QSet>
#include <QString>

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

// The upper-case name of a key for matching held keys: "ESC", "ENTER", "TAB", "SPACE",
// "BACKSPACE", "DELETE", "UP", "DOWN", "LEFT", "RIGHT", otherwise the key's own label in upper
// case ("A", "5", "F5", "[", "PGDOWN"). Empty for keys with no label.
QString heldKeyName(int qtKey);

// Whether every part of a combination ("Ctrl+Alt", "Ctrl+K") is down. Modifier words are
// satisfied by either the left or the right key; an empty combination is never held.
bool isKeyComboHeld(const QString& combo, const HeldKeys& held);

} // namespace inkvale
