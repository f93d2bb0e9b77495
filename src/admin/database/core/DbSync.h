#pragma once
// Synchronisation of two copies of one database. Phase 1 merges the slave's rows into the master by key and
// newer last-modified stamp (new folders and objects take fresh paths of the master's trees); phase 2 makes
// the slave a copy of the master's twelve tables through staging copies swapped in at once.
// Both databases are write-locked for the run; the master's merge is kept for good, with the record of the
// run, before the slave's copy is swapped in (with its record), so a run cut off anywhere leaves each database
// as it was or merged, never the slave ahead of the master. Everything phase 1 needs of the master is read
// before its first write; any failure of phase 1 ends the run before phase 2. A replaced row is one UPDATE.
// The master's deletes are kept: a slave row the master lacks and that is no newer than the last run is one the
// master removed since (a pack removes deleted rows), and is not brought back, nor what lies in it; an object in
// a folder deleted in either copy ends deleted, as that folder's delete left the objects in it.
// A run limited to a user's rights (Options::limits) writes only the rows he may write, in both databases: its
// phase 2 merges the master's allowed changes into the slave instead of copying the master.
#include "DbSyncRights.h"
#include "RecordIds.h"
#include "DbTransfer.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace DbSync {

enum class Kind { Plain, Folders, Objects };

// One table of phase 1 (for folders and objects: one object group of it).
struct MergeEntry {
    int captionLine = 0;
    QString table;
    Kind kind = Kind::Plain;
    int objgr = -1;
    QStringList columns; // the key columns first
    QString sortOrder;
    int keyCount = 0;
    QString keyTypes; // "i" number, "s" text, one per key column
    int stampPos = 0;
    // A number column numbered within a group of the master (its first groupKeyCount key columns), counting
    // the rows whose deletedPos column is 0.
    int counterPos = -1, groupKeyCount = -1, deletedPos = -1;
};
const std::vector<MergeEntry> &mergeList();

struct CopyEntry {
    int captionLine = 0;
    QString table;
};
const std::vector<CopyEntry> &copyList();

// The row counts added up for the progress totals: 11 statements for phase 1, 12 for phase 2.
QStringList countStatements(int phase);

// The path of a new child: the parent's path and the number after highest (the highest child number in use
// under that parent, 0 for none). Empty when the level is full (a segment never wraps past 99999).
QString childPath(const QString &parentPath, int highest);
// The number of a path's last segment; 0 when it has none.
int lastSegment(const QString &path);

// Where the record of the last completed run of two copies lies: task_properties objgr 1000, this objid,
// s1 the run's stamp. Rows changed in both copies since then are changed on both sides.
inline constexpr int kLastRunRecord = RecordIds::kSyncLastRun;

// The record of the last completed run as one database holds it (its stamp is also kept in the run's record).
struct LastRun {
    QString stamp;     // empty when not known
    bool lost = false; // a record is there and cannot be read (an earlier version's background pass wrote over it)
};
LastRun readLastRun(PrivateConnection &c);
// After the program copied the master whole into copy: when the master holds no record of a last run, the copy is
// recorded in both as a run completed at the newest stamp its rows hold, so that the first run tells rows the
// master removed since (a pack) from new rows of the copy. A master with a record keeps it (the copy holds it
// too). False when a statement failed.
bool recordCopy(PrivateConnection &master, PrivateConnection &copy);

struct Counters {
    int phase = 1;
    int entry = 0;        // index into mergeList() or copyList()
    qint64 tableRows = 0; // rows of the current table (phase 1: the slave's, phase 2: the master's)
    qint64 tableDone = 0, tableUpdated = 0, tableAdded = 0;
    qint64 total = 0, done = 0, updated = 0, added = 0;
};

struct Progress {
    std::function<void(const Counters &)> total;      // a phase starts, with its total
    std::function<void(const Counters &)> tableStart; // a table starts
    std::function<void(const Counters &)> rows;       // rows done
    std::function<void(const Counters &)> phaseDone;
};

enum class Error {
    None,
    SameDatabase, // master and slave are one database
    Busy,         // the tables of either database could not be locked
    UserConflict, // both copies hold a different user under one number
    Server,       // a statement failed; detail has the server's text
    Unplaced,     // a new folder or object whose parent is in neither tree
    LevelFull,    // no free number left on a level
    CopyBack,     // phase 2 failed (the master holds the merged rows, the slave is unchanged)
    Stopped,      // stopped by a test hook
    RecordLost,   // the record of the last run is missing or unreadable in either database (Options::lostRecord)
};

struct Result {
    Error error = Error::None;
    QString table;
    QString detail;
    qint64 updated = 0, added = 0, copied = 0;
    // Alarms that both copies made under one number: the slave's is kept under a new number. One text each.
    QStringList alarmConflicts;
    // The users that both copies made under one number (UserConflict).
    QStringList userConflicts;
    // The tables the run left as they are in both databases (Options).
    QStringList leftOut;
    // A limited run (Options::limits): the rows it did not write for want of the user's rights, by table.
    QMap<QString, qint64> refusedRows;
    // Of those: new objects under an id another folder of the group holds in either copy, or not of the
    // program's form; and rows stamped later than the run.
    qint64 refusedIds = 0, refusedStamps = 0;
    // Rows of the slave the run left out to keep the master's deletes: rows the master removed since the last
    // run (stamped no later than it, so the master had them then) and the rows of folders and objects so left.
    qint64 keptDeletes = 0;
    // A failed merge was undone from the run's journal: the master is as before the run.
    bool undone = false;
    // A run cut off earlier (its stamp and slave), made whole before this one: completed, or undone.
    QString earlierRun, earlierSlave;
    bool earlierCompleted = false;
    bool ok() const { return error == Error::None; }
    QString describe() const;
};

// Tests fail a run at a chosen point: writeFails is asked before every write of phase 1 (true: it fails),
// copy is handed to the copy back.
struct Hooks {
    std::function<bool(const QString &table)> writeFails;
    DbTransfer::FailHook copy;
    // How long a run waits for another user's locks before it gives up (Busy).
    int lockWaitSeconds = 20;
};

// A run by a user who is not the administrator leaves the users (their password hashes, the administrator's
// token) and the rights rows of both databases as they are: those tables are neither merged nor copied back.
enum class LostRecord { Refuse, KeepDeletes, MergeAll };

struct Options {
    bool keepUsersAndRights = false;
    // A run limited to what the user could write in the windows: users, rights, catalogs, attribute types, user
    // links and default settings are left out, and of the other tables only the rows his rights allow are
    // written, in either database. Each database then takes the other's allowed changes by the same merge
    // (no copy back, no record of the run: the copies need not end equal).
    const UserLimits *limits = nullptr;
    // What a run does when the record of the last run was lost: refuse before its first write (the caller asks
    // the administrator), leave out every row of the slave the master lacks, or take them all.
    LostRecord lostRecord = LostRecord::Refuse;
};

// The tables each side keeps locked for a run (the slave's: those copied back, their staging copies and the rest).
QStringList masterLockTables();
QStringList slaveLockTables(const QStringList &copied);
// The index of a table in copyList(), of a folder or object entry in mergeList() (-1 when there is none).
int copyIndex(const QString &table);
int entryOf(Kind kind, int objgr);

// One run over two open connections, in its steps: begin (checks, the slave's staging copies, both databases
// locked, the records of the last run read), the merge entries in the order of mergeList(), then copyBack (the
// slave's copy staged, the master's merge and the record kept for good, then the copy swapped into the slave
// with its record). A step after a failure does nothing and answers false; result() says what failed.
// stamp: the run's stamp ("yyyyMMddHHmmss"), the record of the last completed run in both databases.
class Run {
public:
    Run(PrivateConnection &master, PrivateConnection &slave, const QString &stamp,
        const Progress &progress = {}, const Hooks &hooks = {}, const Options &options = {});
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool begin();
    bool mergeTable(int entry);
    bool mergeFolders(int entry);
    bool mergeTasks(int entry);
    // The step of the entry's kind.
    bool mergeEntry(int entry);
    bool copyBack();
    // The tables the run leaves as they are (Options), and whether an entry is one of them (its step does nothing).
    QStringList leftOut() const;
    bool leavesOut(int entry) const;
    const Result &result() const;

private:
    // Phase 2 of a limited run: the master's allowed changes merged into the slave.
    bool mergeBack();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The whole run.
Result synchronize(PrivateConnection &master, PrivateConnection &slave, const QString &stamp,
                   const Progress &progress = {}, const Hooks &hooks = {}, const Options &options = {});

} // namespace DbSync
