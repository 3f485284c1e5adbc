#pragma once

#include "base/key_combo.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

struct xkb_keymap;

namespace inkvale {

// The XKB name of the key at that place on a US keyboard ("AC01" for A, "RTRN" for Enter).
const char* xkbKeyName(Key key);

// The X keycode of the key on a server that numbers keys the way Linux does (evdev), for when
// the server's own key names cannot be read.
xcb_keycode_t evdevKeycode(Key key);

// The X keycode the keymap gives the key's position, whatever the layout prints on it; nullptr
// stands for a keymap we could not read and gives the evdev keycode. None when the keymap has
// no such key or numbers it beyond what the core protocol can grab.
std::optional<xcb_keycode_t> keycodeInKeymap(xkb_keymap* keymap, Key key);

// Which of the real modifiers Mod1 to Mod5 carry Alt, the Windows key (Super) and Num Lock.
struct X11ModifierMasks {
    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t meta = XCB_MOD_MASK_4;
    uint16_t numLock = XCB_MOD_MASK_2;
    friend bool operator==(const X11ModifierMasks&, const X11ModifierMasks&) = default;
};

// Finds the masks in the core modifier map, given for each of the eight modifiers (Shift, Lock,
// Control, Mod1 to Mod5) the keysyms of the keys it holds. Alt is the first of Mod1 to Mod5
// holding Alt_L or Alt_R, else Meta_L or Meta_R; the Windows key the first holding Super_L or
// Super_R; Num Lock the first holding Num_Lock. What cannot be found keeps the usual modifier
// (Mod1, Mod4, Mod2).
X11ModifierMasks modifierMasksFromKeysyms(const std::array<QList<uint32_t>, 8>& keysymsByModifier);

// The modifier state of a combination: Control and Shift are fixed, Alt and the Windows key as
// the masks say.
uint16_t modifierState(const QList<KeyModifier>& modifiers, const X11ModifierMasks& masks);

// The server's keyboard as key grabs need it: keycodes of physical positions and modifier masks,
// as they were when read.
class X11KeyboardMap {
public:
    // Reads the keymap (through XKB) and the core modifier map of the server behind the
    // connection. A server without XKB gets the evdev keycodes.
    static X11KeyboardMap read(xcb_connection_t* connection);

    X11KeyboardMap(std::shared_ptr<xkb_keymap> keymap, X11ModifierMasks masks);

    std::optional<xcb_keycode_t> keycode(Key key) const { return keycodeInKeymap(m_keymap.get(), key); }
    uint16_t state(const QList<KeyModifier>& modifiers) const { return modifierState(modifiers, m_masks); }
    const X11ModifierMasks& masks() const { return m_masks; }
    bool hasKeymap() const { return m_keymap != nullptr; }

private:
    std::shared_ptr<xkb_keymap> m_keymap;
    X11ModifierMasks m_masks;
};

} // namespace inkvale
