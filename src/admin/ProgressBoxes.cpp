/*
 * Builds the shared widgets of the progress windows and holds a few helpers for their runs.
 * counters assembles a group box from bar, label and pane, and addRow extends its grid. During a
 * run, percent supplies values for the bars and refresh lets the window repaint between steps;
 * closeWindow refuses to close until the run is over.
 */
#include "ProgressBoxes.h"

#include "Mainunit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace ProgressBoxes {

// The minimum width keeps short counts from making the pane too narrow.
QLabel *pane(QWidget *parent, const char *name)
{
    auto *l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(70);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QProgressBar *bar(QWidget *parent, const char *name)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QLatin1String(name));
    // The range matches what percent returns.
    b->setRange(0, 100);
    b->setValue(0);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

Box counters(QWidget *parent, const char *name, const QString &caption, const char *barName, const char *labelName,
             const QString &labelText, const char *doneName, const char *allName)
{
    Box b;
    b.box = new QGroupBox(caption, parent);
    b.box->setObjectName(QLatin1String(name));
    b.grid = new QGridLayout(b.box);
    b.bar = bar(b.box, barName);
    b.label = label(b.box, labelName, labelText);
    b.done = pane(b.box, doneName);
    b.all = pane(b.box, allName);
    // The bar spans all three columns; the label and the two counters share the row below it.
    b.grid->addWidget(b.bar, 0, 0, 1, 3);
    b.grid->addWidget(b.label, 1, 0);
    b.grid->addWidget(b.done, 1, 1);
    b.grid->addWidget(b.all, 1, 2);
    return b;
}

void addRow(const Box &b, QLabel *label, QLabel *pane)
{
    // counters fills rows 0 and 1, so the first added row is 2. The third column stays empty.
    const int row = b.grid->rowCount();
    b.grid->addWidget(label, row, 0);
    b.grid->addWidget(pane, row, 1);
}

// The window owns both buttons, which come back through the references. The returned layout has no
// parent until the caller adds it to one.
QHBoxLayout *startClose(QDialog *window, QPushButton *&start, QPushButton *&close, const QString &startText,
                        const QString &closeText)
{
    auto *buttons = new QHBoxLayout;
    start = new QPushButton(startText, window);
    start->setObjectName(QStringLiteral("Button1"));
    close = new QPushButton(closeText, window);
    close->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    return buttons;
}

void closeWindow(QDialog *window, bool running)
{
    if (running)
        return;
    if (FormMain)
        FormMain->StopFlashWindow();
    window->accept();
}

// Multiplies before dividing in 64 bits: 1 of 3 gives 100 / 3 = 33. A count that overshoots, such
// as 150 of 100, is capped at 100.
int percent(qint64 done, qint64 total) { return total > 0 ? int(qMin<qint64>(100, done * 100 / total)) : 0; }

// Timers and other non-input events are still delivered here, so their handlers can run in the
// middle of the caller's loop.
void refresh() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Without a main window the parameters keep their defaults; without the database only its name is
// left out.
PrivateConnection::Params currentParams(bool withDatabase)
{
    PrivateConnection::Params p;
    if (FormMain) {
        p.host = FormMain->HostName;
        p.user = FormMain->DBUser;
        p.password = FormMain->DBPwd;
        if (withDatabase)
            p.database = FormMain->DBName;
    }
    return p;
}

} // namespace ProgressBoxes
