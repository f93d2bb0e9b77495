#pragma once
// Roll-ups of a changed object to its ancestors: plan and fact dates, durations with the result, costs,
// priority and start status. Each walks from the parent of the object at tskpath up to level 1, recomputes an
// ancestor from its direct children and writes it only when the stored value differs. Each answers true when
// it issued an UPDATE. A caller that wants the object itself recomputed passes its path followed by "00001.".
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class DbSession;
namespace TaskStore {
class TStore;
}

namespace RollUp {

// What the roll-ups read of the window: the module shown, the writing user, the switches and the catalog
// tables (the progress table of results and the priority table of the shown group).
struct TSettings {
    int objgr = 0;                 // the module shown (CurrentObjectGR)
    int uid = 0;                   // CurrentUID, written to tsklmuid
    bool costRollUp = true;        // RollUpEnabled of the shown group
    bool priorityRollUp = false;   // FlatTaskPriorityEnabled
    const std::array<QString, 101> *progressResultIds = nullptr; // ProgressResultIDs
    const std::array<QString, 100> *priorityIds = nullptr;       // PriorityIDs
    // Set when a roll-up could not read or write what it needs (then it wrote nothing); null: not told.
    bool *failed = nullptr;
};

bool rollUpPDB(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpPDE(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpFDB(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpFDE(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpPDuration(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpFDuration(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpPCost(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpFCost(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpPriority(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpStartStatus(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);
// The four date roll-ups and the five of durations, costs and priority, each run whatever the others answer.
bool rollUpTskAncestors(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath);

// Each roll-up over a session above holds the database's roll-up lock (a named server lock) from its first read
// to its last write, so that two members' roll-ups cannot interleave. The roll-ups read with statements that
// LOCK TABLES cannot hold (one table under one alias twice), so a write runs its roll-up after its table locks.

// rollUpTskAncestors on the ancestors of the object tskid of the group s.objgr as the table holds it (its folder
// and path read under the roll-up lock, and read again after it: an object another member's write moved
// meanwhile is rolled up where it went), deleted or not. False when nothing was written, the object is not
// there or the lock could not be taken.
bool rollUpObjectAncestors(DbSession &db, const TSettings &s, const QString &tskid);
// Each roll-up above on the ancestors of the object tskid where the table holds it, as rollUpObjectAncestors.
bool rollUpPDBOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpPDEOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpFDBOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpFDEOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpPDurationOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpFDurationOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpPCostOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpFCostOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpPriorityOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpStartStatusOf(DbSession &db, const TSettings &s, const QString &tskid);
bool rollUpTskAncestorsOf(DbSession &db, const TSettings &s, const QString &tskid);

// The same over the rows of a run (read once, written by the run's flush).
bool rollUpPDB(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpPDE(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpFDB(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpFDE(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpPDuration(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpFDuration(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpPCost(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpFCost(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpPriority(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpStartStatus(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);
bool rollUpTskAncestors(TaskStore::TStore &store, const TSettings &s, const QString &tfid, const QString &tskpath);

// The plan begin and end of every object in the subtree at tskpath above one of the leaves written (their
// paths) and of the subtree's ancestors, each recomputed once, deepest first, as the leaf-by-leaf walks would
// leave them: a parent is recomputed when a child of it was written or changed.
bool rollUpSubtreePlanDates(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath,
                            const QStringList &leaves);

// One live row of a subtree whose every live leaf a date shift wrote, with the plan dates it left: a parent as
// itself, leaves as a group of count rows of equal values.
struct TShiftedRow {
    bool leaf = false;
    int count = 1;
    QString tskid, path; // a parent's
    int level = 0;       // a parent's
    QString status;
    bool statusNull = true;
    QString pdateb, ptimeb, pdatee, ptimee; // empty for NULL
    QString parent;        // a group's parent path, empty when it has none
    bool sameParent = true; // a group's level names the parent its path names
};
// rollUpSubtreePlanDates after such a shift, over the rows it read instead of the whole subtree read again.
bool rollUpShiftedSubtree(DbSession &db, const TSettings &s, const QString &tfid, const QString &tskpath,
                          const std::vector<TShiftedRow> &rows);

// The local time as "yyyymmddhhnnss".
QString stampNow();

} // namespace RollUp
