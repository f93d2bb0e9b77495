/*
 * Holds the status rules of objects and writes the changes that pass them. A status id is first
 * turned into a Kind, and both the decision and the alarm effect are chosen from that Kind. For a
 * single change the count of active subtasks feeds decide, which itself writes nothing; handDown,
 * writeStatus and applyAlarmEffect then do separate parts of the work. setSubtreeStatus asks no
 * rule and changes rows and alarms together. Rules and alarm effects exist for group 0, the tasks,
 * and other groups pass with neither.
 */
#include "StatusRules.h"

#include "AlarmRows.h"
#include "BuiltinIds.h"
#include "DbSession.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"

namespace StatusRules {

namespace {

using SqlText::raw;
using SqlText::sql;

QStringList readIds(DbSession &db, const QString &statement)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        out << q.FieldByName(QStringLiteral("tskid")).AsString();
    q.Close();
    return out;
}

// "tskid IN ('a','b','-')": the closing '-' equals no id, so an empty list selects nothing.
QString idList(const QStringList &ids)
{
    QString s = QStringLiteral("tskid IN (");
    for (const QString &id : ids)
        s += SqlText::quoted(id) + u',';
    return s + QStringLiteral("'-')");
}

} // namespace

TStatusIds TStatusIds::ofGroup(int g)
{
    TStatusIds ids;
    // g indexes the table of groups directly, so a number outside 0 to 4 must leave here, with all
    // ids empty.
    if (g < 0 || g > 4)
        return ids;
    const BuiltinIds::GroupStatuses &s = BuiltinIds::kGroupStatuses[g];
    ids.execution = QLatin1String(s.execution);
    ids.done = QLatin1String(s.done);
    ids.postponed = QLatin1String(s.postponed);
    ids.cancelled = QLatin1String(s.cancelled);
    ids.autoBegin = QLatin1String(BuiltinIds::kStatusAutoBegin);
    ids.handBegin = QLatin1String(BuiltinIds::kStatusHandBegin);
    return ids;
}

bool TStatusIds::isActive(const QString &id) const
{
    const Kind k = kindOf(*this, id);
    return k == Kind::Execution || k == Kind::AutoBegin || k == Kind::HandBegin;
}

Kind kindOf(const TStatusIds &ids, const QString &id)
{
    // A group without some entry holds an empty id for it. Without this test an empty status would
    // equal that entry and be taken for Execution or another built-in kind.
    if (id.isEmpty())
        return Kind::Other;
    if (id == ids.execution)
        return Kind::Execution;
    if (id == ids.done)
        return Kind::Done;
    if (id == ids.postponed)
        return Kind::Postponed;
    if (id == ids.cancelled)
        return Kind::Cancelled;
    if (id == ids.autoBegin)
        return Kind::AutoBegin;
    if (id == ids.handBegin)
        return Kind::HandBegin;
    return Kind::Other;
}

TDecision decide(const TStatusIds &ids, int group, const QString &status, int activeSubtasks,
                 const QString &typeNextActionIds, const QString &typeNextActionNames, const QString &nextAction)
{
    TDecision d;
    if (group != 0)
        return d;
    const Kind k = kindOf(ids, status);
    if (k == Kind::Done) {
        if (activeSubtasks > 0)
            return {TDecision::Refuse, 197, QString()};
        if (!typeNextActionIds.isEmpty()) {
            // Whole ids only: no selection, or a part of an id, allows nothing.
            const QStringList allowed = typeNextActionIds.split(u',', Qt::SkipEmptyParts);
            // With "a,b," the list is a and b, as the empty part after the last comma is skipped:
            // "b" passes, "a,b" and an empty selection are refused.
            if (nextAction.isEmpty() || !allowed.contains(nextAction)) {
                QString names = typeNextActionNames;
                names.replace(QStringLiteral("|||"), QStringLiteral(", "));
                // Each name ends with the separator, so "'x'|||'y'|||" has become "'x', 'y', " and
                // the last two characters are cut off.
                names.chop(2);
                return {TDecision::Refuse, 1260, names};
            }
        }
    } else if ((k == Kind::Postponed || k == Kind::Cancelled) && activeSubtasks > 0) {
        return {TDecision::Ask, 1261, QString()};
    }
    return d;
}

// The outer brackets are needed: callers join this text with "and", which binds tighter than "or"
// in SQL. It is passed on through raw because it is a condition, not a value to quote.
QString activeCondition(const TStatusIds &ids)
{
    return sql(u"(tskstatusid=%1 or tskstatusid=%2 or tskstatusid=%3)", {ids.execution, ids.autoBegin, ids.handBegin});
}

// The like pattern also matches the object at path itself, so it is excluded by the <> test.
int countActiveSubtasks(DbSession &db, const TStatusIds &ids, int group, const QString &tfid, const QString &path)
{
    return db.QueryInt(sql(u"select count(tskid) from task_tasks where objgr=%1 and %2 and tskdeleted=0 and tfid=%3 "
                           u"and tskpath <> %4 and tskpath like %5",
                           {group, raw(activeCondition(ids)), tfid, path, path + u'%'}));
}

QStringList handDown(DbSession &db, const TStatusIds &ids, int group, const QString &tfid, const QString &path,
                     const QString &status, const QString &stamp, int uid)
{
    const QString where = sql(u"objgr=%1 and %2 and tskdeleted=0 and tfid=%3 and tskpath like %4",
                              {group, raw(activeCondition(ids)), tfid, path + u'%'});
    // The ids are read before the update, because rows given a status such as done no longer meet
    // the active condition and could not be found afterwards. The alarms are then switched off by
    // these ids.
    const QStringList changed = readIds(db, QStringLiteral("select tskid from task_tasks where ") + where);
    db.ExecSQL(sql(u"update task_tasks set tskstatusid=%1, tsklastmodifyed=%2,tsklmuid=%3 where %4",
                   {status, stamp, uid, raw(where)}));
    AlarmRows::switchOffObjects(db, group, idList(changed), stamp);
    return changed;
}

void writeStatus(DbSession &db, int group, const QString &tskid, const QString &status, const QString &stamp, int uid)
{
    db.ExecSQL(sql(u"update task_tasks set tskstatusid=%1, tsklastmodifyed=%2,tsklmuid=%3 where objgr=%4 and tskid=%5",
                   {status, stamp, uid, group, tskid}));
}

AlarmEffect alarmEffectOf(const TStatusIds &ids, int group, const QString &status)
{
    // Only tasks have alarm effects here; in another group even a done status leaves alarms alone.
    if (group != 0)
        return AlarmEffect::None;
    switch (kindOf(ids, status)) {
    case Kind::Done:
    case Kind::Postponed:
    case Kind::Cancelled:
        return AlarmEffect::SwitchOffAll;
    case Kind::AutoBegin:
    case Kind::HandBegin:
        return AlarmEffect::ReArm;
    case Kind::Execution:
        return AlarmEffect::DeletePlanEnd;
    case Kind::Other:
        break;
    }
    return AlarmEffect::None;
}

void applyAlarmEffect(DbSession &db, AlarmEffect effect, int group, const QString &tskid, const QString &stamp)
{
    using E = AlarmRows::StatusEffect;
    // Translates value by value, so the order of the two enums need not agree.
    const E e = effect == AlarmEffect::SwitchOffAll ? E::SwitchOffAll
                : effect == AlarmEffect::ReArm      ? E::ReArm
                : effect == AlarmEffect::DeletePlanEnd ? E::DeletePlanEnd
                                                       : E::None;
    AlarmRows::applyStatusEffect(db, e, group, tskid, stamp);
}

QStringList setSubtreeStatus(DbSession &db, const TStatusIds &ids, int group, const QString &tfid,
                             const QString &path, const QString &status, const QString &stamp, int uid)
{
    // Deleted rows keep their status.
    const QStringList all = readIds(db, sql(u"select tskid from task_tasks where objgr=%1 and tfid=%2 and tskpath "
                                            u"like %3 and tskdeleted=0 order by tskpath",
                                            {group, tfid, path + u'%'}));
    // The effect depends on the status and group, not on the row, so one value serves the whole
    // subtree.
    const AlarmEffect effect = alarmEffectOf(ids, group, status);
    for (const QString &id : all) {
        db.ExecSQL(sql(u"update task_tasks set tskstatusid=%1,tsklastmodifyed=%2,tsklmuid=%3 where objgr=%4 and "
                       u"tfid=%5 and tskid=%6",
                       {status, stamp, uid, group, tfid, id}));
        // Row and alarms are handled id by id, in path order, so a parent comes before its
        // children.
        applyAlarmEffect(db, effect, group, id, stamp);
    }
    return all;
}

int deletePlanEndAlarms(DbSession &db, const QString &tskid)
{
    const int n = db.QueryInt(
        sql(u"select count(taid) from task_alarms where objgr=0 and tskid=%1 and taevent=2 and tadeleted=0", {tskid}));
    // A count of 0 or -1 skips the delete and is returned as it is. The stamp is empty because
    // this effect writes none.
    if (n > 0)
        applyAlarmEffect(db, AlarmEffect::DeletePlanEnd, 0, tskid, QString());
    return n;
}

} // namespace StatusRules
