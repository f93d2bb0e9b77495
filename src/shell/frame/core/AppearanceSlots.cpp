/*
 * Supplies the standard look of each appearance slot, writes it into the user settings and builds
 * a QFont from what they hold. The settings keep a slot as parallel arrays under one index, so the
 * functions that touch them check the slot's range first.
 */
#include "AppearanceSlots.h"

#include "ColorValue.h"

namespace AppearanceSlots {

TSlotLook standardLook(int slot)
{
    using namespace ColorValue;
    TSlotLook l;
    l.fontName = QStringLiteral("MS Sans Serif");
    l.fontSize = 8;
    switch (slot) {
    case 0:
        l.fontColor = system(InactiveCaptionText);
        l.bgColor = system(InactiveCaption);
        l.bold = true;
        break;
    case 1:
        l.fontColor = system(WindowText);
        l.bgColor = system(BtnFace);
        l.bold = true;
        break;
    // Slots 2 and up share this look, and so does any number outside the range.
    default:
        l.fontColor = system(WindowText);
        l.bgColor = system(Window);
        l.bold = false;
        break;
    }
    return l;
}

void resetToStandard(TUserSettings &s, int slot)
{
    // An unknown slot is ignored, as a negative number would turn into a huge index in the cast
    // below.
    if (slot < 0 || slot >= kFormObjSlots)
        return;
    const TSlotLook l = standardLook(slot);
    const auto i = static_cast<size_t>(slot);
    s.FormObjFontName[i] = l.fontName;
    s.FormObjFontSize[i] = l.fontSize;
    s.FormObjFontColor[i] = l.fontColor;
    s.FormObjBGColor[i] = l.bgColor;
    s.FormObjFontBold[i] = l.bold ? 1 : 0;
    s.FormObjFontItalic[i] = 0;
    s.FormObjFontUnderline[i] = 0;
    s.FormObjFontStrikeout[i] = 0;
}

void resetUnlessCustomised(TUserSettings &s, int slot)
{
    // The range test must stand first, since it guards the index into FormObjCustomize.
    if (slot >= 0 && slot < kFormObjSlots && s.FormObjCustomize[static_cast<size_t>(slot)] == 0)
        resetToStandard(s, slot);
}

QFont slotFont(const TUserSettings &s, int slot)
{
    QFont f;
    if (slot < 0 || slot >= kFormObjSlots)
        return f;
    const auto i = static_cast<size_t>(slot);
    if (!s.FormObjFontName[i].isEmpty())
        f.setFamily(s.FormObjFontName[i]);
    // QFont accepts only sizes above 0, so otherwise the default size stays, just as an empty name
    // leaves the default family.
    if (s.FormObjFontSize[i] > 0)
        f.setPointSize(s.FormObjFontSize[i]);
    f.setBold(s.FormObjFontBold[i] == 1);
    f.setItalic(s.FormObjFontItalic[i] == 1);
    f.setUnderline(s.FormObjFontUnderline[i] == 1);
    f.setStrikeOut(s.FormObjFontStrikeout[i] == 1);
    return f;
}

} // namespace AppearanceSlots
