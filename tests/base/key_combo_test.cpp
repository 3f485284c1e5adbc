// Reading key combinations: tokens, case and spaces, modifiers, the last main key, and the keys
// that have no name in the table.
#include "base/key_combo.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace inkvale {

// A combination prints as the recorder would write it, with every modifier as parsed.
void PrintTo(const ParsedKeyCombo& c, std::ostream* os) {
    // Each modifier is written together with the key A, as in "Ctrl+A", and the last two
    // characters are cut off to leave "Ctrl". Going one by one keeps the parsed order and any
    // repeats, which one call with the whole list would sort and fold.
    QStringList mods;
    for (KeyModifier m : c.modifiers)
        mods.append(keyComboText(Key::a, {m}).chopped(2));
    *os << keyComboText(c.key, {}).toStdString() << " with [" << mods.join(u',').toStdString() << "]";
}

namespace test {
namespace {

using M = KeyModifier;

// One input with the combination it must give; nullopt stands for text that yields none.
struct ParseCase {
    const char* text;
    std::optional<ParsedKeyCombo> expected;
};

TEST(KeyComboTest, ParsesTheCombinationsTheSettingsHold) {
    // Modifiers are expected in the order of the text, repeats included, and may follow the main
    // key. Spaces and tabs around a token are dropped. The last token that is not a modifier
    // decides: HOME is no known key, so "Ctrl+A+HOME" gives nothing instead of falling back to A,
    // and the empty token after the last plus in "Ctrl+A+" does the same.
    const ParseCase cases[] = {
        {"Ctrl+Shift+Z", ParsedKeyCombo{Key::z, {M::control, M::shift}}},
        {"ctrl+shift+z", ParsedKeyCombo{Key::z, {M::control, M::shift}}},
        {" Shift +  Ctrl\t+ z ", ParsedKeyCombo{Key::z, {M::shift, M::control}}},
        {"Z+Ctrl", ParsedKeyCombo{Key::z, {M::control}}},
        {"m", ParsedKeyCombo{Key::m, {}}},
        {"CMD+OPT+K", ParsedKeyCombo{Key::k, {M::meta, M::alt}}},
        {"CONTROL+OPTION+ESCAPE", ParsedKeyCombo{Key::escape, {M::control, M::alt}}},
        {"Command+Meta+Alt+F12", ParsedKeyCombo{Key::f12, {M::meta, M::meta, M::alt}}},
        {"Ctrl+Ctrl+Return", ParsedKeyCombo{Key::enter, {M::control, M::control}}},
        // Several main keys: the last one counts.
        {"Ctrl+A+B", ParsedKeyCombo{Key::b, {M::control}}},
        {"Shift+\\", ParsedKeyCombo{Key::backslash, {M::shift}}},
        {"Opt+-", ParsedKeyCombo{Key::minus, {M::alt}}},
        // No usable main key.
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"Ctrl+Alt", std::nullopt},
        {"Ctrl+A+HOME", std::nullopt},
        {"Ctrl++", std::nullopt},
        {"Ctrl+A+", std::nullopt},
        {"Shift+F13", std::nullopt},
        {"Ctrl+Page Down", std::nullopt},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parseKeyCombo(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(KeyComboTest, NamesEveryKeyOfTheTableAndNothingElse) {
    const std::pair<const char*, Key> named[] = {
        {"a", Key::a},
        {"Z", Key::z},
        {"0", Key::digit0},
        {"9", Key::digit9},
        {"esc", Key::escape},
        {"Escape", Key::escape},
        {"ENTER", Key::enter},
        {"return", Key::enter},
        {"TAB", Key::tab},
        {"space", Key::space},
        {"BACKSPACE", Key::backspace},
        {"delete", Key::deleteKey},
        {"UP", Key::arrowUp},
        {"down", Key::arrowDown},
        {"Left", Key::arrowLeft},
        {"RIGHT", Key::arrowRight},
        {"[", Key::bracketLeft},
        {"BracketLeft", Key::bracketLeft},
        {"]", Key::bracketRight},
        {"BRACKETRIGHT", Key::bracketRight},
        {"-", Key::minus},
        {"minus", Key::minus},
        {"=", Key::equal},
        {"EQUAL", Key::equal},
        {",", Key::comma},
        {"comma", Key::comma},
        {".", Key::period},
        {"PERIOD", Key::period},
        {"/", Key::slash},
        {"SLASH", Key::slash},
        {"\\", Key::backslash},
        {"backslash", Key::backslash},
        {"f1", Key::f1},
        {"F10", Key::f10},
        {"F12", Key::f12},
    };
    for (const auto& [token, key] : named)
        EXPECT_EQ(stringToKey(QString::fromUtf8(token)), key) << token;

    // Here spaces are not trimmed, so " A" fails although the combination parser accepts padded
    // tokens. Function keys run from F1 to F12 without leading zeros, modifier names are no keys,
    // and letters outside ASCII, such as the full-width z, must not be folded into a plain one.
    const char* unnamed[] = {"",  "F0", "F13", "F01", "HOME", "END", "INSERT", "PAGEUP", "KP_1", "AA",
                             "+", "'",  "`",   ";",   "ß",    "ｚ",  "é",      " A",     "CTRL"};
    for (const char* token : unnamed)
        EXPECT_EQ(stringToKey(QString::fromUtf8(token)), std::nullopt) << token;
}

TEST(KeyComboTest, WrittenTextReadsBackAsTheSameCombination) {
    // The modifiers go in as shift, alt, control, meta and are read back as meta, control, alt,
    // shift, which shows that the writer puts them in an order of its own whatever order it is
    // given.
    const QList<KeyModifier> all{M::shift, M::alt, M::control, M::meta};
    for (Key key : allKeys()) {
        const QString text = keyComboText(key, all);
        EXPECT_EQ(parseKeyCombo(text), (ParsedKeyCombo{key, {M::meta, M::control, M::alt, M::shift}}))
            << text.toStdString();
        EXPECT_EQ(parseKeyCombo(keyComboText(key, {})), (ParsedKeyCombo{key, {}})) << text.toStdString();
    }
    // A modifier given twice is written once.
    EXPECT_EQ(keyComboText(Key::z, {M::shift, M::control, M::shift}), QStringLiteral("Ctrl+Shift+Z"));
    EXPECT_EQ(keyComboText(Key::escape, {M::alt, M::meta}), QStringLiteral("Cmd+Opt+ESC"));
    EXPECT_EQ(keyComboText(Key::f5, {}), QStringLiteral("F5"));
}

} // namespace
} // namespace test
} // namespace inkvale
