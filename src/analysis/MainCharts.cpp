// The chart report of the reports menu and the analytic charts command: a chart definition file drawn in the
// chart window.
#include "Mainunit.h"

#include "AnalyticCharts.h"
#include "ChartForm.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "ReportsOpenDialog.h"
#include "ReportRefusal.h"
#include "TimerPauseGuard.h"
#include "TskListView.h"
#include "Win1251.h"

#include <QFileDialog>

namespace {
constexpr int kLangChartFiles = 2861;
constexpr int kLangAdministratorOnly = 1951;

// A chart's statement reads any object of any folder: charts are the administrator's.
bool RefuseChartToUser(TFormMain &w)
{
    // User id 0 passes without a message. Another id gets the warning box, and true tells the
    // caller to stop.
    if (w.CurrentUID == 0)
        return false;
    MsgDlg::show(w.Lang(kLangAdministratorOnly), w.Lang(164), MsgDlg::Ok, MsgDlg::Warning);
    return true;
}

} // namespace

void TFormMain::OpenChartReport(const QString &path)
{
    // The order matters: after a refusal for the user the object check is skipped, so one message
    // appears, not two.
    if (RefuseChartToUser(*this) || RefuseReportWithoutObject(*this))
        return;
    // Counted before the file is read, so a chart that turns out to be unreadable is counted as
    // well.
    CountReportUse(CurrentObjectGR, path);
    const TimerPauseGuard pause(*this);
    QStringList lines;
    if (!Win1251::readLines(path, lines)) {
        WriteTrace(QStringLiteral("Chart: cannot read ") + path);
        MsgDlg::show(Lang(2419).replace(QLatin1String("%s"), path), Lang(268), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    TChartForm &form = Chart();
    // The lines are put together again with CR LF, the last one included: "a" and "b" become
    // "a\r\nb\r\n".
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (form.OpenChart(text))
        MsgDlg::execDialog(&form);
    // Runs whether or not the chart opened, because Chart() keeps one form and hands it out again
    // next time.
    form.CloseChart();
}

void AnalyticChartsClick(TFormMain &w)
{
    if (RefuseChartToUser(w) || RefuseReportWithoutObject(w))
        return;
    QFileDialog &d = reportsOpenDialog(w);
    d.setNameFilters({w.Lang(kLangChartFiles) + QStringLiteral(" (*.addf)")});
    // Object 12 starts in "reports12/" of the program directory.
    d.setDirectory(ProgramDir::file(QStringLiteral("reports%1/").arg(w.CurrentObjectGR)));
    d.selectFile(QString());
    if (MsgDlg::execDialog(&d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    // The path goes through OpenChartReport, which repeats both checks, so that method can also be
    // called directly.
    w.OpenChartReport(d.selectedFiles().first());
}
