/*
 * Keeps the object rights of a performer unit's members in step with the link between unit and
 * object. update() gets the members from unitMembers(), which climbs to ancestor units until one
 * has live user links. It then grants the missing rows or, on revoke, first gathers the members of
 * the object's other performer units and spares them. A failed member read ends the work before a
 * rights row is touched.
 */
#include "PerformerRights.h"

#include "DbSession.h"
#include "QuietQuery.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "UserRights.h"

#include <QSet>

namespace PerformerRights {

using SqlText::sql;

// Each step up cuts one six-character level off the path. A path of 18 characters gives at most
// three member queries: the unit itself, then the units at 12 and at 6 characters.
TMembers unitMembers(DbSession &db, const QString &unitTfid, const QString &unitId)
{
    TMembers m;
    QString unit = unitId;
    QString path;
    // A unit is at most 30 levels deep; the walk ends at the top in any case.
    for (int step = 0; step <= 40; ++step) {
        std::vector<QStringList> rows;
        if (!QuietQuery::select(db.DBConnection,
                                sql(u"select uid from task_ulink where objgr=3 and tfid=%1 and tskid=%2 and uldeleted=0",
                                    {unitTfid, unit}),
                                &rows)) {
            // A failed query must not pass for a unit without members, or the walk would return an
            // ancestor's members instead.
            m.failed = true;
            return m;
        }
        if (!rows.empty()) {
            for (const QStringList &r : rows)
                if (!r.isEmpty())
                    m.uids << r[0].toInt();
            return m;
        }
        // Read once, for the starting unit: when no live unit is found at one level, the shortened
        // path still leads to the next.
        if (path.isEmpty())
            path = db.QueryString(
                sql(u"select tskpath from task_tasks where objgr=3 and tfid=%1 and tskid=%2", {unitTfid, unitId}));
        if (path.size() <= 6)
            return m;
        path.chop(6);
        unit = db.QueryString(sql(u"select tskid from task_tasks where objgr=3 and tfid=%1 and tskpath=%2 and "
                                  u"tskdeleted=0",
                                  {unitTfid, path}));
    }
    return m;
}

namespace {
// The members of every other unit the object links to as performer; failed when one could not be read.
QSet<int> otherPerformerMembers(DbSession &db, const QString &unitTfid, const QString &unitId, int objgr,
                                const QString &tfid, const QString &tskid, bool &failed)
{
    QSet<int> uids;
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql(u"select ptfid,ptskid from task_plink where objgr=%1 and tfid=%2 and tskid=%3 and pobjgr=3 and "
                 u"pldeleted=0",
                 {objgr, tfid, tskid});
    db.OpenQuery(q);
    QList<QPair<QString, QString>> units;
    for (; !q.Eof; q.Next()) {
        const QString ptfid = q.FieldByName(QStringLiteral("ptfid")).AsString();
        const QString ptskid = q.FieldByName(QStringLiteral("ptskid")).AsString();
        // Leaving out the unit being revoked gives the same result whether its own link is already
        // marked removed or not.
        if (ptfid != unitTfid || ptskid != unitId)
            units.append({ptfid, ptskid});
    }
    q.Close();
    for (const auto &u : units) {
        const TMembers m = unitMembers(db, u.first, u.second);
        failed = failed || m.failed;
        for (int uid : m.uids)
            uids.insert(uid);
    }
    return uids;
}
} // namespace

void update(DbSession &db, int grid, bool revoke, const QString &unitTfid, const QString &unitId, int objgr,
            const QString &tfid, const QString &tskid, const QString &stamp)
{
    const TMembers members = unitMembers(db, unitTfid, unitId);
    if (members.failed || members.uids.isEmpty())
        return;
    TUserScope scope;
    scope.objgr = objgr;
    scope.grid = grid;
    if (!revoke) {
        // A live row is left as it is, so rights set differently for a member are not overwritten
        // with All.
        for (int uid : members.uids)
            if (!UserRights::hasObjectRow(db, scope, tfid, tskid, uid, false))
                UserRights::grantObjectRights(db, scope, tfid, tskid, uid, UserRights::All, stamp);
        return;
    }
    // A member whose rights another linked unit still gives keeps them; when that cannot be read, nothing is
    // taken away.
    bool failed = false;
    const QSet<int> keep = otherPerformerMembers(db, unitTfid, unitId, objgr, tfid, tskid, failed);
    if (failed)
        return;
    // With members 4, 7 and 9 and another linked unit giving 7, only the rows of 4 and 9 are
    // removed.
    for (int uid : members.uids)
        if (!keep.contains(uid) && UserRights::hasObjectRow(db, scope, tfid, tskid, uid, false))
            UserRights::deleteObjectRow(db, scope, tfid, tskid, uid, stamp);
}

} // namespace PerformerRights
