#pragma once
// The shift of a subtree's planned dates by working days: every live leaf's plan begin moves by the working
// days, its plan end and its alarms keep their working-day distance from the begin.
#include "RollUp.h"
#include "WorkCalendar.h"

#include <QString>
#include <QStringList>
#include <functional>

class DbSession;

namespace DateShift {

// d moved by n working days: n >= 0 the first working day on or after d and n more; n < 0 the first working
// day on or before d and -n back. ok false (and d) when the calendar refuses the step.
TDateTime moveByWorkDays(const TWorkCalendar &cal, TDateTime d, int n, bool *ok);

struct Result {
    int leaves = 0;       // leaves written
    bool refused = false; // a working-time step was refused: the leaves after it keep their dates
    bool busy = false;    // another member's shift of the group held its journal too long: nothing written
    bool gone = false;    // by id: the object is deleted or in another folder now: nothing written
    bool noRight = false; // by id: the user's right on it was removed: nothing written
};

// What a shift wrote, for the roll-up of the parents.
struct Written {
    QString tfid, tskpath;                   // the subtree shifted, where it was under the shift's lock
    QStringList paths;                       // the leaves written, one by one
    std::vector<RollUp::TShiftedRow> subtree; // or, when it wrote every leaf, the subtree's rows as they now stand
    bool empty() const { return paths.isEmpty() && subtree.empty(); }
};

// Shifts the leaves of the subtree at tskpath in folder tfid (group objgr) under the write locks of the tables
// it changes: every new date is worked out first and recorded in a journal, then written, so that a shift cut
// short is completed by the repair. cal is the folder's effective calendar; rollUp(written) is called once
// after the lock is released (see rollUpWritten), the journal kept until it returns, so that the repair rolls the
// parents up when it was cut short. A leaf without a plan begin moves its plan end by workDays
// calendar days and keeps its alarms.
Result shiftSubtree(DbSession &db, const TWorkCalendar &cal, int objgr, const QString &tfid, const QString &tskpath,
                    int workDays, int uid, const QString &stamp, const std::function<void(const Written &)> &rollUp);
// The object a shift takes by its id: place, run under the shift's lock with tables locked too, reads where the
// object is now (its folder and path) and whether the user holds his right on it there.
struct Chosen {
    enum class Is { Here, Gone, NoRight, Failed };
    QString tfid;        // the folder the window showed it in; another folder now is gone
    QStringList tables;  // what place reads besides the shift's tables
    std::function<Is(QString &tfid, QString &path)> place;
};
// shiftSubtree on the subtree of the chosen object where the table holds it under the shift's lock (never a path
// the window read before): one deleted or moved to another folder meanwhile sets gone, a right removed noRight,
// and nothing is written.
Result shiftObject(DbSession &db, const TWorkCalendar &cal, int objgr, const Chosen &chosen, int workDays, int uid,
                   const QString &stamp, const std::function<void(const Written &)> &rollUp);
// The plan dates of the parents of what a shift of the subtree at tskpath wrote.
void rollUpWritten(DbSession &db, const RollUp::TSettings &s, const QString &tfid, const QString &tskpath,
                   const Written &written);

// Completes the shift of the group that its journal records, the roll-up of its parents included (the leaves
// under its own locks of task_tasks, task_alarms and task_properties, the roll-up after them); false when the
// journal could not be read or dropped.
bool repairGroup(DbSession &db, int objgr, int *repaired = nullptr);
// Completes every shift cut short; answers how many.
int repairInterruptedShifts(DbSession &db);

} // namespace DateShift
