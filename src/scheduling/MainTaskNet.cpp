// The main window's roll-ups of tasks to their parents and the recalculation of the task network: thin
// methods over the scheduling core with the window's settings, calendars and messages.
#include "Mainunit.h"

#include "DbSession.h"
#include "DurationCommit.h"
#include "MsgDlg.h"
#include "ResourceCalendarForm.h"
#include "RollUp.h"
#include "TaskNet.h"

namespace {

constexpr int kLangCycle = 1530;
constexpr int kLangNetCaption = 1531;
constexpr int kLangCutShort = 1532;

// Runs one network operation with the window's calendars and tells the user once what the run met.
template <class F> auto runNet(TFormMain *w, F &&work)
{
    TaskNet::TFolderCalendars calendars(*w->Session, {w->WorkCalendar, w->WorkCalendarTFID}, w->CalendarHolder());
    TaskNet::TRun run(*w->Session, w->RollUpSettings(), calendars, TDateTime::today());
    auto result = work(run);
    w->ReportTskNet(run.report());
    return result;
}

} // namespace

RollUp::TSettings TFormMain::RollUpSettings() const
{
    RollUp::TSettings s;
    s.objgr = CurrentObjectGR;
    s.uid = CurrentUID;
    s.costRollUp = CurrentObjectGR >= 0 && CurrentObjectGR < int(RollUpEnabled.size()) && RollUpEnabled[CurrentObjectGR];
    s.priorityRollUp = FlatTaskPriorityEnabled;
    s.progressResultIds = &ProgressResultIDs;
    s.priorityIds = &PriorityIDs;
    return s;
}

#define VANTREL_ROLLUP(Name, core)                                                                                     \
    bool TFormMain::Name(const QString &tfid, const QString &tskpath)                                                 \
    {                                                                                                                  \
        DbSession *db = LiveSession();                                                                                 \
        return db ? RollUp::core(*db, RollUpSettings(), tfid, tskpath) : false;                                        \
    }
VANTREL_ROLLUP(RollUpTskAncestors, rollUpTskAncestors)
VANTREL_ROLLUP(RollUpPDB, rollUpPDB)
VANTREL_ROLLUP(RollUpPDE, rollUpPDE)
VANTREL_ROLLUP(RollUpFDB, rollUpFDB)
VANTREL_ROLLUP(RollUpFDE, rollUpFDE)
VANTREL_ROLLUP(RollUpPDuration, rollUpPDuration)
VANTREL_ROLLUP(RollUpFDuration, rollUpFDuration)
VANTREL_ROLLUP(RollUpPCost, rollUpPCost)
VANTREL_ROLLUP(RollUpFCost, rollUpFCost)
VANTREL_ROLLUP(RollUpPriority, rollUpPriority)
VANTREL_ROLLUP(RollUpStartStatus, rollUpStartStatus)
#undef VANTREL_ROLLUP

void TFormMain::ReportTskNet(const TaskNet::TReport &report)
{
    if (!report.cycle.isEmpty()) {
        const QStringList names = TaskNet::taskNames(*Session, report.cycle);
        WriteTrace(QStringLiteral("Task network: predecessor cycle ") + report.cycle.join(QStringLiteral(" -> ")));
        MsgDlg::show(Lang(kLangCycle).replace(QStringLiteral("%tasks%"), names.join(QStringLiteral(" -> "))),
                     Lang(kLangNetCaption), MsgDlg::Ok, MsgDlg::Warning);
    }
    if (report.refusal != WorkTime::Outcome::Done) {
        const bool noDay = report.refusal != WorkTime::Outcome::OutOfRange;
        WriteTrace(QStringLiteral("Task network: working-time step refused in the calendar of folder ") + report.refusedTfid);
        MsgDlg::show(Lang(noDay ? 1440 : 1442), Lang(1441), MsgDlg::Ok, MsgDlg::Warning);
    }
    if (report.cutShort) {
        WriteTrace(QStringLiteral("Task network: recalculation cut short"));
        MsgDlg::show(Lang(kLangCutShort), Lang(kLangNetCaption), MsgDlg::Ok, MsgDlg::Warning);
    }
}

bool TFormMain::RecalcTskNet(const QString &tfid, const QString &path, const QString &tskid, bool fromBegin,
                             TDateTime date, double plannedHours, int hasChildren, const QString &statusId)
{
    if (!LiveSession())
        return false;
    return runNet(this, [&](TaskNet::TRun &run) {
        return run.recalcTskNet({tfid, tskid, path, plannedHours, hasChildren, statusId}, fromBegin, date);
    });
}

TDateTime TFormMain::CalcTskPDE(const QString &tfid, const QString &path, const QString &tskid, TDateTime begin,
                                double plannedHours, int hasChildren, bool *ok)
{
    if (!LiveSession()) {
        if (ok)
            *ok = false;
        return begin;
    }
    const auto end = runNet(this, [&](TaskNet::TRun &run) {
        return run.calcTskPDE({tfid, tskid, path, plannedHours, hasChildren, QString()}, begin);
    });
    if (ok)
        *ok = end.has_value();
    return end.value_or(begin);
}

void TFormMain::RecalcFollowerTsk(const QString &tfid, const QString &path, const QString &tskid, TDateTime begin,
                                  double plannedHours, int hasChildren, const QString &statusId)
{
    if (!LiveSession())
        return;
    runNet(this, [&](TaskNet::TRun &run) {
        run.recalcFollowerTsk({tfid, tskid, path, plannedHours, hasChildren, statusId}, begin);
        return true;
    });
}

void TFormMain::TaskNetCalcCommand(bool fromBegin, std::optional<TDateTime> date, double plannedHours,
                                   const QString &statusId)
{
    if (CurrentTskID.isEmpty())
        return;
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    if (!date) {
        MsgDlg::show(Lang(288), Lang(289), MsgDlg::Ok);
        return;
    }
    PauseTimerMain();
    MakeTFWorkCalendarCurrent(CurrentTskTFID);
    RecalcTskNet(CurrentTskTFID, CurrentTskPath, CurrentTskID, fromBegin, *date, plannedHours, CurrentTskHasChildren,
                 statusId);
    ResumeTimerMain();
    LoadTskList();
    SelectCurrentTskItem(false);
}

void TFormMain::MenuTaskDurationRecalcHourClick(int unit)
{
    CommitDurationCostEdit();
    if (CurrentTskID.isEmpty() || !LiveSession())
        return;
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    const double hours = DurationCommit::conversionHours(CalendarHolder(), unit);
    DurationCommit::convertSubtreeUnits(*Session, CurrentUID, CurrentTskTFID, CurrentTskPath, unit, hours);
    LoadTskList();
    SelectCurrentTskItem(false);
}
