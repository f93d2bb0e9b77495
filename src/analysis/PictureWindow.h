#pragma once
// What the picture windows (the chart window and the linear diagram's report view) share: their frame, their
// messages and the question for a picture file to save.
#include <QString>

class QDialog;
class QFileDialog;
class QVBoxLayout;
class QWidget;

namespace PictureWindow {

QString lang(int line);
// A warning box with the report caption.
void tell(const QString &text);
// No border icons (the close button of the bar ends the window), the object name and the caption of a line.
void frame(QDialog *window, const char *name, int titleLine);
// The owner's bounds at the moment the window is made.
void fitOwner(QDialog *window);
// The save dialog of a window (no native dialog).
QFileDialog *saveDialog(QWidget *parent);
// The window's layout without margins, its bar at the top.
QVBoxLayout *layout(QDialog *window, QWidget *bar);
// Asks for a picture file in the picture formats; the name with the chosen format's extension, empty when the
// dialog was cancelled.
QString askPictureName(QFileDialog *dialog);

} // namespace PictureWindow
