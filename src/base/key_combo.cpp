/*
 * Translates between shortcut text and the Key and KeyModifier enums, in both directions. Reading
 * splits the text at "+" and tries each piece first as a modifier, then as a key; writing starts
 * from a fixed modifier order and ends with the key's name. Both use namedKeys, while letters,
 * digits and function keys are computed from their offset in the enum, so those runs in Key must
 * stay contiguous and in order.
 */
#include "base/key_combo.h"

#include <QHash>

#include <array>
#include <utility>

namespace inkvale {
namespace {

// The name each key is written with, and the other name it is read by. Letters, digits and
// function keys go by their character or number.
struct KeyNames {
    Key key;
    const char* name;
    const char* alias = nullptr;
};

// Names must be upper case, as tokens are upper-cased before the lookup. Keep the 18 equal to the
// number of rows: a spare entry would be Key::a with a null name and would enter the token table
// under the empty text.
constexpr std::array<KeyNames, 18> namedKeys{{
    {Key::escape, "ESC", "ESCAPE"},
    {Key::enter, "ENTER", "RETURN"},
    {Key::tab, "TAB"},
    {Key::space, "SPACE"},
    {Key::backspace, "BACKSPACE"},
    {Key::deleteKey, "DELETE"},
    {Key::arrowUp, "UP"},
    {Key::arrowDown, "DOWN"},
    {Key::arrowLeft, "LEFT"},
    {Key::arrowRight, "RIGHT"},
    {Key::bracketLeft, "[", "BRACKETLEFT"},
    {Key::bracketRight, "]", "BRACKETRIGHT"},
    {Key::minus, "-", "MINUS"},
    {Key::equal, "=", "EQUAL"},
    {Key::comma, ",", "COMMA"},
    {Key::period, ".", "PERIOD"},
    {Key::slash, "/", "SLASH"},
    {Key::backslash, "\\", "BACKSLASH"},
}};

const QHash<QString, Key>& keysByToken() {
    static const QHash<QString, Key> table = [] {
        QHash<QString, Key> t;
        for (const KeyNames& k : namedKeys) {
            t.insert(QString::fromLatin1(k.name), k.key);
            if (k.alias)
                t.insert(QString::fromLatin1(k.alias), k.key);
        }
        for (int n = 1; n <= 12; ++n)
            t.insert(QStringLiteral("F%1").arg(n), Key(int(Key::f1) + n - 1));
        return t;
    }();
    return table;
}

QString keyName(Key key) {
    if (key >= Key::a && key <= Key::z)
        return QChar(u'A' + (int(key) - int(Key::a)));
    if (key >= Key::digit0 && key <= Key::digit9)
        return QChar(u'0' + (int(key) - int(Key::digit0)));
    if (key >= Key::f1 && key <= Key::f12)
        return QStringLiteral("F%1").arg(int(key) - int(Key::f1) + 1);
    for (const KeyNames& k : namedKeys) {
        if (k.key == key)
            return QString::fromLatin1(k.name);
    }
    return {};
}

} // namespace

const QList<Key>& allKeys() {
    static const QList<Key> keys = [] {
        QList<Key> all;
        // The bounds are the first and last members of Key, so a key declared after f12 would be
        // left out until this end moves.
        for (int k = int(Key::a); k <= int(Key::f12); ++k)
            all.append(Key(k));
        return all;
    }();
    return keys;
}

std::optional<Key> stringToKey(const QString& token) {
    const QString upper = token.toUpper();
    // "Z" becomes a + 25 without a table; a single character such as "[" falls through to the
    // lookup below.
    if (upper.size() == 1) {
        const char16_t c = upper.front().unicode();
        if (c >= u'A' && c <= u'Z')
            return Key(int(Key::a) + (c - u'A'));
        if (c >= u'0' && c <= u'9')
            return Key(int(Key::digit0) + (c - u'0'));
    }
    const auto it = keysByToken().constFind(upper);
    if (it == keysByToken().constEnd())
        return std::nullopt;
    return *it;
}

std::optional<KeyModifier> keyModifierFromToken(const QString& token) {
    static const QHash<QString, KeyModifier> modifiers{
        {QStringLiteral("CMD"), KeyModifier::meta},        {QStringLiteral("COMMAND"), KeyModifier::meta},
        {QStringLiteral("META"), KeyModifier::meta},       {QStringLiteral("CTRL"), KeyModifier::control},
        {QStringLiteral("CONTROL"), KeyModifier::control}, {QStringLiteral("OPT"), KeyModifier::alt},
        {QStringLiteral("ALT"), KeyModifier::alt},         {QStringLiteral("OPTION"), KeyModifier::alt},
        {QStringLiteral("SHIFT"), KeyModifier::shift},
    };
    // The token is not upper-cased here: "ctrl" finds nothing, so callers normalise first, as
    // parseKeyCombo does.
    const auto it = modifiers.constFind(token);
    if (it == modifiers.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<ParsedKeyCombo> parseKeyCombo(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    std::optional<Key> key;
    QList<KeyModifier> modifiers;
    // "z + ctrl" gives z with control, since a modifier leaves key alone. "Z+Foo" gives none,
    // because Foo overwrites z with nothing, and so does "Z+", whose empty last piece names no
    // key.
    for (const QString& piece : text.split(u'+')) {
        const QString token = piece.trimmed().toUpper();
        if (const auto modifier = keyModifierFromToken(token))
            modifiers.append(*modifier);
        else
            key = stringToKey(token); // the last one decides, even when it names no key
    }
    if (!key)
        return std::nullopt;
    return ParsedKeyCombo{*key, std::move(modifiers)};
}

QString keyComboText(Key key, const QList<KeyModifier>& modifiers) {
    static const std::array<std::pair<KeyModifier, const char*>, 4> order{{
        {KeyModifier::meta, "Cmd"},
        {KeyModifier::control, "Ctrl"},
        {KeyModifier::alt, "Opt"},
        {KeyModifier::shift, "Shift"},
    }};
    QStringList parts;
    // Walking the fixed order instead of the argument both sorts and removes repeats: shift,
    // control, shift with z gives "Ctrl+Shift+Z". These names are also tokens that parseKeyCombo
    // accepts, so the text can be read back.
    for (const auto& [modifier, name] : order) {
        if (modifiers.contains(modifier))
            parts.append(QString::fromLatin1(name));
    }
    parts.append(keyName(key));
    return parts.join(u'+');
}

} // namespace inkvale
