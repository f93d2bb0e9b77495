#pragma once
// Status changes of objects: the rules a task's single change passes (done refused while a subtask is active,
// the question before postponing or cancelling, the next actions that allow done), the hand-down to active
// subtasks, the status write, its effect on the task's alarms, the subtree change and the withdrawal of
// plan-end alarms. Ids, paths and stamps are the program's own; no widget.
#include <QString>
#include <QStringList>

class DbSession;

namespace StatusRules {

// The built-in status ids a group compares with (empty: the group has no such entry).
struct TStatusIds {
    QString execution, done, postponed, cancelled, autoBegin, handBegin;
    // The seed ids of group g (0..4); empty ids for another group.
    static TStatusIds ofGroup(int g);
    bool isActive(const QString &id) const;
};

enum class Kind { Execution, Done, Postponed, Cancelled, AutoBegin, HandBegin, Other };
// Which built-in status id is; an empty id is Other.
Kind kindOf(const TStatusIds &ids, const QString &id);

// What the single-object change does before it writes.
struct TDecision {
    enum Verdict { Accept, Refuse, Ask };
    Verdict verdict = Accept;
    int line = 0;          // the message (Refuse) or question (Ask) language line; caption line 198
    QString allowedNames;  // line 1260: the next actions that allow done, joined by ", "
    bool operator==(const TDecision &) const = default;
};

// The inputs of the rules: the object group, the new status, the count of active subtasks (below 0 when it
// could not be read), the next actions bound to the object's type ("id," each; names "'name'|||" each) and
// the next action selected on the card. A question answered Yes hands the status down and accepts.
TDecision decide(const TStatusIds &ids, int group, const QString &status, int activeSubtasks,
                 const QString &typeNextActionIds, const QString &typeNextActionNames, const QString &nextAction);

// The statuses of active tasks as a condition: "(tskstatusid='..' or ...)".
QString activeCondition(const TStatusIds &ids);
// Undeleted active tasks below path in the folder, the object at path not counted; -1 when the count fails.
int countActiveSubtasks(DbSession &db, const TStatusIds &ids, int group, const QString &tfid, const QString &path);
// Gives every active undeleted task of the subtree at path (the object included) the status and switches off
// all their alarms. Answers the ids it changed.
QStringList handDown(DbSession &db, const TStatusIds &ids, int group, const QString &tfid, const QString &path,
                     const QString &status, const QString &stamp, int uid);

// The object's status with the stamp and writer.
void writeStatus(DbSession &db, int group, const QString &tskid, const QString &status, const QString &stamp, int uid);

// What a new status does to a task's alarms.
enum class AlarmEffect {
    None,
    SwitchOffAll,     // done, postponed, cancelled: every alarm switched off, with the stamp
    ReArm,            // auto and manual start: plan-begin and plan-end alarms deleted, user alarms armed and unseen
    DeletePlanEnd,    // execution: the plan-end alarms deleted
};
AlarmEffect alarmEffectOf(const TStatusIds &ids, int group, const QString &status);
// Applies the effect to the task's rows of task_alarms (DeletePlanEnd without a count first).
void applyAlarmEffect(DbSession &db, AlarmEffect effect, int group, const QString &tskid, const QString &stamp);

// Gives every undeleted object of the group in folder tfid whose path begins with path the status, in path
// order, with the alarm effect for tasks; no rule. All ids are read before the first write. Answers the ids.
QStringList setSubtreeStatus(DbSession &db, const TStatusIds &ids, int group, const QString &tfid,
                             const QString &path, const QString &status, const QString &stamp, int uid);

// Deletes the live plan-end alarms of a task (no stamp); answers how many there were (-1: the count failed,
// nothing deleted).
int deletePlanEndAlarms(DbSession &db, const QString &tskid);

// The "100%" result entry a task receives with done.
inline const QString kDoneResultId = QStringLiteral("20020707232351760002");

} // namespace StatusRules
