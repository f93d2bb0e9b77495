#pragma once
// Message boxes and modal dialogs. Every one the program shows goes through here, so a test can answer it.
#include <QString>
#include <functional>

class QDialog;

namespace MsgDlg {

enum Button { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8, Abort = 16, Retry = 32, Ignore = 64 };
enum Icon { NoIcon, Information, Warning, Error, Question };

struct Request {
    QString text;
    QString caption;
    int buttons = Ok; // a combination of Button
    Icon icon = NoIcon;
};

// Shows the box (no owner window) and answers the button pressed.
int show(const QString &text, const QString &caption, int buttons = Ok, Icon icon = NoIcon);
void beep();

// Runs a modal dialog; answers QDialog::Accepted or Rejected.
int execDialog(QDialog *dlg);

// Tests answer every box and dialog here. A null function restores the real windows.
using BoxResponder = std::function<int(const Request &)>;
using DialogResponder = std::function<int(QDialog *)>;
void setBoxResponder(BoxResponder r);
void setDialogResponder(DialogResponder r);

} // namespace MsgDlg
