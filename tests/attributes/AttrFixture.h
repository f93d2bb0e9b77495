/*
 * Writes attribute types and attribute rows straight into task_types and task_attributes, and
 * reads the live rows back as plain text that a test can compare in one line. The writers look
 * nothing up, so an attribute row may name a type that has no record. Values reach the statements
 * as numbered arguments of SqlText::sql, which lets tests pass quotes and backslashes as they are.
 */
#pragma once
// Attribute types and attribute rows for the attribute tests.
#include "DbSession.h"
#include "SqlText.h"

#include <QString>

namespace AttrFixture {

// Tests fill this by position, so the order of the fields is part of its use; trailing fields left
// out keep the defaults given here.
struct Type {
    int objgr = 1, typegroup = 8;
    QString id, name;
    int kind = 0, format = 0;
    QString pottype; // empty: common to all object types (NULL)
    QString defaultText, rowSource, rules, exec;
    int sortorder = 0, deleted = 0, icon = 5;
};

inline void addType(DbSession &db, const Type &t)
{
    // %5 stands twice because one icon value fills both icon columns; after it the argument
    // numbers no longer match the column positions.
    db.ExecSQL(SqlText::sql(
        u"insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,typelastmodifyed,"
        u"typedeleted,typesortorder,pottypeid,typeexecpath,typevaltype,typevaldefaut,typevalrowsrc,typevalformat,"
        u"typevalrules) values (%1,%2,%3,%4,%5,%5,0,'20261215000000',%6,%7,%8,%9,%10,%11,%12,%13,%14)",
        {t.objgr, t.typegroup, t.id, t.name, t.icon, t.deleted, t.sortorder,
         t.pottype.isEmpty() ? SqlText::raw(QStringLiteral("NULL")) : SqlText::Arg(t.pottype), t.exec, t.kind,
         t.defaultText, t.rowSource, t.format, t.rules}));
}

inline void addAttr(DbSession &db, int objgr, const QString &tskid, int group, const QString &attrid,
                    const QString &value, const QString &typeId, int sortorder, int deleted = 0)
{
    // The value goes into attrname. The fixed stamp is older than the tests' own times, so a later
    // write shows in attrlastmodifyed.
    db.ExecSQL(SqlText::sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                            u"attrlastmodifyed,attrdeleted,attrsortorder) values (%1,%2,%3,%4,%5,%6,"
                            u"'20261201000000',%7,%8)",
                            {objgr, tskid, group, attrid, value, typeId, deleted, sortorder}));
}

// The live rows of an object's group in their order: "value|typeid|sortorder".
inline QStringList liveRows(DbSession &db, int objgr, const QString &tskid, int group)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << SqlText::sql(u"select attrname, attrtypeid, attrsortorder from task_attributes where objgr=%1 and "
                          u"tskid=%2 and attrgroup=%3 and attrdeleted=0 order by attrsortorder",
                          {objgr, tskid, group});
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        out << q.FieldByName("attrname").AsString() + "|" + q.FieldByName("attrtypeid").AsString() + "|" +
                   q.FieldByName("attrsortorder").AsString();
    return out;
}

} // namespace AttrFixture
