#pragma once

#include <QString>
#include <Qt>

namespace inkvale {

// How keys pressed on the keyboard become the text of a shortcut. The recorder writes this
// text, the hotkey service reads it (parseKeyCombo) and the hold-to-interact check matches the
// keys that are down against it, so all three go through these few rules.

// The upper-case name of a key: "ESC", "ENTER", "TAB", "SPACE", "BACKSPACE", "DELETE", "UP",
// "DOWN", "LEFT", "RIGHT", otherwise the key's own label in upper case ("A", "5", "F5", "[",
// "HOME", "PGDOWN"). With Shift down, a symbol a US keyboard types with Shift is named after its
// key ("!" is "1", "{" is "["): the hotkeys name physical keys, and "Shift+!" would name none.
// "+" is "PLUS", since the name must not contain the separator. Empty for keys with no label.
QString shortcutKeyName(int qtKey, Qt::KeyboardModifiers modifiers = {});

// Meta (the Windows key, also as Super), Control, Alt and Shift.
bool isShortcutModifierKey(int qtKey);

// A key press as the recorder writes it: the modifiers down at that moment as "Cmd", "Ctrl",
// "Opt", "Shift" (always in this order), then, unless the key is itself a modifier or has no
// name, the key's name; joined by "+". "Ctrl+Shift+Z", "ESC", "Ctrl" (Ctrl and a nameless key).
QString formatShortcutKeyEvent(int qtKey, Qt::KeyboardModifiers modifiers);

// The modifiers alone, in the recorder's order: "Ctrl+Opt".
QString modifierComboText(Qt::KeyboardModifiers modifiers);

// Whether two combinations name the same keys, however they are written: case, spaces, the
// order of the modifiers and their other names ("Alt", "Opt") do not matter. An empty
// combination is never the same as anything, not even another empty one.
bool sameKeyCombo(const QString& a, const QString& b);

} // namespace inkvale
