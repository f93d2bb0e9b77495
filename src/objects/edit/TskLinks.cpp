/*
 * Ensures that a link between two objects has a live task_plink row: a live one is left untouched,
 * a flagged one is revived, and a row is inserted only when neither is found.
 */
#include "TreeEditLevel.h"

#include "DbSession.h"
#include "SqlText.h"
#include "TreePaths.h"
#include "TskRows.h"


using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

namespace {
// The read and the reviving update share this condition, so both address the same link.
QString linkKey(int objgr, const QString &tfid, const QString &tskid, int pobjgr, const QString &ptfid,
                const QString &ptskid)
{
    return sql(u"objgr=%1 and tfid=%2 and tskid=%3 and pobjgr=%4 and ptfid=%5 and ptskid=%6",
               {objgr, tfid, tskid, pobjgr, ptfid, ptskid});
}
} // namespace

// True with exists set means the link was already live; resultStatus and now are then not written.
bool writeLink(DbSession &db, int objgr, const QString &tfid, const QString &tskid, int pobjgr, const QString &ptfid,
               const QString &ptskid, const QString &resultStatus, const QDateTime &now, bool *exists)
{
    if (exists)
        *exists = false;
    const QString key = linkKey(objgr, tfid, tskid, pobjgr, ptfid, ptskid);
    const Rows::Table t =
        Rows::select(db, sql(u"select pldeleted from task_plink where %1", {raw(key)}), true);
    // A failed read must not pass for "no row", or the insert could duplicate the link.
    if (!t.ok)
        return false;
    bool deletedRow = false;
    for (const QStringList &r : t.rows) {
        if (r.value(0).toInt() == 0) {
            if (exists)
                *exists = true;
            return true;
        }
        // The search goes on, since a live row after a flagged one still wins.
        deletedRow = true;
    }
    // An empty status is written as NULL, not as empty text.
    const SqlText::Arg status = resultStatus.isEmpty() ? raw(QStringLiteral("NULL")) : SqlText::Arg(resultStatus);
    if (deletedRow)
        return db.Exec(sql(u"update task_plink set pldeleted=0, plresultstatus=%1, pllastmodifyed=%2 where %3",
                           {status, stamp(now), raw(key)}));
    return db.Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted,"
                       u"plresultstatus) values (%1,%2,%3,%4,%5,%6,%7,0,%8)",
                       {objgr, tfid, tskid, pobjgr, ptfid, ptskid, stamp(now), status}));
}

} // namespace TreeEdit
