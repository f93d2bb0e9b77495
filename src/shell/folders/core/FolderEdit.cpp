#include "FolderEdit.h"
#include "RecordIds.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "ObjectDependents.h"
#include "SqlText.h"
#include "TableLock.h"
#include "Tmysqlqueryunit.h"
#include "TreePaths.h"
#include "RepairLines.h"
#include "RepairNotice.h"

namespace FolderEdit {

namespace {

const QString kParkingRoot = QStringLiteral("00002.");
// The record of a running folder move: task_properties objgr 1000, objid 100 + group; s1 the moved folder's
// path, s2 the other folder's path, s3 the phase ('0' undo, '1' complete) followed by the move's stamp.
constexpr int kMoveRecordBase = RecordIds::kFolderMoveBase;
// The record of a running folder delete: objid 110 + group; s1 the folder's id, s2 its path, the question
// answered and the user joined by '|', s3 the delete's stamp.
constexpr int kDeleteRecordBase = RecordIds::kFolderDeleteBase;

using SqlText::raw;
using SqlText::sql;
// The pattern of the paths under a prefix, as a quoted literal.
QString like(const QString &prefix) { return prefix + QLatin1Char('%'); }

// The first column of the first row; false when the statement failed. A NULL or no row gives an empty text.
bool queryText(DbSession &db, const QString &sql, QString &value)
{
    TMySQLQuery query(db.DBConnection);
    query.SQL << sql;
    db.OpenQuery(query);
    value.clear();
    if (!query.HasResult)
        return false;
    query.Field.Index = 0;
    if (!query.Eof)
        value = query.Field.AsString();
    return true;
}

// The folder's path and deleted flag; found false when there is no row.
struct PathRow {
    bool ok = false;
    bool found = false;
    QString path;
    int deleted = 0;
};
PathRow readPath(DbSession &db, int objgr, const QString &tfid)
{
    PathRow r;
    TMySQLQuery query(db.DBConnection);
    query.SQL << sql(u"select tfpath, tfdeleted from task_folders where objgr=%1 and tfid=%2", {objgr, tfid});
    db.OpenQuery(query);
    r.ok = query.HasResult;
    if (!query.Eof) {
        r.found = true;
        r.path = query.FieldByName(QStringLiteral("tfpath")).AsString();
        r.deleted = query.FieldByName(QStringLiteral("tfdeleted")).AsInteger();
    }
    return r;
}

bool insertFolder(DbSession &db, int objgr, const QString &id, const QString &path, const NewFolder &f,
                  const QString &st)
{
    return db.Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                       u"tfprotected,tfexpanded,tflastmodifyed,tfdeleted, tflevel, tfstatusid) values "
                       u"(%1,%2,%3,%4,%5,'-','-',0,1,%6,0,%7,%8)",
                       {objgr, id, path, f.typeId, f.name, st, int(path.size() / TreePaths::kSegmentLength),
                        f.statusId}));
}

// The next number of a level: one above the highest path of the level under parent, deleted folders counted.
// -1 when the statement failed.
int nextNumber(DbSession &db, int objgr, const QString &parent, int level)
{
    QString maxPath;
    if (!queryText(db,
                   sql(u"select max(tfpath) from task_folders where objgr=%1 and tflevel=%2 and tfpath like %3",
                       {objgr, level, like(parent)}),
                   maxPath))
        return -1;
    if (maxPath.size() < level * TreePaths::kSegmentLength)
        return 1;
    return TreePaths::segmentNumber(maxPath, level - 1) + 1;
}

AddResult addUnder(DbSession &db, int objgr, const QString &parent, int level, const NewFolder &f,
                   const QDateTime &now)
{
    AddResult r;
    const int number = nextNumber(db, objgr, parent, level);
    if (number < 0)
        return r;
    if (number > kMaxSegmentNumber) {
        r.outcome = AddOutcome::LevelFull;
        return r;
    }
    const QString path = parent + TreePaths::segment(number);
    // The id carries two digits of the milliseconds and the level's number, so another user adding in the same
    // instant may hold it already: a taken id moves on by a millisecond, checked under the caller's lock.
    QString id;
    for (int ms = 0; ms < 100 && id.isEmpty(); ++ms) {
        const QString candidate = newFolderId(now.addMSecs(ms), number);
        const int taken = db.QueryInt(
            sql(u"select count(*) from task_folders where objgr=%1 and tfid=%2", {objgr, candidate}));
        if (taken < 0)
            return r;
        if (taken == 0)
            id = candidate;
    }
    if (id.isEmpty() || !insertFolder(db, objgr, id, path, f, stamp(now)))
        return r;
    r.outcome = AddOutcome::Added;
    r.id = id;
    r.path = path;
    return r;
}

// Moves the rows of one table whose path column starts with one prefix to another prefix of the same
// length. With a stamp the rows get it as their last change.
bool rePathTable(DbSession &db, const char *table, const char *pathCol, const char *stampCol, int objgr,
                 const QString &from, const QString &to, const QString &st)
{
    const QString stampPart = st.isEmpty() ? QString() : sql(u", %1=%2", {raw(QLatin1String(stampCol)), st});
    return db.Exec(sql(u"update %1 set %2=concat(%3, substring(%2, %4))%5 where objgr=%6 and %2 like %7",
                       {raw(QLatin1String(table)), raw(QLatin1String(pathCol)), to, int(from.size() + 1),
                        raw(stampPart), objgr, like(from)}));
}

bool rePathFolders(DbSession &db, int objgr, const QString &from, const QString &to, const QString &st)
{
    return rePathTable(db, "task_folders", "tfpath", "tflastmodifyed", objgr, from, to, st);
}

bool rePathObjects(DbSession &db, int objgr, const QString &from, const QString &to, const QString &st)
{
    return rePathTable(db, "task_tasks", "tsktfpath", "tsklastmodifyed", objgr, from, to, st);
}

bool rePath(DbSession &db, int objgr, const QString &from, const QString &to, const QString &st)
{
    const bool folders = rePathFolders(db, objgr, from, to, st);
    const bool objects = rePathObjects(db, objgr, from, to, st);
    return folders && objects;
}

QString parked(const QString &path) { return kParkingRoot + path.mid(TreePaths::kSegmentLength); }

struct MoveRecord {
    bool found = false;
    QString p, q, stamp;
    bool complete = false;
};

bool readMoveRecord(DbSession &db, int objgr, MoveRecord &rec)
{
    TMySQLQuery query(db.DBConnection);
    query.SQL << sql(u"select s1, s2, s3 from task_properties where objgr=1000 and objid=%1", {kMoveRecordBase + objgr});
    db.OpenQuery(query);
    if (!query.HasResult)
        return false;
    if (!query.Eof) {
        rec.found = true;
        rec.p = query.FieldByName(QStringLiteral("s1")).AsString();
        rec.q = query.FieldByName(QStringLiteral("s2")).AsString();
        const QString s3 = query.FieldByName(QStringLiteral("s3")).AsString();
        rec.complete = s3.startsWith(QLatin1Char('1'));
        rec.stamp = s3.mid(1);
    }
    return true;
}

bool writeMovePhase(DbSession &db, int objgr, bool complete, const QString &st)
{
    return db.Exec(sql(u"update task_properties set s3=%1 where objgr=1000 and objid=%2",
                       {QLatin1String(complete ? "1" : "0") + st, kMoveRecordBase + objgr}));
}

bool dropMoveRecord(DbSession &db, int objgr)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid=%1", {kMoveRecordBase + objgr}));
}

// Finishes or undoes the move of the record. Before both subtrees were parked the move is undone, after
// that it is completed; each statement moves whatever rows are still left under its prefix, so the repair
// may run again after it was cut short itself. The tables are locked by the caller.
bool applyRepair(DbSession &db, int objgr, const MoveRecord &rec)
{
    const int len = int(rec.p.size());
    if (len < 13 || rec.q.size() != len || rec.p == rec.q) {
        DbHooks::trace(QStringLiteral("Folder move record dropped: ") + rec.p + QStringLiteral(" / ") + rec.q);
        return dropMoveRecord(db, objgr);
    }
    const QString kq = parked(rec.q), kp = parked(rec.p);
    bool ok;
    if (rec.complete) {
        ok = rePath(db, objgr, kq, rec.p, rec.stamp);
        ok = rePath(db, objgr, kp, rec.q, rec.stamp) && ok;
    } else {
        ok = rePath(db, objgr, kp, rec.p, QString());
        ok = rePath(db, objgr, kq, rec.q, QString()) && ok;
    }
    if (!ok)
        return false;
    DbHooks::trace(QStringLiteral("Folder move ") + (rec.complete ? QStringLiteral("completed") : QStringLiteral("undone")) +
                   QStringLiteral(": group ") + QString::number(objgr) + QStringLiteral(", ") + rec.p +
                   QStringLiteral(" / ") + rec.q);
    RepairNotice::add(RepairLines::kFolderMove, rec.complete, rec.p);
    return dropMoveRecord(db, objgr);
}

// Rows under the parking root that no move record explains: each parked subtree goes back to its own
// place when that is free; objects follow the path of their folder.
void repairLeftovers(DbSession &db, int objgr)
{
    TMySQLQuery query(db.DBConnection);
    query.SQL << sql(u"select tfpath from task_folders where objgr=%1 and tfpath like %2 order by tfpath",
                     {objgr, like(kParkingRoot)});
    db.OpenQuery(query);
    QStringList roots;
    query.Field.Index = 0;
    for (; !query.Eof; query.Next()) {
        const QString path = query.Field.AsString();
        bool under = false;
        for (const QString &r : roots)
            under = under || path.startsWith(r);
        if (!under && path.size() > TreePaths::kSegmentLength)
            roots << path;
    }
    query.Close();
    for (const QString &root : roots) {
        const QString home = TreePaths::topFolderPath() + root.mid(TreePaths::kSegmentLength);
        const int taken =
            db.QueryInt(sql(u"select count(*) from task_folders where objgr=%1 and tfpath like %2", {objgr, like(home)}));
        if (taken == 0) {
            rePath(db, objgr, root, home, QString());
            DbHooks::trace(QStringLiteral("Parked folders put back: group ") + QString::number(objgr) +
                           QStringLiteral(", ") + home);
            RepairNotice::add(RepairLines::kFolderMove, false, home);
        } else {
            DbHooks::trace(QStringLiteral("Parked folders left in place: group ") + QString::number(objgr) +
                           QStringLiteral(", ") + root);
        }
    }
    // Objects parked with their folders take their folder's path again.
    db.Exec(sql(u"update task_tasks, task_folders set task_tasks.tsktfpath=task_folders.tfpath where "
                u"task_tasks.objgr=%1 and task_folders.objgr=%1 and task_folders.tfid=task_tasks.tfid and "
                u"task_tasks.tsktfpath like %2 and length(task_tasks.tsktfpath)>6 and "
                u"task_folders.tfpath not like %2",
                {objgr, like(kParkingRoot)}));
}

// Repairs a move of the group that was cut short; false when a record is there and could not be repaired.
bool repairMove(DbSession &db, int objgr, int *repaired = nullptr)
{
    MoveRecord rec;
    if (!readMoveRecord(db, objgr, rec))
        return false;
    if (!rec.found)
        return true;
    if (!applyRepair(db, objgr, rec))
        return false;
    if (repaired)
        ++*repaired;
    return true;
}

// ---- the folder delete's record ----

struct DeleteRecord {
    bool found = false;
    QString tfid, path, stamp;
    int line = 0, uid = 0;
};

bool writeDeleteRecord(DbSession &db, int objgr, const DeleteRecord &rec)
{
    const QString fields = rec.path + QLatin1Char('|') + QString::number(rec.line) + QLatin1Char('|') +
                           QString::number(rec.uid);
    return db.Exec(sql(u"replace into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,%2,%3,%4)",
                       {kDeleteRecordBase + objgr, rec.tfid, fields, rec.stamp}));
}

bool readDeleteRecord(DbSession &db, int objgr, DeleteRecord &rec)
{
    TMySQLQuery query(db.DBConnection);
    query.SQL << sql(u"select s1, s2, s3 from task_properties where objgr=1000 and objid=%1", {kDeleteRecordBase + objgr});
    db.OpenQuery(query);
    if (!query.HasResult)
        return false;
    if (!query.Eof) {
        rec.found = true;
        rec.tfid = query.FieldByName(QStringLiteral("s1")).AsString();
        const QStringList f = query.FieldByName(QStringLiteral("s2")).AsString().split(QLatin1Char('|'));
        rec.path = f.value(0);
        rec.line = f.value(1).toInt();
        rec.uid = f.value(2).toInt();
        rec.stamp = query.FieldByName(QStringLiteral("s3")).AsString();
    }
    return true;
}

bool dropDeleteRecord(DbSession &db, int objgr)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid=%1", {kDeleteRecordBase + objgr}));
}

bool flagFolderDependents(DbSession &db, int objgr, const QString &tfpath, const QString &st)
{
    const QString objects = sql(u"(select tskid from task_tasks where objgr=%1 and tsktfpath like %2)", {objgr, like(tfpath)});
    bool ok = true;
    for (const QString &statement : ObjectDependents::flagStatements(objgr, objects, QString(), st))
        ok = db.Exec(statement) && ok;
    return db.Exec(sql(u"update task_fupermission set fudeleted=1, fulastmodifyed=%1 where objgr=%2 and "
                       u"fudeleted=0 and tfid in (select tfid from task_folders where objgr=%2 and tfdeleted=1 "
                       u"and tfpath like %3)",
                       {st, objgr, like(tfpath)})) &&
           ok;
}

// Every step of the delete; each flags what is still live, so the delete may run again after it was cut
// short. The folder's own row goes last but one: until its dependents are flagged the record stays.
bool applyDelete(DbSession &db, int objgr, const DeleteRecord &rec)
{
    const QString &p = rec.path;
    bool ok = true;
    if (rec.line == 172 || rec.line == 174)
        ok = db.Exec(sql(u"update task_tasks set tskdeleted=1, tsklastmodifyed=%1,tsklmuid=%2 where objgr=%3 "
                         u"and tsktfpath like %4",
                         {rec.stamp, rec.uid, objgr, like(p)}));
    if (rec.line == 172)
        ok = db.Exec(sql(u"update task_folders set tfdeleted=1, tflastmodifyed=%1 where objgr=%2 and tfpath "
                         u"like %3",
                         {rec.stamp, objgr, like(p)})) &&
             ok;
    ok = db.Exec(sql(u"update task_folders set tfdeleted=1, tflastmodifyed=%1 where objgr=%2 and tfid=%3",
                     {rec.stamp, objgr, rec.tfid})) &&
         ok;
    return flagFolderDependents(db, objgr, p, rec.stamp) && ok;
}

// Completes a delete of the group that was cut short, on the folder's path as it stands now.
bool repairDelete(DbSession &db, int objgr, int *repaired = nullptr)
{
    DeleteRecord rec;
    if (!readDeleteRecord(db, objgr, rec))
        return false;
    if (!rec.found)
        return true;
    const PathRow row = readPath(db, objgr, rec.tfid);
    if (!row.ok)
        return false;
    const bool valid = row.found && row.path.size() >= 13 && (rec.line == 172 || rec.line == 174 || rec.line == 1290);
    if (valid) {
        rec.path = row.path;
        if (!applyDelete(db, objgr, rec))
            return false;
    }
    DbHooks::trace((valid ? QStringLiteral("Folder deletion completed: group ") : QStringLiteral("Folder deletion record dropped: group ")) +
                   QString::number(objgr) + QStringLiteral(", ") + rec.path);
    if (valid)
        RepairNotice::add(RepairLines::kFolderDeletion, true, rec.path);
    if (!dropDeleteRecord(db, objgr))
        return false;
    if (repaired)
        ++*repaired;
    return true;
}

// Both kinds of record of the group: a move first (its parked paths), then a delete.
bool repairGroup(DbSession &db, int objgr, int *repaired = nullptr)
{
    return repairMove(db, objgr, repaired) && repairDelete(db, objgr, repaired);
}

// The question of a delete by what the folder at path holds: 172 subfolders, 174 objects only, 1290 nothing;
// -1 when a count failed.
int deleteQuestion(DbSession &db, int objgr, const QString &path)
{
    const int liveFolders = db.QueryInt(
        sql(u"select count(tfid) from task_folders where objgr=%1 and tfdeleted=0 and tfpath like %2", {objgr, like(path)}));
    if (liveFolders < 0)
        return -1;
    if (liveFolders >= 2)
        return 172;
    const int liveObjects = db.QueryInt(
        sql(u"select count(tskid) from task_tasks where objgr=%1 and tskdeleted=0 and tsktfpath like %2", {objgr, like(path)}));
    if (liveObjects < 0)
        return -1;
    return liveObjects > 0 ? 174 : 1290;
}

// Every table a folder move or delete writes, with the records'.
QStringList folderTables()
{
    return QStringList{QStringLiteral("task_folders"), QStringLiteral("task_tasks"), QStringLiteral("task_fupermission"),
                       QStringLiteral("task_properties")} +
           ObjectDependents::tables();
}

} // namespace

QString stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyyMMddHHmmss")); }

QString newFolderId(const QDateTime &t, int number)
{
    const int ms = t.time().msec() % 100;
    return stamp(t) + QStringLiteral("%1").arg(ms, 2, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(number % 10000, 4, 10, QLatin1Char('0'));
}

AddResult addSubfolder(DbSession &db, int objgr, const QString &parentId, const NewFolder &f, const QDateTime &now)
{
    AddResult r;
    TableLock lock(db, {QStringLiteral("task_folders")});
    if (!lock)
        return r;
    const PathRow parent = readPath(db, objgr, parentId);
    if (!parent.found || parent.deleted) {
        r.outcome = parent.ok ? AddOutcome::Gone : AddOutcome::Failed;
        return r;
    }
    const QString &p = parent.path;
    if (!TreePaths::canHoldSubfolder(p)) {
        r.outcome = AddOutcome::Ignored;
        return r;
    }
    if (p.size() < 7) {
        r.outcome = AddOutcome::TopFolder;
        return r;
    }
    return addUnder(db, objgr, p, int(p.size() / TreePaths::kSegmentLength) + 1, f, now);
}

AddResult addFolderInLevel(DbSession &db, int objgr, const QString &currentId, const NewFolder &f,
                           const QDateTime &now)
{
    AddResult r;
    TableLock lock(db, {QStringLiteral("task_folders")});
    if (!lock)
        return r;
    const PathRow current = readPath(db, objgr, currentId);
    if (!current.found || current.deleted) {
        r.outcome = current.ok ? AddOutcome::Gone : AddOutcome::Failed;
        return r;
    }
    const QString &p = current.path;
    if (p.size() < 13) {
        r.outcome = AddOutcome::BesideRoot;
        return r;
    }
    return addUnder(db, objgr, TreePaths::parentPath(p), TreePaths::level(p), f, now);
}

Message addMessage(AddOutcome outcome, bool subfolder)
{
    const int caption = subfolder ? 169 : 171;
    switch (outcome) {
    case AddOutcome::TopFolder:
        return {168, 169};
    case AddOutcome::BesideRoot:
        return {170, 171};
    case AddOutcome::LevelFull:
        return {165, caption};
    case AddOutcome::Gone:
        return {1851, caption};
    case AddOutcome::Failed:
        return {1852, caption};
    default:
        return {};
    }
}

DeleteOutcome deleteFolder(DbSession &db, const TUserScope &scope, const QString &tfid, int protectedFlag,
                           const std::function<bool(int line)> &ask, const QDateTime &now)
{
    const int objgr = scope.objgr, uid = scope.currentUid;
    if (protectedFlag != 0)
        return DeleteOutcome::Protected;
    const PathRow row = readPath(db, objgr, tfid);
    if (!row.found)
        return row.ok ? DeleteOutcome::Gone : DeleteOutcome::Failed;

    // One question, chosen by what the folder holds.
    const int line = deleteQuestion(db, objgr, row.path);
    if (line < 0)
        return DeleteOutcome::Failed;
    if (!ask(line))
        return DeleteOutcome::Cancelled;

    // The writes run under a lock, on the path as it stands then, after a move or delete of the group that
    // another copy of the program left cut short.
    TableLock lock(db, folderTables());
    if (!lock)
        return DeleteOutcome::Failed;
    if (!repairGroup(db, objgr))
        return DeleteOutcome::Failed;
    const PathRow fresh = readPath(db, objgr, tfid);
    if (!fresh.found)
        return fresh.ok ? DeleteOutcome::Gone : DeleteOutcome::Failed;
    // Another user may have added subfolders or objects since the question: a delete of less than the folder
    // now holds would leave them live in a deleted folder.
    if (line != 172) {
        const int now = deleteQuestion(db, objgr, fresh.path);
        if (now < 0)
            return DeleteOutcome::Failed;
        if (now == 172 || (now == 174 && line == 1290))
            return DeleteOutcome::Changed;
    }
    // The record first: from here on a delete cut short is completed by the repair.
    DeleteRecord rec;
    rec.tfid = tfid;
    rec.path = fresh.path;
    rec.line = line;
    rec.uid = uid;
    rec.stamp = stamp(now);
    if (!writeDeleteRecord(db, objgr, rec))
        return DeleteOutcome::Failed;
    if (!applyDelete(db, objgr, rec)) {
        DbHooks::trace(QStringLiteral("Folder deletion cut short: ") + rec.path);
        return DeleteOutcome::CutShort;
    }
    dropDeleteRecord(db, objgr);
    return DeleteOutcome::Deleted;
}

void deleteFolderDependents(DbSession &db, int objgr, const QString &tfpath, const QString &st)
{
    flagFolderDependents(db, objgr, tfpath, st);
}

MoveOutcome moveFolder(DbSession &db, int objgr, const QString &tfid, bool up, const QDateTime &now)
{
    TableLock lock(db, folderTables());
    if (!lock)
        return MoveOutcome::Failed;
    // A move or delete of this group cut short by another copy of the program is repaired first.
    if (!repairGroup(db, objgr))
        return MoveOutcome::Failed;

    const PathRow row = readPath(db, objgr, tfid);
    if (!row.ok)
        return MoveOutcome::Failed;
    if (!row.found || row.deleted)
        return MoveOutcome::Gone;
    const QString p = row.path;
    const int len = int(p.size());
    if (len < 13)
        return MoveOutcome::Root;
    const QString r = TreePaths::parentPath(p);
    const int v = len / TreePaths::kSegmentLength;
    const QString level =
        sql(u"from task_folders where objgr=%1 and tfdeleted=0 and tflevel=%2 and tfpath like %3", {objgr, v, like(r)});
    QString edge, other;
    if (!queryText(db, QLatin1String(up ? "select min(tfpath) " : "select max(tfpath) ") + level, edge))
        return MoveOutcome::Failed;
    if (edge == p)
        return up ? MoveOutcome::First : MoveOutcome::Last;
    if (!queryText(db,
                   QLatin1String(up ? "select max(tfpath) " : "select min(tfpath) ") + level +
                       sql(up ? u" and tfpath<%1" : u" and tfpath>%1", {p}),
                   other))
        return MoveOutcome::Failed;
    if (other.size() != len)
        return up ? MoveOutcome::First : MoveOutcome::Last;

    // The move is recorded before the first row is parked, so that a repair knows both places.
    const QString st = stamp(now);
    MoveRecord rec;
    rec.p = p;
    rec.q = other;
    rec.stamp = st;
    if (!db.Exec(sql(u"insert into task_properties (objgr,objid,s1,s2,s3) values (1000,%1,%2,%3,%4)",
                     {kMoveRecordBase + objgr, p, other, QLatin1Char('0') + st})))
        return MoveOutcome::Failed;

    // Both subtrees are parked apart, then each is put into the other's place.
    const QString kq = parked(other), kp = parked(p);
    bool ok = rePath(db, objgr, other, kq, QString()) && rePath(db, objgr, p, kp, QString());
    if (ok) {
        ok = writeMovePhase(db, objgr, true, st);
        rec.complete = ok;
    }
    if (ok)
        ok = rePath(db, objgr, kq, p, st) && rePath(db, objgr, kp, other, st);
    if (ok)
        ok = dropMoveRecord(db, objgr);
    if (ok)
        return MoveOutcome::Moved;
    // A statement failed: undo or complete the move now; when that fails too the record stays for the
    // repair at the next start or the next move.
    const bool repaired = applyRepair(db, objgr, rec);
    return repaired && rec.complete ? MoveOutcome::Moved : MoveOutcome::Failed;
}

Message moveMessage(MoveOutcome outcome, bool up)
{
    switch (outcome) {
    case MoveOutcome::Root:
        return up ? Message{178, 177} : Message{181, 180};
    case MoveOutcome::First:
        return {176, 177};
    case MoveOutcome::Last:
        return {179, 180};
    case MoveOutcome::Gone: // deleted by another user since the tree was read
        return {1851, up ? 177 : 180};
    default:
        return {};
    }
}

int repairParkedFolders(DbSession &db)
{
    int repaired = 0;
    TableLock lock(db, folderTables());
    if (!lock)
        return 0;
    for (int g = 0; g <= 4; ++g) {
        if (repairMove(db, g, &repaired))
            repairLeftovers(db, g);
        repairDelete(db, g, &repaired);
    }
    return repaired;
}

ColumnWrite setFolderColumn(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &column,
                            const QString &value, const QString &st)
{
    if (!SqlText::isIdentifier(column))
        return ColumnWrite::Failed;
    const int objgr = scope.objgr;
    TableLock lock(db, {QStringLiteral("task_folders"), QStringLiteral("task_folders as f"),
                        QStringLiteral("task_folders as a"), QStringLiteral("task_fupermission as fu")});
    if (!lock)
        return ColumnWrite::Failed;
    TMySQLQuery q(db.DBConnection);
    // The folder as it is now, and the user's edit right from his rows on it and above it, by its id.
    q.SQL << sql(u"select f.tfdeleted, ifnull(max(fu.be=1), 0) as edit from task_folders f left join task_folders a on "
                 u"a.objgr=f.objgr and f.tfpath like concat(a.tfpath, '%') left join task_fupermission fu on "
                 u"fu.objgr=a.objgr and fu.tfid=a.tfid and fu.grid=%1 and fu.uid=%2 and fu.fudeleted=0 where "
                 u"f.objgr=%3 and f.tfid=%4 group by f.tfid, f.tfdeleted",
                 {scope.grid, scope.currentUid, objgr, tfid});
    if (!db.OpenQuery(q))
        return ColumnWrite::Failed;
    if (q.Eof || q.FieldByName(QStringLiteral("tfdeleted")).AsInteger() != 0)
        return ColumnWrite::FolderGone;
    if (scope.currentUid != 0 && q.FieldByName(QStringLiteral("edit")).AsInteger() == 0)
        return ColumnWrite::RightGone;
    q.Close();
    return db.Exec(sql(u"update task_folders set %1=%2, tflastmodifyed=%3 where objgr=%4 and tfid=%5 and tfdeleted=0",
                       {raw(column), value, st, objgr, tfid}))
               ? ColumnWrite::Written
               : ColumnWrite::Failed;
}

std::pair<int, int> columnWriteMessage(ColumnWrite w)
{
    switch (w) {
    case ColumnWrite::FolderGone:
        return {2789, 1851};
    case ColumnWrite::RightGone:
        return {164, 2041};
    default:
        return {-1, -1};
    }
}

void setFolderExpanded(DbSession &db, int objgr, const QString &tfid, bool expanded)
{
    db.ExecSQL(sql(u"update task_folders set tfexpanded=%1 where objgr=%2 and tfid=%3", {expanded ? 1 : 0, objgr, tfid}));
}

FolderRow readFolder(DbSession &db, int objgr, const QString &tfid)
{
    FolderRow r;
    TMySQLQuery query(db.DBConnection);
    query.SQL << sql(u"select tfpath, tftypeid, tfname, tfcomment, tffilter, tfprotected, tfstatusid from "
                     u"task_folders where objgr=%1 and tfid=%2",
                     {objgr, tfid});
    db.OpenQuery(query);
    if (query.Eof)
        return r;
    r.found = true;
    r.path = query.FieldByName(QStringLiteral("tfpath")).AsString();
    r.typeId = query.FieldByName(QStringLiteral("tftypeid")).AsString();
    r.name = query.FieldByName(QStringLiteral("tfname")).AsString();
    r.comment = query.FieldByName(QStringLiteral("tfcomment")).AsString();
    r.filter = query.FieldByName(QStringLiteral("tffilter")).AsString();
    r.protectedFlag = query.FieldByName(QStringLiteral("tfprotected")).AsInteger();
    r.statusId = query.FieldByName(QStringLiteral("tfstatusid")).AsString();
    return r;
}

} // namespace FolderEdit
