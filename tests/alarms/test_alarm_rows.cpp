// Alarm rows: keys, the numbers of new alarms (also from two connections at once), the writes of one alarm, the
// status rules' effect on a task's alarms, the three lists of the alarms page, and snoozing.
#include "AlarmLists.h"
#include "AlarmRows.h"
#include "DbSession.h"
#include "LocaleProvider.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "StatusRules.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using SqlText::sql;

namespace {

// Both ids are exactly 20 characters long. A key is the folder id, the task id, the group, a dash
// and the number with nothing between the ids, so tests that build keys by hand need ids of this
// width.
const QString kTf = "20240101000000000001", kTsk = "20240101000000000002";
// Must differ from the '20200101000000' that insert() writes, because tests tell a row that was
// written to from an untouched one by this value.
const QString kStamp = "20260305140709";

// Returns one string per alarm, its 14 columns joined by '|' and NULL shown as <null>. Counting
// from 0, tastatus is column 9, so section('|', 9) in the tests gives status, message, stamp,
// deleted and viewed. A change to the column order breaks those checks. The condition is pasted
// into the SQL as it stands, so pass only literal text.
QStringList rows(DbSession &db, const QString &where = "1=1")
{
    return SchemaFixture::rows(db, "select objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
                                   "talastmodifyed,tadeleted,taviewed from task_alarms where " +
                                       where + " order by objgr,tskid,taid");
}

// Sets only what the tests vary, plus a fixed moment. The event and action stay at the defaults of
// TNewAlarm, which the first expected row in the numbering test shows as 0.
AlarmRows::TNewAlarm alarm(int objgr, const QString &tskid, int uid, const QString &message)
{
    AlarmRows::TNewAlarm a;
    a.objgr = objgr;
    a.tskid = tskid;
    a.uid = uid;
    a.date = QDate(2026, 3, 5);
    a.time = QTime(9, 30);
    a.message = message;
    return a;
}

// Writes a row directly instead of through AlarmRows::add, so a test can choose the number, the
// deleted flag and the stamp itself. An empty date or time is stored as NULL, and viewed is raw
// SQL so that "NULL" can be passed as well as "0" or "1". The message is always "m" and the
// number, such as "m3". A failed ASSERT here leaves only this helper; the calling test goes on.
void insert(DbSession &db, int objgr, const QString &tskid, int uid, int taid, int event, const QString &date,
            const QString &time, int status, const QString &viewed, int deleted = 0, int action = 0)
{
    // The values follow the column list, not the parameter list: action comes before status here,
    // while the function takes action last. grid is always 0.
    ASSERT_TRUE(db.Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                            u"tastatus,tamsg,talastmodifyed,tadeleted,taviewed) values (%1,%2,0,%3,%4,%5,%6,%7,%8,%9,"
                            u"%10,'20200101000000',%11,%12)",
                            {objgr, tskid, uid, taid, event, SqlText::raw(date.isEmpty() ? "NULL" : SqlText::quoted(date)),
                             SqlText::raw(time.isEmpty() ? "NULL" : SqlText::quoted(time)), action, status,
                             QString("m%1").arg(taid), deleted, SqlText::raw(viewed)})));
}

} // namespace

// Keys are checked by a round trip: each valid text is split by parseKey and rebuilt by makeKey.
// For example, the two ids followed by "4-12" give group 4 and number 12. A missing dash, a group
// that isn't a number, a missing number and an empty text must all be refused.
TEST(AlarmRows, KeysAndMarkingSeen)
{
    const QString tf = "20240101000000000001", tsk = "20240101000000000002";
    struct Case {
        QString text;
        bool ok;
        int objgr, number;
    } cases[] = {
        {tf + tsk + "0-3", true, 0, 3},
        {tf + tsk + "4-12", true, 4, 12},
        {tf + tsk + "4", false, 0, 0},
        {tf + tsk + "x-1", false, 0, 0},
        {tf + tsk + "1-", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case &c : cases) {
        AlarmRows::Key k;
        ASSERT_EQ(AlarmRows::parseKey(c.text, k), c.ok) << c.text.toStdString();
        // For a refused text the contents of the key aren't checked, so the group and number in
        // those cases are only fillers.
        if (!c.ok)
            continue;
        EXPECT_EQ(k.tfid, tf);
        EXPECT_EQ(k.tskid, tsk);
        EXPECT_EQ(k.objgr, c.objgr);
        EXPECT_EQ(k.number, c.number);
        EXPECT_EQ(AlarmRows::makeKey(k.tfid, k.tskid, k.objgr, k.number), c.text);
    }

    auto db = ShellFixture::schemaSession();
    // Two alarms of one task that differ only in their number, so a markViewed that ignored the
    // number would show up on alarm 4. The stamp is left out and stays NULL, which the query below
    // prints as '-'.
    for (int taid : {3, 4})
        ASSERT_TRUE(db->Exec(SqlText::sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taviewed) values "
                                           u"(0,%1,0,0,%2,0)",
                                           {tsk, taid})));
    AlarmRows::Key k;
    ASSERT_TRUE(AlarmRows::parseKey(tf + tsk + "0-3", k));
    ASSERT_TRUE(AlarmRows::markViewed(*db, k, "20240305140709"));
    EXPECT_EQ(db->QueryString("select group_concat(concat(taid,':',taviewed,':',ifnull(talastmodifyed,'-')) order by "
                              "taid) from task_alarms"),
              "3:1:20240305140709,4:0:-");
}

// A new number is the highest one in use for the same group and object id plus one, or 0 if there
// is none. The failure cases come last because they rename a column and then drop the table, after
// which the normal calls could no longer work.
TEST(AlarmRows, NewAlarmsTakeTheNextNumberOfTheirObjectAndNoneIsReused)
{
    auto db = ShellFixture::schemaSession();
    int n = -1;
    // The quote and the backslash must come back unchanged from the database, which fails if the
    // message isn't escaped for the SQL text.
    ASSERT_EQ(AlarmRows::add(*db, alarm(0, kTsk, 0, "it's a C:\\path"), kStamp, &n), AlarmRows::AddResult::Added);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(rows(*db), QStringList({"0|" + kTsk + "|0|0|0|0|2026-03-05|09:30:00|0|0|it's a C:\\path|" + kStamp +
                                      "|0|<null>"}));
    // A deleted alarm and alarms of other users and kinds still hold their numbers.
    ASSERT_TRUE(AlarmRows::remove(*db, {kTf, kTsk, 0, 0}, kStamp));
    // Number 4 belongs to another user, has another event and is deleted, yet it counts as the
    // highest, so the next alarm gets 5. Skipping any such row would give 1, or even 0 if the
    // removed alarm 0 were skipped too.
    insert(*db, 0, kTsk, 7, 4, AlarmRows::aePlanEnd, "2026-01-01", "10:00:00", 1, "1", 1);
    ASSERT_EQ(AlarmRows::add(*db, alarm(0, kTsk, 0, "next"), kStamp, &n), AlarmRows::AddResult::Added);
    EXPECT_EQ(n, 5);
    // Another object, and the same id in another group, count from 0.
    ASSERT_EQ(AlarmRows::add(*db, alarm(1, kTsk, 0, "contact"), kStamp, &n), AlarmRows::AddResult::Added);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(AlarmRows::add(*db, alarm(0, "20240101000000000009", 0, "other"), kStamp, &n),
              AlarmRows::AddResult::Added);
    EXPECT_EQ(n, 0);

    // Without an addressee nothing is written.
    const int written = db->QueryInt("select count(*) from task_alarms");
    EXPECT_EQ(AlarmRows::add(*db, alarm(0, kTsk, -1, "nobody"), kStamp, &n), AlarmRows::AddResult::NoAddressee);
    EXPECT_EQ(db->QueryInt("select count(*) from task_alarms"), written);

    // The highest number can't be read: nothing is written.
    ASSERT_TRUE(db->Exec("alter table task_alarms change taid tanumber int not null"));
    // Renaming taid leaves the table in place, so it can still be locked and its rows counted;
    // only the query for the highest number fails. That separates NumberUnread from Locked below.
    const int before = db->QueryInt("select count(*) from task_alarms");
    // A value add would never hand out, so the check after the call proves that a failed add
    // leaves the caller's variable alone.
    n = -7;
    EXPECT_EQ(AlarmRows::add(*db, alarm(0, kTsk, 0, "lost"), kStamp, &n), AlarmRows::AddResult::NumberUnread);
    EXPECT_EQ(n, -7);
    EXPECT_EQ(db->QueryInt("select count(*) from task_alarms"), before);
    // The table can't be locked: nothing is written either.
    ASSERT_TRUE(db->Exec("drop table task_alarms"));
    EXPECT_EQ(AlarmRows::add(*db, alarm(0, kTsk, 0, "lost"), kStamp, &n), AlarmRows::AddResult::Locked);
}

// Finding the highest number and inserting the row must act as one step across connections.
// Otherwise both threads could read the same maximum and take the same next number.
TEST(AlarmRows, TwoConnectionsAddingAtOnceNeverShareANumber)
{
    auto first = ShellFixture::schemaSession();
    DbSession second;
    // The second session copies the database name and login of the first, so both work on the same
    // table. Each thread gets its own session, and neither session is shared while the threads
    // run.
    second.DBName = first->DBName;
    second.DBUser = first->DBUser;
    second.DBPwd = first->DBPwd;
    second.HostName = first->HostName;
    ASSERT_TRUE(second.Open());
    constexpr int kEach = 40;
    std::vector<int> a, b;
    // Only numbers of successful calls are collected, so a failed add shows later as a list
    // shorter than kEach. The thread itself makes no test assertions.
    const auto run = [](DbSession *db, std::vector<int> *out, int uid) {
        for (int i = 0; i < kEach; ++i) {
            int n = -1;
            if (AlarmRows::add(*db, alarm(0, kTsk, uid, "x"), kStamp, &n) == AlarmRows::AddResult::Added)
                out->push_back(n);
        }
    };
    // The users differ but the task is the same, so both threads draw from a single series of
    // numbers.
    std::thread t1(run, first.get(), &a, 0), t2(run, &second, &b, 1);
    // Both joins must come before the vectors are read and before the first session is used again
    // here.
    t1.join();
    t2.join();
    ASSERT_EQ(int(a.size()), kEach);
    ASSERT_EQ(int(b.size()), kEach);
    QSet<int> all;
    for (int n : a)
        all.insert(n);
    for (int n : b)
        all.insert(n);
    // A number given to both threads would be stored once in the set and make it smaller than 80.
    EXPECT_EQ(all.size(), 2 * kEach);
    EXPECT_EQ(first->QueryInt("select count(distinct taid) from task_alarms"), 2 * kEach);
    // With 80 different numbers starting at 0, a maximum of 79 also proves that there are no gaps.
    EXPECT_EQ(first->QueryInt("select max(taid) from task_alarms"), 2 * kEach - 1);
}

// The writes run one after another on alarm 2, each with a later stamp, so the stamp in a row
// shows which write touched it last. Alarm 3 of the same task catches a write whose condition
// leaves out the number.
TEST(AlarmRows, WritesOfOneAlarmKeepWhatTheyDoNotChange)
{
    auto db = ShellFixture::schemaSession();
    insert(*db, 0, kTsk, 0, 2, 0, "2026-03-05", "09:30:00", 0, "1");
    insert(*db, 0, kTsk, 0, 3, 0, "2026-03-06", "10:00:00", 0, "0");
    const AlarmRows::Key k{kTf, kTsk, 0, 2};
    // Changes the user, date, time and message. The alarm was inserted as seen, and the last
    // column must still be 1 afterwards.
    ASSERT_TRUE(AlarmRows::edit(*db, k, 7, QDate(2026, 4, 1), QTime(8, 15), "new 'one'", "20260305000001"));
    EXPECT_EQ(rows(*db, "taid=2"), QStringList({"0|" + kTsk + "|0|7|2|0|2026-04-01|08:15:00|0|0|new 'one'|20260305000001|0|1"}));
    ASSERT_TRUE(AlarmRows::switchOff(*db, k, "20260305000002"));
    // With false the seen mark survives being switched off and on again; the same pair with true
    // further down resets it to 0.
    ASSERT_TRUE(AlarmRows::switchOn(*db, k, false, "20260305000003"));
    EXPECT_EQ(rows(*db, "taid=2").value(0).section('|', 9), "0|new 'one'|20260305000003|0|1");
    ASSERT_TRUE(AlarmRows::switchOff(*db, k, "20260305000004"));
    ASSERT_TRUE(AlarmRows::switchOn(*db, k, true, "20260305000005"));
    EXPECT_EQ(rows(*db, "taid=2").value(0).section('|', 9), "0|new 'one'|20260305000005|0|0");
    ASSERT_TRUE(AlarmRows::setMessage(*db, k, "back\\slash", "20260305000006"));
    ASSERT_TRUE(AlarmRows::remove(*db, k, "20260305000007"));
    // Checks two writes at once: the text comes from setMessage, the stamp and the deleted flag
    // from remove. The row itself stays in the table.
    EXPECT_EQ(rows(*db, "taid=2").value(0).section('|', 9), "0|back\\slash|20260305000007|1|0");
    // The other alarm is untouched.
    EXPECT_EQ(rows(*db, "taid=3").value(0).section('|', 9), "0|m3|20200101000000|0|0");
}

// Three kinds of outcome are expected. Done, postponed and cancelled switch all five alarms off
// and stamp them, even the deleted one, but keep the seen marks. The two start statuses switch
// alarms 0 and 1 on as unseen and mark 2 and 3 as deleted. Execution only marks alarm 3 as
// deleted. The last two groups of changes leave the stamp alone.
TEST(AlarmRows, StatusChangesOfATaskActOnItsAlarms)
{
    const QString other = "20240101000000000003";
    struct Case {
        const char *name;
        // The same status id can act differently by group: the id that counts as done in group 0
        // changes nothing for a row in group 1.
        int group;
        QString status;
        // taid:tastatus:tadeleted:taviewed:stamped for taid 0 user on seen, 1 user off, 2 plan begin, 3 plan end,
        // 4 deleted user alarm off
        const char *expected;
    } cases[] = {
        {"done", 0, "20020707232106980002", "0:1:0:1:s 1:1:0:0:s 2:1:0:0:s 3:1:0:0:s 4:1:1:0:s"},
        {"postponed", 0, "20020707232107600003", "0:1:0:1:s 1:1:0:0:s 2:1:0:0:s 3:1:0:0:s 4:1:1:0:s"},
        {"cancelled", 0, "20020707232107410004", "0:1:0:1:s 1:1:0:0:s 2:1:0:0:s 3:1:0:0:s 4:1:1:0:s"},
        {"auto start", 0, "19970525020707191997", "0:0:0:0:- 1:0:0:0:- 2:0:1:0:- 3:0:1:0:- 4:1:1:0:-"},
        {"manual start", 0, "20040608231957330007", "0:0:0:0:- 1:0:0:0:- 2:0:1:0:- 3:0:1:0:- 4:1:1:0:-"},
        {"execution", 0, "20020707232105570001", "0:0:0:1:- 1:1:0:0:- 2:0:0:0:- 3:0:1:0:- 4:1:1:0:-"},
        {"other", 0, "20020707232107410999", "0:0:0:1:- 1:1:0:0:- 2:0:0:0:- 3:0:0:0:- 4:1:1:0:-"},
        {"contact done", 1, "20020707232106980002", "0:0:0:1:- 1:1:0:0:- 2:0:0:0:- 3:0:0:0:- 4:1:1:0:-"},
    };
    auto db = ShellFixture::schemaSession();
    for (const Case &c : cases) {
        // Each case starts from the same five rows, so the cases don't depend on their order.
        ASSERT_TRUE(db->Exec("delete from task_alarms"));
        // The second task gets identical alarms, which must stay as they are when the status of
        // kTsk changes.
        for (const QString &id : {kTsk, other}) {
            insert(*db, c.group, id, 0, 0, 0, "2026-03-05", "09:00:00", 0, "1");
            insert(*db, c.group, id, 5, 1, 0, "2026-03-05", "09:00:00", 1, "0");
            insert(*db, c.group, id, 0, 2, 1, "2026-03-05", "09:00:00", 0, "0");
            insert(*db, c.group, id, 0, 3, 2, "2026-03-05", "09:00:00", 0, "0");
            insert(*db, c.group, id, 0, 4, 0, "2026-03-05", "09:00:00", 1, "0", 1);
        }
        const StatusRules::TStatusIds ids = StatusRules::TStatusIds::ofGroup(c.group);
        // The effect is worked out from the group's status ids first and only then written to the
        // alarms of this one task.
        StatusRules::applyAlarmEffect(*db, StatusRules::alarmEffectOf(ids, c.group, c.status), c.group, kTsk, kStamp);
        // Builds one short text per alarm in order of number. The inserted stamp is older than
        // kStamp, so 's' marks exactly the rows that the effect stamped.
        const QString got = SchemaFixture::rows(*db, sql(u"select concat(taid,':',tastatus,':',tadeleted,':',taviewed,':',"
                                                         u"if(talastmodifyed=%1,'s','-')) from task_alarms where "
                                                         u"tskid=%2 order by taid",
                                                         {kStamp, kTsk}))
                                .join(' ');
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(db->QueryInt(sql(u"select count(*) from task_alarms where tskid=%1 and talastmodifyed=%2", {other, kStamp})),
                  0)
            << c.name;
    }
}

TEST(AlarmLists, MomentsAndTexts)
{
    // The expected texts below, such as "05/03/2026, 09:05", follow the day-month order and
    // 24-hour clock of this locale, so it must be set before any text is made.
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    struct Case {
        QString text;
        bool null;
        // A missing part is filled in: a date alone gets midnight, and a time alone falls on the
        // zero day, 1899-12-30. NULL and "0000-00-00" both give the zero day at midnight.
        QDateTime expected;
    } moments[] = {
        {"", true, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"0000-00-00", false, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"2026-03-05", false, QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {"09:05:07", false, QDateTime(QDate(1899, 12, 30), QTime(9, 5, 7))},
    };
    for (const Case &c : moments)
        EXPECT_EQ(AlarmLists::readMoment(c.text, c.null), c.expected) << c.text.toStdString();
    EXPECT_EQ(AlarmLists::momentText(QDate(2026, 3, 5), QTime(9, 5, 7)), "05/03/2026, 09:05");
    EXPECT_EQ(AlarmLists::planText("", ""), "-");
    EXPECT_EQ(AlarmLists::planText("2026-03-05", ""), "05/03/2026");
    // A missing date is shown as "-" when there is a time, while a missing time is left out
    // altogether. A zero date counts as missing.
    EXPECT_EQ(AlarmLists::planText("", "09:00:00"), "-, 09:00");
    EXPECT_EQ(AlarmLists::planText("0000-00-00", "09:00:00"), "-, 09:00");
    EXPECT_EQ(AlarmLists::planText("2026-03-05", "17:45:00"), "05/03/2026, 17:45");

    const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 30));
    using S = AlarmLists::State;
    // An alarm is due from its exact second on: 14:07:30 is due at 14:07:30, and 14:07:31 is not
    // yet.
    EXPECT_EQ(AlarmLists::stateOf(0, QDate(2026, 3, 5), QTime(14, 7, 30), now), S::Due);
    EXPECT_EQ(AlarmLists::stateOf(0, QDate(2026, 3, 5), QTime(14, 7, 31), now), S::Later);
    // The day decides before the clock time does. 23:00 is later in the day than 14:07:30, but it
    // belongs to yesterday and is therefore due.
    EXPECT_EQ(AlarmLists::stateOf(0, QDate(2026, 3, 4), QTime(23, 0), now), S::Due);
    EXPECT_EQ(AlarmLists::stateOf(0, QDate(2026, 3, 6), QTime(0, 0), now), S::Later);
    // The off status outweighs the moment, so even a date in the next year gives Off and not
    // Later.
    EXPECT_EQ(AlarmLists::stateOf(1, QDate(2027, 1, 1), QTime(0, 0), now), S::Off);
}

// Each alarm that must be missing from the lists breaks just one condition: 8 is deleted, 9 has
// another action, 10 has another user and 11 points to a task that doesn't exist. All four have a
// past date and would otherwise be due.
TEST(AlarmLists, ThePageListsTheUsersDueLaterAndOffAlarms)
{
    auto db = ShellFixture::schemaSession();
    const QString folder = "20240101000000000001", task = "20240101000000000002", gone = "20240101000000000005";
    ShellFixture::addFolder(*db, 0, folder, "00001.00009.");
    // No planned end is given, which is why pdatee is expected to be empty below. The folder id is
    // set here because task_alarms has no folder column, yet the alarm's key needs one.
    ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskstatusid,tskname,"
                             u"tskpdateb,tskptimeb,tskdeleted,tsklevel) values (0,%1,%2,'00001.00002.','00001.00009.',"
                             u"'20051101000200000001','20020707232105570001','the task','2026-03-01','08:00:00',0,2)",
                             {folder, task})));
    const int uid = 5;
    // taid: date, time, status, viewed
    insert(*db, 0, task, uid, 1, 0, "2026-03-05", "14:07:30", 0, "1");  // due now, seen
    insert(*db, 0, task, uid, 2, 0, "2026-03-04", "09:00:00", 0, "NULL"); // due, never seen
    insert(*db, 0, task, uid, 3, 0, "2026-03-05", "11:00:00", 0, "0");    // due, unseen
    insert(*db, 0, task, uid, 4, 0, "2026-03-05", "14:07:31", 0, "0");    // later today
    insert(*db, 0, task, uid, 5, 0, "2027-01-01", "00:00:00", 0, "0");    // later
    insert(*db, 0, task, uid, 6, 0, "2026-01-01", "00:00:00", 1, "1");    // off
    insert(*db, 0, task, uid, 7, 0, "2027-02-01", "00:00:00", 1, "0");    // off, in the future
    insert(*db, 0, task, uid, 8, 0, "2026-03-01", "00:00:00", 0, "0", 1); // deleted
    insert(*db, 0, task, uid, 9, 0, "2026-03-01", "00:00:00", 0, "0", 0, 1); // another action
    insert(*db, 0, task, 0, 10, 0, "2026-03-01", "00:00:00", 0, "0");    // another user
    insert(*db, 0, gone, uid, 11, 0, "2026-03-01", "00:00:00", 0, "0");  // no object row

    const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 30));
    // Returns the numbers in the order of the list, so the checks cover sorting as well as
    // selection. ok starts as false, so a call that never sets it fails the test.
    const auto numbers = [&](int kind) {
        QStringList out;
        bool ok = false;
        for (const AlarmLists::TPageAlarm &a : AlarmLists::pageAlarms(*db, kind, uid, now, &ok))
            out << QString::number(a.taid);
        EXPECT_TRUE(ok);
        return out.join(',');
    };
    // Alarm 1 falls exactly on now and still counts as due. Due and later alarms run from the
    // earliest moment to the latest.
    EXPECT_EQ(numbers(AlarmLists::alDue), "2,3,1");
    EXPECT_EQ(numbers(AlarmLists::alPending), "4,5");
    // Switched-off alarms run the other way, latest first: 7 is of February 2027, 6 of January
    // 2026.
    EXPECT_EQ(numbers(AlarmLists::alOff), "7,6");

    const std::vector<AlarmLists::TPageAlarm> due = AlarmLists::pageAlarms(*db, AlarmLists::alDue, uid, now);
    // Must stop the test on a wrong size, because the first element is read right after it.
    ASSERT_EQ(due.size(), 3u);
    const AlarmLists::TPageAlarm &a = due[0];
    EXPECT_EQ(a.key(), folder + task + "0-2");
    // A NULL in taviewed is reported as -1, which keeps "never seen" apart from the stored 0.
    EXPECT_EQ(a.viewed, -1);
    EXPECT_EQ(a.tskpath, "00001.00002.");
    EXPECT_EQ(a.tskname, "the task");
    EXPECT_EQ(a.date, QDate(2026, 3, 4));
    EXPECT_EQ(a.time, QTime(9, 0));
    EXPECT_EQ(a.message, "m2");
    EXPECT_EQ(a.pdateb, "2026-03-01");
    EXPECT_EQ(a.ptimeb, "08:00:00");
    EXPECT_TRUE(a.pdatee.isEmpty());
    EXPECT_GE(a.typeIcon, 0);
    EXPECT_GE(a.statusIcon, 0);
}

// The list an alarm is in decides where the delay starts. A due alarm moves from now and keeps the
// seconds: 14:07:30 plus 15 minutes is 14:22:30. Later and off alarms move from their own moment
// with the seconds dropped: 09:00:40 plus 60 minutes is 10:00:00. The status stays as it was, and
// the alarm becomes unseen again.
TEST(AlarmLists, SnoozeMovesFromNowOrFromTheAlarmsOwnMoment)
{
    struct Case {
        const char *name;
        int kind;
        // An empty date is stored as NULL and read as the zero day, so 10:00 plus 15 minutes ends
        // up on 1899-12-30 at 10:15. The other dates make the sum carry into the next day, month
        // or year; 2028 is a leap year, so 28 February is followed by the 29th.
        QString date, time;
        int status;
        QDateTime now;
        int minutes;
        const char *expected; // tadate|tatime|tastatus|taviewed
    } cases[] = {
        {"due of yesterday, from now", AlarmLists::alDue, "2026-03-04", "09:00:00", 0,
         QDateTime(QDate(2026, 3, 5), QTime(14, 7, 30)), 15, "2026-03-05|14:22:30|0|0"},
        {"later, seconds dropped", AlarmLists::alPending, "2026-03-06", "09:00:40", 0,
         QDateTime(QDate(2026, 3, 5), QTime(14, 7, 30)), 60, "2026-03-06|10:00:00|0|0"},
        {"off stays off", AlarmLists::alOff, "2026-03-01", "08:00:00", 1,
         QDateTime(QDate(2026, 3, 5), QTime(14, 7, 30)), 5, "2026-03-01|08:05:00|1|0"},
        {"across midnight", AlarmLists::alPending, "2026-03-05", "23:50:00", 0,
         QDateTime(QDate(2026, 3, 5), QTime(14, 0)), 30, "2026-03-06|00:20:00|0|0"},
        {"across a month end", AlarmLists::alPending, "2026-01-31", "23:45:00", 0,
         QDateTime(QDate(2026, 1, 5), QTime(14, 0)), 30, "2026-02-01|00:15:00|0|0"},
        {"across February's end", AlarmLists::alPending, "2028-02-28", "23:59:00", 0,
         QDateTime(QDate(2028, 1, 5), QTime(14, 0)), 5, "2028-02-29|00:04:00|0|0"},
        {"across the year end", AlarmLists::alOff, "2026-12-31", "23:30:00", 1,
         QDateTime(QDate(2026, 3, 5), QTime(14, 0)), 60, "2027-01-01|00:30:00|1|0"},
        {"due at a month end, from now", AlarmLists::alDue, "2026-04-30", "23:00:00", 0,
         QDateTime(QDate(2026, 4, 30), QTime(23, 58, 10)), 10, "2026-05-01|00:08:10|0|0"},
        {"no date: the zero day", AlarmLists::alPending, "", "10:00:00", 0,
         QDateTime(QDate(2026, 3, 5), QTime(14, 0)), 15, "1899-12-30|10:15:00|0|0"},
    };
    auto db = ShellFixture::schemaSession();
    for (const Case &c : cases) {
        ASSERT_TRUE(db->Exec("delete from task_alarms"));
        // Inserted as seen, so that the expected 0 in taviewed can only come from the snooze.
        insert(*db, 0, kTsk, 0, 3, 0, c.date, c.time, c.status, "1");
        insert(*db, 0, kTsk, 0, 4, 0, "2026-03-01", "08:00:00", 0, "1");
        ASSERT_TRUE(AlarmLists::snooze(*db, {kTf, kTsk, 0, 3}, c.kind, c.minutes, c.now, kStamp)) << c.name;
        EXPECT_EQ(SchemaFixture::rows(*db, "select tadate,tatime,tastatus,taviewed,talastmodifyed from task_alarms "
                                           "where taid=3"),
                  QStringList({QString(c.expected) + "|" + kStamp}))
            << c.name;
        // Alarm 4 belongs to the same task and must keep its moment and its seen mark.
        EXPECT_EQ(SchemaFixture::rows(*db, "select tadate,tatime,taviewed from task_alarms where taid=4"),
                  QStringList({"2026-03-01|08:00:00|1"}))
            << c.name;
    }
}
