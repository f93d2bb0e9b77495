/*
 * Deletes tree objects by setting flag columns on their rows and carries the deletion over to
 * attributes, permissions, links and alarms. deleteSubtree and deleteObject both read the ids
 * under the path first, flag the rows in task_tasks, and hand the ids to deleteDependents, which
 * splits them into lists that fit a statement. Both also reset the parent's tskhaschildren once no
 * live object is left on the deleted object's level. That check looks for rows with tskdeleted=0,
 * so it has to run after the flagging. One stamp is shared by the statements of a deletion.
 */
#include "TreeEdit.h"

#include "AlarmRows.h"

#include "DbHooks.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TreePaths.h"
#include "TskRows.h"

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

// Packs the quoted ids greedily, in their given order, into comma-separated lists for an in (...)
// condition. The 1 in the test is the comma: with a limit of 10 and three quoted ids of length 4,
// the second gives 4+4+1=9 and fits, the third would give 14 and starts a new list. An id longer
// than the limit still gets a list of its own, and no ids give no lists, so callers that loop over
// the result run no statement.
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

// The pattern is the path followed by %, so the object itself is found along with its descendants.
// Without flaggedOnly, rows that are already deleted are returned too. On a failed read *ids keeps
// its old content, so a caller must test the result before using the list.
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

// task_plink appears twice because a link names an object at either end, and a link must go when
// the object at either end does. The condition on the flag being 0 leaves rows deleted earlier
// with their old stamp.
void deleteDependents(DbSession &db, int objgr, const QString &tfid, const QStringList &ids, const QString &st)
{
    // Table, flag, stamp, group column, object column and, where the folder is part of the key, its column.
    static const char *const kDependents[][6] = {
        {"task_attributes", "attrdeleted", "attrlastmodifyed", "objgr", "tskid", ""},
        {"task_tupermission", "tudeleted", "tulastmodifyed", "objgr", "tskid", "tfid"},
        {"task_ulink", "uldeleted", "ullastmodifyed", "objgr", "tskid", ""},
        {"task_plink", "pldeleted", "pllastmodifyed", "objgr", "tskid", "tfid"},
        {"task_plink", "pldeleted", "pllastmodifyed", "pobjgr", "ptskid", "ptfid"},
    };
    const QStringList lists = inLists(ids, Rows::statementBudget(db));
    for (const auto &d : kDependents) {
        // Tables with an empty sixth entry get no folder condition. The piece is built with its
        // value already in place and then inserted through raw, as the column names are.
        const QString folder = *d[5] ? sql(u" and %1=%2", {raw(QLatin1String(d[5])), tfid}) : QString();
        for (const QString &list : lists)
            db.ExecSQL(sql(u"update %1 set %2=1, %3=%4 where %5=%6%7 and %2=0 and %8 in (%9)",
                           {raw(QLatin1String(d[0])), raw(QLatin1String(d[1])), raw(QLatin1String(d[2])), st,
                            raw(QLatin1String(d[3])), objgr, raw(folder), raw(QLatin1String(d[4])), raw(list)}));
    }
    for (const QString &list : lists)
        AlarmRows::deleteOfObjects(db, objgr, list, st);
}

namespace {

// Clears the parent's tskhaschildren when its level under it has no live object left; true when cleared.
bool clearParentWhenEmpty(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskpath,
                          const QString &st)
{
    // A path of one segment is a top-level object, which has no parent row to update.
    if (tskpath.size() <= TreePaths::kSegmentLength)
        return false;
    const QString parent = TreePaths::parentPath(tskpath);
    bool ok = false;
    // The level is that of the deleted object, so this looks for live siblings and ignores deeper
    // objects. max() gives a row even when nothing matches, so an empty value means no sibling is
    // left, while ok tells a failed read apart from that.
    const QString left = Rows::first(db,
                                     sql(u"select max(tskpath) from task_tasks where objgr=%1 and tskdeleted=0 and "
                                         u"tsklevel=%2 and tfid=%3 and tskpath like %4",
                                         {scope.objgr, TreePaths::level(tskpath), tfid, parent + QLatin1Char('%')}),
                                     &ok);
    if (!ok || !left.isEmpty())
        return false;
    return db.Exec(sql(u"update task_tasks set tskhaschildren=0, tsklastmodifyed=%1, tsklmuid=%2 where objgr=%3 and "
                       u"tskpath=%4 and tfid=%5",
                       {st, scope.currentUid, scope.objgr, parent, tfid}));
}

} // namespace

Message deleteSubtree(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskpath,
                      const QDateTime &now)
{
    // An empty path would make the pattern a bare % and flag every object of the folder.
    if (tskpath.size() < TreePaths::kSegmentLength)
        return {};
    const QString st = stamp(now);
    QStringList ids;
    if (!subtreeIds(db, scope.objgr, tfid, tskpath, &ids)) {
        DbHooks::trace(QStringLiteral("Object deletion stopped: the objects of %1 could not be read").arg(tskpath));
        return kCascadeFailed;
    }
    if (ids.isEmpty())
        return {};
    // After a failed flagging only the objects that are flagged take their dependents with them.
    if (!db.Exec(sql(u"update task_tasks set tskdeleted=1, tsklastmodifyed=%1, tsklmuid=%2 where objgr=%3 and tfid=%4 "
                     u"and tskpath like %5",
                     {st, scope.currentUid, scope.objgr, tfid, tskpath + QLatin1Char('%')})) &&
        !subtreeIds(db, scope.objgr, tfid, tskpath, &ids, true))
        ids.clear();
    // Runs after the flagging, since the object's own row would otherwise count as a live one and
    // keep the parent's flag set.
    clearParentWhenEmpty(db, scope, tfid, tskpath, st);
    deleteDependents(db, scope.objgr, tfid, ids, st);
    return {};
}

// Looks exactly one level below the object: for an object on level 2 only live rows on level 3
// count, not a live grandchild under a deleted child. False stands for a failed read as well as
// for no child.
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

DeleteResult deleteObject(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tfpath,
                          const QString &tskid, const QString &tskpath, bool wholeSubtree, const QDateTime &now)
{
    DeleteResult r;
    // Without an id nothing is read or written, and the result comes back with its defaults.
    if (tskid.isEmpty())
        return r;
    const QString st = stamp(now);
    // The cascade's ids are read before anything is flagged: the flagged objects of the subtree after the
    // flagging are the object, and with wholeSubtree its whole subtree, and what was flagged before.
    QStringList ids;
    if (!subtreeIds(db, scope.objgr, tfid, tskpath, &ids)) {
        DbHooks::trace(QStringLiteral("Object deletion stopped: the objects of %1 could not be read").arg(tskpath));
        r.refusal = kCascadeFailed;
        return r;
    }
    QStringList cascade;
    // Both reads come before the first update, so a refusal leaves the database as it was.
    if (!wholeSubtree && !subtreeIds(db, scope.objgr, tfid, tskpath, &cascade, true)) {
        DbHooks::trace(QStringLiteral("Object deletion stopped: the objects of %1 could not be read").arg(tskpath));
        r.refusal = kCascadeFailed;
        return r;
    }
    // Example without wholeSubtree: if A has a deleted child B and a live child C, the cascade is
    // B and A, and C keeps its dependents. With wholeSubtree it is A, B and C. An id listed twice
    // does no harm inside in (...).
    if (wholeSubtree)
        cascade = ids;
    else
        cascade << tskid;
    bool ok = false;
    bool flagged = true;
    if (wholeSubtree)
        flagged = db.Exec(sql(u"update task_tasks set tskdeleted=1, tsklastmodifyed=%1, tsklmuid=%2 where objgr=%3 "
                              u"and tfid=%4 and tskpath like %5",
                              {st, scope.currentUid, scope.objgr, tfid, tskpath + QLatin1Char('%')}));
    // The call stands left of && so that the object is flagged by its id even when the subtree
    // update failed; flagged ends up true only if both succeeded.
    flagged = db.Exec(sql(u"update task_tasks set tskdeleted=1, tsklastmodifyed=%1, tsklmuid=%2 where objgr=%3 and "
                          u"tskid=%4",
                          {st, scope.currentUid, scope.objgr, tskid})) &&
              flagged;
    // After a failed flagging only the objects that are flagged take their dependents with them.
    if (!flagged && !subtreeIds(db, scope.objgr, tfid, tskpath, &cascade, true))
        cascade.clear();
    deleteDependents(db, scope.objgr, tfid, cascade, st);
    if (tskpath.size() > TreePaths::kSegmentLength) {
        const QString parent = TreePaths::parentPath(tskpath);
        // Same sibling test as in clearParentWhenEmpty, but the folder is matched by its path in
        // tsktfpath instead of by tfid.
        const QString left = Rows::first(db,
                                         sql(u"select max(tskpath) from task_tasks where objgr=%1 and tskdeleted=0 and "
                                             u"tsklevel=%2 and tsktfpath=%3 and tskpath like %4",
                                             {scope.objgr, TreePaths::level(tskpath), tfpath, parent + QLatin1Char('%')}),
                                         &ok);
        if (ok && left.isEmpty()) {
            db.ExecSQL(sql(u"update task_tasks set tskhaschildren=0, tsklastmodifyed=%1, tsklmuid=%2 where objgr=%3 "
                           u"and tskpath=%4 and tsktfpath=%5",
                           {st, scope.currentUid, scope.objgr, parent, tfpath}));
            // Tells the caller that the parent was left without live children on this level; it
            // stays unset when the read failed or a sibling remains.
            r.parentCleared = true;
        }
    }
    return r;
}

} // namespace TreeEdit
