/*
 * Tells whether a new predecessor link would close a loop, by walking breadth-first from the
 * proposed predecessor through the stored links of group 0 and looking for the follower.
 */
#include "TreeEditLevel.h"

#include "DbSession.h"
#include "SqlText.h"
#include "TreePaths.h"
#include "TskRows.h"


using SqlText::raw;
using SqlText::sql;

namespace TreeEdit {

bool linkWouldCycle(DbSession &db, const QString &followerTFID, const QString &followerID, const QString &predTFID,
                    const QString &predID)
{
    const QString target = followerTFID + QLatin1Char('/') + followerID;
    QSet<QString> seen;
    QList<QPair<QString, QString>> todo{{predTFID, predID}};
    while (!todo.isEmpty()) {
        const auto [tfid, tskid] = todo.takeFirst();
        const QString k = tfid + QLatin1Char('/') + tskid;
        // Tested before any query, so an object linked to itself is caught at once. If 5 already
        // follows 3, making 5 a predecessor of 3 walks from 5 to 3 and returns true.
        if (k == target)
            return true;
        // Without this, a loop already stored would keep the walk going forever.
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
