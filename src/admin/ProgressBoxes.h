#pragma once
// The pieces the windows of the long database runs share: counter panes, progress bars, the boxes of a table
// and of all tables, the Start and Close buttons, and the repaint between two rows.
#include "DbTransfer.h"

#include <QString>

class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace ProgressBoxes {

QLabel *pane(QWidget *parent, const char *name);
QProgressBar *bar(QWidget *parent, const char *name);
QLabel *label(QWidget *parent, const char *name, const QString &text);

// A group box with a progress bar over a row of a label and two counters (done, of); further rows go into grid.
struct Box {
    QGroupBox *box = nullptr;
    QGridLayout *grid = nullptr;
    QProgressBar *bar = nullptr;
    QLabel *label = nullptr, *done = nullptr, *all = nullptr;
};
Box counters(QWidget *parent, const char *name, const QString &caption, const char *barName, const char *labelName,
             const QString &labelText, const char *doneName, const char *allName);
// One more row of a label and a counter.
void addRow(const Box &b, QLabel *label, QLabel *pane);

// The Start and Close buttons (Button1, Button2) at the right of a row, connected to start and close.
QHBoxLayout *startClose(QDialog *window, QPushButton *&start, QPushButton *&close, const QString &startText,
                        const QString &closeText);

// Close of a run's window: nothing while the run lasts; else the task-bar stops flashing and the window closes.
void closeWindow(QDialog *window, bool running);

// A percentage of done in total, 0 when there is no total.
int percent(qint64 done, qint64 total);
// The window repaints; the user's input waits until the run is over.
void refresh();

// The main window's connection, with its database or for the server only.
PrivateConnection::Params currentParams(bool withDatabase = true);

} // namespace ProgressBoxes
