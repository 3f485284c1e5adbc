// Keys are places on the keyboard: the keycode found for a key is the one at its US position
// whatever the layout prints there. Keymaps are compiled from the installed XKB data, so no X
// server is needed.
#include "platform/x11/x11_key_map.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <memory>

namespace inkvale::test {
namespace {

// Compiles XKB keymaps in memory and checks the lookup of keys by their place on the keyboard. The
// first two tests find a key's keycode in a compiled layout and then read back the symbol printed
// there, so the answer is checked both as a number and by what the layout shows. The last test
// compiles nothing: it feeds hand-made tables of keysyms per modifier to the mask lookup, and then
// masks to modifierState.
std::shared_ptr<xkb_keymap> compileKeymap(const char* rules, const char* layout) {
    // The flag keeps XKB_DEFAULT_* variables of the machine running the tests from changing the
    // result. The context may go at the end of this function because a keymap holds its own
    // reference to it.
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
    const xkb_rule_names names{rules, "pc105", layout, nullptr, nullptr};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A failed compile gives null here; xkb_keymap_unref ignores null, and the callers'
    // ASSERT_TRUE then stops the test.
    return std::shared_ptr<xkb_keymap>(keymap, [](xkb_keymap* k) { xkb_keymap_unref(k); });
}

// The character the keymap's first level prints on a key.
xkb_keysym_t printedOn(xkb_keymap* keymap, xcb_keycode_t keycode) {
    const xkb_keysym_t* syms = nullptr;
    // The zeros select the first layout and its unshifted level. A count of 0 leaves nothing to
    // read in syms, hence the check before syms[0].
    return xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms) > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

TEST(X11KeyMapTest, EveryKeyIsFoundOnAUsKeyboardAtItsLinuxKeycode) {
    const auto us = compileKeymap("evdev", "us");
    ASSERT_TRUE(us) << "the XKB data (xkb-data) is missing";
    for (Key key : allKeys()) {
        const QString name = keyComboText(key, {});
        // Two tables written apart (XKB names, Linux input codes) must agree on every key.
        EXPECT_EQ(keycodeInKeymap(us.get(), key), evdevKeycode(key)) << name.toStdString();
        // With no keymap to search, the lookup must still answer, with the evdev number.
        EXPECT_EQ(keycodeInKeymap(nullptr, key), evdevKeycode(key)) << name.toStdString();
    }
    // Spot checks of what a US keyboard prints there.
    EXPECT_EQ(printedOn(us.get(), evdevKeycode(Key::a)), xkb_keysym_t(XKB_KEY_a));
    EXPECT_EQ(printedOn(us.get(), evdevKeycode(Key::bracketLeft)), xkb_keysym_t(XKB_KEY_bracketleft));
    EXPECT_EQ(printedOn(us.get(), evdevKeycode(Key::digit0)), xkb_keysym_t(XKB_KEY_0));
    EXPECT_EQ(printedOn(us.get(), evdevKeycode(Key::f12)), xkb_keysym_t(XKB_KEY_F12));
    EXPECT_EQ(printedOn(us.get(), evdevKeycode(Key::backslash)), xkb_keysym_t(XKB_KEY_backslash));
}

TEST(X11KeyMapTest, OtherLayoutsKeepThePlaceNotTheCharacter) {
    struct Case {
        const char* rules;
        const char* layout;
        Key key;
        // Under the evdev rules this is the Linux input code plus 8: KEY_Z is 44, so Key::z is 52
        // on both "us" and "de", although "de" prints y there.
        xcb_keycode_t keycode;
        xkb_keysym_t printed;
    };
    const Case cases[] = {
        {"evdev", "us", Key::z, 52, XKB_KEY_z},
        {"evdev", "de", Key::z, 52, XKB_KEY_y},
        {"evdev", "de", Key::y, 29, XKB_KEY_z},
        {"evdev", "fr", Key::a, 38, XKB_KEY_q},
        {"evdev", "fr", Key::m, 58, XKB_KEY_comma},
        {"evdev", "fr", Key::digit1, 10, XKB_KEY_ampersand},
        // Older servers number keys otherwise: the keycode comes from the keymap, not a table.
        {"base", "us", Key::arrowUp, 98, XKB_KEY_Up},
        {"base", "us", Key::deleteKey, 107, XKB_KEY_Delete},
        {"base", "us", Key::a, 38, XKB_KEY_a},
    };
    for (const Case& c : cases) {
        const auto keymap = compileKeymap(c.rules, c.layout);
        ASSERT_TRUE(keymap) << c.rules << " " << c.layout;
        const auto keycode = keycodeInKeymap(keymap.get(), c.key);
        EXPECT_EQ(keycode, c.keycode) << c.rules << " " << c.layout << " " << xkbKeyName(c.key);
        // A missing keycode has already been reported above; this only keeps the empty optional
        // from being dereferenced, so the remaining cases still run.
        if (keycode) {
            EXPECT_EQ(printedOn(keymap.get(), *keycode), c.printed) << c.layout << " " << xkbKeyName(c.key);
        }
    }
}

TEST(X11KeyMapTest, ModifierMasksComeFromWhereTheKeysAre) {
    using Map = std::array<QList<uint32_t>, 8>; // Shift, Lock, Control, Mod1 .. Mod5
    struct Case {
        const char* name;
        // The slot number is the bit number of the mask: slot 3 is 1 << 3, which is
        // XCB_MOD_MASK_1.
        Map map;
        X11ModifierMasks masks;
    };
    // A modifier whose key is not found keeps its usual mask: Mod1 for alt, Mod4 for meta, Mod2
    // for numLock. So in "Alt before Meta" alt moves to Mod4 with its key, while meta, having no
    // Super key to follow, stays on Mod4 as well.
    const Case cases[] = {
        {"usual",
         {{{XKB_KEY_Shift_L},
           {XKB_KEY_Caps_Lock},
           {XKB_KEY_Control_L},
           {XKB_KEY_Alt_L, XKB_KEY_Meta_L},
           {XKB_KEY_Num_Lock},
           {},
           {XKB_KEY_Super_L, XKB_KEY_Super_R, XKB_KEY_Hyper_L},
           {XKB_KEY_ISO_Level3_Shift}}},
         {XCB_MOD_MASK_1, XCB_MOD_MASK_4, XCB_MOD_MASK_2}},
        {"moved about",
         {{{}, {}, {}, {XKB_KEY_Num_Lock}, {XKB_KEY_Super_R}, {XKB_KEY_Alt_R}, {}, {}}},
         {XCB_MOD_MASK_3, XCB_MOD_MASK_2, XCB_MOD_MASK_1}},
        {"Alt before Meta, wherever they are",
         {{{}, {}, {}, {XKB_KEY_Meta_L}, {}, {}, {XKB_KEY_Alt_L}, {}}},
         {XCB_MOD_MASK_4, XCB_MOD_MASK_4, XCB_MOD_MASK_2}},
        {"Meta alone stands for Alt",
         {{{}, {}, {}, {}, {}, {XKB_KEY_Meta_R}, {}, {}}},
         {XCB_MOD_MASK_3, XCB_MOD_MASK_4, XCB_MOD_MASK_2}},
        {"only Mod1 to Mod5 count",
         {{{XKB_KEY_Alt_L}, {XKB_KEY_Num_Lock}, {XKB_KEY_Super_L}, {}, {}, {}, {}, {}}},
         {XCB_MOD_MASK_1, XCB_MOD_MASK_4, XCB_MOD_MASK_2}},
        {"empty map", {}, {XCB_MOD_MASK_1, XCB_MOD_MASK_4, XCB_MOD_MASK_2}},
    };
    for (const Case& c : cases) {
        const X11ModifierMasks masks = modifierMasksFromKeysyms(c.map);
        EXPECT_EQ(masks.alt, c.masks.alt) << c.name;
        EXPECT_EQ(masks.meta, c.masks.meta) << c.name;
        EXPECT_EQ(masks.numLock, c.masks.numLock) << c.name;
    }

    // Alt and meta differ from their usual masks here, so a fixed Mod1 or Mod4 inside
    // modifierState would show.
    const X11ModifierMasks moved{XCB_MOD_MASK_3, XCB_MOD_MASK_5, XCB_MOD_MASK_2};
    using M = KeyModifier;
    EXPECT_EQ(modifierState({M::control, M::shift}, moved), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    // The repeated alt sets the same bit again: 0x20 | 0x80 is 0xA0, where adding the masks up
    // would give 0xC0.
    EXPECT_EQ(modifierState({M::alt, M::meta, M::alt}, moved), XCB_MOD_MASK_3 | XCB_MOD_MASK_5);
    EXPECT_EQ(modifierState({}, moved), 0);
}

} // namespace
} // namespace inkvale::test
