// The operational analysis from the main window: its window, the analysis report of the reports menu, the
// desktop wallpaper pass.
#include "Mainunit.h"

#include "MsgDlg.h"
#include "SummuryForm.h"
#include "TimerPauseGuard.h"

TFormSummury &SummuryForm(TFormMain &main)
{
    // Looks among the direct children for the form by its object name and makes one if there is
    // none. The form must keep that name and parent, or a later call would make a second one.
    auto *form = main.findChild<TFormSummury *>(QStringLiteral("FormSummury"), Qt::FindDirectChildrenOnly);
    return form ? *form : *new TFormSummury(&main);
}

namespace {
TFormSummury *madeForm(TFormMain &main)
{
    // Finds the form without making it, so closing an analysis does not create a window just to
    // close it.
    return main.findChild<TFormSummury *>(QStringLiteral("FormSummury"), Qt::FindDirectChildrenOnly);
}
} // namespace

void TFormMain::SummuryOpenAnalysis(const QString &filterSetFile) { SummuryForm(*this).OpenAnalysis(filterSetFile); }

void TFormMain::SummuryMakeWallpaper() { SummuryForm(*this).ToolButton11Click(); }

void TFormMain::SummuryCloseAnalysis()
{
    if (TFormSummury *form = madeForm(*this))
        form->CloseAnalysis();
}

void TFormMain::SummuryShowModal() { MsgDlg::execDialog(&SummuryForm(*this)); }

void TFormMain::OpenAnalysisReport(const QString &path)
{
    CommitDurationCostEdit();
    CountReportUse(CurrentObjectGR, path);
    TimerPauseGuard pause(*this);
    struct CloseAtEnd {
        TFormMain *m;
        ~CloseAtEnd() { m->SummuryCloseAnalysis(); }
    };
    SummuryOpenAnalysis(path);
    // Closes the analysis once the modal window ends, on every way out. Declared after the pause,
    // it runs before the timers go on.
    CloseAtEnd close{this};
    SummuryShowModal();
}
