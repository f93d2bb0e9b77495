#pragma once
// Task rows for the scheduling tests: a task of group 0 with the columns a case sets, and reads of one column.
#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

#include <QString>
#include <array>
#include <gtest/gtest.h>

namespace TaskRows {

inline const QString kExecution = QLatin1String(BuiltinIds::kGroupStatuses[0].execution);
inline const QString kDone = QLatin1String(BuiltinIds::kGroupStatuses[0].done);
inline const QString kPostponed = QLatin1String(BuiltinIds::kGroupStatuses[0].postponed);
inline const QString kCancelled = QLatin1String(BuiltinIds::kGroupStatuses[0].cancelled);
inline const QString kAutoBegin = QLatin1String(BuiltinIds::kStatusAutoBegin);
inline const QString kHandBegin = QLatin1String(BuiltinIds::kStatusHandBegin);

// A live task in execution, one hour planned, no dates; set (test-made SQL) fills further columns.
inline QString add(DbSession &db, const QString &tfid, const QString &path, const QString &set = QString(),
                   const QString &name = QString())
{
    static int counter = 0;
    const QString id = QStringLiteral("K%1").arg(++counter, 19, 10, QLatin1Char('0'));
    EXPECT_TRUE(db.Exec(SqlText::sql(
        u"insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tsklevel,tskdeleted,tskstatusid,tskhaschildren,"
        u"tsklastmodifyed,tsklmuid,tskpduration,tskpdurunitsid,tskpdurunitsmul,tskfduration,tskfdurunitsid,"
        u"tskfdurunitsmul,tskpcost,tskfcost) values (0,%1,%2,%3,%4,%5,0,%6,0,'20050101000000',0,1,1,1,0,1,1,0,0)",
        {tfid, id, path, name.isEmpty() ? path : name, int(path.size() / 6), kExecution})));
    if (!set.isEmpty()) {
        EXPECT_TRUE(db.Exec(SqlText::sql(u"update task_tasks set %1 where objgr=0 and tskid=%2", {SqlText::raw(set), id})));
    }
    return id;
}

inline QString get(DbSession &db, const QString &id, const char *column)
{
    return db.QueryString(SqlText::sql(u"select %1 from task_tasks where objgr=0 and tskid=%2",
                                       {SqlText::raw(QLatin1String(column)), id}));
}

// A predecessor link: follower follows predecessor.
inline void link(DbSession &db, const QString &ftfid, const QString &follower, const QString &ptfid,
                 const QString &predecessor, int deleted = 0)
{
    EXPECT_TRUE(db.Exec(SqlText::sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,"
                                     u"pldeleted) values (0,%1,%2,0,%3,%4,'20050101000000',%5)",
                                     {ftfid, follower, ptfid, predecessor, deleted})));
}

// The progress table as the catalog gives it: the result entry named "<n>%" for each percentage.
inline std::array<QString, 101> progressTable(DbSession &db)
{
    std::array<QString, 101> out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select typeid, typename from task_types where objgr=0 and typegroup=5 and typedeleted=0 "
                            "order by typesortorder");
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        QString name = q.FieldByName(QStringLiteral("typename")).AsString();
        if (name.startsWith(u'?') || !name.endsWith(u'%'))
            continue;
        bool ok = false;
        const int n = name.chopped(1).toInt(&ok);
        if (ok)
            out[std::clamp(n, 0, 100)] = q.FieldByName(QStringLiteral("typeid")).AsString();
    }
    return out;
}

// The priority table of tasks: the entry of each sort order 0..99.
inline std::array<QString, 100> priorityTable(DbSession &db)
{
    std::array<QString, 100> out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << QStringLiteral("select typeid, typesortorder from task_types where objgr=0 and typegroup=3 and typedeleted=0");
    db.OpenQuery(q);
    for (; !q.Eof; q.Next()) {
        const int o = q.FieldByName(QStringLiteral("typesortorder")).AsInteger();
        if (o >= 0 && o < 100)
            out[o] = q.FieldByName(QStringLiteral("typeid")).AsString();
    }
    return out;
}

} // namespace TaskRows
