// The status rules as a table, and what a status change writes: the hand-down to active subtasks, the effect of
// each status on a task's alarms, the subtree change and the withdrawal of plan-end alarms.
#include "PlanDates.h"
#include "ShellFixture.h"
#include "StatusRules.h"
#include "TestEnv.h"
#include "Tmysqlqueryunit.h"
#include "../../scheduling/TaskRows.h"

#include <gtest/gtest.h>

using namespace StatusRules;
using TaskRows::add;
using TaskRows::get;

namespace {

// Checks the status rules at two levels: the pure decisions run against literal tables without a
// database, and the writing functions run against small task trees that the fixture builds in
// task_tasks and task_alarms. A tree exists only through its path strings, so each database test
// inserts tasks first, hangs alarms on the returned ids, calls one rule function and reads the
// rows back. Rows start with the stamp 20050101000000, so kStamp in a result shows a row that was
// written with a stamp and the old value one that was not. The last test covers the date texts and
// assignments of PlanDates.
const StatusRules::TStatusIds kIds = StatusRules::TStatusIds::ofGroup(0);
const QString kF = "S0000000000000000001", kOther = "S0000000000000000002";
const QString kStamp = "20261215101010";

class StatusRulesDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ShellFixture::schemaSession();
        ShellFixture::addFolder(*db, 0, kF, "00001.00002.00001.");
        ShellFixture::addFolder(*db, 0, kOther, "00001.00002.00002.");
    }
    // Parentage is carried by the path alone: "00001.00001." lies under "00001." because it begins
    // with it, and no parent row has to exist. The returned id is what the alarm helpers and the
    // checks use.
    QString task(const QString &path, const QString &status, int deleted = 0, const QString &tfid = kF)
    {
        return add(*db, tfid, path, QStringLiteral("tskstatusid='%1', tskdeleted=%2").arg(status).arg(deleted));
    }
    // An alarm of the task: event, status, seen flag.
    void alarm(const QString &id, int event, int status = 0, int viewed = 1)
    {
        // The counter runs on across tasks and tests, so two alarms of one task with the same
        // event still get different taid values, and ordering by taid gives their order of
        // insertion.
        static int n = 0;
        ASSERT_TRUE(db->Exec(SqlText::sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tastatus,"
                                          u"taviewed,tadeleted,talastmodifyed) values (0,%1,0,0,%2,%3,%4,%5,0,"
                                          u"'20050101000000')",
                                          {id, ++n, event, status, viewed})));
    }
    // "event:status/viewed/deleted/stamp" of each alarm of the task, by event.
    QStringList alarms(const QString &id)
    {
        QStringList out;
        TMySQLQuery q(db->DBConnection);
        q.SQL << SqlText::sql(u"select concat_ws('/', concat(taevent,':',tastatus), taviewed, tadeleted, talastmodifyed) "
                              u"from task_alarms where tskid=%1 order by taevent, taid",
                              {id});
        db->OpenQuery(q);
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            out << q.Field.AsString();
        return out;
    }
    std::unique_ptr<DbSession> db;
};

} // namespace

TEST(StatusRules, DecisionTable)
{
    const QString na1 = "20060101000000000001", na2 = "20060101000000000002";
    // The two lists have different separators, and both end with one. A refusal is expected to
    // carry the names joined by a comma and a space, with no trailing separator.
    const QString bound = na1 + "," + na2 + ",", names = "'Report'|||'Invoice'|||";
    struct Case {
        const char *what;
        int group;
        QString status;
        int active;
        QString typeActions, selected;
        TDecision expected;
    };
    // An empty decision means the status may be set. The order of the checks matters: with one
    // active subtask and a missing next action, the result is 197 and not 1260. A failed count,
    // given as -1, does not block the change, and only done asks for the next action; cancelled
    // with the same bound list does not.
    const Case cases[] = {
        {"done, no active subtask", 0, kIds.done, 0, "", "", {}},
        {"done, an active subtask", 0, kIds.done, 2, "", "", {TDecision::Refuse, 197, ""}},
        {"done, count failed", 0, kIds.done, -1, "", "", {}},
        {"done, bound next action selected", 0, kIds.done, 0, bound, na2, {}},
        {"done, other next action", 0, kIds.done, 0, bound, "20060101000000000009",
         {TDecision::Refuse, 1260, "'Report', 'Invoice'"}},
        {"done, no next action selected", 0, kIds.done, 0, bound, "", {TDecision::Refuse, 1260, "'Report', 'Invoice'"}},
        {"done, part of a bound id", 0, kIds.done, 0, bound, "0000000000000001", {TDecision::Refuse, 1260, "'Report', 'Invoice'"}},
        {"done refused for subtasks before the next action", 0, kIds.done, 1, bound, "", {TDecision::Refuse, 197, ""}},
        {"postponed, active subtasks", 0, kIds.postponed, 3, "", "", {TDecision::Ask, 1261, ""}},
        {"cancelled, active subtasks", 0, kIds.cancelled, 1, bound, "", {TDecision::Ask, 1261, ""}},
        {"cancelled, none active", 0, kIds.cancelled, 0, "", "", {}},
        {"execution with active subtasks", 0, kIds.execution, 5, bound, "", {}},
        {"manual start", 0, kIds.handBegin, 5, "", "", {}},
        {"contacts take done freely", 1, TStatusIds::ofGroup(1).done, 4, bound, "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decide(kIds, c.group, c.status, c.active, c.typeActions, names, c.selected), c.expected) << c.what;

    EXPECT_EQ(kindOf(kIds, QString()), Kind::Other);
    EXPECT_EQ(kindOf(TStatusIds(), QString()), Kind::Other); // a group without entries never matches an empty id
    EXPECT_TRUE(kIds.isActive(kIds.autoBegin));
    EXPECT_FALSE(kIds.isActive(kIds.postponed));
}

TEST(StatusRules, AlarmEffectPerStatus)
{
    EXPECT_EQ(alarmEffectOf(kIds, 0, kIds.done), AlarmEffect::SwitchOffAll);
    EXPECT_EQ(alarmEffectOf(kIds, 0, kIds.postponed), AlarmEffect::SwitchOffAll);
    EXPECT_EQ(alarmEffectOf(kIds, 0, kIds.cancelled), AlarmEffect::SwitchOffAll);
    EXPECT_EQ(alarmEffectOf(kIds, 0, kIds.autoBegin), AlarmEffect::ReArm);
    EXPECT_EQ(alarmEffectOf(kIds, 0, kIds.handBegin), AlarmEffect::ReArm);
    EXPECT_EQ(alarmEffectOf(kIds, 0, kIds.execution), AlarmEffect::DeletePlanEnd);
    EXPECT_EQ(alarmEffectOf(kIds, 0, "20060101000000000123"), AlarmEffect::None);
    // The same kind of status has no effect on alarms in group 2, though done switches them all
    // off in group 0.
    EXPECT_EQ(alarmEffectOf(TStatusIds::ofGroup(2), 2, TStatusIds::ofGroup(2).done), AlarmEffect::None);
}

TEST_F(StatusRulesDb, ActiveSubtasksCountTheSubtreeOnly)
{
    const QString self = task("00001.", kIds.execution);
    task("00001.00001.", kIds.postponed);
    task("00001.00001.00001.", kIds.handBegin);        // at depth two
    task("00001.00002.", kIds.autoBegin, 1);            // deleted
    task("00001.", kIds.execution, 0, kOther);          // same path, other folder
    task("00002.", kIds.execution);                     // a sibling
    // Only the hand-started task at depth two counts. The postponed child is not active, the task
    // asked about is left out although it is in execution, and the deleted, foreign and sibling
    // rows fall outside the count.
    EXPECT_EQ(countActiveSubtasks(*db, kIds, 0, kF, "00001."), 1);
    EXPECT_EQ(countActiveSubtasks(*db, kIds, 0, kF, "00001.00001."), 1);
    EXPECT_EQ(countActiveSubtasks(*db, kIds, 0, kF, "00001.00001.00001."), 0); // its own status does not count
    Q_UNUSED(self);
}

TEST_F(StatusRulesDb, HandDownGivesActiveTasksTheStatusAndSwitchesOffTheirAlarms)
{
    const QString self = task("00001.", kIds.execution);
    const QString active = task("00001.00001.", kIds.autoBegin);
    const QString done = task("00001.00002.", kIds.done);
    const QString gone = task("00001.00003.", kIds.execution, 1);
    for (const QString &id : {active, done, gone})
        alarm(id, 0);
    // Unlike the count of active subtasks, the hand-down includes the task at the given path, so
    // two ids come back: the task itself and its one active child. The last argument ends up in
    // tsklmuid.
    const QStringList changed = handDown(*db, kIds, 0, kF, "00001.", kIds.postponed, kStamp, 4);
    EXPECT_EQ(changed.size(), 2);
    EXPECT_TRUE(changed.contains(self) && changed.contains(active));
    for (const QString &id : {self, active}) {
        EXPECT_EQ(get(*db, id, "tskstatusid"), kIds.postponed);
        EXPECT_EQ(get(*db, id, "concat(tsklastmodifyed,'/',tsklmuid)"), kStamp + "/4");
    }
    EXPECT_EQ(alarms(active), QStringList{"0:1/1/0/" + kStamp});
    EXPECT_EQ(get(*db, done, "tskstatusid"), kIds.done);
    EXPECT_EQ(alarms(done), QStringList{"0:0/1/0/20050101000000"});
    EXPECT_EQ(get(*db, gone, "tskstatusid"), kIds.execution);
    EXPECT_EQ(alarms(gone), QStringList{"0:0/1/0/20050101000000"});
}

TEST_F(StatusRulesDb, EachStatusChangesTheTasksAlarmsAsItsRuleSays)
{
    struct Case {
        QString status;
        QStringList expected; // user alarm, plan-begin alarm, plan-end alarm
    };
    const Case cases[] = {
        {kIds.done, {"0:1/1/0/" + kStamp, "1:1/1/0/" + kStamp, "2:1/1/0/" + kStamp}},
        {kIds.cancelled, {"0:1/1/0/" + kStamp, "1:1/1/0/" + kStamp, "2:1/1/0/" + kStamp}},
        // Re-armed and unseen, the automatic ones deleted; no stamp.
        {kIds.autoBegin, {"0:0/0/0/20050101000000", "1:0/1/1/20050101000000", "2:0/1/1/20050101000000"}},
        {kIds.handBegin, {"0:0/0/0/20050101000000", "1:0/1/1/20050101000000", "2:0/1/1/20050101000000"}},
        {kIds.execution, {"0:1/1/0/20050101000000", "1:0/1/0/20050101000000", "2:0/1/1/20050101000000"}},
    };
    for (const Case &c : cases) {
        const QString id = task("00001.", kIds.execution);
        // The user alarm starts in the state opposite to the one expected, so that a rule that
        // wrote nothing would fail: 0 before a switch-off, 1 before a re-arm. For execution it
        // starts at 1 and must stay there.
        alarm(id, 0, c.status == kIds.done || c.status == kIds.cancelled ? 0 : 1);
        alarm(id, 1);
        alarm(id, 2);
        // The effect is applied by task id, so the tasks left at the same path by earlier rounds
        // do not disturb this one.
        applyAlarmEffect(*db, alarmEffectOf(kIds, 0, c.status), 0, id, kStamp);
        EXPECT_EQ(alarms(id), c.expected) << c.status.toStdString();
    }
}

TEST_F(StatusRulesDb, SubtreeChangeSkipsDeletedRowsAndOtherFolders)
{
    const QString a = task("00001.", kIds.execution), b = task("00001.00001.", kIds.done);
    const QString gone = task("00001.00002.", kIds.execution, 1);
    const QString other = task("00001.", kIds.execution, 0, kOther), beside = task("00002.", kIds.execution);
    for (const QString &id : {a, b, gone, other, beside}) {
        alarm(id, 1);
        alarm(id, 2);
    }
    // The finished subtask b is changed as well, whereas the hand-down leaves finished tasks
    // alone. The ids are compared in order, parent before child.
    EXPECT_EQ(setSubtreeStatus(*db, kIds, 0, kF, "00001.", kIds.execution, kStamp, 7), QStringList({a, b}));
    for (const QString &id : {a, b}) {
        EXPECT_EQ(get(*db, id, "concat_ws('/',tskstatusid,tsklastmodifyed,tsklmuid)"), kIds.execution + "/" + kStamp + "/7");
        EXPECT_EQ(alarms(id), QStringList({"1:0/1/0/20050101000000", "2:0/1/1/20050101000000"}));
    }
    for (const QString &id : {gone, other, beside}) {
        // These rows were already in execution, so their status could not reveal a wrong write;
        // the old stamp does.
        EXPECT_EQ(get(*db, id, "tsklastmodifyed"), "20050101000000");
        EXPECT_EQ(alarms(id), QStringList({"1:0/1/0/20050101000000", "2:0/1/0/20050101000000"}));
    }
    // Other groups: the status alone, no alarm touched.
    const TStatusIds contacts = TStatusIds::ofGroup(1);
    // The task and its alarms each carry their own objgr, so both tables must move to group 1
    // together.
    ASSERT_TRUE(db->Exec("update task_tasks set objgr=1 where tskid='" + beside + "'"));
    ASSERT_TRUE(db->Exec("update task_alarms set objgr=1 where tskid='" + beside + "'"));
    setSubtreeStatus(*db, contacts, 1, kF, "00002.", contacts.done, kStamp, 7);
    EXPECT_EQ(db->QueryString("select tskstatusid from task_tasks where tskid='" + beside + "'"), contacts.done);
    EXPECT_EQ(alarms(beside), QStringList({"1:0/1/0/20050101000000", "2:0/1/0/20050101000000"}));
}

TEST_F(StatusRulesDb, PlanEndAlarmsAreWithdrawnWithoutAStamp)
{
    const QString id = task("00001.", kIds.execution);
    alarm(id, 2);
    alarm(id, 2);
    alarm(id, 1);
    // The result counts the alarms newly withdrawn. The plan-begin alarm is not among them, and a
    // repeated call returns 0 because both plan-end alarms are already deleted.
    EXPECT_EQ(deletePlanEndAlarms(*db, id), 2);
    EXPECT_EQ(alarms(id), QStringList({"1:0/1/0/20050101000000", "2:0/1/1/20050101000000", "2:0/1/1/20050101000000"}));
    EXPECT_EQ(deletePlanEndAlarms(*db, id), 0);
}

TEST(PlanDates, CellTextsAndAssignments)
{
    const auto text = [](const QDate &d) { return d.toString("dd.MM.yyyy"); };
    EXPECT_EQ(PlanDates::cellText(QDate(2006, 3, 12), std::nullopt, text), "12.03.2006");
    // Seconds are cut off, not rounded: 09:30:59 shows as 09:30. The stored form from timeValue
    // keeps them.
    EXPECT_EQ(PlanDates::cellText(QDate(2006, 3, 12), QTime(9, 30, 59), text), "12.03.2006, 09:30");
    EXPECT_EQ(PlanDates::cellText(std::nullopt, QTime(9, 30), text), "-, 09:30");
    EXPECT_EQ(PlanDates::cellText(std::nullopt, std::nullopt, text), "-");
    EXPECT_EQ(PlanDates::timeValue(QTime(14, 5, 37)), "14:05:37");
    EXPECT_EQ(PlanDates::assign("tskfdatee", "2006-03-12"), "tskfdatee='2006-03-12'");
    // A null string becomes the bare SQL NULL, without quotes, which clears the column.
    EXPECT_EQ(PlanDates::assign("tskftimee", QString()), "tskftimee=NULL");
}
