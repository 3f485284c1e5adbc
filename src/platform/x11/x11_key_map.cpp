/*
 * Turns a physical key and a list of modifiers into the keycode and modifier state that an X key
 * grab takes. X11KeyboardMap::read asks the server for its XKB keymap and its core modifier table,
 * and later lookups work on that snapshot without further requests. A key leads through the table
 * of places to an XKB name, which the keymap resolves, or straight to the evdev number when there
 * is no keymap. The modifier table is boiled down to masks, with defaults for what it does not
 * show, so either source may fail without the other being lost.
 */
#include "platform/x11/x11_key_map.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <iterator>

namespace inkvale {
namespace {

struct KeyPlace {
    Key key;
    const char* xkbName;
    xcb_keycode_t evdev; // Linux input code + 8
};

// One row per member of Key, in its order.
constexpr KeyPlace places[] = {
    {Key::a, "AC01", 38},           {Key::b, "AB05", 56},           {Key::c, "AB03", 54},
    {Key::d, "AC03", 40},           {Key::e, "AD03", 26},           {Key::f, "AC04", 41},
    {Key::g, "AC05", 42},           {Key::h, "AC06", 43},           {Key::i, "AD08", 31},
    {Key::j, "AC07", 44},           {Key::k, "AC08", 45},           {Key::l, "AC09", 46},
    {Key::m, "AB07", 58},           {Key::n, "AB06", 57},           {Key::o, "AD09", 32},
    {Key::p, "AD10", 33},           {Key::q, "AD01", 24},           {Key::r, "AD04", 27},
    {Key::s, "AC02", 39},           {Key::t, "AD05", 28},           {Key::u, "AD07", 30},
    {Key::v, "AB04", 55},           {Key::w, "AD02", 25},           {Key::x, "AB02", 53},
    {Key::y, "AD06", 29},           {Key::z, "AB01", 52},           {Key::digit0, "AE10", 19},
    {Key::digit1, "AE01", 10},      {Key::digit2, "AE02", 11},      {Key::digit3, "AE03", 12},
    {Key::digit4, "AE04", 13},      {Key::digit5, "AE05", 14},      {Key::digit6, "AE06", 15},
    {Key::digit7, "AE07", 16},      {Key::digit8, "AE08", 17},      {Key::digit9, "AE09", 18},
    {Key::escape, "ESC", 9},        {Key::enter, "RTRN", 36},       {Key::tab, "TAB", 23},
    {Key::space, "SPCE", 65},       {Key::backspace, "BKSP", 22},   {Key::deleteKey, "DELE", 119},
    {Key::arrowUp, "UP", 111},      {Key::arrowDown, "DOWN", 116},  {Key::arrowLeft, "LEFT", 113},
    {Key::arrowRight, "RGHT", 114}, {Key::bracketLeft, "AD11", 34}, {Key::bracketRight, "AD12", 35},
    {Key::minus, "AE11", 20},       {Key::equal, "AE12", 21},       {Key::comma, "AB08", 59},
    {Key::period, "AB09", 60},      {Key::slash, "AB10", 61},       {Key::backslash, "BKSL", 51},
    {Key::f1, "FK01", 67},          {Key::f2, "FK02", 68},          {Key::f3, "FK03", 69},
    {Key::f4, "FK04", 70},          {Key::f5, "FK05", 71},          {Key::f6, "FK06", 72},
    {Key::f7, "FK07", 73},          {Key::f8, "FK08", 74},          {Key::f9, "FK09", 75},
    {Key::f10, "FK10", 76},         {Key::f11, "FK11", 95},         {Key::f12, "FK12", 96},
};
// The count is derived from f12, which therefore has to stay the last member of Key.
static_assert(std::size(places) == std::size_t(Key::f12) + 1, "a row for every key");

// Evaluated at compile time: two swapped rows would otherwise compile and quietly grab the wrong
// key.
constexpr bool placesInKeyOrder() {
    for (std::size_t i = 0; i < std::size(places); ++i) {
        if (places[i].key != Key(i))
            return false;
    }
    return true;
}
static_assert(placesInKeyOrder(), "rows in the order of Key");

// The key's number is the row index: Key::c is 2 and gets the third row, AB03 and 54. There is no
// range check, so the value must be a real member of Key.
const KeyPlace& placeOf(Key key) {
    return places[std::size_t(key)];
}

// Owns a reply that xcb allocated with malloc. The deleter is a function pointer, so std::free has
// to be passed along at construction.
template <typename T> using CReply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

const char* xkbKeyName(Key key) {
    return placeOf(key).xkbName;
}

xcb_keycode_t evdevKeycode(Key key) {
    return placeOf(key).evdev;
}

std::optional<xcb_keycode_t> keycodeInKeymap(xkb_keymap* keymap, Key key) {
    if (!keymap)
        return evdevKeycode(key);
    // Resolves aliases too (<AC12> is <BKSL> on some keyboards).
    const xkb_keycode_t keycode = xkb_keymap_key_by_name(keymap, xkbKeyName(key));
    // Narrowing to the 8-bit xcb_keycode_t would wrap: 300 would become 44, which is another key's
    // code, so such keys are reported as absent.
    if (keycode == XKB_KEYCODE_INVALID || keycode < 8 || keycode > 255)
        return std::nullopt;
    return xcb_keycode_t(keycode);
}

X11ModifierMasks modifierMasksFromKeysyms(const std::array<QList<uint32_t>, 8>& keysymsByModifier) {
    // The modifiers form the outer loop, so the lowest modifier holding any of the keysyms wins,
    // whatever their order in the list. Index 3 gives 1 << 3 = 8, the Mod1 mask; index 6 gives 64,
    // Mod4.
    const auto firstHolding = [&](std::initializer_list<uint32_t> keysyms) -> std::optional<uint16_t> {
        for (int modifier = 3; modifier < 8; ++modifier) { // Mod1 to Mod5
            for (uint32_t keysym : keysyms) {
                if (keysymsByModifier[modifier].contains(keysym))
                    return uint16_t(1u << modifier);
            }
        }
        return std::nullopt;
    };
    X11ModifierMasks masks;
    // Meta counts only when none of Mod1 to Mod5 holds an Alt keysym. With Meta_L on Mod1 and
    // Alt_L on Mod4, alt becomes 64, not 8.
    masks.alt = firstHolding({XKB_KEY_Alt_L, XKB_KEY_Alt_R})
                    .value_or(firstHolding({XKB_KEY_Meta_L, XKB_KEY_Meta_R}).value_or(masks.alt));
    masks.meta = firstHolding({XKB_KEY_Super_L, XKB_KEY_Super_R}).value_or(masks.meta);
    masks.numLock = firstHolding({XKB_KEY_Num_Lock}).value_or(masks.numLock);
    return masks;
}

// Masks are combined with OR, so order and duplicates do not matter and an empty list gives 0.
// Control and Alt with the default masks give 4 | 8 = 12.
uint16_t modifierState(const QList<KeyModifier>& modifiers, const X11ModifierMasks& masks) {
    uint16_t state = 0;
    for (KeyModifier modifier : modifiers) {
        switch (modifier) {
        case KeyModifier::meta:
            state |= masks.meta;
            break;
        case KeyModifier::control:
            state |= XCB_MOD_MASK_CONTROL;
            break;
        case KeyModifier::alt:
            state |= masks.alt;
            break;
        case KeyModifier::shift:
            state |= XCB_MOD_MASK_SHIFT;
            break;
        }
    }
    return state;
}

X11KeyboardMap::X11KeyboardMap(std::shared_ptr<xkb_keymap> keymap, X11ModifierMasks masks)
    : m_keymap(std::move(keymap)), m_masks(masks) {}

X11KeyboardMap X11KeyboardMap::read(xcb_connection_t* c) {
    // Both core requests go out before either answer is awaited.
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_keycode_t minKeycode = setup->min_keycode;
    const xcb_keycode_t maxKeycode = setup->max_keycode;
    const auto modifierCookie = xcb_get_modifier_mapping(c);
    // The request carries the count in one byte. Keycodes start at 8 or above, so the largest
    // count is 255 - 8 + 1 = 248 and the cast loses nothing.
    const auto keysymCookie = xcb_get_keyboard_mapping(c, minKeycode, uint8_t(maxKeycode - minKeycode + 1));

    std::shared_ptr<xkb_keymap> keymap;
    // The XKB extension has to be set up on this connection before the device and keymap calls
    // below. If that fails, keymap stays null and lookups use the evdev codes.
    if (xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                    nullptr)) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
        // The keymap comes from the server: no include paths or environment are consulted.
        xkb_context* context = xkb_context_new(
            xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
        if (context && device != -1) {
            if (xkb_keymap* k =
                    xkb_x11_keymap_new_from_device(context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS))
                keymap.reset(k, &xkb_keymap_unref);
        }
        // The keymap holds its own reference to the context, so ours can go while the keymap lives
        // on.
        xkb_context_unref(context);
    }

    std::array<QList<uint32_t>, 8> keysymsByModifier;
    CReply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(c, modifierCookie, nullptr), &std::free);
    CReply<xcb_get_keyboard_mapping_reply_t> keysyms(xcb_get_keyboard_mapping_reply(c, keysymCookie, nullptr),
                                                     &std::free);
    // If either reply is missing, the lists stay empty and every mask keeps its default.
    if (modifiers && keysyms) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const int perModifier = modifiers->keycodes_per_modifier;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keysyms.get());
        const int symCount = xcb_get_keyboard_mapping_keysyms_length(keysyms.get());
        const int perKeycode = keysyms->keysyms_per_keycode;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int slot = 0; slot < perModifier; ++slot) {
                // The reply is one flat array, a run of perModifier keycodes for each modifier:
                // with 4 per modifier, Mod1 (index 3) has entries 12 to 15.
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + slot];
                if (keycode < minKeycode || keycode > maxKeycode)
                    continue; // 0: an empty slot
                // Every column is collected, not just the unshifted one, so a key with Alt_L plain
                // and Meta_L shifted counts as holding both.
                for (int column = 0; column < perKeycode; ++column) {
                    // Rows start at minKeycode, not at 0: with a minimum of 8 and 7 columns,
                    // keycode 64 column 1 is at 56 * 7 + 1 = 393.
                    const int index = (keycode - minKeycode) * perKeycode + column;
                    if (index < symCount && syms[index] != 0)
                        keysymsByModifier[modifier].append(syms[index]);
                }
            }
        }
    }
    return X11KeyboardMap(std::move(keymap), modifierMasksFromKeysyms(keysymsByModifier));
}

} // namespace inkvale
