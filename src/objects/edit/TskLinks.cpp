#include "TreeEditLevel.h"

#include "DbSession.h"
#include "SqlText.h"
#include "TreePaths.h"
#include "TskRows.h"

#include <QList>
#include <QPair>
#include <QSet>

using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

namespace {
QString linkKey(int objgr, const QString &tfid, const QString &tskid, int pobjgr, const QString &ptfid,
                const QString &ptskid)
{
    return sql(u"objgr=%1 and tfid=%2 and tskid=%3 and pobjgr=%4 and ptfid=%5 and ptskid=%6",
               {objgr, tfid, tskid, pobjgr, ptfid, ptskid});
}
} // namespace

bool writeLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr, const QString &ptfid,
               const QString &ptskid, const QString &resultStatus, const QDateTime &now, bool *exists)
{
    if (exists)
        *exists = false;
    const QString key = linkKey(objgr, tfid, tskid, pobjgr, ptfid, ptskid);
    const Rows::Table t =
        Rows::select(db, sql(u"select pldeleted from task_plink where %1", {raw(key)}), true);
    if (!t.ok)
        return false;
    bool deletedRow = false;
    for (const QStringList &r : t.rows) {
        if (r.value(0).toInt() == 0) {
            if (exists)
                *exists = true;
            return true;
        }
        deletedRow = true;
    }
    const SqlText::Arg status = resultStatus.isEmpty() ? raw(QStringLiteral("NULL")) : SqlText::Arg(resultStatus);
    if (deletedRow)
        return db.Exec(sql(u"update task_plink set pldeleted=0, plresultstatus=%1, pllastmodifyed=%2 where %3",
                           {status, stamp(now), raw(key)}));
    return db.Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted,"
                       u"plresultstatus) values (%1,%2,%3,%4,%5,%6,%7,0,%8)",
                       {objgr, tfid, tskid, pobjgr, ptfid, ptskid, stamp(now), status}));
}

int updatePerformerRights(DbSession &db, bool revoke, const QString &unitTFID, const QString &unitTskID, int objgr,
                          const QString &tfid, const QString &tskid, const QDateTime &now)
{
    constexpr int seg = TreePaths::kSegmentLength;
    bool ok = false;
    QString path = Rows::first(
        db, sql(u"select tskpath from task_tasks where objgr=3 and tfid=%1 and tskid=%2", {unitTFID, unitTskID}), &ok);
    // The users of the unit, else of its nearest ancestor unit that has any.
    Rows::Table users;
    QString unit = unitTskID;
    while (ok) {
        users = Rows::select(db,
                             sql(u"select grid, uid from task_ulink where objgr=3 and tfid=%1 and tskid=%2 and "
                                 u"uldeleted=0 order by grid, uid",
                                 {unitTFID, unit}),
                             true);
        if (!users.ok || !users.rows.empty() || path.size() <= seg)
            break;
        path.chop(seg);
        unit = Rows::first(db,
                           sql(u"select tskid from task_tasks where objgr=3 and tfid=%1 and tskpath=%2 and tskdeleted=0",
                               {unitTFID, path}),
                           &ok);
        ok = ok && !unit.isEmpty();
    }
    if (!users.ok)
        return 0;
    const QString st = stamp(now);
    int written = 0;
    for (const QStringList &u : users.rows) {
        const QString key = sql(u"objgr=%1 and tfid=%2 and tskid=%3 and grid=%4 and uid=%5",
                                {objgr, tfid, tskid, u.value(0).toInt(), u.value(1).toInt()});
        if (revoke) {
            if (db.Exec(sql(u"update task_tupermission set tudeleted=1, tulastmodifyed=%1 where %2 and tudeleted=0",
                            {st, raw(key)})) &&
                db.AffectedRows() > 0)
                ++written;
            continue;
        }
        bool found = false;
        const QString state =
            Rows::first(db, sql(u"select tudeleted from task_tupermission where %1", {raw(key)}), &found);
        if (!found)
            continue;
        if (state.isEmpty()) {
            written += db.Exec(sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,"
                                   u"tulastmodifyed,tudeleted) values (%1,%2,%3,%4,%5,1,1,1,1,1,%6,0)",
                                   {objgr, tfid, tskid, u.value(0).toInt(), u.value(1).toInt(), st}))
                           ? 1
                           : 0;
        } else if (state.toInt() != 0) {
            written += db.Exec(sql(u"update task_tupermission set bv=1, bc=1, bd=1, be=1, bp=1, tudeleted=0, "
                                   u"tulastmodifyed=%1 where %2",
                                   {st, raw(key)}))
                           ? 1
                           : 0;
        }
    }
    return written;
}

bool linkWouldCycle(DbSession &db, const QString &followerTFID, const QString &followerID, const QString &predTFID,
                    const QString &predID)
{
    const QString target = followerTFID + QLatin1Char('/') + followerID;
    QSet<QString> seen;
    QList<QPair<QString, QString>> todo{{predTFID, predID}};
    while (!todo.isEmpty()) {
        const auto [tfid, tskid] = todo.takeFirst();
        const QString k = tfid + QLatin1Char('/') + tskid;
        if (k == target)
            return true;
        if (seen.contains(k))
            continue;
        seen.insert(k);
        const Rows::Table t = Rows::select(db,
                                           sql(u"select ptfid, ptskid from task_plink where objgr=0 and tfid=%1 and "
                                               u"tskid=%2 and pobjgr=0 and pldeleted=0",
                                               {tfid, tskid}),
                                           true);
        for (const QStringList &r : t.rows)
            todo.append({r.value(0), r.value(1)});
    }
    return false;
}

} // namespace TreeEdit
