#pragma once
// The progress window of a long loop on the GUI thread: a caption and a thin bar, no way to cancel.
#include <QWidget>
#include <memory>

#include "ProgressSteps.h"

class QProgressBar;

class TWorkProcessForm : public QWidget {
    Q_OBJECT

public:
    TWorkProcessForm(QWidget *owner, int maximum, const QString &caption);

    QProgressBar *pb = nullptr;

    // Shows the window in the centre of the desktop and lets it paint.
    void showCentred();
    // One step done: the bar moves on and the window repaints.
    void stepIt();

    // A progress report for loops that take TProgressSteps: shows a new window, steps it, and hides and
    // destroys it when the report is destroyed.
    static std::unique_ptr<TProgressSteps> newProgress(const QString &caption, int maximum);
};
