/*
 * Keeps the one record of a running project start in task_properties, and turns the run's copies
 * live or takes them back. A start calls write() before its first row, then markLive(), finish()
 * and drop(); when it is abandoned, undo() comes before drop(). A repair calls read() and chooses
 * finish() or undo() by the live flag.
 */
#include "ProjectRecord.h"
#include "RecordIds.h"

#include "DbSession.h"
#include "ObjectDependents.h"
#include "SqlText.h"
#include "TreePaths.h"
#include "TskRows.h"

using SqlText::raw;
using SqlText::sql;

namespace ProjectStart::Record {

namespace {

// task_properties objgr 1000, objid 500: s1 the phase, s2 the fields joined by '|'.
constexpr int kRecordId = RecordIds::kProjectStart;

QString phase(const Fields &f) { return f.live ? QStringLiteral("P1") : QStringLiteral("P0"); }

// The copies of one group: the objects under the new top folder, or in the project data folder.
QString tasksOf(int objgr, const Fields &f)
{
    // The path prefix takes in the tasks of all copied subfolders; the objects share one folder,
    // so its id is enough.
    if (objgr == 0)
        return sql(u"objgr=0 and tsktfpath like %1 and tsklastmodifyed=%2", {f.topPath + QLatin1Char('%'), f.stamp});
    return sql(u"objgr=2 and tfid=%1 and tsklastmodifyed=%2", {f.dataTfid, f.stamp});
}

} // namespace

bool write(DbSession &db, const Fields &f)
{
    // read() takes these five parts back by position, so order and count must match there.
    const QString fields = QStringList{f.stamp, f.destTfid, f.topTfid, f.topPath, f.dataTfid}.join(QLatin1Char('|'));
    return db.Exec(sql(u"replace into task_properties (objgr, objid, s1, s2, s3) values (1000, %1, %2, %3, NULL)",
                       {kRecordId, phase(f), fields}));
}

// Must come before finish(): if that stops halfway, some tasks are already live, and undo() looks
// only for flagged ones.
bool markLive(DbSession &db, Fields &f)
{
    f.live = true;
    return db.Exec(sql(u"update task_properties set s1=%1 where objgr=1000 and objid=%2", {phase(f), kRecordId}));
}

bool drop(DbSession &db)
{
    return db.Exec(sql(u"delete from task_properties where objgr=1000 and objid=%1", {kRecordId}));
}

bool read(DbSession &db, Fields &f, bool *found)
{
    *found = false;
    const TreeEdit::Rows::Table t = TreeEdit::Rows::select(
        db, sql(u"select s1, s2 from task_properties where objgr=1000 and objid=%1", {kRecordId}), true);
    if (!t.ok)
        return false;
    if (t.rows.empty())
        return true;
    *found = true;
    const QStringList v = t.rows[0].value(1).split(QLatin1Char('|'));
    // A fresh Fields then keeps its empty topPath, so undo() returns at once and the record can be
    // dropped.
    if (v.size() != 5)
        return true; // unreadable: no top path, nothing to repair
    f.live = t.rows[0].value(0) == QStringLiteral("P1");
    f.stamp = v[0];
    f.destTfid = v[1];
    f.topTfid = v[2];
    f.topPath = v[3];
    f.dataTfid = v[4];
    return true;
}

bool finish(DbSession &db, const Fields &f)
{
    // A real topPath is the destination's path plus one segment, so at least two; a shorter prefix
    // could match far more than the copy. True lets the caller drop the record.
    if (f.topPath.size() < 2 * TreePaths::kSegmentLength || f.stamp.isEmpty())
        return true;
    bool ok = db.Exec(sql(u"update task_folders set tfdeleted=0 where objgr=0 and tfdeleted=1 and tfpath like %1 and "
                          u"tflastmodifyed=%2",
                          {f.topPath + QLatin1Char('%'), f.stamp}));
    // Exec stands before "&& ok" so that each statement runs even after a failure; repeating them
    // in a repair does no harm.
    ok = db.Exec(sql(u"update task_tasks set tskdeleted=0 where tskdeleted=1 and %1", {raw(tasksOf(0, f))})) && ok;
    if (!f.dataTfid.isEmpty()) {
        ok = db.Exec(sql(u"update task_folders set tfdeleted=0 where objgr=2 and tfid=%1", {f.dataTfid})) && ok;
        ok = db.Exec(sql(u"update task_tasks set tskdeleted=0 where tskdeleted=1 and %1", {raw(tasksOf(2, f))})) && ok;
    }
    ok = db.Exec(sql(u"update task_folders set tfexpanded=1, tflastmodifyed=%1 where objgr=0 and tfid=%2",
                     {f.stamp, f.destTfid})) &&
         ok;
    return ok;
}

bool undo(DbSession &db, const Fields &f)
{
    if (f.topPath.size() < 2 * TreePaths::kSegmentLength || f.stamp.isEmpty())
        return true;
    // The new folders need no statement here: they were inserted flagged deleted and stay so.
    bool ok = true;
    for (int objgr : {0, 2}) {
        if (objgr == 2 && f.dataTfid.isEmpty())
            continue;
        const QString set = sql(u"(select tskid from task_tasks where tskdeleted=1 and %1)", {raw(tasksOf(objgr, f))});
        for (const QString &statement : ObjectDependents::flagStatements(objgr, set, QString(), f.stamp))
            ok = db.Exec(statement) && ok;
    }
    return ok;
}

} // namespace ProjectStart::Record
