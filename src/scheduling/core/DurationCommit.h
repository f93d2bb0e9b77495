#pragma once
// Committing a task's typed duration or cost: the row with its unit and hours per unit, the cost by effort
// when the folder's calendar asks for it, the roll-ups, and the plan end by working hours or by the network;
// and the conversion of the durations of a subtree to one unit.
#include "DateValue.h"
#include "RollUp.h"
#include "TaskNet.h"

#include <QString>
#include <functional>
#include <optional>

class DbSession;
class TWorkCalendar;

namespace DurationCommit {

// A typed duration read against the stored one: minutes and hours take their own multipliers, a calendar unit
// other than the stored one takes the calendar's hours (calendar() is asked only then), the same unit or no unit
// word keeps the stored unit and multiplier. False, changing nothing, when the text does not parse.
bool parseTyped(const QString &text, const std::function<const TWorkCalendar &()> &calendar, double &value,
                double &unitMul, int &unit);

// Hours of one target unit of the conversion: hours 1, days HoursPerDay, weeks HoursPerWeek, months HoursPerDay
// times DaysPerMonth, years twelve months; 0 for another value.
double conversionHours(const TWorkCalendar &cal, int unit);
// Expresses the plan and fact durations of every live task without children in the subtree at path (the task
// itself when it has none) in unit at hours per unit; the hours of each stay. False when nothing is to be done
// (hours not above 0) or the statement failed.
bool convertSubtreeUnits(DbSession &db, int uid, const QString &tfid, const QString &path, int unit, double hours);

// The task a commit writes and what the card shows of it.
struct TTaskRef {
    QString tfid, tskid, path;
    int hasChildren = 0;
    QString statusId;                   // the status shown on the card
    std::optional<TDateTime> planBegin; // the card's plan begin date, when set
    std::optional<TDateTime> planEnd;   // the card's plan end date, when set
};

// The write of the task's own row: assignments into the task by its id under the write's lock, with the user's
// right and the values the card read checked there; on success the task takes the folder and path where the
// table holds it now. False when nothing was written (the writer has told why): the commit then stops.
using TWriteRow = std::function<bool(const QString &assignments, const QString &stamp, TTaskRef &task)>;

struct TResult {
    bool written = false;              // the typed value was written
    bool changed = false;              // a roll-up wrote an ancestor, or the network moved other tasks
    std::optional<double> cost;        // the cost by effort written with the duration
    std::optional<TDateTime> planEnd;  // the plan end written by working hours
    bool networkRan = false;           // the folder's calendar recalculates the network
    TaskNet::TReport network;          // what the network run met
    WorkTime::Outcome refusal = WorkTime::Outcome::Done; // a refused working-time step: the end was kept
};

// The plan duration value in unit at unitMul hours per unit, each row of the task through write; the roll-ups
// and the network run where the write found the task. One stamp goes into every row it writes.
TResult commitPlanDuration(DbSession &db, const RollUp::TSettings &s, TaskNet::TCalendars &calendars, TDateTime today,
                           TTaskRef task, double value, double unitMul, int unit, const TWriteRow &write);
// The fact duration: the row, the fact cost by effort, the roll-ups; no date changes.
TResult commitFactDuration(DbSession &db, const RollUp::TSettings &s, TaskNet::TCalendars &calendars, TTaskRef task,
                           double value, double unitMul, int unit, const TWriteRow &write);
// A plan (plan true) or fact cost and its roll-up.
TResult commitCost(DbSession &db, const RollUp::TSettings &s, TTaskRef task, bool plan, double value,
                   const TWriteRow &write);

} // namespace DurationCommit
