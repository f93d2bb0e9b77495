#include "TreeEdit.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "ObjectDependents.h"
#include "SqlText.h"
#include "TableLock.h"
#include "TreePaths.h"
#include "TskOperation.h"
#include "TskRows.h"

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

QStringList inLists(const QStringList &ids, int maxBytes)
{
    QStringList lists;
    QString cur;
    for (const QString &id : ids) {
        const QString q = SqlText::quoted(id);
        if (!cur.isEmpty() && cur.size() + q.size() + 1 > maxBytes) {
            lists << cur;
            cur.clear();
        }
        cur += (cur.isEmpty() ? QString() : QStringLiteral(",")) + q;
    }
    if (!cur.isEmpty())
        lists << cur;
    return lists;
}

bool subtreeIds(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, QStringList *ids,
                bool flaggedOnly)
{
    const Rows::Table t = Rows::select(
        db, sql(u"select tskid from task_tasks where objgr=%1 and tfid=%2 and tskpath like %3%4",
                {objgr, tfid, tskpath + QLatin1Char('%'), raw(flaggedOnly ? QStringLiteral(" and tskdeleted=1") : QString())}),
        true);
    if (!t.ok)
        return false;
    ids->clear();
    for (const QStringList &r : t.rows)
        *ids << r.value(0);
    return true;
}

void deleteDependents(DbSession &db, int objgr, const QString &tfid, const QStringList &ids, const QString &st)
{
    for (const QString &list : inLists(ids, Rows::statementBudget(db)))
        for (const QString &statement :
             ObjectDependents::flagStatements(objgr, QLatin1Char('(') + list + QLatin1Char(')'), tfid, st))
            db.ExecSQL(statement);
}

Message deleteSubtree(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskpath,
                      const QDateTime &now)
{
    if (tskpath.size() < TreePaths::kSegmentLength)
        return {};
    DeleteResult r = deleteObject(db, scope, tfid, QString(), QString(), tskpath, true, now);
    return r.refusal;
}

bool hasLiveChildren(DbSession &db, int objgr, const QString &tfpath, const QString &tskpath)
{
    bool ok = false;
    const QString child = Rows::first(db,
                                      sql(u"select max(tskpath) from task_tasks where objgr=%1 and tskdeleted=0 and "
                                          u"tsklevel=%2 and tsktfpath=%3 and tskpath like %4",
                                          {objgr, TreePaths::level(tskpath) + 1, tfpath, tskpath + QLatin1Char('%')}),
                                      &ok);
    return ok && !child.isEmpty();
}

DeleteResult deleteObject(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &,
                          const QString &tskid, const QString &windowPath, bool wholeSubtree, const QDateTime &now)
{
    DeleteResult r;
    if ((!wholeSubtree && tskid.isEmpty()) || windowPath.size() < TreePaths::kSegmentLength)
        return r;
    const int objgr = scope.objgr;
    TableLock lock(db, Op::kTables);
    if (!lock) {
        r.refusal = kLocked;
        return r;
    }
    // An operation of this group cut short by another copy of the program is finished first.
    if (!Op::repairGroup(db, objgr)) {
        r.refusal = kCascadeFailed;
        return r;
    }
    // The chosen object where it is now: another user's write on its level may have renumbered it.
    QString tskpath = windowPath;
    if (!tskid.isEmpty() && !takePathNow(db, objgr, tfid, tskid, kCascadeFailed, r.refusal, tskpath))
        return r;
    // The subtree is read before anything is written: a failed read changes nothing.
    QStringList ids;
    if (!subtreeIds(db, objgr, tfid, tskpath, &ids)) {
        DbHooks::trace(QStringLiteral("Object deletion stopped: the objects of %1 could not be read").arg(tskpath));
        r.refusal = kCascadeFailed;
        return r;
    }
    if (ids.isEmpty())
        return r;
    // The record first: from here on a delete cut short is completed by the repair.
    Op::Record rec;
    rec.kind = QLatin1Char('D');
    rec.srcTFID = tfid;
    rec.srcPath = tskpath;
    rec.tskid = wholeSubtree ? QString() : tskid;
    rec.stamp = stamp(now);
    rec.uid = scope.currentUid;
    if (!Op::write(db, objgr, rec)) {
        r.refusal = kCascadeFailed;
        return r;
    }
    bool flagged = false;
    if (Op::completeDelete(db, objgr, rec.uid, tfid, tskpath, rec.tskid, rec.stamp, &r.parentCleared, &flagged)) {
        Op::drop(db, objgr);
        return r;
    }
    // The objects could not be flagged: nothing was deleted. A later step failed: the record stays, and the
    // repair at the next start (or before the next operation) completes the delete.
    if (!flagged)
        Op::drop(db, objgr);
    DbHooks::trace(QStringLiteral("Object deletion cut short: %1").arg(tskpath));
    r.refusal = kCascadeFailed;
    return r;
}

int repairInterruptedOperations(DbSession &db)
{
    int repaired = 0;
    TableLock lock(db, Op::kTables);
    if (!lock)
        return 0;
    for (int g = 0; g <= 4; ++g)
        Op::repairGroup(db, g, &repaired);
    return repaired;
}

} // namespace TreeEdit
