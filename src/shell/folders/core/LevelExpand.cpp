/*
 * Writes the expanded flag of a folder's objects straight to task_tasks, with the wanted part of
 * the tree put as path prefixes and level numbers in the where clause. Each statement is bounded
 * by the object group. No view is refreshed from here; expandToLevel tells its caller through
 * changed whether the update statements were run.
 */
#include "LevelExpand.h"

#include "DbSession.h"
#include "SqlText.h"
#include "TreePaths.h"

namespace LevelExpand {

using SqlText::sql;

void setExpanded(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, Part part, bool expand)
{
    QString where;
    switch (part) {
    case Part::Sublevel:
        where = sql(u"tskpath like %1", {tskpath + u'%'});
        break;
    case Part::Level: {
        // A level-1 object keeps its own path, so only that object is set.
        const int n = TreePaths::level(tskpath);
        // For "00001.00002.00003." the prefix is "00001.00002." and the level 3, which takes the
        // siblings but neither the parent nor the grandchildren.
        const QString parent = tskpath.size() > TreePaths::kSegmentLength ? TreePaths::parentPath(tskpath) : tskpath;
        where = sql(u"tskpath like %1 and tsklevel=%2", {parent + u'%', n});
        break;
    }
    case Part::Top:
        where = sql(u"tskpath like %1", {tskpath.left(TreePaths::kSegmentLength) + u'%'});
        break;
    case Part::All:
        // The empty condition leaves only the group and folder bounds.
        break;
    }
    db.ExecSQL(sql(u"update task_tasks set tskexpanded=%1 where objgr=%2%3 and tfid=%4",
                   {expand ? 1 : 0, objgr, SqlText::raw(where.isEmpty() ? QString() : QStringLiteral(" and ") + where),
                    tfid}));
}

LevelResult expandToLevel(DbSession &db, int objgr, const QString &tfid, int n)
{
    if (n <= 0)
        return {1, false};
    const int deepest = db.QueryInt(sql(u"select max(tsklevel) from task_tasks  where objgr=%1 and tfid=%2", {objgr, tfid}));
    if (deepest <= 0)
        return {n, false};
    // With a deepest level of 4, asking for 6 answers 4 and writes nothing.
    if (deepest < n)
        return {deepest, false};
    db.ExecSQL(sql(u"update task_tasks set tskexpanded=1 where objgr=%1 and tsklevel<%2 and tfid=%3", {objgr, n, tfid}));
    // Complements the update above: n = 1 expands no level and collapses all of them.
    db.ExecSQL(sql(u"update task_tasks set tskexpanded=0 where objgr=%1 and tsklevel>=%2 and tfid=%3", {objgr, n, tfid}));
    return {n, true};
}

void setObjectExpanded(DbSession &db, int objgr, const QString &tskid, bool expand)
{
    db.ExecSQL(SqlText::sql(u"update task_tasks set tskexpanded=%1 where objgr=%2 and tskid=%3",
                            {expand ? 1 : 0, objgr, tskid}));
}

} // namespace LevelExpand
