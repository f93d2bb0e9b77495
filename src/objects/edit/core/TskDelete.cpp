#include "TreeEdit.h"

#include "BuiltinIds.h"
#include "DbHooks.h"
#include "RollUp.h"
#include "DbSession.h"
#include "ObjectDependents.h"
#include "SqlText.h"
#include "TableLock.h"
#include "TreePaths.h"
#include "TskOperation.h"
#include "TskRows.h"

#include <optional>
#include <vector>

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
        db, sql(u"select tskid from task_tasks where objgr=%1 and tfid=%2 and tskpath like %3%4 order by tskpath",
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

namespace {

// The delete under the caller's lock of Op::lockedTables(); the roll-ups to run after the lock go to pending
// (those of repairs) and own (its own, under its record).
DeleteResult deleteLocked(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid,
                          const QString &windowPath, bool wholeSubtree, const QDateTime &now,
                          const RollUp::TSettings *rollUp, std::vector<Op::Record> &pending,
                          std::optional<Op::Record> &own)
{
    DeleteResult r;
    const int objgr = scope.objgr;
    // An operation of this group cut short by another copy of the program is finished first.
    if (!Op::repairGroup(db, objgr, nullptr, &pending)) {
        r.refusal = kCascadeFailed;
        return r;
    }
    // The chosen object where it is now: another user's write on its level may have renumbered it.
    QString tskpath = windowPath;
    if (!tskid.isEmpty() && !takePathNow(db, objgr, tfid, tskid, kCascadeFailed, r.refusal, tskpath))
        return r;
    if (!holdsRight(db, scope, tfid, tskpath, urDelete, r.refusal))
        return r;
    // Its live children as they are now: the user confirmed the object alone or its subtree.
    bool whole = wholeSubtree;
    if (!tskid.isEmpty()) {
        bool ok = false;
        const QString child = Rows::first(db,
                                          sql(u"select max(tskpath) from task_tasks where objgr=%1 and tfid=%2 and "
                                              u"tskdeleted=0 and tsklevel=%3 and tskpath like %4",
                                              {objgr, tfid, TreePaths::level(tskpath) + 1, tskpath + QLatin1Char('%')}),
                                          &ok);
        if (!ok) {
            r.refusal = kCascadeFailed;
            return r;
        }
        if (!child.isEmpty() && !wholeSubtree) {
            r.refusal = kChildrenAdded;
            return r;
        }
        whole = !child.isEmpty();
    }
    r.subtree = whole;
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
    rec.tskid = whole ? QString() : tskid;
    rec.stamp = stamp(now);
    rec.uid = scope.currentUid;
    const QString deletedId = tskid.isEmpty() ? ids.front() : tskid;
    if (rollUp && tskpath.size() > TreePaths::kSegmentLength) {
        rec.rollUp = true;
        rec.costRollUp = rollUp->costRollUp;
        rec.priorityRollUp = rollUp->priorityRollUp;
        rec.rollUpIds = QStringList{deletedId};
    }
    if (!Op::write(db, objgr, rec)) {
        r.refusal = kCascadeFailed;
        return r;
    }
    bool flagged = false;
    if (Op::completeDelete(db, objgr, rec.uid, tfid, tskpath, rec.tskid, rec.stamp, &r.parentCleared, &flagged)) {
        // The parents where the object is now, under the record, once the table locks are gone.
        if (rec.rollUp)
            own = rec;
        else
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

} // namespace

DeleteResult deleteObject(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &,
                          const QString &tskid, const QString &windowPath, bool wholeSubtree, const QDateTime &now,
                          const RollUp::TSettings *rollUp)
{
    DeleteResult r;
    if ((!wholeSubtree && tskid.isEmpty()) || windowPath.size() < TreePaths::kSegmentLength)
        return r;
    // The group's turn from before the table locks to the record's drop after the roll-up.
    const Op::Turn turn(db, scope.objgr);
    if (!turn.held()) {
        r.refusal = kLocked;
        return r;
    }
    std::vector<Op::Record> pending;
    std::optional<Op::Record> own;
    {
        TableLock lock(db, Op::lockedTables());
        if (!lock) {
            r.refusal = kLocked;
            return r;
        }
        r = deleteLocked(db, scope, tfid, tskid, windowPath, wholeSubtree, now, rollUp, pending, own);
    }
    Op::rollUpPending(db, scope.objgr, pending);
    if (own) {
        Op::beforeRollUp();
        r.rolledUp = RollUp::rollUpObjectAncestors(db, *rollUp, own->rollUpIds.value(0));
        Op::dropIfOwn(db, scope.objgr, *own);
    }
    return r;
}

int repairInterruptedOperations(DbSession &db)
{
    int repaired = 0;
    std::vector<Op::Record> pending[5];
    {
        TableLock lock(db, Op::lockedTables());
        if (!lock)
            return 0;
        for (int g = 0; g <= 4; ++g)
            Op::repairGroup(db, g, &repaired, &pending[g]);
    }
    // The roll-ups the records left, each under the roll-up lock.
    for (int g = 0; g <= 4; ++g)
        for (const Op::Record &rec : pending[g])
            Op::rollUpAfter(db, g, rec);
    return repaired;
}

} // namespace TreeEdit
