#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace inkvale {

// Physical keys a global shortcut can use: the key at that place on a US keyboard, whatever
// the active layout prints on it.
// clang-format off
enum class Key {
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
    escape, enter, tab, space, backspace, deleteKey,
    arrowUp, arrowDown, arrowLeft, arrowRight,
    bracketLeft, bracketRight, minus, equal, comma, period, slash, backslash,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};
// clang-format on

// Every member of Key, in declaration order.
const QList<Key>& allKeys();

enum class KeyModifier { meta, control, alt, shift };

// A key combination as read from its text ("Ctrl+Shift+Z"): the main key and the modifiers in
// the order they were written (a modifier written twice is listed twice).
struct ParsedKeyCombo {
    Key key;
    QList<KeyModifier> modifiers;
    friend bool operator==(const ParsedKeyCombo&, const ParsedKeyCombo&) = default;
};

// Tokens are separated by "+", trimmed and compared in upper case; the last token that is not a
// modifier names the main key. None for the empty text, for modifiers alone ("Ctrl+Alt", the
// hold-to-interact combination) and when that last token names no key of the table.
std::optional<ParsedKeyCombo> parseKeyCombo(const QString& text);

// The key a token names ("Z", "ESC", "BRACKETLEFT", "F5"), in any case; none for anything else.
std::optional<Key> stringToKey(const QString& token);

// The modifier a trimmed, upper-case token names: "CMD", "COMMAND", "META"; "CTRL", "CONTROL";
// "OPT", "ALT", "OPTION"; "SHIFT".
std::optional<KeyModifier> keyModifierFromToken(const QString& token);

// The combination written as the shortcut recorder writes it: each modifier once, in the order
// "Cmd", "Ctrl", "Opt", "Shift", then the key's upper-case name ("Ctrl+Shift+Z", "Opt+ESC").
QString keyComboText(Key key, const QList<KeyModifier>& modifiers);

} // namespace inkvale
