// How key presses become shortcut text, and that the text the recorder writes is what the
// hotkeys register and what the hold-to-interact check matches.
#include "base/key_combo.h"
#include "models/shortcut_keys.h"
#include "screens/held_keys.h"

#include <gtest/gtest.h>

namespace inkvale {
namespace {

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto alt = Qt::AltModifier;
constexpr auto meta = Qt::MetaModifier;

TEST(ShortcutKeysTest, KeyPressesAreWrittenModifiersFirstInTheRecordersOrder) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    };
    const Case cases[] = {
        {Qt::Key_Z, ctrl | shift, "Ctrl+Shift+Z"},
        {Qt::Key_K, shift | alt | ctrl | meta, "Cmd+Ctrl+Opt+Shift+K"}, // whatever order they came in
        {Qt::Key_Escape, {}, "ESC"},
        {Qt::Key_Backspace, {}, "BACKSPACE"},
        {Qt::Key_Return, ctrl, "Ctrl+ENTER"},
        {Qt::Key_Backtab, shift, "Shift+TAB"},
        {Qt::Key_BracketLeft, {}, "["},
        {Qt::Key_F12, alt, "Opt+F12"},
        {Qt::Key_Home, {}, "HOME"}, // kept, though no hotkey can use it
        {Qt::Key_PageDown, {}, "PGDOWN"},
        {Qt::Key_Exclam, shift, "Shift+1"}, // the key, not what Shift makes of it
        {Qt::Key_BraceLeft, ctrl | shift, "Ctrl+Shift+["},
        {Qt::Key_Question, shift, "Shift+/"},
        {Qt::Key_Plus, {}, "PLUS"},      // a key that types "+" without Shift
        {Qt::Key_Control, ctrl, "Ctrl"}, // a modifier adds no key of its own
        {Qt::Key_unknown, {}, ""},       // nothing to record
        {Qt::Key_unknown, ctrl, "Ctrl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatShortcutKeyEvent(c.key, c.modifiers), QString::fromLatin1(c.expected)) << c.expected;
}

TEST(ShortcutKeysTest, ModifiersAloneAreWrittenInTheRecordersOrder) {
    EXPECT_EQ(modifierComboText(alt | ctrl), "Ctrl+Opt");
    EXPECT_EQ(modifierComboText(shift | meta), "Cmd+Shift");
    EXPECT_EQ(modifierComboText(ctrl), "Ctrl");
    EXPECT_EQ(modifierComboText({}), "");
}

// Every key a hotkey can use, pressed on a US keyboard (also with Shift, which changes what Qt
// reports for symbols), is recorded as text that registers that very key with those modifiers
// and that the hold-to-interact check finds held while those keys are down.
TEST(ShortcutKeysTest, RecordedTextRegistersAndHoldsThePressedKey) {
    struct Press {
        int qtKey;
        Key key;
    };
    QList<Press> presses;
    for (int i = 0; i < 26; ++i)
        presses.append({Qt::Key_A + i, Key(int(Key::a) + i)});
    for (int i = 0; i < 10; ++i)
        presses.append({Qt::Key_0 + i, Key(int(Key::digit0) + i)});
    for (int i = 0; i < 12; ++i)
        presses.append({Qt::Key_F1 + i, Key(int(Key::f1) + i)});
    presses.append({
        {Qt::Key_Escape, Key::escape},
        {Qt::Key_Return, Key::enter},
        {Qt::Key_Tab, Key::tab},
        {Qt::Key_Space, Key::space},
        {Qt::Key_Backspace, Key::backspace},
        {Qt::Key_Delete, Key::deleteKey},
        {Qt::Key_Up, Key::arrowUp},
        {Qt::Key_Down, Key::arrowDown},
        {Qt::Key_Left, Key::arrowLeft},
        {Qt::Key_Right, Key::arrowRight},
        {Qt::Key_BracketLeft, Key::bracketLeft},
        {Qt::Key_BracketRight, Key::bracketRight},
        {Qt::Key_Minus, Key::minus},
        {Qt::Key_Equal, Key::equal},
        {Qt::Key_Comma, Key::comma},
        {Qt::Key_Period, Key::period},
        {Qt::Key_Slash, Key::slash},
        {Qt::Key_Backslash, Key::backslash},
    });
    QSet<Key> covered;
    for (const Press& p : std::as_const(presses))
        covered.insert(p.key);
    EXPECT_EQ(covered.size(), allKeys().size()) << "every key of the hotkey table is pressed";

    // What Qt reports for the same keys with Shift down.
    presses.append({
        {Qt::Key_Exclam, Key::digit1},
        {Qt::Key_ParenRight, Key::digit0},
        {Qt::Key_BraceLeft, Key::bracketLeft},
        {Qt::Key_BraceRight, Key::bracketRight},
        {Qt::Key_Underscore, Key::minus},
        {Qt::Key_Plus, Key::equal},
        {Qt::Key_Less, Key::comma},
        {Qt::Key_Greater, Key::period},
        {Qt::Key_Question, Key::slash},
        {Qt::Key_Bar, Key::backslash},
        {Qt::Key_Backtab, Key::tab},
    });

    const Qt::KeyboardModifiers modifierSets[] = {{}, ctrl | alt, shift, meta | shift};
    for (const Press& p : std::as_const(presses)) {
        for (const Qt::KeyboardModifiers modifiers : modifierSets) {
            const bool shiftedSymbol = shortcutKeyName(p.qtKey, {}) != shortcutKeyName(p.qtKey, shift);
            if (shiftedSymbol && !modifiers.testFlag(Qt::ShiftModifier))
                continue; // Qt reports these only with Shift down
            if (p.qtKey == int(Qt::Key_Backtab) && !modifiers.testFlag(Qt::ShiftModifier))
                continue;
            const QString text = formatShortcutKeyEvent(p.qtKey, modifiers);
            const auto parsed = parseKeyCombo(text);
            ASSERT_TRUE(parsed) << text.toStdString();
            EXPECT_EQ(parsed->key, p.key) << text.toStdString();
            QList<KeyModifier> expected;
            if (modifiers.testFlag(Qt::MetaModifier))
                expected.append(KeyModifier::meta);
            if (modifiers.testFlag(Qt::ControlModifier))
                expected.append(KeyModifier::control);
            if (modifiers.testFlag(Qt::AltModifier))
                expected.append(KeyModifier::alt);
            if (modifiers.testFlag(Qt::ShiftModifier))
                expected.append(KeyModifier::shift);
            EXPECT_EQ(parsed->modifiers, expected) << text.toStdString();

            HeldKeys held{.meta = modifiers.testFlag(Qt::MetaModifier),
                          .control = modifiers.testFlag(Qt::ControlModifier),
                          .alt = modifiers.testFlag(Qt::AltModifier),
                          .shift = modifiers.testFlag(Qt::ShiftModifier),
                          .names = {heldKeyName(p.qtKey, modifiers)}};
            EXPECT_TRUE(isKeyComboHeld(text, held)) << text.toStdString();
        }
    }
}

TEST(ShortcutKeysTest, ModifiersRecordedAloneAreHeldOnlyWithAllOfThem) {
    const QString text = modifierComboText(ctrl | alt);
    EXPECT_FALSE(parseKeyCombo(text)); // never a hotkey
    EXPECT_TRUE(isKeyComboHeld(text, HeldKeys{.control = true, .alt = true}));
    EXPECT_FALSE(isKeyComboHeld(text, HeldKeys{.control = true}));
    EXPECT_TRUE(isKeyComboHeld(modifierComboText(meta), HeldKeys{.meta = true}));
}

TEST(ShortcutKeysTest, SameKeyComboIgnoresHowTheCombinationIsWritten) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Ctrl+Shift+Z", "shift + ctrl + z", true},
        {"Ctrl+Alt", "Opt+Control", true},
        {"Cmd+K", "Meta+k", true},
        {"Ctrl+ESC", "Control+Escape", true}, // two names of one key
        {"Ctrl+[", "Ctrl+BracketLeft", true},
        {"Ctrl+Ctrl+Z", "Ctrl+Z", true},
        {"Ctrl+HOME", "ctrl+home", true}, // not a hotkey key, still the same text
        {"Ctrl+Z", "Ctrl+Shift+Z", false},
        {"Ctrl+Z", "Ctrl+Y", false},
        {"Ctrl+Alt", "Ctrl+Alt+K", false},
        {"m", "M", true},
        {"", "", false}, // no combination is no conflict
        {"Ctrl+Z", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameKeyCombo(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same)
            << c.a << " / " << c.b;
        EXPECT_EQ(sameKeyCombo(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), c.same)
            << c.b << " / " << c.a;
    }
}

} // namespace
} // namespace inkvale
