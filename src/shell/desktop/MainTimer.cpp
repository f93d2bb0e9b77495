// The main timer: its four periodic jobs, the pause around long operations, the network and desktop updates.
#include "Mainunit.h"

#include "DbSession.h"
#include "DesktopWallpaper.h"
#include "TimerJobs.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "QuietQuery.h"
#include "StatementLimit.h"
#include "TimerPauseGuard.h"

#include <QImage>
#include <QStackedWidget>
#include <QTimer>

void TFormMain::TimerMainTimer()
{
    TMainTimerCountdowns c;
    c.TimerAlarmsUpdateCountdown = TimerAlarmsUpdateCountdown;
    c.TimerScanAlarmsUpdateCountdown = TimerScanAlarmsUpdateCountdown;
    c.TimerNetworkUpdateCountdown = TimerNetworkUpdateCountdown;
    c.TimerDesktopUpdateCountdown = TimerDesktopUpdateCountdown;
    const std::vector<TMainTimerJob> due = c.tick(*this, TimerMainStep);
    TimerAlarmsUpdateCountdown = c.TimerAlarmsUpdateCountdown;
    TimerScanAlarmsUpdateCountdown = c.TimerScanAlarmsUpdateCountdown;
    TimerNetworkUpdateCountdown = c.TimerNetworkUpdateCountdown;
    TimerDesktopUpdateCountdown = c.TimerDesktopUpdateCountdown;
    for (TMainTimerJob job : due) {
        switch (job) {
        case TMainTimerJob::AlarmsUpdate: StartAlarmScanThread(); break;
        case TMainTimerJob::ScanAlarmsUpdate: NotifyDueAlarms(false); break;
        case TMainTimerJob::NetworkUpdate: TimerNetworkUpdateTimer(); break;
        case TMainTimerJob::DesktopUpdate: TimerDesktopUpdateTimer(); break;
        }
    }
}

void TFormMain::ReloadTimerCountdowns()
{
    TMainTimerCountdowns c;
    c.reload(*this);
    TimerAlarmsUpdateCountdown = c.TimerAlarmsUpdateCountdown;
    TimerScanAlarmsUpdateCountdown = c.TimerScanAlarmsUpdateCountdown;
    TimerNetworkUpdateCountdown = c.TimerNetworkUpdateCountdown;
    TimerDesktopUpdateCountdown = c.TimerDesktopUpdateCountdown;
}

void TFormMain::ArmTimerMain()
{
    ReloadTimerCountdowns();
    TimerPauseDepth = 0;
    TimerMainArmed = true;
    if (TimerMain)
        TimerMain->setInterval(TimerMainStep);
    ResumeTimerMain();
}

// Pauses nest: the timer runs again only when the outermost pause is resumed, so no job runs while any
// operation that paused it is still open.
void TFormMain::PauseTimerMain()
{
    ++TimerPauseDepth;
    if (TimerMain)
        TimerMain->stop();
}

void TFormMain::ResumeTimerMain()
{
    if (TimerPauseDepth > 0)
        --TimerPauseDepth;
    // Until the start-up has armed it the timer stays off, whatever the dialogs of the start-up do.
    if (!TimerMain || !TimerMainArmed || TimerPauseDepth > 0)
        return;
    if (MainTimer::anyJobEnabled(*this))
        TimerMain->start(TimerMainStep);
    else
        TimerMain->stop();
}

void TFormMain::TimerNetworkUpdateTimer()
{
    if (!ObjectModuleShown())
        return;
    TimerPauseGuard pause(*this);
    if (CurrentTFID.isEmpty())
        return;
    const QString sql = BuildTskListSQL(TskListStamp, false, false, QString());
    if (sql.isEmpty())
        return;
    // Run on the main connection under the list's time limit: a failure, a statement stopped by the limit or
    // a closed connection passes in silence.
    auto *const connection = Session ? Session->DBConnection : nullptr;
    bool changed = false;
    {
        const StatementLimit::TWatch watch(connection, Session && Session->HostName.isEmpty());
        changed = QuietQuery::hasRows(connection, StatementLimit::limited(sql));
    }
    if (!changed)
        return;
    if (MsgDlg::show(Lang(261), Lang(260), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) == MsgDlg::Yes)
        RestoreFromTray();
}

void TFormMain::TimerDesktopUpdateTimer()
{
    TimerPauseGuard pause(*this);
    struct CloseAtEnd {
        TFormMain *m;
        ~CloseAtEnd() { m->SummuryCloseAnalysis(); }
    };
    SummuryOpenAnalysis(ProgramDir::file(QStringLiteral("vantrel_desktop.sfld")));
    CloseAtEnd close{this};
    SummuryMakeWallpaper();
}

bool TFormMain::SetDesktopWallpaper(const QImage &picture)
{
    if (picture.isNull()) {
        WriteTrace(QStringLiteral("Desktop update: no analysis picture"));
        return false;
    }
    return DesktopWallpaper::apply(picture, ProgramDir::file(QStringLiteral("desktop.bmp")),
                                   qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                   [this](const QString &t) { WriteTrace(t); }) == DesktopWallpaper::TOutcome::Set;
}
