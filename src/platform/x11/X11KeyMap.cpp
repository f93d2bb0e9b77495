/*
 * Maps Qt key combinations and single characters to X keysyms, using constant tables for named
 * keys and plain offsets where both sides number their keys in a row. A combination goes through
 * fromQt, which turns away what it cannot express, gets the keysym from keysymOf and then adds the
 * modifier bits. Characters take a separate path through keysymOfChar. On both paths keysym 0
 * means no key, so it has to be tested before the result is used.
 */
#include "X11KeyMap.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

// One row of a lookup table. The tables are searched from the top, so of two rows with the same
// key the first would win.
struct Named {
    Qt::Key key;
    unsigned long keysym;
};

// Keys outside the letters, digits and function keys, as the hot-key values name them.
constexpr Named kNamed[] = {
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_Tab},
    {Qt::Key_Clear, XK_Clear},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_Return},
    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_CapsLock, XK_Caps_Lock},
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Space, XK_space},
    {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_End, XK_End},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_Select, XK_Select},
    {Qt::Key_Execute, XK_Execute},
    {Qt::Key_Print, XK_Print},
    {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Help, XK_Help},
    {Qt::Key_Menu, XK_Menu},
    {Qt::Key_Sleep, XF86XK_Sleep},
    {Qt::Key_NumLock, XK_Num_Lock},
    {Qt::Key_ScrollLock, XK_Scroll_Lock},
    {Qt::Key_Back, XF86XK_Back},
    {Qt::Key_Forward, XF86XK_Forward},
    {Qt::Key_Refresh, XF86XK_Refresh},
    {Qt::Key_Stop, XF86XK_Stop},
    {Qt::Key_Search, XF86XK_Search},
    {Qt::Key_Favorites, XF86XK_Favorites},
    {Qt::Key_HomePage, XF86XK_HomePage},
    {Qt::Key_VolumeMute, XF86XK_AudioMute},
    {Qt::Key_VolumeDown, XF86XK_AudioLowerVolume},
    {Qt::Key_VolumeUp, XF86XK_AudioRaiseVolume},
    {Qt::Key_MediaNext, XF86XK_AudioNext},
    {Qt::Key_MediaPrevious, XF86XK_AudioPrev},
    {Qt::Key_MediaStop, XF86XK_AudioStop},
    {Qt::Key_MediaTogglePlayPause, XF86XK_AudioPlay},
    {Qt::Key_LaunchMail, XF86XK_Mail},
    {Qt::Key_LaunchMedia, XF86XK_AudioMedia},
    {Qt::Key_Launch0, XF86XK_Launch0},
    {Qt::Key_Launch1, XF86XK_Launch1},
    {Qt::Key_Semicolon, XK_semicolon},
    {Qt::Key_Equal, XK_equal},
    {Qt::Key_Comma, XK_comma},
    {Qt::Key_Minus, XK_minus},
    {Qt::Key_Period, XK_period},
    {Qt::Key_Slash, XK_slash},
    {Qt::Key_QuoteLeft, XK_grave},
    {Qt::Key_BracketLeft, XK_bracketleft},
    {Qt::Key_Backslash, XK_backslash},
    {Qt::Key_BracketRight, XK_bracketright},
    {Qt::Key_Apostrophe, XK_apostrophe},
};

// The keys of the numeric keypad.
constexpr Named kKeypad[] = {
    {Qt::Key_Asterisk, XK_KP_Multiply}, {Qt::Key_Plus, XK_KP_Add},      {Qt::Key_Comma, XK_KP_Separator},
    {Qt::Key_Minus, XK_KP_Subtract},    {Qt::Key_Period, XK_KP_Decimal}, {Qt::Key_Slash, XK_KP_Divide},
    {Qt::Key_Enter, XK_KP_Enter},
};

unsigned long keysymOf(Qt::Key key, bool keypad)
{
    // The keypad goes first because digits and signs exist in both places: Key_5 gives XK_KP_5
    // with the flag and XK_5 without it. A keypad key that kKeypad lacks, such as Home, falls
    // through and gets its ordinary keysym.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return XK_KP_0 + (key - Qt::Key_0);
        for (const Named &k : kKeypad)
            if (k.key == key)
                return k.keysym;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    // Key_F5 lies 4 past Key_F1 and so gives XK_F5. Keys above F24 have no row below either and
    // end as 0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return XK_F1 + (key - Qt::Key_F1);
    for (const Named &k : kNamed)
        if (k.key == key)
            return k.keysym;
    return 0;
}

} // namespace

namespace X11KeyMap {

XKey fromQt(QKeyCombination key)
{
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    // Meta rejects the whole combination; merely dropping it would turn Meta+C into a plain C.
    if (mods.testFlag(Qt::MetaModifier) || key.key() == Qt::Key_unknown || key.toCombined() == 0)
        return XKey();
    XKey x;
    // The keypad flag only selects the keysym and adds no bit to the mask.
    x.keysym = keysymOf(key.key(), mods.testFlag(Qt::KeypadModifier));
    if (x.keysym == 0)
        return XKey();
    if (mods.testFlag(Qt::ShiftModifier))
        x.modifiers |= kShiftMask;
    if (mods.testFlag(Qt::ControlModifier))
        x.modifiers |= kControlMask;
    if (mods.testFlag(Qt::AltModifier))
        x.modifiers |= kMod1Mask;
    return x;
}

unsigned long keysymOfChar(char32_t c)
{
    // Line feed and tab must come before the control range below, which would turn them into 0.
    if (c == U'\n')
        return XK_Return;
    if (c == U'\t')
        return XK_Tab;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    // Latin-1 characters are their own keysyms; every other character has the Unicode keysym.
    if (c <= 0xFF)
        return c;
    // The euro sign, U+20AC, becomes 0x010020AC, while U+00E9 has already returned as 0xE9.
    return 0x01000000ul | c;
}

} // namespace X11KeyMap
