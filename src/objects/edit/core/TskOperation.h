#pragma once
// The record of a running subtree delete, copy or move, and its repair. The record is written before the
// first row changes and dropped after the last; a copy's rows are written flagged and turn live in one
// statement once every row and dependent row is in. A repair (at the next start, or before the next such
// operation of the group) finishes what the record says: a delete is completed, a copy that had not turned
// live is undone (its rows stay flagged, with their dependents), one that had is completed with the deletion
// of a move's source. Every step may run again after it was cut short itself. The caller holds kTables.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class DbSession;

namespace TreeEdit::Op {

// Every table a delete, copy or move writes, with the record's.
extern const QStringList kTables;
// What a delete, copy or move locks: kTables, with the tables and aliases of the roll-up of its parents and of
// the user's rights on its folders, which it reads under the same lock.
const QStringList &lockedTables();

struct Record {
    QChar kind;             // 'D' delete, 'C' copy, 'M' move
    bool live = false;      // a copy's rows have turned live (set before that statement)
    QString srcTFID, srcPath, tskid; // the subtree deleted or moved; tskid: the object alone (delete only)
    QString dstTFID, top, dstPath;   // the copy's folder, its top path and the object it went under
    int placement = 0;
    QString stamp;
    int uid = 0;
    // The operation's roll-up: the ancestors of these objects (a move's source, each copy's top) are rolled up
    // where they are now before the record is dropped; the repair does it when a kill came first.
    bool rollUp = false;
    bool costRollUp = true, priorityRollUp = false;
    QStringList rollUpIds;
};

bool write(DbSession &db, int objgr, const Record &rec);
// Marks the copy's rows as turning live.
bool markLive(DbSession &db, int objgr, Record &rec);
bool drop(DbSession &db, int objgr);
// The record's roll-up, run after the operation released its table locks (the roll-up takes its own), with the
// progress and priority tables of the window (null: read from the catalogs here). True when it ran or there is
// none; false when a roll-up could not read or write (it wrote nothing, and the record is to stay).
bool rollUpAfter(DbSession &db, int objgr, const Record &rec, const std::array<QString, 101> *progress = nullptr,
                 const std::array<QString, 100> *priorities = nullptr);
// Drops the group's record under the lock of task_properties when it is still rec (a repair by another member
// may have finished it, and a later operation may have written its own since).
bool dropIfOwn(DbSession &db, int objgr, const Record &rec);
// The roll-ups an operation left pending, each record dropped once its roll-up ran.
void rollUpPending(DbSession &db, int objgr, const std::vector<Record> &pending);

// Flags the subtree (or the object tskid alone), the dependents of every flagged object under path and the
// parent's tskhaschildren when its level has no live object left. flaggedOk tells whether the flagging of the
// objects itself went through (nothing else is changed when it did not).
bool completeDelete(DbSession &db, int objgr, int uid, const QString &tfid, const QString &path, const QString &tskid,
                    const QString &stamp, bool *parentCleared = nullptr, bool *flaggedOk = nullptr);
// The copy's rows turn live (with the parent's flags for a child copy).
bool finishCopy(DbSession &db, int objgr, const Record &rec);
// The copy's flagged rows take their dependents with them.
bool undoCopy(DbSession &db, int objgr, const Record &rec);

// Called right before an operation runs its recorded roll-up; for the kill tests, none by default.
void setBeforeRollUp(std::function<void()> fn);
void beforeRollUp();

// The group's deletes, copies and moves take turns: each holds a named lock of the server from before its table
// locks until its record is dropped after its roll-up, and the server lets it go with a connection that ends. A
// record found while another connection holds the turn is that connection's running operation, not one cut short.
class Turn {
public:
    Turn(DbSession &db, int objgr);
    ~Turn();
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    bool held() const { return m_held; }

private:
    DbSession &m_db;
    QString m_name;
    bool m_held = false;
};

// Finishes the record of the group, if any; false when one is there and could not be finished. A record whose
// operation still runs on another connection (it holds the group's turn) is left to it. A record whose
// rows are finished and whose roll-up is still to run goes to pending: the caller runs it with rollUpAfter once it
// released its table locks.
bool repairGroup(DbSession &db, int objgr, int *repaired = nullptr, std::vector<Record> *pending = nullptr);

} // namespace TreeEdit::Op
