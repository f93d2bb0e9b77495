/*
 * Cuts the live rows of CatalogStore down to id, name and icons, and looks up single names with a
 * query of its own.
 */
#include "CatalogReads.h"

#include "CatalogStore.h"
#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace CatalogReads {

QList<TypeEntry> liveTypes(DbSession &db, int objgr, int typegroup)
{
    QList<TypeEntry> out;
    for (const TTypeEntry &e : CatalogStore::liveEntries(db, objgr, typegroup))
        out << TypeEntry{e.id, e.name, e.iconC, e.iconO};
    return out;
}

QString typeName(DbSession &db, int objgr, int typegroup, const QString &typeId)
{
    // Deletion is not tested here, so a soft-deleted entry still answers its name although
    // liveTypes leaves it out.
    return db.QueryString(SqlText::sql(u"select typename from task_types where objgr=%1 and typegroup=%2 and typeid=%3",
                                       {objgr, typegroup, typeId}));
}

} // namespace CatalogReads
