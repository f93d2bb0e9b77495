// The operational analysis from the main window: its window, the analysis report of the reports menu, the
// desktop wallpaper pass.
#include "Mainunit.h"

#include "MsgDlg.h"
#include "SummuryForm.h"
#include "TimerPauseGuard.h"

TFormSummury &TFormMain::SummuryForm()
{
    if (!FormSummury)
        FormSummury = new TFormSummury(this);
    return *FormSummury;
}

void TFormMain::SummuryOpenAnalysis(const QString &filterSetFile) { SummuryForm().OpenAnalysis(filterSetFile); }

void TFormMain::SummuryMakeWallpaper() { SummuryForm().ToolButton11Click(); }

void TFormMain::SummuryCloseAnalysis()
{
    if (FormSummury)
        FormSummury->CloseAnalysis();
}

void TFormMain::SummuryShowModal() { MsgDlg::execDialog(&SummuryForm()); }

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
    CloseAtEnd close{this};
    SummuryShowModal();
}
