#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace inkvale {

// Physical keys a global shortcut can use: the key at that place on a US keyboard, whatever
// the active layout prints on it.
enum class Key {
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
    escape, enter, tab, space, backspace, deleteKey,
    arrowUp, arrowDown, arrowLeft, arrowRight,
    bracketLeft, bracketRight, minus, equal, comma, period, slash, backslash,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

enum class KeyModifier { meta, control, alt, shift };

// A key combination as read from its text ("Ctrl+Shift+Z"): the main key and the modifiers in
// the order they were written (a modifier written twice is listed twice).
struct ParsedKeyCombo {
    Key key;
    QList<KeyModifier> modifiers;
    friend bool operator==(const ParsedKeyCombo&, const ParsedKeyCombo&) = default;
};

// Placeholder: implemented with the hotkey service.
std::optional<ParsedKeyCombo> parseKeyCombo(const QString& text);
std::optional<Key> stringToKey(const QString& token);

} // namespace inkvale
