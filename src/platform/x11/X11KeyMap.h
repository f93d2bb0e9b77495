#pragma once
// Qt key combinations as the X keysyms and modifier masks that a key grab or a faked key press uses.
// Pure tables: nothing here talks to an X server.
#include <QKeyCombination>
#include <QString>

namespace X11KeyMap {

// The modifier masks of the X protocol (ShiftMask, LockMask, ControlMask, Mod1Mask, Mod2Mask).
constexpr unsigned kShiftMask = 1u << 0;
constexpr unsigned kLockMask = 1u << 1;
constexpr unsigned kControlMask = 1u << 2;
constexpr unsigned kMod1Mask = 1u << 3; // Alt on every usual keymap
constexpr unsigned kMod2Mask = 1u << 4; // Num Lock on every usual keymap

struct XKey {
    unsigned long keysym = 0; // 0: no key
    unsigned modifiers = 0;   // of kShiftMask, kControlMask, kMod1Mask
    bool operator==(const XKey &) const = default;
};

// The keysym (lower-case letters, keypad keysyms for keypad keys) and the modifiers of a combination;
// keysym 0 when the combination holds no key X can grab (no key, Meta, a key without a keysym).
XKey fromQt(QKeyCombination key);

// The keysym that types one character (Return for a line feed, Tab for a tab); 0 for none (a lone
// carriage return, other control characters).
unsigned long keysymOfChar(char32_t c);

} // namespace X11KeyMap
