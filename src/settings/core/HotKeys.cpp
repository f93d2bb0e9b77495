/*
 * Translates stored shortcuts to and from Qt key combinations and works out which hot keys are in
 * force. A stored value holds a Windows virtual-key code in its low byte with the Shift, Ctrl and
 * Alt flags added, and 0 means no key. keyOf and vkOf map the bare key in each direction from the
 * same tables; toQt and fromQt add the modifiers. plan and statusChangeShortCut read the user's
 * slots and their switches and return stored values, not Qt ones.
 */
#include "HotKeys.h"

#include <utility>

namespace {

struct VkKey {
    quint8 vk;
    Qt::Key key;
    // Tells apart codes that share a Qt key: 0x6D and 0xBD are both Key_Minus, the first on the
    // keypad.
    bool keypad;
};

// Windows virtual-key codes (US layout for the punctuation keys) and their Qt keys.
constexpr VkKey kNamed[] = {
    {0x08, Qt::Key_Backspace, false}, {0x09, Qt::Key_Tab, false},        {0x0C, Qt::Key_Clear, false},
    {0x0D, Qt::Key_Return, false},    {0x13, Qt::Key_Pause, false},      {0x14, Qt::Key_CapsLock, false},
    {0x1B, Qt::Key_Escape, false},    {0x20, Qt::Key_Space, false},      {0x21, Qt::Key_PageUp, false},
    {0x22, Qt::Key_PageDown, false},  {0x23, Qt::Key_End, false},        {0x24, Qt::Key_Home, false},
    {0x25, Qt::Key_Left, false},      {0x26, Qt::Key_Up, false},         {0x27, Qt::Key_Right, false},
    {0x28, Qt::Key_Down, false},      {0x29, Qt::Key_Select, false},     {0x2A, Qt::Key_Printer, false},
    {0x2B, Qt::Key_Execute, false},   {0x2C, Qt::Key_Print, false},      {0x2D, Qt::Key_Insert, false},
    {0x2E, Qt::Key_Delete, false},    {0x2F, Qt::Key_Help, false},       {0x5D, Qt::Key_Menu, false},
    {0x5F, Qt::Key_Sleep, false},     {0x6A, Qt::Key_Asterisk, true},    {0x6B, Qt::Key_Plus, true},
    {0x6C, Qt::Key_Comma, true},      {0x6D, Qt::Key_Minus, true},       {0x6E, Qt::Key_Period, true},
    {0x6F, Qt::Key_Slash, true},      {0x90, Qt::Key_NumLock, false},    {0x91, Qt::Key_ScrollLock, false},
    {0xA6, Qt::Key_Back, false},      {0xA7, Qt::Key_Forward, false},    {0xA8, Qt::Key_Refresh, false},
    {0xA9, Qt::Key_Stop, false},      {0xAA, Qt::Key_Search, false},     {0xAB, Qt::Key_Favorites, false},
    {0xAC, Qt::Key_HomePage, false},  {0xAD, Qt::Key_VolumeMute, false}, {0xAE, Qt::Key_VolumeDown, false},
    {0xAF, Qt::Key_VolumeUp, false},  {0xB0, Qt::Key_MediaNext, false},  {0xB1, Qt::Key_MediaPrevious, false},
    {0xB2, Qt::Key_MediaStop, false}, {0xB3, Qt::Key_MediaTogglePlayPause, false},
    {0xB4, Qt::Key_LaunchMail, false}, {0xB5, Qt::Key_LaunchMedia, false}, {0xB6, Qt::Key_Launch0, false},
    {0xB7, Qt::Key_Launch1, false},   {0xBA, Qt::Key_Semicolon, false},  {0xBB, Qt::Key_Equal, false},
    {0xBC, Qt::Key_Comma, false},     {0xBD, Qt::Key_Minus, false},      {0xBE, Qt::Key_Period, false},
    {0xBF, Qt::Key_Slash, false},     {0xC0, Qt::Key_QuoteLeft, false},  {0xDB, Qt::Key_BracketLeft, false},
    {0xDC, Qt::Key_Backslash, false}, {0xDD, Qt::Key_BracketRight, false}, {0xDE, Qt::Key_Apostrophe, false},
};

// Keys Qt reports with Shift on a US layout, and the key they are typed on.
constexpr std::pair<Qt::Key, quint8> kShifted[] = {
    {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},   {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},  {Qt::Key_ParenRight, '0'},  {Qt::Key_Colon, 0xBA},      {Qt::Key_Plus, 0xBB},
    {Qt::Key_Less, 0xBC},      {Qt::Key_Underscore, 0xBD}, {Qt::Key_Greater, 0xBE},    {Qt::Key_Question, 0xBF},
    {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Bar, 0xDC},        {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_QuoteDbl, 0xDE},  {Qt::Key_Backtab, 0x09},
};

// Returns false for a code without a Qt key and leaves key unset then, so callers must test the
// result first.
bool keyOf(quint8 vk, Qt::Key &key, bool &keypad)
{
    keypad = false;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
        // Qt numbers digits and capital letters by their ASCII codes, as Windows does, so the code
        // is the key.
        key = Qt::Key(vk);
        return true;
    }
    // Keypad digits: 0x65 gives Key_5 with keypad set.
    if (vk >= 0x60 && vk <= 0x69) {
        key = Qt::Key(Qt::Key_0 + (vk - 0x60));
        keypad = true;
        return true;
    }
    // F1 to F24: 0x7B gives F12.
    if (vk >= 0x70 && vk <= 0x87) {
        key = Qt::Key(Qt::Key_F1 + (vk - 0x70));
        return true;
    }
    for (const VkKey &k : kNamed)
        if (k.vk == vk) {
            key = k.key;
            keypad = k.keypad;
            return true;
        }
    return false;
}

// The reverse of keyOf, with 0 for a key that has no code. shifted is set when the key itself
// implies Shift, as with Key_Exclam, which becomes the code of 1.
quint8 vkOf(Qt::Key key, bool keypad, bool &shifted)
{
    shifted = false;
    // The keypad comes first so that its digits and operators get their own codes. A keypad key
    // not found here falls through to the general rules, as Enter does.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return quint8(0x60 + (key - Qt::Key_0));
        for (const VkKey &k : kNamed)
            if (k.keypad && k.key == key)
                return k.vk;
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return quint8(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return quint8(0x70 + (key - Qt::Key_F1));
    // Both Enter keys share one code, so a stored keypad Enter comes back from toQt as Key_Return.
    if (key == Qt::Key_Enter)
        return 0x0D;
    // Keypad rows are skipped, so an asterisk typed on the main keys is not taken for 0x6A but
    // reaches kShifted and becomes Shift+8.
    for (const VkKey &k : kNamed)
        if (!k.keypad && k.key == key)
            return k.vk;
    for (const auto &[qk, vk] : kShifted)
        if (qk == key) {
            shifted = true;
            return vk;
        }
    return 0;
}

} // namespace

namespace HotKeys {

const std::array<TShortCut, kHotKeySlots> &defaults()
{
    // Taken from the initial values of a new TUserSettings, once on the first call; the returned
    // reference stays valid afterwards.
    static const std::array<TShortCut, kHotKeySlots> values = TUserSettings().HotKeyValue;
    return values;
}

QKeyCombination toQt(TShortCut value)
{
    Qt::Key key;
    bool keypad = false;
    // The default QKeyCombination holds Key_unknown, which toSequence turns into an empty
    // sequence.
    if (value == 0 || !keyOf(quint8(value & 0xFF), key, keypad))
        return QKeyCombination();
    Qt::KeyboardModifiers mods;
    if (value & kShift)
        mods |= Qt::ShiftModifier;
    if (value & kCtrl)
        mods |= Qt::ControlModifier;
    if (value & kAlt)
        mods |= Qt::AltModifier;
    if (keypad)
        mods |= Qt::KeypadModifier;
    return QKeyCombination(mods, key);
}

QKeySequence toSequence(TShortCut value)
{
    const QKeyCombination k = toQt(value);
    return k.key() == Qt::Key_unknown || k.toCombined() == 0 ? QKeySequence() : QKeySequence(k);
}

TShortCut fromQt(QKeyCombination key)
{
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    // The stored form has no flag for the Meta key, so such a combination is refused and not saved
    // without it.
    if (mods.testFlag(Qt::MetaModifier))
        return 0;
    bool shifted = false;
    const quint8 vk = vkOf(key.key(), mods.testFlag(Qt::KeypadModifier), shifted);
    if (vk == 0)
        return 0;
    TShortCut v = vk;
    // Shift may come as a modifier or from the key itself: Key_Backtab gives Tab with Shift even
    // if the modifier is absent.
    if (mods.testFlag(Qt::ShiftModifier) || shifted)
        v |= kShift;
    if (mods.testFlag(Qt::ControlModifier))
        v |= kCtrl;
    if (mods.testFlag(Qt::AltModifier))
        v |= kAlt;
    return v;
}

// A sequence of several chords is cut to its first.
TShortCut fromSequence(const QKeySequence &seq) { return seq.isEmpty() ? TShortCut(0) : fromQt(seq[0]); }

Plan plan(const TUserSettings &s)
{
    Plan p;
    for (int n = 0; n < 16; ++n) {
        p.globalHotKeys[n].key = s.HotKeyValue[n];
        // Slots 0 to 5 have their own switch and 6 to 15 share that of slot 6, so n = 9 reads
        // entry 6. A global key that is off keeps its key value with enabled false, whereas the
        // keys below become 0.
        p.globalHotKeys[n].enabled = s.HotKeyEnabled[n < 6 ? n : 6] == 1;
    }
    p.selectForCard = s.HotKeyEnabled[20] == 1 ? s.HotKeyValue[20] : 0;
    // Slots 21 to 30 all follow the switch of slot 21.
    for (int n = 0; n < 10; ++n)
        p.quickFolders[n] = s.HotKeyEnabled[21] == 1 ? s.HotKeyValue[21 + n] : 0;
    p.addEvent = s.HotKeyEnabled[31] == 1 ? s.HotKeyValue[31] : 0;
    return p;
}

TShortCut statusChangeShortCut(const TUserSettings &s, int entry)
{
    // Entries 0 to 3 are slots 16 to 19, so entry 2 reads slot 18. The range is tested first,
    // which keeps a wrong entry from indexing the array.
    if (entry < 0 || entry > 3 || s.HotKeyEnabled[16 + entry] != 1)
        return 0;
    return s.HotKeyValue[16 + entry];
}

} // namespace HotKeys
