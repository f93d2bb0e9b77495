#pragma once
// Windows and dialogs as they open: each fits the work area of its screen, frame and title bar included, is wide
// enough to show its caption where the area allows, and stands in the middle of the area; one that its code
// placed keeps that place, moved only as far as needed to be whole on the screen.
#include <QMargins>
#include <QRect>

class QWidget;

namespace ScreenFit {

// The work area of the window's screen (the primary screen before it has one).
QRect room(const QWidget *w);
// The frame the desktop draws around the window: as measured once it has been shown, else a usual frame with
// its title bar.
QMargins frame(const QWidget *w);
// The width the title bar needs for the whole caption beside the frame's buttons.
int titleWidth(const QWidget *w);
// Whether the window is placed as it opens: a top-level window or dialog with a frame, not the main window
// (always shown maximised), not a frameless one that places itself (hint, ticker, tray calendar).
bool placed(const QWidget *w);
// Fits and centres the window (see above).
void place(QWidget *w);
// Places every window of the application as it opens, from now on.
void install();

} // namespace ScreenFit
