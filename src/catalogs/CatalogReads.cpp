/*
 * Reads catalog entries straight from task_types through the given session: liveTypes lists the
 * entries of one object group and type group that are not marked deleted, in their sort order, and
 * typeName looks up a single caption by id.
 */
#include "CatalogReads.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace CatalogReads {

QList<TypeEntry> liveTypes(DbSession &db, int objgr, int typegroup)
{
    QList<TypeEntry> out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << SqlText::sql(u"select typeid, typename, typeiconc, typeicono from task_types where objgr=%1 and "
                          u"typegroup=%2 and typedeleted=0 order by typesortorder",
                          {objgr, typegroup});
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        TypeEntry e;
        e.id = q.FieldByName(QStringLiteral("typeid")).AsString();
        e.name = q.FieldByName(QStringLiteral("typename")).AsString();
        e.iconC = q.FieldByName(QStringLiteral("typeiconc")).AsInteger();
        e.iconO = q.FieldByName(QStringLiteral("typeicono")).AsInteger();
        out << e;
    }
    return out;
}

// Entries marked deleted are found here too, since typedeleted is not tested, so their ids still
// give a name.
QString typeName(DbSession &db, int objgr, int typegroup, const QString &typeId)
{
    return db.QueryString(SqlText::sql(u"select typename from task_types where objgr=%1 and typegroup=%2 and typeid=%3",
                                       {objgr, typegroup, typeId}));
}

} // namespace CatalogReads
