#pragma once
// A project template over the real server: a destination folder, a template folder with sub-folders at three
// levels (one deleted), tasks in them (one in the deleted folder, one deleted), template objects with a
// sub-object, an ordinary object, a contact, a task outside the template, and links among them all; notes,
// attributes, rights, a user link and an alarm on one task and one object.
#include "BuiltinIds.h"
#include "DbSession.h"
#include "FolderFixture.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace TemplateFixture {

using SqlText::sql;

inline const QString kDestPath = "00001.00002.00001.";
inline const QString kTplPath = "00001.00002.00002.";
inline const QString kObjPath = "00001.00002.00001.";
inline const QString kDestType = "20051101000100000001";

inline QStringList column(DbSession &db, const QString &statement)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    QStringList out;
    q.Field.Index = 0;
    for (; !q.Eof; q.Next())
        out << q.Field.AsString();
    return out;
}

inline void folder(DbSession &db, int objgr, const QString &id, const QString &path, const QString &name,
                   const QString &type = kDestType, int deleted = 0)
{
    ASSERT_TRUE(db.Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                            u"tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfstatusid) values "
                            u"(%1,%2,%3,%4,%5,'note','x',1,0,'20050101000000',%6,%7,'')",
                            {objgr, id, path, type, name, deleted, int(path.size() / 6)})));
}

inline void object(DbSession &db, int objgr, const QString &tfid, const QString &id, const QString &path,
                   const QString &name, const QString &status = "S", int deleted = 0)
{
    const QString tfpath = db.QueryString(sql(u"select tfpath from task_folders where objgr=%1 and tfid=%2", {objgr, tfid}));
    ASSERT_TRUE(db.Exec(sql(
        u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
        u"tskcomment,tskpdateb,tskptimeb,tskpduration,tskpcost,tskhaschildren,tskexpanded,tsklastmodifyed,tskdeleted,"
        u"tsklevel,tskrootpath,tsklmuid,tskpdurunitsid,tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul) values "
        u"(%1,%2,%3,%4,%5,'TYPE','PRIO',%6,%7,'c\\'m','2024-02-01','09:15:00',2.5,10.25,0,1,'20050101000000',%8,%9,'.',"
        u"0,1,8,1,8)",
        {objgr, tfid, id, path, tfpath, status, name, deleted, int(path.size() / 6)})));
}

inline void link(DbSession &db, int objgr, const QString &tfid, const QString &id, int pobjgr, const QString &ptfid,
                 const QString &pid, const QString &result = QString())
{
    ASSERT_TRUE(db.Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted,"
                            u"plresultstatus) values (%1,%2,%3,%4,%5,%6,'20050101000000',0,%7)",
                            {objgr, tfid, id, pobjgr, ptfid, pid,
                             result.isEmpty() ? SqlText::raw("NULL") : SqlText::Arg(result)})));
}

inline void dependents(DbSession &db, int objgr, const QString &tfid, const QString &id)
{
    ASSERT_TRUE(db.Exec(sql(u"insert into task_notes (objgr,tskid,tsknotes,tsknotetext,tsknotelastmodifyed) values "
                            u"(%1,%2,'{\\\\rtf1 n\\'s}','plain','20050101000000')",
                            {objgr, id})));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(db.Exec(sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                                u"attrdeleted,attrsortorder) values (%1,%2,%3,%4,%5,NULL,0,%3)",
                                {objgr, id, i, QString("ATTR%1").arg(i), QString("value %1").arg(i)})));
    ASSERT_TRUE(db.Exec(sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values "
                            u"(%1,%2,9,'GONE','x',1)",
                            {objgr, id})));
    ASSERT_TRUE(db.Exec(sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,tudeleted) "
                            u"values (%1,%2,%3,0,5,1,0,1,0,1,0)",
                            {objgr, tfid, id})));
    ASSERT_TRUE(db.Exec(sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values (%1,%2,%3,0,5,0)",
                            {objgr, tfid, id})));
    ASSERT_TRUE(db.Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                            u"tastatus,tamsg,tadeleted) values (%1,%2,0,5,3,2,NULL,'10:30:00',1,0,'it\\'s time',0)",
                            {objgr, id})));
}

// The template: ids name the rows (tasks T1.., folders F.., objects O..).
inline void build(DbSession &db)
{
    using BuiltinIds::kTemplateFolderType;
    using BuiltinIds::kTemplateObjectStatus;
    folder(db, 0, "DEST0000000000000000", kDestPath, "Projects");
    folder(db, 0, "OUTF0000000000000000", "00001.00002.00003.", "Elsewhere");
    folder(db, 0, "FTPL0000000000000000", kTplPath, "Template %s", kTemplateFolderType);
    folder(db, 0, "FA000000000000000000", kTplPath + "00001.", "Plan %s for %s");
    folder(db, 0, "FA100000000000000000", kTplPath + "00001.00001.", "Deep");
    folder(db, 0, "FB000000000000000000", kTplPath + "00002.", "Gone", kDestType, 1);
    folder(db, 0, "FC000000000000000000", kTplPath + "00003.", "Last %S");
    folder(db, 2, "OBJF0000000000000000", kObjPath, "Objects");

    object(db, 2, "OBJF0000000000000000", "O1000000000000000000", "00001.", "Spec %s", kTemplateObjectStatus);
    object(db, 2, "OBJF0000000000000000", "O1A00000000000000000", "00001.00001.", "Spec part");
    object(db, 2, "OBJF0000000000000000", "O1B00000000000000000", "00001.00002.", "Deleted part", "S", 1);
    object(db, 2, "OBJF0000000000000000", "O2000000000000000000", "00002.", "Room", kTemplateObjectStatus);
    object(db, 2, "OBJF0000000000000000", "O3000000000000000000", "00003.", "Ordinary");
    object(db, 1, "CF000000000000000000", "CONTACT0000000000000", "00001.", "Contact");

    object(db, 0, "FTPL0000000000000000", "T1000000000000000000", "00001.", "%s kickoff");
    object(db, 0, "FTPL0000000000000000", "T1A00000000000000000", "00001.00001.", "Agenda");
    object(db, 0, "FA000000000000000000", "T2000000000000000000", "00001.", "Budget");
    object(db, 0, "FA100000000000000000", "T3000000000000000000", "00002.", "Review");
    object(db, 0, "FB000000000000000000", "T4000000000000000000", "00001.", "In a deleted folder");
    object(db, 0, "FC000000000000000000", "T5000000000000000000", "00001.", "Deleted", "S", 1);
    object(db, 0, "OUTF0000000000000000", "X0000000000000000000", "00001.", "Outside");
    ASSERT_TRUE(db.Exec("update task_tasks set tskcomment=NULL, tskpdurunitsid=NULL, tskptimeb=NULL where "
                        "tskid='T2000000000000000000'"));

    link(db, 0, "FTPL0000000000000000", "T1000000000000000000", 0, "FA000000000000000000", "T2000000000000000000", "RS000000000000000001");
    link(db, 0, "FA000000000000000000", "T2000000000000000000", 2, "OBJF0000000000000000", "O1000000000000000000");
    link(db, 0, "FA000000000000000000", "T2000000000000000000", 2, "OBJF0000000000000000", "O2000000000000000000");
    link(db, 0, "FA100000000000000000", "T3000000000000000000", 2, "OBJF0000000000000000", "O1A00000000000000000");
    link(db, 0, "FA100000000000000000", "T3000000000000000000", 2, "OBJF0000000000000000", "O3000000000000000000");
    link(db, 0, "FTPL0000000000000000", "T1000000000000000000", 1, "CF000000000000000000", "CONTACT0000000000000");
    link(db, 2, "OBJF0000000000000000", "O2000000000000000000", 0, "FTPL0000000000000000", "T1000000000000000000");
    link(db, 2, "OBJF0000000000000000", "O1000000000000000000", 2, "OBJF0000000000000000", "O2000000000000000000");
    link(db, 1, "CF000000000000000000", "CONTACT0000000000000", 2, "OBJF0000000000000000", "O1000000000000000000");
    link(db, 0, "OUTF0000000000000000", "X0000000000000000000", 0, "FTPL0000000000000000", "T1000000000000000000");
    // A link that was removed is not copied.
    link(db, 0, "FTPL0000000000000000", "T1000000000000000000", 0, "OUTF0000000000000000", "X0000000000000000000");
    ASSERT_TRUE(db.Exec("update task_plink set pldeleted=1 where ptskid='X0000000000000000000'"));

    dependents(db, 0, "FTPL0000000000000000", "T1000000000000000000");
    dependents(db, 2, "OBJF0000000000000000", "O1000000000000000000");
}

// Names the rows of the fixture by their short ids and the copies by the short id and "'".
inline QString nameIds(QString text, const QMap<QString, QString> &copies)
{
    for (auto it = copies.begin(); it != copies.end(); ++it)
        text.replace(it.value(), it.key() + "'");
    static const QRegularExpression fixtureId(QStringLiteral("([A-Z][A-Z0-9]*?)0{3,}"));
    return text.replace(fixtureId, QStringLiteral("\\1"));
}

} // namespace TemplateFixture
