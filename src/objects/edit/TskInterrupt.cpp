/*
 * Changes the status of tasks and keeps their alarms and dates in step with it. setSubtreeStatus
 * works on a whole path prefix, while completeTask finishes a single task after checking that
 * nothing below it is still running, and clearCopyDates empties the date columns of one task.
 * Alarms are touched only for objects of group 0, and the time written comes from the now passed
 * in, so the statements of a call agree.
 */
#include "TskInterrupt.h"

#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"

namespace TskInterrupt {

using SqlText::sql;

namespace {

const BuiltinIds::GroupStatuses &kTask = BuiltinIds::kGroupStatuses[0];
constexpr const char *kResultDone = "20020707232351760002";
enum { aeUser = 0, aePlanBegin = 1, aePlanEnd = 2 };

// In this format hh counts 24 hours, so 14:07:09 ends the stamp as 140709 and stamps sort as text
// in time order.
QString stampOf(const QDateTime &now) { return now.toString(QStringLiteral("yyyyMMddhhmmss")); }

} // namespace

void setSubtreeStatus(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, const QString &statusId,
                      int uid, const QDateTime &now)
{
    const QString stamp = stampOf(now);
    db.ExecSQL(sql(u"update task_tasks set tskstatusid=%1, tsklastmodifyed=%2, tsklmuid=%3 where objgr=%4 and "
                   u"tfid=%5 and tskpath like %6",
                   {statusId, stamp, uid, objgr, tfid, tskpath + u'%'}));
    // Other groups get the new status only; the alarm statements below are all bound to group 0.
    if (objgr != 0)
        return;
    // A ready condition with its values already quoted, which is why the statements below take it
    // through raw. The subselect covers the task and its descendants.
    const QString ids = sql(u"tskid in (select tskid from task_tasks where objgr=0 and tfid=%1 and tskpath like %2)",
                            {tfid, tskpath + u'%'});
    const QString s = statusId;
    // The three closing statuses set tastatus=1 on the alarms. The two begin statuses delete the
    // plan begin and plan end alarms and reset the user's own undeleted ones to unviewed.
    // Execution deletes only the plan end alarms, and another status leaves alarms alone.
    if (s == QLatin1String(kTask.done) || s == QLatin1String(kTask.postponed) || s == QLatin1String(kTask.cancelled)) {
        db.ExecSQL(sql(u"update task_alarms set tastatus=1, talastmodifyed=%1 where objgr=0 and %2",
                       {stamp, SqlText::raw(ids)}));
    } else if (s == QLatin1String(BuiltinIds::kStatusAutoBegin) || s == QLatin1String(BuiltinIds::kStatusHandBegin)) {
        db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and (taevent=%1 or taevent=%2) and %3",
                       {int(aePlanBegin), int(aePlanEnd), SqlText::raw(ids)}));
        db.ExecSQL(sql(u"update task_alarms set tastatus=0, taviewed=0, talastmodifyed=%1 where objgr=0 and "
                       u"taevent=%2 and tadeleted=0 and %3",
                       {stamp, int(aeUser), SqlText::raw(ids)}));
    } else if (s == QLatin1String(kTask.execution)) {
        db.ExecSQL(sql(u"update task_alarms set tadeleted=1 where objgr=0 and taevent=%1 and %2",
                       {int(aePlanEnd), SqlText::raw(ids)}));
    }
}

bool completeTask(DbSession &db, const QString &tfid, const QString &tskid, const QString &tskpath, int uid,
                  const QDateTime &now, const std::function<bool()> &replaceFactEnd)
{
    // The path pattern also matches the task itself, so tskpath<>%3 takes it out; otherwise a task
    // in execution could never be completed. Deleted descendants do not block.
    const int running = db.QueryInt(
        sql(u"select count(*) from task_tasks where objgr=0 and tfid=%1 and tskpath like %2 and tskpath<>%3 and "
            u"tskdeleted=0 and tskstatusid in (%4,%5,%6)",
            {tfid, tskpath + u'%', tskpath, kTask.execution, BuiltinIds::kStatusAutoBegin,
             BuiltinIds::kStatusHandBegin}));
    if (running > 0)
        return false;
    const QString stamp = stampOf(now);
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("hh:mm:ss"));
    const QString key = sql(u"objgr=0 and tfid=%1 and tskid=%2", {tfid, tskid});
    db.ExecSQL(sql(u"update task_tasks set tskstatusid=%1, tskresultid=%2, tsklastmodifyed=%3, tsklmuid=%4 where %5",
                   {kTask.done, kResultDone, stamp, uid, SqlText::raw(key)}));
    db.ExecSQL(sql(u"update task_alarms set tastatus=1, talastmodifyed=%1 where objgr=0 and tskid=%2",
                   {stamp, tskid}));
    // Fills the planned end only where there is none, so an existing plan survives completion.
    db.ExecSQL(sql(u"update task_tasks set tskpdatee=%1, tskptimee=%2 where %3 and tskpdatee is null",
                   {today, time, SqlText::raw(key)}));
    const bool factSet =
        db.QueryInt(sql(u"select count(*) from task_tasks where %1 and tskfdatee is not null", {SqlText::raw(key)})) > 0;
    // replaceFactEnd is asked only when an actual end is already stored. With no stored end the
    // current time is written without asking; with one stored and no callback given, the old end
    // stays.
    if (!factSet || (replaceFactEnd && replaceFactEnd()))
        db.ExecSQL(sql(u"update task_tasks set tskfdatee=%1, tskftimee=%2 where %3", {today, time, SqlText::raw(key)}));
    return true;
}

void clearCopyDates(DbSession &db, const QString &tskid, bool planToo, int uid, const QDateTime &now)
{
    // The fragment ends in a comma because it goes directly before tskfdateb; when planToo is
    // false it is empty and the planned dates stay. The columns become NULL, which is what
    // completeTask tests for before filling in an end.
    const QString plan = planToo ? QStringLiteral("tskpdateb=NULL, tskptimeb=NULL, tskpdatee=NULL, tskptimee=NULL, ")
                                 : QString();
    db.ExecSQL(sql(u"update task_tasks set %1tskfdateb=NULL, tskftimeb=NULL, tskfdatee=NULL, tskftimee=NULL, "
                   u"tsklastmodifyed=%2, tsklmuid=%3 where objgr=0 and tskid=%4",
                   {SqlText::raw(plan), stampOf(now), uid, tskid}));
}

} // namespace TskInterrupt
