#pragma once
// Colour values of the settings: 0x00BBGGRR, or a system colour (top bit set, index in the low byte).
#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace ColorValue {

constexpr quint32 kSystemFlag = 0x80000000u;

// Indices of the system colours the settings use.
enum SystemColor : int {
    ScrollBar = 0, Desktop = 1, ActiveCaption = 2, InactiveCaption = 3, Menu = 4, Window = 5, WindowFrame = 6,
    MenuText = 7, WindowText = 8, CaptionText = 9, ActiveBorder = 10, InactiveBorder = 11, AppWorkspace = 12,
    Highlight = 13, HighlightText = 14, BtnFace = 15, BtnShadow = 16, GrayText = 17, BtnText = 18,
    InactiveCaptionText = 19, BtnHighlight = 20, DarkShadow3D = 21, Light3D = 22, InfoText = 23, InfoBk = 24,
    HotLight = 26, GradientActiveCaption = 27, GradientInactiveCaption = 28, MenuHighlight = 29, MenuBar = 30
};

constexpr quint32 system(int index) { return kSystemFlag | static_cast<quint32>(index & 0xFF); }
constexpr quint32 rgb(int r, int g, int b)
{
    return static_cast<quint32>(r & 0xFF) | (static_cast<quint32>(g & 0xFF) << 8) | (static_cast<quint32>(b & 0xFF) << 16);
}

// The colour a value stands for; system colours come from the palette (an unknown index gives black).
QColor toQColor(quint32 value, const QPalette &palette);
// The same over the application's palette.
QColor toQColor(quint32 value);

} // namespace ColorValue
