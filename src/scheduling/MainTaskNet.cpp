// The main window's roll-ups of tasks to their parents and the recalculation of the task network: thin
// methods over the scheduling core with the window's settings, calendars and messages.
#include "Mainunit.h"

#include "CardRow.h"
#include "DatePicker.h"

#include "DbSession.h"
#include "TaskStore.h"
#include "DurationCommit.h"
#include "MsgDlg.h"
#include "PleaseWaitForm.h"
#include "ResourceCalendarForm.h"
#include "RollUp.h"
#include "SqlText.h"
#include "TaskNet.h"
#include "TimerPauseGuard.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>

namespace {

constexpr int kLangCycle = 1530;
constexpr int kLangNetCaption = 1531;
constexpr int kLangCutShort = 1532;
constexpr int kLangNotRecalculated = 2055;

// Runs one network operation with the window's calendars and tells the user once what the run met.
template <class F> auto runNet(TFormMain *w, F &&work)
{
    // The calendars start from the folder calendar cached in the window. *Session is dereferenced
    // here without a check, so callers test LiveSession() first and return early when there is
    // none.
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
    // A CurrentObjectGR outside the table counts as no cost roll-up: with three entries, -1 and 3
    // both give false before the table is indexed.
    s.costRollUp = CurrentObjectGR >= 0 && CurrentObjectGR < int(RollUpEnabled.size()) && RollUpEnabled[CurrentObjectGR];
    s.priorityRollUp = FlatTaskPriorityEnabled;
    // Pointers to the window's own lists, so the settings must not outlive the window.
    s.progressResultIds = &ProgressResultIDs;
    s.priorityIds = &PriorityIDs;
    return s;
}

namespace {
// A roll-up of the window's settings; one that could not read or write what it needs is told.
template <class F> bool rollUpTold(TFormMain &w, F &&run)
{
    DbSession *db = w.LiveSession();
    if (!db)
        return false;
    bool failed = false;
    RollUp::TSettings s = w.RollUpSettings();
    // The core signals failure through this flag, separately from its bool result, so a false
    // return alone brings up no message. The flag is local to this call, so a core function must
    // not keep the settings.
    s.failed = &failed;
    const bool wrote = run(*db, s);
    if (failed)
        w.TellNotRecalculated(QStringLiteral("Roll-up failed, nothing written"));
    return wrote;
}
} // namespace

// Each use defines two window methods, which differ in how the task is named: Name takes the
// folder id and the task path, NameOf the task id alone. VANTREL_ROLLUP(RollUpPDB, rollUpPDB)
// gives RollUpPDB, calling RollUp::rollUpPDB, and RollUpPDBOf, calling RollUp::rollUpPDBOf. A new
// line in the list below therefore needs both core functions and both declarations in the class.
#define VANTREL_ROLLUP(Name, core)                                                                                     \
    bool TFormMain::Name(const QString &tfid, const QString &tskpath)                                                 \
    {                                                                                                                  \
        return rollUpTold(*this, [&](DbSession &db, const RollUp::TSettings &s) {                                     \
            return RollUp::core(db, s, tfid, tskpath);                                                                 \
        });                                                                                                            \
    }                                                                                                                  \
    bool TFormMain::Name##Of(const QString &tskid)                                                                    \
    {                                                                                                                  \
        return rollUpTold(*this, [&](DbSession &db, const RollUp::TSettings &s) {                                     \
            return RollUp::core##Of(db, s, tskid);                                                                     \
        });                                                                                                            \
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
    // The checks are independent, so one run can bring up several messages in a row, in this
    // order. The trace gets the task ids of the cycle, the user the names looked up for them.
    if (!report.cycle.isEmpty()) {
        const QStringList names = TaskNet::taskNames(*Session, report.cycle);
        WriteTrace(QStringLiteral("Task network: predecessor cycle ") + report.cycle.join(QStringLiteral(" -> ")));
        MsgDlg::show(Lang(kLangCycle).replace(QStringLiteral("%tasks%"), names.join(QStringLiteral(" -> "))),
                     Lang(kLangNetCaption), MsgDlg::Ok, MsgDlg::Warning);
    }
    if (report.refusal != WorkTime::Outcome::Done) {
        // Every refusal but OutOfRange is told as a missing working day, so a new outcome added to
        // WorkTime would show text 1440 until it gets its own branch.
        const bool noDay = report.refusal != WorkTime::Outcome::OutOfRange;
        WriteTrace(QStringLiteral("Task network: working-time step refused in the calendar of folder ") + report.refusedTfid);
        MsgDlg::show(Lang(noDay ? 1440 : 1442), Lang(1441), MsgDlg::Ok, MsgDlg::Warning);
    }
    if (report.cutShort) {
        WriteTrace(QStringLiteral("Task network: recalculation cut short"));
        MsgDlg::show(Lang(kLangCutShort), Lang(kLangNetCaption), MsgDlg::Ok, MsgDlg::Warning);
    }
    if (report.readFailed)
        TellNotRecalculated(QStringLiteral("Task network: a read failed, nothing written"));
}

// Shared by failed roll-ups and failed network reads: the user gets one text for both, and the
// trace tells them apart.
void TFormMain::TellNotRecalculated(const QString &trace)
{
    WriteTrace(trace);
    MsgDlg::show(Lang(kLangNotRecalculated), Lang(kLangNetCaption), MsgDlg::Ok, MsgDlg::Warning);
}

bool TFormMain::RecalcTskNet(const QString &tfid, const QString &path, const QString &tskid, bool fromBegin,
                             TDateTime date, double plannedHours, int hasChildren, const QString &statusId)
{
    if (!LiveSession())
        return false;
    return runNet(this, [&](TaskNet::TRun &run) {
        // The braces fill the task in the order folder, task id, path, while this method takes the
        // path before the task id. Both are QString, so a swap would compile unnoticed.
        return run.recalcTskNet({tfid, tskid, path, plannedHours, hasChildren, statusId}, fromBegin, date);
    });
}

// Without a session, or when the run yields no end, the begin date comes back unchanged, so a
// caller can tell a real end from this fallback through ok alone. ok may be null.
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
        // runNet stores what the work returns before it tells the report, so the lambda needs a
        // value although nobody reads it.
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
    // The card passes no date when its picker shows none; the command then ends with a message
    // before anything is recalculated.
    if (!date) {
        MsgDlg::show(Lang(288), Lang(289), MsgDlg::Ok);
        return;
    }
    {
        // The guard and the wait window live in this block, so both are gone before the list is
        // reloaded; messages of the run itself still come up inside it.
        const TimerPauseGuard pause(*this);
        const PleaseWait wait;
        // Makes the task's folder calendar current first, because runNet hands the window's cached
        // calendar and the calendar holder to the run.
        MakeTFWorkCalendarCurrent(CurrentTskTFID);
        RecalcTskNet(CurrentTskTFID, CurrentTskPath, CurrentTskID, fromBegin, *date, plannedHours,
                     CurrentTskHasChildren, statusId);
    }
    LoadTskList();
    SelectCurrentTskItem(false);
}

namespace {

// The card's picker of that name (dialogs have pickers of the same names).
const QDateTimeEdit *cardPicker(TFormMain &w, const char *name)
{
    for (const QDateTimeEdit *p : w.findChildren<QDateTimeEdit *>(QLatin1String(name)))
        if (p->window() == &w)
            return p;
    return nullptr;
}

// A picker shows no date when its format is "-" (or the literal "'-'"), or when it shows its special text at
// its minimum date.
bool showsDate(const QDateTimeEdit &p)
{
    if (const auto *card = qobject_cast<const TDatePicker *>(&p))
        return card->isSet();
    const QString format = p.displayFormat();
    if (format == QLatin1String("-") || format == QLatin1String("'-'"))
        return false;
    return p.specialValueText().isEmpty() || p.date() != p.minimumDate();
}

// The recalculation from the card: its plan begin or end picker (a picker showing "-" holds no date), the
// status of its status combo and the task's stored plan hours.
void netCalcFromCard(TFormMain &w, bool fromBegin)
{
    // Commits a pending edit first, since the plan hours are read back from the store below and
    // not from the card.
    w.CommitDurationCostEdit();
    if (w.CurrentTskID.isEmpty())
        return;
    std::optional<TDateTime> date;
    // The time of day in the picker is dropped: 14 May 15:30 is passed on as 14 May. With no
    // picker or no date shown, date stays empty and TaskNetCalcCommand answers with its message.
    if (const QDateTimeEdit *picker = cardPicker(w, fromBegin ? "dtpPDB" : "dtpPDE"); picker && showsDate(*picker))
        date = TDateTime::fromDate(picker->date());
    const QString status = w.cbeTskStatus ? w.cbeTskStatus->currentData().toString() : QString();
    double hours = 0;
    // Without a session the hours stay 0; RecalcTskNet tests for the session itself and then makes
    // no run.
    if (DbSession *db = w.LiveSession())
        hours = TaskStore::storedPlanHours(*db, w.CurrentTskTFID, w.CurrentTskID);
    w.TaskNetCalcCommand(fromBegin, date, hours, status);
}

} // namespace

void TFormMain::MenuTaskNetCalcDateBeginClick() { netCalcFromCard(*this, true); }
void TFormMain::MenuTaskNetCalcDateEndClick() { netCalcFromCard(*this, false); }

// Serves the five unit commands, not just hours: unit comes from the data of the clicked action.
void TFormMain::MenuTaskDurationRecalcHourClick(int unit)
{
    CommitDurationCostEdit();
    if (CurrentTskID.isEmpty() || !CommandSession(true))
        return;
    if (!CheckRight(CurrentTskRights(), urEdit))
        return;
    const double hours = DurationCommit::conversionHours(CalendarHolder(), unit);
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(hours > 0))
        return;
    // The subtree where the table holds the task, converted under the lock that read it and the right.
    if (!TskCommandOnObjectNow(CurrentTskID, {}, [&](DbSession &db, const CardRow::TPlace &p) {
            return DurationCommit::convertSubtreeUnits(db, CurrentUID, p.tfid, p.path, unit, hours);
        }))
        return;
    LoadTskList();
    SelectCurrentTskItem(false);
}

void TFormMain::initTaskNetCommands()
{
    if (MenuTaskNetCalcDateBegin)
        connect(MenuTaskNetCalcDateBegin, &QAction::triggered, this, [this] { MenuTaskNetCalcDateBeginClick(); });
    if (MenuTaskNetCalcDateEnd)
        connect(MenuTaskNetCalcDateEnd, &QAction::triggered, this, [this] { MenuTaskNetCalcDateEndClick(); });
    // The unit is read from the action at click time, so its data may be set after this connection
    // is made. An action without data would give unit 0.
    for (QAction *a : {MenuTaskDurationRecalcHour, MenuTaskDurationRecalcDay, MenuTaskDurationRecalcWeek,
                       MenuTaskDurationRecalcMonth, MenuTaskDurationRecalcYear})
        if (a)
            connect(a, &QAction::triggered, this, [this, a] { MenuTaskDurationRecalcHourClick(a->data().toInt()); });
}
