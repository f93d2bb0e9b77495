/*
 * Carries a typed duration or cost to the database and lets the dependent values follow. Each
 * commit writes the typed value first through the caller's write, then the cost by effort where
 * the calendar asks for it, then the ancestors; a plan duration goes on to the plan end or the
 * network. A write that answers false ends the commit there, and the result tells how far it came.
 * The order matters because write may refresh the task's folder and path, which later steps use.
 */
#include "DurationCommit.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "DurationText.h"
#include "SqlText.h"
#include "WorkCalendar.h"
#include "WorkTime.h"

namespace DurationCommit {

using SqlText::sql;

bool parseTyped(const QString &text, const std::function<const TWorkCalendar &()> &calendar, double &value,
                double &unitMul, int &unit)
{
    double number = 0;
    int word = -1;
    if (!DurationText::parseDuration(text, number, word))
        return false;
    // Typed 30 minutes give value 30 and multiplier 1/60, so half an hour; without a unit word,
    // word is -1 and neither branch touches the stored unit.
    if (word == duMinutes || word == duHours) {
        unit = word;
        unitMul = word == duMinutes ? 1.0 / 60.0 : 1.0;
    } else if (word >= duDays && word != unit) {
        // A new calendar unit takes the calendar's hours; the same unit keeps the multiplier recorded earlier.
        unitMul = calendar().HoursPerUnit(word);
        unit = word;
    }
    value = number;
    return true;
}

double conversionHours(const TWorkCalendar &cal, int unit)
{
    // Minutes are no target here and fall to 0, which convertSubtreeUnits refuses before it could
    // divide by it.
    switch (unit) {
    case duHours: return 1;
    case duDays: return cal.HoursPerDay;
    case duWeeks: return cal.HoursPerWeek;
    case duMonths: return double(cal.HoursPerDay) * cal.DaysPerMonth;
    case duYears: return 12.0 * cal.HoursPerDay * cal.DaysPerMonth;
    default: return 0;
    }
}

bool convertSubtreeUnits(DbSession &db, int uid, const QString &tfid, const QString &path, int unit, double hours)
{
    // Negated rather than written as hours <= 0, so that a NaN is refused too.
    if (!(hours > 0))
        return false;
    // MySQL assigns from left to right, so each duration is converted while its multiplier still
    // holds the old value: 2 days of 8 hours become 2*8/40 = 0.4 weeks of 40. With the multiplier
    // set first the number would stay 2.
    return db.Exec(sql(u"update task_tasks set tskpduration=tskpduration*tskpdurunitsmul/%1, tskpdurunitsid=%2, "
                       u"tskpdurunitsmul=%1, tskfduration=tskfduration*tskfdurunitsmul/%1, tskfdurunitsid=%2, "
                       u"tskfdurunitsmul=%1, tsklastmodifyed=%3,tsklmuid=%4 where objgr=0 and tfid=%5 and "
                       u"tskpath like %6 and tskhaschildren=0 and tskdeleted=0",
                       {hours, unit, RollUp::stampNow(), uid, tfid, path + u'%'}));
}

TResult commitPlanDuration(DbSession &db, const RollUp::TSettings &s, TaskNet::TCalendars &calendars, TDateTime today,
                           TTaskRef task, double value, double unitMul, int unit, const TWriteRow &write)
{
    TResult r;
    const QString stamp = RollUp::stampNow();
    if (!write(sql(u"tskpduration=%1, tskpdurunitsmul=%2, tskpdurunitsid=%3", {value, unitMul, unit}), stamp, task))
        return r;
    r.written = true;
    // Asked only after the write, which may have found the task in another folder with another
    // calendar.
    const TWorkCalendar &cal = calendars.makeCurrent(task.tfid);
    const double hours = value * unitMul;
    const int recalc = cal.RecalcMethod;
    if (cal.CostMethod == cmByEffort) {
        const double cost = hours * cal.HourCost;
        if (!write(sql(u"tskpcost=%1", {cost}), stamp, task))
            return r;
        r.cost = cost;
        r.changed = RollUp::rollUpPCostOf(db, s, task.tskid);
    }
    // The roll-up stands left of the || so that an earlier change cannot short-circuit it away.
    r.changed = RollUp::rollUpPDurationOf(db, s, task.tskid) || r.changed;
    // Without a plan begin there is nothing to count the end or the network from.
    if (!task.planBegin)
        return r;
    if (recalc == srmNone) {
        const WorkTime::Result end = WorkTime::addWorkHours(calendars.makeCurrent(task.tfid), *task.planBegin, hours);
        if (!end.ok()) {
            r.refusal = end.outcome;
            return r;
        }
        // Only the day is stored and compared; when it has not moved, neither the row nor the
        // alarms are touched.
        const TDateTime day(end.date.datePart());
        if (task.planEnd && TDateTime(task.planEnd->datePart()) == day)
            return r;
        if (!write(sql(u"tskpdatee=%1", {TaskNet::sqlDate(day)}), stamp, task))
            return r;
        r.planEnd = day;
        r.changed = RollUp::rollUpPDEOf(db, s, task.tskid) || r.changed;
        if (task.statusId == QLatin1String(BuiltinIds::kGroupStatuses[0].execution))
            db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and tskid=%1 and taevent=2 and tadeleted=0",
                           {task.tskid}));
        return r;
    }
    r.networkRan = true;
    TaskNet::TRun run(db, s, calendars, today);
    const TaskNet::TTask t{task.tfid, task.tskid, task.path, hours, task.hasChildren, task.statusId};
    r.changed = run.recalcTskNet(t, true, *task.planBegin) || r.changed;
    r.network = run.report();
    return r;
}

TResult commitFactDuration(DbSession &db, const RollUp::TSettings &s, TaskNet::TCalendars &calendars, TTaskRef task,
                           double value, double unitMul, int unit, const TWriteRow &write)
{
    TResult r;
    const QString stamp = RollUp::stampNow();
    if (!write(sql(u"tskfduration=%1, tskfdurunitsmul=%2, tskfdurunitsid=%3", {value, unitMul, unit}), stamp, task))
        return r;
    r.written = true;
    const TWorkCalendar &cal = calendars.makeCurrent(task.tfid);
    if (cal.CostMethod == cmByEffort) {
        const double cost = value * unitMul * cal.HourCost;
        if (!write(sql(u"tskfcost=%1", {cost}), stamp, task))
            return r;
        r.cost = cost;
        r.changed = RollUp::rollUpFCostOf(db, s, task.tskid);
    }
    r.changed = RollUp::rollUpFDurationOf(db, s, task.tskid) || r.changed;
    return r;
}

TResult commitCost(DbSession &db, const RollUp::TSettings &s, TTaskRef task, bool plan, double value,
                   const TWriteRow &write)
{
    TResult r;
    // A typed cost is stored whatever CostMethod says; a later duration commit under cmByEffort
    // overwrites it.
    if (!write(sql(plan ? u"tskpcost=%1" : u"tskfcost=%1", {value}), RollUp::stampNow(), task))
        return r;
    r.written = true;
    r.changed = plan ? RollUp::rollUpPCostOf(db, s, task.tskid) : RollUp::rollUpFCostOf(db, s, task.tskid);
    return r;
}

} // namespace DurationCommit
