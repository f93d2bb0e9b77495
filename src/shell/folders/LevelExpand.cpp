/*
 * Stores the expanded state of tree objects directly in task_tasks, either for a part of the tree
 * around one object or for a whole folder down to a level. Both functions change only rows of the
 * given group and folder.
 */
#include "LevelExpand.h"

#include "DbSession.h"
#include "SqlText.h"
#include "TreePaths.h"

namespace LevelExpand {

void setExpanded(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, Part part, bool expand)
{
    QString where;
    switch (part) {
    // The object's own path matches the pattern too, so it is set together with everything below
    // it.
    case Part::Sublevel:
        where = QStringLiteral("tskpath like %1").arg(SqlText::quoted(tskpath + u'%'));
        break;
    case Part::Level: {
        // A level-1 object keeps its own path, so only that object is set.
        const int n = TreePaths::level(tskpath);
        // The parent's pattern also matches the parent and deeper descendants; the tsklevel
        // condition narrows it to objects on the same level as this one.
        const QString parent = tskpath.size() > TreePaths::kSegmentLength ? TreePaths::parentPath(tskpath) : tskpath;
        where = QStringLiteral("tskpath like %1 and tsklevel=%2").arg(SqlText::quoted(parent + u'%')).arg(n);
        break;
    }
    case Part::Top:
        where = QStringLiteral("tskpath like %1").arg(SqlText::quoted(tskpath.left(TreePaths::kSegmentLength) + u'%'));
        break;
    case Part::All:
        break;
    }
    db.ExecSQL(QStringLiteral("update task_tasks set tskexpanded=%1 where objgr=%2%3 and tfid=%4")
                   .arg(expand ? 1 : 0)
                   .arg(objgr)
                   .arg(where.isEmpty() ? QString() : QStringLiteral(" and ") + where)
                   .arg(SqlText::quoted(tfid)));
}

LevelResult expandToLevel(DbSession &db, int objgr, const QString &tfid, int n)
{
    // The refusals here and below change no row and return a level with false: asking for 7 where
    // the deepest is 4 gives 4.
    if (n <= 0)
        return {1, false};
    const int deepest = db.QueryInt(
        QStringLiteral("select max(tsklevel) from task_tasks  where objgr=%1 and tfid=%2").arg(objgr).arg(SqlText::quoted(tfid)));
    if (deepest <= 0)
        return {n, false};
    if (deepest < n)
        return {deepest, false};
    // The two updates together cover every level: for n = 3, levels 1 and 2 are expanded and 3 and
    // deeper collapsed, so level 3 is the last one showing.
    db.ExecSQL(QStringLiteral("update task_tasks set tskexpanded=1 where objgr=%1 and tsklevel<%2 and tfid=%3")
                   .arg(objgr)
                   .arg(n)
                   .arg(SqlText::quoted(tfid)));
    db.ExecSQL(QStringLiteral("update task_tasks set tskexpanded=0 where objgr=%1 and tsklevel>=%2 and tfid=%3")
                   .arg(objgr)
                   .arg(n)
                   .arg(SqlText::quoted(tfid)));
    return {n, true};
}

} // namespace LevelExpand
