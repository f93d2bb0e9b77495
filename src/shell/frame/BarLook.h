#pragma once
// The looks of the tool bars and menu bars for the menu styles. A look is a style of the bar alone: the buttons
// on it keep the application's style, and setting it costs no restyling of what the bar holds.
class QWidget;

namespace BarLook {

enum Look {
    Flat = 0,     // bars without frames or panels
    Standard = 1, // the application's own look
    Office = 2,   // blue bands: a light-to-mid blue gradient on tool bars, a pale blue menu bar
};

// Gives the bar (a tool bar or a menu bar) the look; Standard, or a look out of range, gives it back the
// application's style.
void apply(QWidget *bar, int look);

} // namespace BarLook
