#pragma once
// The six appearance slots of the user settings: their standard looks and the font a slot stands for.
#include "UserSettings.h"

#include <QFont>

namespace AppearanceSlots {

struct TSlotLook {
    QString fontName;
    int fontSize = 8;
    TColorValue fontColor = 0;
    TColorValue bgColor = 0;
    bool bold = false;
};

// The standard look of slot 0 to 5.
TSlotLook standardLook(int slot);
// Writes the standard look into the slot's members (the style flags not named by it are cleared).
void resetToStandard(TUserSettings &s, int slot);
// Resets the slot when it takes its standard look (FormObjCustomize 0).
void resetUnlessCustomised(TUserSettings &s, int slot);

// The slot's font: name, size in points, and each style on only when its value is exactly 1.
QFont slotFont(const TUserSettings &s, int slot);

} // namespace AppearanceSlots
