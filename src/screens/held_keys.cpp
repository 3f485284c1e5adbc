/*
 * Matches a written combination against a snapshot of the keys that are down, part by part, and
 * gives up at the first part that is missing. Other keys may be down too: "Ctrl+K" still counts as
 * held with Shift pressed.
 */
#include "screens/held_keys.h"

#include "base/key_combo.h"
#include "models/shortcut_keys.h"

#include <QStringList>

namespace inkvale {

QString heldKeyName(int qtKey, Qt::KeyboardModifiers modifiers) {
    // The recorder names keys the same way, so what it writes is what is matched here.
    return shortcutKeyName(qtKey, modifiers);
}

bool isKeyComboHeld(const QString& combo, const HeldKeys& held) {
    const QStringList parts = combo.split(QLatin1Char('+'));
    if (combo.isEmpty() || parts.isEmpty())
        return false;
    for (const QString& raw : parts) {
        // " k" becomes "K", so the names in the held set must be upper case to match.
        const QString part = raw.trimmed().toUpper();
        bool satisfied = held.names.contains(part);
        // For a modifier word the flag replaces the result of the name lookup.
        if (const auto modifier = keyModifierFromToken(part)) {
            switch (*modifier) {
            case KeyModifier::meta:
                satisfied = held.meta;
                break;
            case KeyModifier::control:
                satisfied = held.control;
                break;
            case KeyModifier::alt:
                satisfied = held.alt;
                break;
            case KeyModifier::shift:
                satisfied = held.shift;
                break;
            }
        }
        if (!satisfied)
            return false;
    }
    return true;
}

} // namespace inkvale
