/*
 * Gives the chart and report windows a common frame, a common warning box and one way to ask for a
 * picture file. Captions and messages come from the main window's language lines. askPictureName
 * works on the dialog made by saveDialog and gives an empty name when nothing was chosen, which
 * callers must test.
 */
#include "PictureWindow.h"

#include "LinearDiagram.h"
#include "Mainunit.h"
#include "MsgDlg.h"

#include <QDialog>
#include <QFileDialog>
#include <QVBoxLayout>

namespace PictureWindow {

namespace {

// The "desc|pattern|..." filter as the dialog's name filters.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are taken in pairs: "A|*.a|B|*.b" gives "A (*.a)" and "B (*.b)". A last part without a
    // partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    return out;
}

} // namespace

QString lang(int line) { return FormMain ? FormMain->Lang(line) : QString(); }

void tell(const QString &text) { MsgDlg::show(text, lang(268), MsgDlg::Ok, MsgDlg::Warning); }

void frame(QDialog *window, const char *name, int titleLine)
{
    window->setObjectName(QLatin1String(name));
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setWindowTitle(lang(titleLine));
}

void fitOwner(QDialog *window)
{
    // Without a parent widget the window keeps its own geometry.
    if (auto *w = qobject_cast<QWidget *>(window->parent()))
        window->setGeometry(w->geometry());
}

QFileDialog *saveDialog(QWidget *parent)
{
    auto *d = new QFileDialog(parent);
    d->setObjectName(QStringLiteral("SaveDialog"));
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    return d;
}

QVBoxLayout *layout(QDialog *window, QWidget *bar)
{
    auto *top = new QVBoxLayout(window);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(bar);
    return top;
}

QString askPictureName(QFileDialog *dialog)
{
    const QString filter = LinearDiagram::pictureFilter();
    const QStringList filters = nameFilters(filter);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    // No suffix from the dialog: pictureName adds the extension from the chosen filter.
    dialog->setDefaultSuffix(QString());
    dialog->selectFile(QString());
    if (MsgDlg::execDialog(dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    // The filter number counts from 1; a filter not found in the list gives 0.
    const int index = int(filters.indexOf(dialog->selectedNameFilter())) + 1;
    return LinearDiagram::pictureName(dialog->selectedFiles().first(), filter, index);
}

} // namespace PictureWindow
