#include "MsgDlg.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
MsgDlg::BoxResponder g_box;
MsgDlg::DialogResponder g_dialog;
MsgDlg::InputResponder g_input;

QMessageBox::Icon qtIcon(MsgDlg::Icon i)
{
    switch (i) {
    case MsgDlg::Information: return QMessageBox::Information;
    case MsgDlg::Warning: return QMessageBox::Warning;
    case MsgDlg::Error: return QMessageBox::Critical;
    case MsgDlg::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

struct Pair {
    MsgDlg::Button ours;
    QMessageBox::StandardButton qt;
};
constexpr Pair kButtons[] = {
    {MsgDlg::Ok, QMessageBox::Ok},         {MsgDlg::Cancel, QMessageBox::Cancel},
    {MsgDlg::Yes, QMessageBox::Yes},       {MsgDlg::No, QMessageBox::No},
    {MsgDlg::Abort, QMessageBox::Abort},   {MsgDlg::Retry, QMessageBox::Retry},
    {MsgDlg::Ignore, QMessageBox::Ignore}, {MsgDlg::YesToAll, QMessageBox::YesToAll},
    {MsgDlg::NoToAll, QMessageBox::NoToAll},
};
} // namespace

namespace MsgDlg {

int show(const QString &text, const QString &caption, int buttons, Icon icon)
{
    if (g_box)
        return g_box(Request{text, caption, buttons, icon});
    QMessageBox box(qtIcon(icon), caption, text);
    // Texts carry names the user typed; they are shown as written, never read as markup.
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons qb;
    for (const Pair &p : kButtons)
        if (buttons & p.ours)
            qb |= p.qt;
    box.setStandardButtons(qb ? qb : QMessageBox::Ok);
    const int r = box.exec();
    for (const Pair &p : kButtons)
        if (r == p.qt)
            return p.ours;
    return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
}

void beep()
{
    if (!g_box)
        QApplication::beep();
}

bool inputBox(const QString &caption, const QString &prompt, QString &value)
{
    if (g_input)
        return g_input(caption, prompt, value);
    bool ok = false;
    const QString v = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

int execDialog(QDialog *dlg)
{
    if (g_dialog)
        return g_dialog(dlg);
    return dlg->exec();
}

void setBoxResponder(BoxResponder r) { g_box = std::move(r); }
void setDialogResponder(DialogResponder r) { g_dialog = std::move(r); }
void setInputResponder(InputResponder r) { g_input = std::move(r); }

} // namespace MsgDlg
