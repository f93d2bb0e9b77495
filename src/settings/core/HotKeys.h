#pragma once
// The 32 hot-key slots and the 16-bit shortcut values, with their Qt key combinations.
#include "UserSettings.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <array>

namespace HotKeys {

constexpr TShortCut kShift = 0x2000;
constexpr TShortCut kCtrl = 0x4000;
constexpr TShortCut kAlt = 0x8000;

// The default value of every slot.
const std::array<TShortCut, kHotKeySlots> &defaults();

// The Qt combination of a shortcut value; an empty one for 0 or a key Qt has no name for.
QKeyCombination toQt(TShortCut value);
QKeySequence toSequence(TShortCut value);
// The shortcut value of a Qt combination; 0 when it has no such value (no key, an unknown key, Meta).
TShortCut fromQt(QKeyCombination key);
TShortCut fromSequence(const QKeySequence &seq);

// What each slot binds to, by the switches of the slots.
struct Binding {
    TShortCut key = 0;
    bool enabled = false;
};
struct Plan {
    std::array<Binding, 16> globalHotKeys;  // LMDGlobalHotKey1..16 = slots 0..15
    TShortCut selectForCard = 0;            // MenuTskSelectForCard, slot 20
    std::array<TShortCut, 10> quickFolders; // ActionCtrlShift1..9 = slots 21..29, ActionCtrlShift0 = slot 30
    TShortCut addEvent = 0;                 // ActionAddEvent, slot 31
};
Plan plan(const TUserSettings &s);
// The shortcut of entry 0..3 of the status-change menu (slots 16..19); 0 for later entries.
TShortCut statusChangeShortCut(const TUserSettings &s, int entry);

} // namespace HotKeys
