#pragma once
// Message boxes and modal dialogs. Every one the program shows goes through here, so a test can answer it.
#include <QString>
#include <functional>

class QDialog;

namespace MsgDlg {

enum Button { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8, Abort = 16, Retry = 32, Ignore = 64, YesToAll = 128, NoToAll = 256 };
enum Icon { NoIcon, Information, Warning, Error, Question };

struct Request {
    QString text;
    QString caption;
    int buttons = Ok; // a combination of Button
    Icon icon = NoIcon;
};

// Shows the box over the window in front and answers the button pressed.
int show(const QString &text, const QString &caption, int buttons = Ok, Icon icon = NoIcon);
void beep();

// An input box: answers true with the text entered, false when cancelled.
bool inputBox(const QString &caption, const QString &prompt, QString &value);
// The same with the typed characters masked (a password); tests answer it through the same responder.
bool passwordBox(const QString &caption, const QString &prompt, QString &value);

// Runs a modal dialog; answers QDialog::Accepted or Rejected. The dialog is first fitted to its screen.
int execDialog(QDialog *dlg);
// Fits a dialog into the available area of its screen: one taller or wider than the area gets its content,
// all but the last row (its buttons), in a scrolling area, so the buttons stay in view.
void fitToScreen(QDialog *dlg);

// Tests answer every box and dialog here. A null function restores the real windows.
using BoxResponder = std::function<int(const Request &)>;
using DialogResponder = std::function<int(QDialog *)>;
// Answers an input box: sets value and answers true (OK) or false (Cancel).
using InputResponder = std::function<bool(const QString &caption, const QString &prompt, QString &value)>;
void setInputResponder(InputResponder r);
void setBoxResponder(BoxResponder r);
void setDialogResponder(DialogResponder r);

} // namespace MsgDlg
