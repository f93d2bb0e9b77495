// The background pass over tasks in auto start and in execution on a real database with a fixed clock (also two
// passes at once and failed reads), the due-alarm count and ticker lines, and the ticker's texts and geometry.
#include "AlarmScan.h"
#include "BackgroundPass.h"
#include "DateText.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "LocaleProvider.h"
#include "RecordIds.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TickerText.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <thread>

using SqlText::sql;

namespace {

const QString kTf = "20261201000000000001";
const QString kUnitTf = "20261201000000000009";
const QString kAuto = "19970525020707191997", kHand = "20040608231957330007";
const QString kExec = "20020707232105570001", kDone = "20020707232106980002", kCancelled = "20020707232107410004";
const QDateTime kNow(QDate(2026, 12, 20), QTime(12, 0, 0));
// The pass moment: ten seconds before now.
const QString kStamp = "20261220115950";

QString id(int n) { return QString("2026120200000000%1").arg(n, 4, 10, QChar('0')); }
QString unitId(int n) { return QString("2026120300000000%1").arg(n, 4, 10, QChar('0')); }

class PassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        db = ShellFixture::schemaSession();
        ASSERT_TRUE(db);
        second = connect();
    }
    std::unique_ptr<TMySQLDB> connect()
    {
        auto c = std::make_unique<TMySQLDB>(QString(), "root", QString(), db->DBName);
        EXPECT_TRUE(c->Connect());
        return c;
    }
    BackgroundPass::TContext context(QDateTime now = kNow)
    {
        BackgroundPass::TContext c;
        c.autoBeginId = kAuto;
        c.handBeginId = kHand;
        c.clock = [now] { return now; };
        return c;
    }
    BackgroundPass::TReport pass(TMySQLDB &on, BackgroundPass::TContext c)
    {
        TTicketShowThread t(on, std::move(c), &busy);
        t.Execute();
        EXPECT_FALSE(busy);
        return t.report();
    }
    BackgroundPass::TReport pass() { return pass(*second, context()); }
    void task(int n, const QString &path, const QString &status, const QString &name, const QString &pdateb = {},
              const QString &ptimeb = {}, const QString &pdatee = {}, int deleted = 0, const QString &nextAction = {})
    {
        auto orNull = [](const QString &v) { return SqlText::raw(v.isEmpty() ? "NULL" : SqlText::quoted(v)); };
        ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tskstatusid,tskpdateb,"
                                 u"tskptimeb,tskpdatee,tskdeleted,tsknextactionid,tsklastmodifyed,tsklmuid) values "
                                 u"(0,%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,'20200101000000',4)",
                                 {kTf, id(n), path, name, status, orNull(pdateb), orNull(ptimeb), orNull(pdatee), deleted,
                                  orNull(nextAction)})));
    }
    void pred(int n, int p, const QString &result = {}, int deleted = 0)
    {
        ASSERT_TRUE(db->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted,plresultstatus) "
                                 u"values (0,%1,%2,0,%1,%3,%4,%5)",
                                 {kTf, id(n), id(p), deleted,
                                  SqlText::raw(result.isEmpty() ? "NULL" : SqlText::quoted(result))})));
    }
    void performer(int n, int unit)
    {
        ASSERT_TRUE(db->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                                 u"(0,%1,%2,3,%3,%4,0)",
                                 {kTf, id(n), kUnitTf, unitId(unit)})));
    }
    void unitUser(int unit, int uid, int deleted = 0)
    {
        ASSERT_TRUE(db->Exec(sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values (3,%1,%2,0,%3,%4)",
                                 {kUnitTf, unitId(unit), uid, deleted})));
    }
    void userAlarm(int n, int uid, int taid, int deleted = 0)
    {
        ASSERT_TRUE(db->Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                                 u"tastatus,tamsg,talastmodifyed,tadeleted) values (0,%1,0,%2,%3,0,'2027-01-01',"
                                 u"'09:00:00',0,0,'mine','20200101000000',%4)",
                                 {id(n), uid, taid, deleted})));
    }
    // status|tsklastmodifyed|tsklmuid
    QString state(int n)
    {
        return SchemaFixture::rows(*db, sql(u"select tskstatusid,tsklastmodifyed,tsklmuid from task_tasks where "
                                            u"tskid=%1",
                                            {id(n)}))
            .value(0);
    }
    // uid|taid|taevent|tadate|tatime|taaction|tastatus|tamsg|talastmodifyed|tadeleted|taviewed
    QStringList alarms(int n)
    {
        return SchemaFixture::rows(*db, sql(u"select uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
                                            u"talastmodifyed,tadeleted,taviewed from task_alarms where objgr=0 and "
                                            u"tskid=%1 order by taid,uid",
                                            {id(n)}));
    }
    static QString alarm(int uid, int taid, int event, const QString &msg)
    {
        return QString("%1|%2|%3|2026-12-20|11:59:50|0|0|%4|%5|0|<null>").arg(uid).arg(taid).arg(event).arg(msg, kStamp);
    }
    std::unique_ptr<DbSession> db;
    std::unique_ptr<TMySQLDB> second;
    std::atomic<bool> busy{false};
};

} // namespace

TEST_F(PassTest, StartsAndCancelsByParentAndPredecessors)
{
    const QString yesterday = "2026-12-19", today = "2026-12-20", tomorrow = "2026-12-21";
    task(1, "00001.", kAuto, "alpha", yesterday);            // top level, no predecessor: started
    task(2, "00001.00001.", kAuto, "alpha child");           // no plan, parent started first in this pass
    task(3, "00002.", kAuto, "no plan");                     // top level without plan or predecessor: stays
    task(4, "00003.", kAuto, "later today", today, "12:30:00"); // not yet
    task(5, "00004.", kAuto, "on time", today, "11:00:00");  // started
    task(6, "00005.", kAuto, "tomorrow", tomorrow);          // not yet
    task(7, "00006.", kCancelled, "cancelled parent");
    task(8, "00006.00001.", kAuto, "under cancelled", yesterday); // cancelled whatever its predecessors
    pred(8, 9);
    task(9, "00007.", kDone, "done", {}, {}, {}, 0, "20261201000000000077");
    task(10, "00008.", kExec, "running");
    task(11, "00009.", kAuto, "waits for running", yesterday);
    pred(11, 10);
    pred(11, 9);
    task(12, "00010.", kAuto, "wrong result", yesterday);
    pred(12, 9, "20261201000000000078");
    task(13, "00011.", kAuto, "right result", yesterday);
    pred(13, 9, "20261201000000000077");
    task(14, "00012.", kCancelled, "cancelled too");
    task(15, "00013.", kAuto, "all cancelled", yesterday);
    pred(15, 7);
    pred(15, 14);
    task(16, "00014.", kAuto, "done and cancelled");
    pred(16, 9);
    pred(16, 14);
    pred(16, 10, {}, 1); // a deleted link does not count
    task(17, "00015.", kAuto, "deleted", yesterday, {}, {}, 1);
    task(18, "00016.", kHand, "manual start", yesterday);
    task(19, "00017.", kAuto, "top level, no plan either");
    task(20, "00003.00001.", kAuto, "below a waiting parent"); // parent task 4 is still in auto start
    userAlarm(8, 0, 0);
    userAlarm(8, 5, 4, 1); // a deleted row keeps its number and is switched off too

    const BackgroundPass::TReport r = pass();
    EXPECT_EQ(r.started, 5);
    EXPECT_EQ(r.cancelled, 3);

    const QString untouched = "|20200101000000|4";
    const QString started = kExec + "|" + kStamp + "|0", cancelled = kCancelled + "|" + kStamp + "|0";
    const struct {
        int n;
        QString state;
        QStringList alarms;
    } expect[] = {
        {1, started, {alarm(0, 0, 1, "Start :: 1. alpha")}},
        {2, started, {alarm(0, 0, 1, "Start :: 1.1. alpha child")}},
        {3, kAuto + untouched, {}},
        {4, kAuto + untouched, {}},
        {5, started, {alarm(0, 0, 1, "Start :: 4. on time")}},
        {6, kAuto + untouched, {}},
        {8, cancelled,
         {"0|0|0|2027-01-01|09:00:00|0|1|mine|" + kStamp + "|0|<null>",
          "5|4|0|2027-01-01|09:00:00|0|1|mine|" + kStamp + "|1|<null>", alarm(0, 5, 1, "Cancel :: 6.1. under cancelled")}},
        {11, kAuto + untouched, {}},
        {12, cancelled, {alarm(0, 0, 1, "Cancel :: 10. wrong result")}},
        {13, started, {alarm(0, 0, 1, "Start :: 11. right result")}},
        {15, cancelled, {alarm(0, 0, 1, "Cancel :: 13. all cancelled")}},
        {16, started, {alarm(0, 0, 1, "Start :: 14. done and cancelled")}},
        {17, kAuto + untouched, {}},
        {18, kHand + untouched, {}},
        {19, kAuto + untouched, {}},
        {20, kAuto + untouched, {}},
    };
    for (const auto &e : expect) {
        EXPECT_EQ(state(e.n), e.state) << "task " << e.n;
        EXPECT_EQ(alarms(e.n), e.alarms) << "task " << e.n;
    }

    // The next pass finds nothing more to do.
    const BackgroundPass::TReport again = pass();
    EXPECT_EQ(again.started + again.cancelled, 0);
}

TEST_F(PassTest, AlarmsGoToThePerformersUsersOnce)
{
    task(1, "00001.", kAuto, "two units", "2026-12-19");
    performer(1, 1);
    performer(1, 2);
    unitUser(1, 5);
    unitUser(1, 7);
    unitUser(2, 7);    // linked through both units: one row
    unitUser(2, 9, 1); // a deleted link
    task(2, "00002.", kAuto, "unit without users", "2026-12-19");
    performer(2, 3);
    task(3, "00003.", kAuto, "O'Brien's \"plan\" \\ 100%", "2026-12-19");
    userAlarm(3, 0, 6);

    pass();
    EXPECT_EQ(alarms(1), (QStringList{alarm(5, 0, 1, "Start :: 1. two units"), alarm(7, 1, 1, "Start :: 1. two units")}));
    EXPECT_EQ(state(2), kExec + "|" + kStamp + "|0");
    EXPECT_TRUE(alarms(2).isEmpty());
    EXPECT_EQ(alarms(3).value(1), alarm(0, 7, 1, "Start :: 3. O'Brien's \"plan\" \\ 100%"));
}

TEST_F(PassTest, EndAlarmsOnceWhenTheSubTasksAreFinished)
{
    task(1, "00001.", kExec, "past end", {}, {}, "2026-12-19");
    task(2, "00001.00001.", kExec, "still running", {}, {}, "2027-01-10");
    task(3, "00002.", kExec, "no end, no sub-task");
    task(4, "00003.", kExec, "no end");
    task(5, "00003.00001.", kDone, "finished");
    task(6, "00003.00002.", kCancelled, "given up");
    task(7, "00003.00003.", kExec, "deleted sub-task", {}, {}, {}, 1);
    task(8, "00004.", kExec, "ends later", {}, {}, "2026-12-21");
    performer(4, 1);
    unitUser(1, 5);

    pass();
    EXPECT_TRUE(alarms(1).isEmpty()) << "a sub-task still runs";
    EXPECT_TRUE(alarms(3).isEmpty());
    EXPECT_EQ(alarms(4), QStringList{alarm(5, 0, 2, "End :: 3. no end")});
    EXPECT_TRUE(alarms(8).isEmpty());

    ASSERT_TRUE(db->Exec(sql(u"update task_tasks set tskstatusid=%1 where tskid=%2", {kDone, id(2)})));
    pass();
    EXPECT_EQ(alarms(1), QStringList{alarm(0, 0, 2, "End :: 1. past end")});
    pass(); // a live end alarm is not written again
    EXPECT_EQ(alarms(1).size(), 1);
    EXPECT_EQ(alarms(4).size(), 1);

    // Soft-deleted end alarms are written again while the conditions hold.
    ASSERT_TRUE(db->Exec(sql(u"update task_alarms set tadeleted=1 where tskid=%1", {id(1)})));
    pass();
    EXPECT_EQ(alarms(1).value(1), alarm(0, 1, 2, "End :: 1. past end"));
}

TEST_F(PassTest, TwoPassesAtOnceStartEachTaskOnce)
{
    constexpr int kTasks = 30;
    for (int n = 1; n <= kTasks; ++n)
        task(n, QString("%1.").arg(n, 5, 10, QChar('0')), kAuto, QString("t%1").arg(n), "2026-12-19");
    auto other = connect();
    // Both passes hold their candidates before either writes; their stamps differ, so an update of a task that
    // is no longer in auto start would change its row again.
    std::latch bothRead(2);
    auto ctxA = context(), ctxB = context(kNow.addSecs(60));
    ctxA.candidatesRead = ctxB.candidatesRead = [&] { bothRead.arrive_and_wait(); };
    std::atomic<bool> busyA{false}, busyB{false};
    TTicketShowThread a(*second, ctxA, &busyA), b(*other, ctxB, &busyB);
    std::thread ta([&] { a.Execute(); }), tb([&] { b.Execute(); });
    ta.join();
    tb.join();
    EXPECT_EQ(a.report().candidates, kTasks);
    EXPECT_EQ(b.report().candidates, kTasks);
    EXPECT_EQ(a.report().started + b.report().started, kTasks);
    for (int n = 1; n <= kTasks; ++n) {
        const QStringList rows = alarms(n);
        ASSERT_EQ(rows.size(), 1) << "task " << n;
        EXPECT_TRUE(rows[0].startsWith("0|0|1|")) << rows[0].toStdString();
    }
}

// The program's connection holds a table locked between two of its statements while a pass runs on the same
// database thread: the pass gives up its wait, so the program's next statement (the unlock) is sent, and the
// next pass does the work.
TEST_F(PassTest, APassWaitingForTheProgramsOwnLockDoesNotHoldTheDatabaseThread)
{
    task(1, "00001.", kAuto, "waits", "2026-12-19");
    ASSERT_TRUE(db->Exec(QStringLiteral("lock tables task_tasks write")));
    std::atomic<bool> done{false};
    std::thread t([&] {
        TTicketShowThread p(*second, context(), &busy);
        p.Execute();
        done = true;
    });
    // The pass's first statement over the locked table now waits on the database thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> unlocked{false};
    std::thread u([&] {
        db->Exec(QStringLiteral("unlock tables"));
        unlocked = true;
    });
    while (!unlocked && clock.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!unlocked) {
        // The database thread is held for good: nothing more can run in this process.
        ADD_FAILURE() << "the program's unlock waited behind the pass";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    u.join();
    t.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(pass().started, 1);
    EXPECT_TRUE(state(1).startsWith(kExec + "|")) << state(1).toStdString();
}

TEST_F(PassTest, AChangeMadeMeanwhileIsKept)
{
    task(1, "00001.", kAuto, "changed by a user", "2026-12-19");
    task(2, "00002.", kAuto, "left alone", "2026-12-19");
    auto ctx = context();
    ctx.candidatesRead = [&] {
        db->Exec(sql(u"update task_tasks set tskstatusid=%1, tsklmuid=5 where tskid=%2", {kHand, id(1)}));
    };
    pass(*second, ctx);
    EXPECT_EQ(state(1), kHand + "|20200101000000|5");
    EXPECT_TRUE(alarms(1).isEmpty());
    EXPECT_EQ(state(2), kExec + "|" + kStamp + "|0");
}

// A pass cut short after its statuses went in leaves its record: the next pass writes the alarms it lacked and
// tells the repair once; a record whose pass changed nothing goes untold. An earlier version's record, in the
// row of the synchronisation's last run, is taken as its own and only it goes from that row.
TEST_F(PassTest, ACutPassIsFinishedAndToldOnce)
{
    task(1, "00001.", kAuto, "waits", {}, {}, "2027-01-10");
    ASSERT_TRUE(db->Exec(sql(u"update task_tasks set tskstatusid=%1, tsklastmodifyed=%2, tsklmuid=0 where tskid=%3",
                             {kExec, kStamp, id(1)})));
    ASSERT_TRUE(db->Exec(sql(u"insert into task_properties (objgr,objid,s1,s2) values (1000,%1,'pass',%2)",
                             {RecordIds::kBackgroundPass, kStamp})));
    RepairNotice::take();
    pass();
    EXPECT_EQ(alarms(1), QStringList{alarm(0, 0, 1, "Start :: 1. waits")});
    EXPECT_EQ(db->QueryInt("select count(*) from task_properties where objgr=1000 and objid in (600,610)"), 0);
    const QList<RepairNotice::Entry> told = RepairNotice::take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].what, RepairLines::kAlarmPass);
    EXPECT_TRUE(told[0].completed);
    pass();
    EXPECT_TRUE(RepairNotice::take().isEmpty());
    // Cut before its first status: nothing to finish, nothing told.
    ASSERT_TRUE(db->Exec(sql(u"insert into task_properties (objgr,objid,s1,s2) values (1000,600,'pass',%1)",
                             {QString("20261220115900")})));
    pass();
    EXPECT_EQ(db->QueryInt("select count(*) from task_properties where objgr=1000 and objid=600"), 0);
    EXPECT_TRUE(RepairNotice::take().isEmpty());
    // The synchronisation's record in that row stays.
    ASSERT_TRUE(db->Exec("insert into task_properties (objgr,objid,s1) values (1000,600,'20261201000000')"));
    pass();
    EXPECT_EQ(db->QueryString("select s1 from task_properties where objgr=1000 and objid=600"), "20261201000000");
}

// Names as long as their column holds: the alarm texts (caption and name) are cut to their column at a whole
// character, and every alarm of the statement goes in; a row the server refuses costs no other row.
TEST_F(PassTest, AlarmsOfNamesAtTheirColumnsLimitAreCutAndNoneIsLost)
{
    const QString latin(65535, QChar('n'));
    // 65,535 bytes: Cyrillic, then a character outside the basic plane where the caption's cut falls, then Latin.
    const QString cyrillic = QString(32760, QChar(0x0436)) + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(11, 'a');
    const QStringList names = {"first", latin, cyrillic, "fourth", "fifth", "sixth"};
    for (int i = 0; i < names.size(); ++i)
        task(i + 1, QString("%1.").arg(i + 1, 5, 10, QChar('0')), kAuto, names[i], "2026-12-19");
    const BackgroundPass::TReport r = pass();
    EXPECT_EQ(r.started, 6);
    EXPECT_EQ(r.alarmsWritten, 6);
    EXPECT_EQ(r.alarmsRefused, 0);
    for (int i = 0; i < names.size(); ++i) {
        const QString full = QString("Start :: %1. ").arg(i + 1) + names[i];
        const QString stored =
            db->QueryString(sql(u"select tamsg from task_alarms where tskid=%1 and taevent=1", {id(i + 1)}));
        const qsizetype bytes = stored.toUtf8().size();
        ASSERT_FALSE(stored.isEmpty()) << "task " << i + 1;
        EXPECT_TRUE(full.startsWith(stored)) << "task " << i + 1;
        EXPECT_LE(bytes, 65535) << "task " << i + 1;
        if (full.toUtf8().size() > 65535) {
            EXPECT_GT(bytes, 65535 - 4) << "task " << i + 1;
            EXPECT_FALSE(stored.back().isHighSurrogate());
        } else {
            EXPECT_EQ(stored, full);
        }
    }
    EXPECT_EQ(db->QueryInt("select count(*) from task_properties where objgr=1000 and objid=600"), 0);

    // A row refused for another reason: the rows after it go in all the same, and the refused one is counted.
    ASSERT_TRUE(db->Exec("alter table task_alarms add constraint refusing check (tamsg not like '%refuse me%')"));
    for (int i = 0; i < 4; ++i)
        task(11 + i, QString("%1.").arg(11 + i, 5, 10, QChar('0')), kAuto, i == 1 ? "refuse me" : "take me",
             "2026-12-19");
    const BackgroundPass::TReport again = pass();
    ASSERT_TRUE(db->Exec("alter table task_alarms drop constraint refusing"));
    EXPECT_EQ(again.started, 4);
    EXPECT_EQ(again.alarmsWritten, 3);
    EXPECT_EQ(again.alarmsRefused, 1);
    for (int i : {0, 2, 3})
        EXPECT_EQ(alarms(11 + i).size(), 1) << "task " << 11 + i;
    EXPECT_TRUE(alarms(12).isEmpty());
}

TEST_F(PassTest, FailedReadsLeaveTasksWaiting)
{
    task(1, "00001.", kExec, "parent");
    task(2, "00001.00001.", kAuto, "child without plan"); // started on a count of 0, not on a failed one
    task(3, "00002.", kAuto, "planned", "2026-12-19");
    // The links can't be read: every count on them fails.
    ASSERT_TRUE(db->Exec("rename table task_plink to task_plink_away"));
    pass();
    EXPECT_EQ(state(2), kAuto + "|20200101000000|4");
    EXPECT_EQ(state(3), kAuto + "|20200101000000|4");
    EXPECT_TRUE(alarms(2).isEmpty());
    ASSERT_TRUE(db->Exec("rename table task_plink_away to task_plink"));
    pass();
    EXPECT_EQ(state(2), kExec + "|" + kStamp + "|0");
    EXPECT_EQ(state(3), kExec + "|" + kStamp + "|0");

    // A closed connection and a stop request: nothing is sent, and the busy flag is cleared.
    task(4, "00003.", kAuto, "after the close", "2026-12-19");
    std::atomic<bool> stop{true};
    auto ctx = context();
    ctx.stop = &stop;
    EXPECT_EQ(pass(*second, ctx).candidates, 0);
    second->Close();
    EXPECT_EQ(pass().candidates, 0);
    EXPECT_EQ(state(4), kAuto + "|20200101000000|4");
}

// Families of tasks side by side, once and in so many copies that every read of the pass covers more tasks and
// paths than one statement lists: each copy ends as the single one does.
TEST_F(PassTest, ManyTasksEndAsOne)
{
    const QString untouched = "|20200101000000|4", started = kExec + "|" + kStamp + "|0";
    const QString mine = "0|3|0|2027-01-01|09:00:00|0|0|mine|20200101000000|0|<null>";
    unitUser(1, 5);
    unitUser(1, 7);
    for (const int copies : {1, 1100}) {
        SCOPED_TRACE(copies);
        for (const char *table : {"task_tasks", "task_plink", "task_alarms"})
            ASSERT_TRUE(db->Exec(QString("delete from %1").arg(table)));
        // Copy f: a running parent past its end with a sub-task in auto start (4f+1), a task waiting for a running one (4f+2),
        // a task of two users with an alarm already (4f+3), a task past its end whose sub-task is done (4f+4).
        QStringList tasks{sql(u"(0,%1,%2,'99999.','runs',%3,NULL,NULL,'20200101000000',4)", {kTf, id(9998), kExec})},
            links, alarmRows;
        auto top = [](int f, int k) { return QString("%1.").arg(4 * f + k, 5, 10, QChar('0')); };
        auto row = [&](int n, const QString &path, const QString &status, const QString &name, const QString &pdateb,
                       const QString &pdatee) {
            auto orNull = [](const QString &v) { return SqlText::raw(v.isEmpty() ? "NULL" : SqlText::quoted(v)); };
            tasks << sql(u"(0,%1,%2,%3,%4,%5,%6,%7,'20200101000000',4)",
                         {kTf, id(n), path, name, status, orNull(pdateb), orNull(pdatee)});
        };
        for (int f = 0; f < copies; ++f) {
            const int n = 6 * f + 1;
            row(n, top(f, 1), kExec, "parent", {}, "2026-12-19");
            row(n + 1, top(f, 1) + "00001.", kAuto, "child", {}, {});
            row(n + 2, top(f, 2), kAuto, "waits", "2026-12-19", {});
            links << sql(u"(0,%1,%2,0,%1,%3,0)", {kTf, id(n + 2), id(9998)});
            row(n + 3, top(f, 3), kAuto, "two users", "2026-12-19", {});
            links << sql(u"(0,%1,%2,3,%3,%4,0)", {kTf, id(n + 3), kUnitTf, unitId(1)});
            alarmRows << sql(u"(0,%1,0,0,3,0,'2027-01-01','09:00:00',0,0,'mine','20200101000000',0)", {id(n + 3)});
            row(n + 4, top(f, 4), kExec, "past end", {}, "2026-12-19");
            row(n + 5, top(f, 4) + "00001.", kDone, "done", {}, {});
        }
        ASSERT_TRUE(db->Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tskstatusid,tskpdateb,tskpdatee,"
                             "tsklastmodifyed,tsklmuid) values " + tasks.join(',')));
        ASSERT_TRUE(db->Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values " +
                             links.join(',')));
        ASSERT_TRUE(db->Exec("insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                             "tastatus,tamsg,talastmodifyed,tadeleted) values " + alarmRows.join(',')));

        const BackgroundPass::TReport r = pass();
        EXPECT_EQ(r.candidates, 3 * copies);
        EXPECT_EQ(r.started, 2 * copies);
        EXPECT_EQ(r.endAlarmed, copies);

        QMap<QString, QString> states;
        for (const QString &line : SchemaFixture::rows(*db, "select tskid,tskstatusid,tsklastmodifyed,tsklmuid from "
                                                            "task_tasks"))
            states.insert(line.section('|', 0, 0), line.section('|', 1));
        QMap<QString, QStringList> alarmsOf;
        for (const QString &line :
             SchemaFixture::rows(*db, "select tskid,uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
                                      "talastmodifyed,tadeleted,taviewed from task_alarms order by tskid,taid,uid"))
            alarmsOf[line.section('|', 0, 0)] << line.section('|', 1);
        QStringList wrong;
        for (int f = 0; f < copies; ++f) {
            const int n = 6 * f + 1;
            const QString p = QString::number(4 * f + 1), u = QString::number(4 * f + 3),
                          e = QString::number(4 * f + 4);
            const struct {
                int n;
                QString state;
                QStringList alarms;
            } expect[] = {
                {n, kExec + untouched, {}}, // no end alarm: its sub-task runs now
                {n + 1, started, {alarm(0, 0, 1, "Start :: " + p + ".1. child")}},
                {n + 2, kAuto + untouched, {}},
                {n + 3, started,
                 {mine, alarm(5, 4, 1, "Start :: " + u + ". two users"), alarm(7, 5, 1, "Start :: " + u + ". two users")}},
                {n + 4, kExec + untouched, {alarm(0, 0, 2, "End :: " + e + ". past end")}},
                {n + 5, kDone + untouched, {}},
            };
            for (const auto &x : expect)
                if (states.value(id(x.n)) != x.state || alarmsOf.value(id(x.n)) != x.alarms)
                    wrong << QString("task %1: %2 %3").arg(x.n).arg(states.value(id(x.n)),
                                                             alarmsOf.value(id(x.n)).join(" / "));
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, first " << wrong.value(0).toStdString();
    }
}

// ---- the due alarms ----

TEST(AlarmScan, CountsAndLinesOfDueUnseenAlarms)
{
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto db = ShellFixture::schemaSession();
    const QString t = id(1);
    struct Row {
        int uid, taid;
        const char *date, *time;
        int action, status, deleted;
        const char *viewed;
        bool due;
    } rows[] = {
        {0, 0, "'2026-12-20'", "'11:59:00'", 0, 0, 0, "NULL", true}, // a minute ago
        {0, 1, "'2026-12-19'", "NULL", 0, 0, 0, "0", true},          // no time: due from the next day
        {0, 2, "'2026-12-20'", "NULL", 0, 0, 0, "NULL", false},
        {0, 3, "NULL", "'08:00:00'", 0, 0, 0, "NULL", false},       // no date: never
        {0, 4, "'2026-12-20'", "'12:00:01'", 0, 0, 0, "NULL", false}, // future
        {0, 5, "'2026-12-01'", "'08:00:00'", 0, 0, 0, "1", false},  // seen
        {0, 6, "'2026-12-01'", "'08:00:00'", 0, 1, 0, "NULL", false}, // off
        {0, 7, "'2026-12-01'", "'08:00:00'", 0, 0, 1, "NULL", false}, // deleted
        {0, 8, "'2026-12-01'", "'08:00:00'", 1, 0, 0, "NULL", false}, // an action
        {5, 9, "'2026-12-01'", "'08:00:00'", 0, 0, 0, "NULL", false}, // another user
    };
    for (const Row &r : rows)
        ASSERT_TRUE(db->Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                                 u"tastatus,tamsg,talastmodifyed,tadeleted,taviewed) values (2,%1,0,%2,%3,0,%4,%5,%6,%7,"
                                 u"%8,'20200101000000',%9,%10)",
                                 {t, r.uid, r.taid, SqlText::raw(r.date), SqlText::raw(r.time), r.action, r.status,
                                  QString("m%1").arg(r.taid), r.deleted, SqlText::raw(r.viewed)})));
    EXPECT_EQ(AlarmScan::dueCount(*db, 0, kNow), 2);
    EXPECT_EQ(AlarmScan::dueCount(*db, 5, kNow), 1);
    bool ok = false;
    QStringList lines = AlarmScan::dueLines(*db, 0, kNow, &ok);
    EXPECT_TRUE(ok);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"2" + t + "0-20/12/202611:59m0", "2" + t + "1-19/12/2026     m1"}));
    EXPECT_EQ(AlarmScan::tickerLine(0, t, 12, {}, true, {}, true, "Start :: 1. a"), "0" + t + "12-" + QString(15, ' ') + "Start :: 1. a");

    ASSERT_TRUE(db->Exec("rename table task_alarms to task_alarms_away"));
    EXPECT_EQ(AlarmScan::dueCount(*db, 0, kNow), -1);
    EXPECT_TRUE(AlarmScan::dueLines(*db, 0, kNow, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

// ---- the ticker's texts ----

TEST(TickerText, LinePartsAndKeys)
{
    const QString tsk = "20261202000000000001";
    const QString date = "20/12/2026", time = "11:59";
    struct Case {
        QString message, source, shown;
    } cases[] = {
        {"call back", "User", "call back"},
        {"End :: 1.3. Report", "End", "1.3. Report"},
        {"Start :: a :: b", "Start", "a :: b"},
    };
    for (const Case &c : cases) {
        const QString line = "0" + tsk + "17-" + date + time + c.message;
        const TickerText::TParts p = TickerText::parts(line, "User");
        EXPECT_EQ(p.date, date);
        EXPECT_EQ(p.time, time);
        EXPECT_EQ(p.source, c.source);
        EXPECT_EQ(p.message, c.shown);
        TickerText::TKey k;
        ASSERT_TRUE(TickerText::parseKey(line, k));
        EXPECT_EQ(k.objgr, 0);
        EXPECT_EQ(k.tskid, tsk);
        EXPECT_EQ(k.taid, 17);
    }
    TickerText::TKey k;
    EXPECT_FALSE(TickerText::parseKey("L2583L259", k));
    EXPECT_EQ(TickerText::header("Alarms (", 3, ")"), "Alarms (3)");
}

TEST(TickerText, LongMessagesAreCutToTheFreeWidth)
{
    QFont f("Arial");
    f.setPointSize(8);
    const QFontMetrics fm(f);
    const int labelEnd = 60, dateX = 330;
    const QString m45(45, 'i'), m48(48, 'i');
    EXPECT_EQ(TickerText::cutMessage(m45, fm, labelEnd, dateX), m45);
    EXPECT_EQ(TickerText::cutMessage(m48, fm, labelEnd, dateX), m48 + "...") << "fits, still marked as cut";
    const QString wide(80, 'W');
    const QString cut = TickerText::cutMessage(wide, fm, labelEnd, dateX);
    ASSERT_TRUE(cut.endsWith("..."));
    const QString kept = cut.chopped(3);
    EXPECT_LT(fm.horizontalAdvance(kept) + labelEnd + 4, dateX - 16);
    EXPECT_GE(fm.horizontalAdvance(kept + "W") + labelEnd + 4, dateX - 16);
    // No room at all: the loop ends on an empty text.
    EXPECT_EQ(TickerText::cutMessage(wide, fm, 400, 0), "...");
}

TEST(TickerText, PlacementAndLineUnderTheMouse)
{
    const QRect area(0, 0, 1024, 740);
    const QSize size(400, 32);
    const QPoint corner(1024 - 400 - 10, 740 - 32 - 10);
    struct Case {
        int left, top;
        QPoint at;
    } cases[] = {
        {100, 200, {100, 200}}, {624, 708, {624, 708}}, {625, 100, corner}, {100, 709, corner},
        {-1, 100, corner},      {100, -1, corner},      {0, 0, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TickerText::placement(c.left, c.top, size, area), c.at) << c.left << "," << c.top;
    EXPECT_EQ(TickerText::placement(-5, -5, size, QRect(100, 50, 800, 600)), QPoint(100 + 800 - 410, 50 + 600 - 42));

    // Lines 0..3; the outgoing line lies left of width - offset.
    struct Hit {
        int x, offset, next, line;
    } hits[] = {
        {10, 100, 2, 0}, {350, 100, 2, 1}, {10, 100, 4, 2}, {350, 100, 4, 3},
        {10, 100, 1, 3}, {350, 100, 1, 0}, {10, 100, 0, 2}, {350, 100, 0, 3},
    };
    for (const Hit &h : hits)
        EXPECT_EQ(TickerText::lineAt(h.x, 400, h.offset, h.next, 4), h.line) << h.x << " " << h.next;
    EXPECT_EQ(TickerText::lineAt(10, 400, 0, 0, 0), -1);
}

// A ticker line keeps the whole date in every locale, however long its short date is, and the time and the
// message after it.
TEST(TickerText, DatesOfEveryLocaleStayWhole)
{
    const QString t = "20261202000000000001";
    for (const QLocale &l : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom),
                             QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Russian, QLocale::Russia)}) {
        SCOPED_TRACE(l.name().toStdString());
        LocaleProvider::setLocale(l);
        for (const char *date : {"2026-12-17", "2026-09-28", "2026-05-01"}) {
            const QString line = AlarmScan::tickerLine(0, t, 3, date, false, "11:59:00", false, "End :: 1. a");
            const TickerText::TParts p = TickerText::parts(line, "User");
            EXPECT_EQ(p.date, DateToDisplayText(TDateTime::fromDate(QDate::fromString(date, Qt::ISODate))));
            EXPECT_EQ(p.time, "11:59");
            EXPECT_EQ(p.source, "End");
            EXPECT_EQ(p.message, "1. a");
        }
        const TickerText::TParts none = TickerText::parts(AlarmScan::tickerLine(0, t, 3, {}, true, {}, true, "m"), "User");
        EXPECT_EQ(none.date, "");
        EXPECT_EQ(none.message, "m");
    }
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
}
