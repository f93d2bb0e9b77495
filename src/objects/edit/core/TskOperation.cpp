/*
 * Keeps a group's running delete, copy or move as one row of task_properties and uses that row to
 * complete or undo an operation that was cut short. write stores the record, markLive has to come
 * before finishCopy unflags the copied rows, and drop or dropIfOwn removes the record. repairGroup
 * reads it back, leaves it alone while another connection holds the group's Turn, and otherwise
 * picks completeDelete, finishCopy or undoCopy by kind and phase. Roll-ups run apart from this,
 * through rollUpAfter and rollUpPending, because they take table locks of their own.
 */
#include "TskOperation.h"
#include "RecordIds.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TreeEdit.h"
#include "TreePaths.h"
#include "TskRows.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "RollUp.h"
#include "TableLock.h"
#include "CatalogStore.h"
#include "CatalogTables.h"

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit::Op {

namespace {
// task_properties objgr 1000, objid 300 + group: s1 the kind and phase, s2 the fields joined by '|'.
constexpr int kRecordBase = RecordIds::kTreeOperationBase;
} // namespace

const QStringList kTables{QStringLiteral("task_tasks"),        QStringLiteral("task_notes"),
                          QStringLiteral("task_attributes"),   QStringLiteral("task_tupermission"),
                          QStringLiteral("task_ulink"),        QStringLiteral("task_plink"),
                          QStringLiteral("task_alarms"),       QStringLiteral("task_properties")};

const QStringList &lockedTables()
{
    // Built on the first call from kTables, which is itself set up at run time, so a static
    // initialiser elsewhere must not call this.
    static const QStringList tables = [] {
        QStringList t = kTables;
        const QStringList more = QStringList{QStringLiteral("task_folders"), QStringLiteral("task_folders as f"),
                                             QStringLiteral("task_folders as a"), QStringLiteral("task_fupermission"),
                                             QStringLiteral("task_fupermission as fu")};
        // LOCK TABLES refuses a name or alias listed twice, hence the test. An alias needs its own
        // entry: a lock on task_folders alone does not cover a query that calls it f or a.
        for (const QString &m : more)
            if (!t.contains(m))
                t << m;
        return t;
    }();
    return tables;
}

namespace {

// A copy is stored as C0 until markLive turns it into C1; read expects exactly these two
// characters.
QString kindText(const Record &rec) { return QString(rec.kind) + (rec.live ? QLatin1Char('1') : QLatin1Char('0')); }

// The order is the storage format: read takes the fields by index, so both must change together.
// dropIfOwn compares the whole text, and a '|' inside a value would shift the fields or make the
// record unreadable.
QString fields(const Record &rec)
{
    QStringList f{rec.srcTFID, rec.srcPath, rec.tskid, rec.dstTFID, rec.top, rec.dstPath,
                  QString::number(rec.placement), rec.stamp, QString::number(rec.uid)};
    // A record with a roll-up has two fields more: the objects, and the switches of the roll-up.
    if (rec.rollUp)
        f << rec.rollUpIds.join(QLatin1Char(','))
          << QStringLiteral("R") + (rec.costRollUp ? QStringLiteral("c") : QString()) +
                 (rec.priorityRollUp ? QStringLiteral("p") : QString());
    // With the objects 12 and 15 and both switches on, the added fields are "12,15" and "Rcp",
    // which makes eleven instead of nine.
    return f.join(QLatin1Char('|'));
}

// False means only that the query failed; a group without a record gives true with *found false.
bool read(DbSession &db, int objgr, Record &rec, bool *found)
{
    *found = false;
    const Rows::Table t = Rows::select(
        db, sql(u"select s1, s2 from task_properties where objgr=1000 and objid=%1", {kRecordBase + objgr}), true);
    if (!t.ok)
        return false;
    if (t.rows.empty())
        return true;
    const QString kind = t.rows[0].value(0);
    const QStringList f = t.rows[0].value(1).split(QLatin1Char('|'));
    *found = true;
    // A fresh rec then keeps the null character as its kind, which matches no case in repairGroup,
    // so the default branch lets the record be dropped instead of holding up the group.
    if (kind.size() != 2 || (f.size() != 9 && f.size() != 11))
        return true; // unreadable: kind stays empty
    rec.kind = kind[0];
    rec.live = kind[1] == QLatin1Char('1');
    rec.srcTFID = f[0];
    rec.srcPath = f[1];
    rec.tskid = f[2];
    rec.dstTFID = f[3];
    rec.top = f[4];
    rec.dstPath = f[5];
    rec.placement = f[6].toInt();
    rec.stamp = f[7];
    rec.uid = f[8].toInt();
    if (f.size() == 11 && f[10].startsWith(QLatin1Char('R'))) {
        rec.rollUp = true;
        // An empty field has to give an empty list, not one empty id, so that rollUpAfter sees
        // there is nothing to do.
        rec.rollUpIds = f[9].split(QLatin1Char(','), Qt::SkipEmptyParts);
        rec.costRollUp = f[10].contains(QLatin1Char('c'));
        rec.priorityRollUp = f[10].contains(QLatin1Char('p'));
    }
    return true;
}

// A path is a whole number of segments and at least one. The repair depends on this: an empty path
// would turn "tskpath like" into a match on every object of the folder.
bool validPath(const QString &p) { return p.size() >= TreePaths::kSegmentLength && p.size() % TreePaths::kSegmentLength == 0; }

// The rows of the copies: the subtree at top, or with several copies every subtree from top to the last.
QString copyRows(const Record &rec)
{
    // Only a copy uses tskid here, as the path of its last top; a move or a single copy leaves the
    // one subtree under top.
    if (rec.tskid.isEmpty() || rec.kind != QLatin1Char('C'))
        return sql(u"tskpath like %1", {rec.top + QLatin1Char('%')});
    // The '~' sorts after letters and digits in ASCII order, so the upper bound takes in the last
    // copy's descendants as well as its own row.
    return sql(u"tskpath between %1 and %2", {rec.top, rec.tskid + QLatin1Char('~')});
}

} // namespace

bool write(DbSession &db, int objgr, const Record &rec)
{
    return db.Exec(sql(u"replace into task_properties (objgr, objid, s1, s2, s3) values (1000, %1, %2, %3, NULL)",
                       {kRecordBase + objgr, kindText(rec), fields(rec)}));
}

bool markLive(DbSession &db, int objgr, Record &rec)
{
    // Set before the update because kindText builds the new s1 from it. s2 is not touched, so
    // dropIfOwn still recognises the record.
    rec.live = true;
    return db.Exec(sql(u"update task_properties set s1=%1 where objgr=1000 and objid=%2", {kindText(rec), kRecordBase + objgr}));
}

bool drop(DbSession &db, int objgr)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid=%1", {kRecordBase + objgr}));
}

namespace {
std::function<void()> g_beforeRollUp;
} // namespace

void setBeforeRollUp(std::function<void()> fn) { g_beforeRollUp = std::move(fn); }

void beforeRollUp()
{
    if (g_beforeRollUp)
        g_beforeRollUp();
}

bool rollUpAfter(DbSession &db, int objgr, const Record &rec, const std::array<QString, 101> *progress,
                 const std::array<QString, 100> *priorities)
{
    // Nothing to roll up counts as done, so the caller may go on to drop the record.
    if (!rec.rollUp || rec.rollUpIds.isEmpty())
        return true;
    // Without the window's tables the catalogs give them, as the window reads them.
    std::array<QString, 101> readProgress;
    // Declared at function level because the settings keep pointers to these arrays until the last
    // roll-up has returned.
    std::array<QString, 100> readPriorities;
    if (!progress) {
        readProgress = CatalogTables::progressTable(CatalogTables::taskResults(db));
        progress = &readProgress;
    }
    if (!priorities) {
        readPriorities = CatalogTables::priorityTable(CatalogStore::liveEntries(db, 0, 3));
        priorities = &readPriorities;
    }
    RollUp::TSettings s;
    s.objgr = objgr;
    s.uid = rec.uid;
    s.costRollUp = rec.costRollUp;
    s.priorityRollUp = rec.priorityRollUp;
    s.progressResultIds = progress;
    s.priorityIds = priorities;
    // One flag serves all the objects: after a failure the others are still tried, but the result
    // is false, and a later run repeats them all.
    bool failed = false;
    s.failed = &failed;
    for (const QString &id : rec.rollUpIds)
        RollUp::rollUpObjectAncestors(db, s, id);
    // A roll-up that could not read wrote nothing: the record stays for the repair.
    return !failed;
}

bool dropIfOwn(DbSession &db, int objgr, const Record &rec)
{
    // The lock spans the comparison and the delete, so no other connection can replace the record
    // between them.
    TableLock lock(db, {QStringLiteral("task_properties")});
    if (!lock)
        return false;
    bool ok = false;
    const QString stored = Rows::first(
        db, sql(u"select s2 from task_properties where objgr=1000 and objid=%1", {kRecordBase + objgr}), &ok);
    if (!ok)
        return false;
    // A different text belongs to another operation: it is left in place, and that counts as
    // success.
    return stored != fields(rec) || drop(db, objgr);
}

void rollUpPending(DbSession &db, int objgr, const std::vector<Record> &pending)
{
    // Call this with no table locks held, since dropIfOwn locks task_properties and a new LOCK
    // TABLES releases the locks the connection had.
    for (const Record &rec : pending)
        if (rollUpAfter(db, objgr, rec))
            dropIfOwn(db, objgr, rec);
}

bool completeDelete(DbSession &db, int objgr, int uid, const QString &tfid, const QString &path, const QString &tskid,
                    const QString &st, bool *parentCleared, bool *flaggedOk)
{
    // An empty tskid means the whole subtree at path, otherwise just the one object.
    const QString target = tskid.isEmpty() ? sql(u"tskpath like %1", {path + QLatin1Char('%')}) : sql(u"tskid=%1", {tskid});
    const bool flagged = db.Exec(sql(u"update task_tasks set tskdeleted=1, tsklastmodifyed=%1, tsklmuid=%2 where "
                                     u"objgr=%3 and tfid=%4 and %5",
                                     {st, uid, objgr, tfid, raw(target)}));
    if (flaggedOk)
        *flaggedOk = flagged;
    if (!flagged)
        return false;
    QStringList ids;
    if (!subtreeIds(db, objgr, tfid, path, &ids, true))
        return false;
    deleteDependents(db, objgr, tfid, ids, st);
    // An object on the top level has no parent row to update.
    if (path.size() <= TreePaths::kSegmentLength)
        return true;
    const QString parent = TreePaths::parentPath(path);
    bool ok = false;
    // Runs after the flagging, so only surviving objects on the deleted one's level under the same
    // parent are found. One is enough to keep the parent's tskhaschildren.
    const QString left = Rows::first(db,
                                     sql(u"select max(tskpath) from task_tasks where objgr=%1 and tskdeleted=0 and "
                                         u"tsklevel=%2 and tfid=%3 and tskpath like %4",
                                         {objgr, TreePaths::level(path), tfid, parent + QLatin1Char('%')}),
                                     &ok);
    if (!ok)
        return false;
    if (!left.isEmpty())
        return true;
    const bool cleared = db.Exec(sql(u"update task_tasks set tskhaschildren=0, tsklastmodifyed=%1, tsklmuid=%2 where "
                                     u"objgr=%3 and tskpath=%4 and tfid=%5",
                                     {st, uid, objgr, parent, tfid}));
    // Written only when the update was tried; on the earlier returns the caller's value stays as
    // it was.
    if (parentCleared)
        *parentCleared = cleared;
    return cleared;
}

bool finishCopy(DbSession &db, int objgr, const Record &rec)
{
    if (!db.Exec(sql(u"update task_tasks set tskdeleted=0 where objgr=%1 and tfid=%2 and %3",
                     {objgr, rec.dstTFID, raw(copyRows(rec))})))
        return false;
    // Only a copy placed as a child changes the object at dstPath, which now has children and is
    // shown expanded.
    if (rec.placement != tpChild)
        return true;
    return db.Exec(sql(u"update task_tasks set tskhaschildren=1, tskexpanded=1, tsklastmodifyed=%1, tsklmuid=%2 "
                       u"where objgr=%3 and tfid=%4 and tskpath=%5",
                       {rec.stamp, rec.uid, objgr, rec.dstTFID, rec.dstPath}));
}

bool undoCopy(DbSession &db, int objgr, const Record &rec)
{
    // Only rows still flagged are taken, so a live object within the same path range keeps its
    // dependents.
    const Rows::Table t = Rows::select(db,
                                       sql(u"select tskid from task_tasks where objgr=%1 and tfid=%2 and tskdeleted=1 "
                                           u"and %3",
                                           {objgr, rec.dstTFID, raw(copyRows(rec))}),
                                       true);
    if (!t.ok)
        return false;
    QStringList ids;
    for (const QStringList &row : t.rows)
        ids << row.value(0);
    deleteDependents(db, objgr, rec.dstTFID, ids, rec.stamp);
    return true;
}

namespace {

// A lock's name has at most 64 characters: the database by its digest.
QString turnName(int objgr) { return sql(u"concat('vantrel_op.', %1, '.', md5(database()))", {objgr}); }

// A delete, copy or move waits this long for another member's of the group to end.
constexpr int kTurnWaitSeconds = 30;

} // namespace

Turn::Turn(DbSession &db, int objgr) : m_db(db), m_name(turnName(objgr))
{
    // get_lock gives 1 when the lock is obtained, 0 after the wait runs out and NULL on an error.
    // Construction never fails visibly, so the caller must check held(). m_name is an SQL
    // expression, not a quoted text, and therefore goes in raw.
    m_held = m_db.QueryInt(sql(u"select get_lock(%1, %2)", {raw(m_name), kTurnWaitSeconds})) == 1;
}

Turn::~Turn()
{
    if (m_held)
        m_db.ExecSQL(sql(u"do release_lock(%1)", {raw(m_name)}));
}

bool repairGroup(DbSession &db, int objgr, int *repaired, std::vector<Record> *pending)
{
    Record rec;
    bool found = false;
    if (!read(db, objgr, rec, &found))
        return false;
    if (!found)
        return true;
    // Another connection's operation that is still running keeps its record.
    bool live = false;
    // is_used_lock gives NULL for a free lock, which ifnull turns into this connection's own id.
    // The result is 1 only when someone else holds the turn, so a caller that holds it itself can
    // go on to repair.
    const QString runs = Rows::first(
        db, sql(u"select ifnull(is_used_lock(%1), connection_id()) <> connection_id()", {raw(turnName(objgr))}), &live);
    if (!live)
        return false;
    if (runs == u"1")
        return true;
    bool ok = true;
    QString what;
    int notice = -1; // the operation's line for the start's box
    bool completed = true;
    switch (rec.kind.unicode()) {
    case 'D':
        if (validPath(rec.srcPath))
            ok = completeDelete(db, objgr, rec.uid, rec.srcTFID, rec.srcPath, rec.tskid, rec.stamp);

        what = QStringLiteral("Object deletion completed: ");
        notice = RepairLines::kObjectDeletion;
        break;
    case 'C':
    case 'M':
        if (!validPath(rec.top))
            break;
        // The source of a move is flagged only after its copy is live, so undoing the copy leaves
        // the source as it was.
        if (!rec.live) {
            ok = undoCopy(db, objgr, rec);
            what = QStringLiteral("Object copy undone: ");
            notice = rec.kind == QLatin1Char('M') ? RepairLines::kObjectMove : RepairLines::kObjectCopy;
            completed = false;
            break;
        }
        ok = finishCopy(db, objgr, rec);
        // The source goes only once finishCopy has succeeded; otherwise a failure could leave
        // neither the copy nor the source live. The empty tskid deletes the whole subtree.
        if (ok && rec.kind == QLatin1Char('M') && validPath(rec.srcPath))
            ok = completeDelete(db, objgr, rec.uid, rec.srcTFID, rec.srcPath, QString(), rec.stamp);
        // The parents of the copies and of a move's source, where they are now.

        what = rec.kind == QLatin1Char('M') ? QStringLiteral("Object move completed: ")
                                            : QStringLiteral("Object copy completed: ");
        notice = rec.kind == QLatin1Char('M') ? RepairLines::kObjectMove : RepairLines::kObjectCopy;
        break;
    default:
        what = QStringLiteral("Object operation record dropped: ");
        break;
    }
    // Leaves before the notice and the drop, so the record is still there for another try.
    if (!ok)
        return false;
    DbHooks::trace(what + QStringLiteral("group %1, %2 %3").arg(objgr).arg(rec.srcPath, rec.top));
    // A delete has no copy, so its notice names the source path; the others name the top of the
    // copy.
    if (notice >= 0)
        RepairNotice::add(notice, completed, rec.kind == QLatin1Char('D') ? rec.srcPath : rec.top);
    if (repaired)
        ++*repaired;
    // The parents of the objects, where they are now, once the caller's table locks are gone.
    if (rec.rollUp && pending && (rec.kind == QLatin1Char('D') || rec.live))
        pending->push_back(rec);
    return drop(db, objgr);
}

} // namespace TreeEdit::Op
