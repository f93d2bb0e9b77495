// The task network: a parent with subtasks and followers, a chain across two folders with different calendars,
// cycles, a refused calendar; the commit of typed durations with cost by effort; the unit conversion.
#include "DbHooks.h"
#include "DurationCommit.h"
#include "JournalPacker.h"
#include "LocaleProvider.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "RecordIds.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "ResourceCalendarForm.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"
#include "TaskNet.h"
#include "TaskStore.h"
#include "TaskRows.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace TaskRows;

namespace {

const QString kF1 = "N0000000000000000001", kF2 = "N0000000000000000002";
// F1: Monday to Friday, 8 hours, cost by effort at 100 an hour, no automatic recalculation.
const QString kCal1 = "0|2|1|1|100|8|40|20||00-,-,-,-,-,|01-,-,-,-,-,|02-,-,-,-,-,|03-,-,-,-,-,|04-,-,-,-,-,|25|26|";
// F2: Sunday to Thursday, 8 hours, automatic recalculation.
const QString kCal2 = "1|2|1|0|0|8|40|20||24|25|00-,-,-,-,-,|01-,-,-,-,-,|02-,-,-,-,-,|03-,-,-,-,-,|06-,-,-,-,-,|";
const QString kNone = "1|2|1|0|0|8|40|20||20|21|22|23|24|25|26|";

TDateTime day(int m, int d) { return TDateTime::fromDate(QDate(2030, m, d)); }

class TaskNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        db = ShellFixture::schemaSession();
        ShellFixture::addFolder(*db, 0, kF1, "00001.00002.00001.");
        ShellFixture::addFolder(*db, 0, kF2, "00001.00002.00002.");
        setCalendar(kF1, kCal1);
        setCalendar(kF2, kCal2);
        s.objgr = 0;
        s.uid = 3;
        calendars = std::make_unique<TaskNet::TFolderCalendars>(*db, CalendarResolve::Cache{text, cached}, holder);
    }
    void setCalendar(const QString &tfid, const QString &cal)
    {
        ASSERT_TRUE(db->Exec(SqlText::sql(u"update task_folders set tfworkcalendar=%1 where objgr=0 and tfid=%2", {cal, tfid})));
        cached.clear();
    }
    TaskNet::TTask task(const QString &tfid, const QString &id, const QString &path, double hours, int children = 0,
                        const QString &status = kExecution)
    {
        return {tfid, id, path, hours, children, status};
    }
    QString dates(const QString &id) { return get(*db, id, "tskpdateb") + ".." + get(*db, id, "tskpdatee"); }
    int liveAlarms(const QString &id, int event)
    {
        return db->QueryInt(SqlText::sql(u"select count(*) from task_alarms where tskid=%1 and taevent=%2 and tadeleted=0",
                                         {id, event}));
    }
    void alarm(const QString &id, int event)
    {
        static int n = 0;
        ASSERT_TRUE(db->Exec(SqlText::sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadeleted) values "
                                          u"(0,%1,0,0,%2,%3,0)",
                                          {id, ++n, event})));
    }
    std::unique_ptr<DbSession> db;
    RollUp::TSettings s;
    QString text, cached;
    TWorkCalendar holder;
    std::unique_ptr<TaskNet::TFolderCalendars> calendars;
};

} // namespace

TEST_F(TaskNetwork, ParentWithSubtasksAndAChainAcrossTwoFolders)
{
    const QString p = add(*db, kF1, "00001.", "tskhaschildren=1", "P");
    const QString s1 = add(*db, kF1, "00001.00001.", "tskpduration=2, tskpdurunitsid=2, tskpdurunitsmul=8", "S1");
    const QString s2 = add(*db, kF1, "00001.00002.", "tskpduration=8, tskstatusid='" + kHandBegin + "'", "S2");
    const QString s3 = add(*db, kF1, "00001.00003.", "tskpduration=24", "S3");
    const QString s4 = add(*db, kF1, "00001.00004.", "tskpduration=40, tskstatusid='" + kPostponed + "'", "S4");
    const QString s5 = add(*db, kF1, "00001.00005.", "tskpduration=8", "S5");
    const QString q = add(*db, kF2, "00001.", "tskpduration=16", "Q");
    const QString r = add(*db, kF1, "00002.", "tskpduration=8", "R");
    const QString x = add(*db, kF1, "00003.", "tskpdateb='2030-01-01', tskpdatee='2030-01-02'", "X");
    link(*db, kF1, s2, kF1, s1);
    link(*db, kF1, s5, kF1, s1);
    link(*db, kF1, s5, kF1, s3);
    link(*db, kF2, q, kF1, p);
    link(*db, kF1, r, kF2, q);
    link(*db, kF1, x, kF1, r, 1); // a deleted link moves nothing
    alarm(s1, 1);
    alarm(s1, 2);
    alarm(s1, 0);

    TaskNet::TRun run(*db, s, *calendars, day(1, 1));
    // Monday 4 March 2030.
    EXPECT_TRUE(run.recalcTskNet(task(kF1, p, "00001.", 0, 1), true, day(3, 4)));
    EXPECT_EQ(dates(s1), "2030-03-04..2030-03-05");
    EXPECT_EQ(dates(s2), "2030-03-06..2030-03-06");
    EXPECT_EQ(dates(s3), "2030-03-04..2030-03-06");
    EXPECT_EQ(dates(s4), "2030-03-04..2030-03-08");
    EXPECT_EQ(dates(s5), "2030-03-07..2030-03-07"); // after the later of its two predecessors
    EXPECT_EQ(dates(p), "2030-03-04..2030-03-07");  // the postponed subtask does not count
    // Q begins on the Friday after P; in its own folder's calendar Friday and Saturday are off.
    EXPECT_EQ(dates(q), "2030-03-08..2030-03-11");
    // R: the first working day after Q's end, then a day of its own calendar.
    EXPECT_EQ(dates(r), "2030-03-12..2030-03-12");
    EXPECT_EQ(dates(x), "2030-01-01..2030-01-02");
    // Start statuses and automatic alarms.
    EXPECT_EQ(get(*db, s1, "tskstatusid"), kAutoBegin);
    EXPECT_EQ(get(*db, s2, "tskstatusid"), kAutoBegin);
    EXPECT_EQ(get(*db, s4, "tskstatusid"), kPostponed);
    EXPECT_EQ(liveAlarms(s1, 1) + liveAlarms(s1, 2), 0);
    EXPECT_EQ(liveAlarms(s1, 0), 1);
    // The network writes no stamp of its own.
    EXPECT_EQ(get(*db, s1, "tsklmuid"), "0");
    EXPECT_TRUE(run.report().cycle.isEmpty());
}

// A chain of subtasks longer than one written batch: each begins the working day after the one before, the
// parent takes the last end, and only the parent, which the roll-ups changed, gets the stamp.
TEST_F(TaskNetwork, LongSiblingChainUnderAParent)
{
    const QString p = add(*db, kF1, "00001.", "tskhaschildren=1", "P");
    QStringList chain;
    for (int i = 1; i <= 401; ++i) {
        chain << add(*db, kF1, QString("00001.%1.").arg(i, 5, 10, QChar('0')), "tskpduration=8");
        if (i > 1)
            link(*db, kF1, chain[i - 1], kF1, chain[i - 2]);
    }
    TaskNet::TRun run(*db, s, *calendars, day(1, 1));
    EXPECT_TRUE(run.recalcTskNet(task(kF1, p, "00001.", 0, 1), true, day(3, 4)));
    // Monday to Friday: task 5k+1 begins on a Monday, k weeks after 4 March 2030.
    const QDate monday(2030, 3, 4);
    auto sql = [](const QDate &d) { return d.toString("yyyy-MM-dd"); };
    EXPECT_EQ(dates(chain[0]), sql(monday) + ".." + sql(monday));
    EXPECT_EQ(dates(chain[199]), sql(monday.addDays(39 * 7 + 4)) + ".." + sql(monday.addDays(39 * 7 + 4)));
    EXPECT_EQ(dates(chain[399]), sql(monday.addDays(79 * 7 + 4)) + ".." + sql(monday.addDays(79 * 7 + 4)));
    EXPECT_EQ(dates(chain[400]), sql(monday.addDays(80 * 7)) + ".." + sql(monday.addDays(80 * 7)));
    EXPECT_EQ(dates(p), sql(monday) + ".." + sql(monday.addDays(80 * 7)));
    EXPECT_EQ(get(*db, p, "tsklmuid"), "3");
    EXPECT_EQ(get(*db, chain[400], "tsklmuid"), "0");
    EXPECT_EQ(get(*db, chain[400], "tsklastmodifyed"), "20050101000000");
    EXPECT_EQ(get(*db, chain[400], "tskstatusid"), kAutoBegin); // in execution, begins after today
}

// A chain of followers deeper than the server's own recursion limit moves to its last task; a run whose bound
// stops it short says so.
TEST_F(TaskNetwork, ChainDeeperThanTheServerRecursionLimit)
{
    QStringList chain;
    for (int i = 1; i <= 1500; ++i) {
        chain << add(*db, kF1, QString("%1.").arg(i, 5, 10, QChar('0')), "tskpduration=8");
        if (i > 1)
            link(*db, kF1, chain[i - 1], kF1, chain[i - 2]);
    }
    const QDate monday(2030, 3, 4);
    auto sql = [](const QDate &d) { return d.toString("yyyy-MM-dd"); };
    {
        TaskNet::TRun run(*db, s, *calendars, day(1, 1));
        EXPECT_TRUE(run.recalcTskNet(task(kF1, chain[0], "00001.", 8), true, day(3, 4)));
        EXPECT_FALSE(run.report().cutShort);
    }
    // Task k begins k working days after the first: 1,499 = 299 weeks and 4 days.
    EXPECT_EQ(dates(chain[1000]), sql(monday.addDays(200 * 7)) + ".." + sql(monday.addDays(200 * 7)));
    EXPECT_EQ(dates(chain[1499]), sql(monday.addDays(299 * 7 + 4)) + ".." + sql(monday.addDays(299 * 7 + 4)));

    TaskNet::TRun bounded(*db, s, *calendars, day(1, 1));
    bounded.maxVisits = 600;
    bounded.recalcTskNet(task(kF1, chain[0], "00001.", 8), true, day(3, 11));
    EXPECT_TRUE(bounded.report().cutShort);
    EXPECT_EQ(dates(chain[599]), sql(monday.addDays(120 * 7 + 4)) + ".." + sql(monday.addDays(120 * 7 + 4)));
    EXPECT_EQ(dates(chain[1499]), sql(monday.addDays(299 * 7 + 4)) + ".." + sql(monday.addDays(299 * 7 + 4)));
}

// A chain of 100,000 followers, half of it in a second folder: every task moves, one working day after the one
// before, without a call per follower on the stack.
TEST_F(TaskNetwork, ChainOfAHundredThousandFollowers)
{
    setCalendar(kF2, kCal1);
    constexpr int kChain = 100000, kHalf = kChain / 2;
    auto id = [](int k) { return QString("C%1").arg(k, 19, 10, QChar('0')); };
    auto folderOf = [&](int k) { return k < kHalf ? kF1 : kF2; };
    QStringList tasks, links;
    auto flush = [&](bool last) {
        if (tasks.size() >= 2000 || (last && !tasks.isEmpty())) {
            ASSERT_TRUE(db->Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tsklevel,tskdeleted,"
                                 "tskstatusid,tskhaschildren,tsklastmodifyed,tsklmuid,tskpduration,tskpdurunitsid,"
                                 "tskpdurunitsmul,tskpdateb,tskpdatee) values " + tasks.join(',')));
            tasks.clear();
        }
        if (links.size() >= 2000 || (last && !links.isEmpty())) {
            ASSERT_TRUE(db->Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values " +
                                 links.join(',')));
            links.clear();
        }
    };
    for (int k = 0; k < kChain; ++k) {
        tasks << SqlText::sql(u"(0,%1,%2,%3,'c',1,0,%4,0,'20050101000000',0,8,1,1,'2030-01-07','2030-01-07')",
                              {folderOf(k), id(k), QString("%1.").arg(k % kHalf + 1, 5, 10, QChar('0')), kExecution});
        if (k > 0)
            links << SqlText::sql(u"(0,%1,%2,0,%3,%4,0)", {folderOf(k), id(k), folderOf(k - 1), id(k - 1)});
        flush(false);
    }
    flush(true);
    TaskNet::TRun run(*db, s, *calendars, day(1, 1));
    EXPECT_TRUE(run.recalcTskNet(task(kF1, id(0), "00001.", 8), true, day(3, 4)));
    EXPECT_FALSE(run.report().cutShort);
    EXPECT_TRUE(run.report().cycle.isEmpty());
    const QDate monday(2030, 3, 4);
    auto at = [&](int k) {
        const QString d = monday.addDays(k / 5 * 7 + k % 5).toString("yyyy-MM-dd");
        return d + ".." + d;
    };
    for (const int k : {1, kHalf - 1, kHalf, kChain - 1})
        EXPECT_EQ(dates(id(k)), at(k)) << "task " << k;
    EXPECT_EQ(db->QueryInt("select count(*) from task_tasks where tskname='c' and tskpdateb='2030-01-07'"), 0);
}

// A chain longer than the levels read by their keys goes on from whole folders: a follower in a second folder
// full of other tasks waits for a predecessor in a third folder that the chain never reaches, and a deleted
// task or link in a folder read whole moves nothing.
TEST_F(TaskNetwork, LongChainReadFromWholeFolders)
{
    const QString kF3 = "N0000000000000000003";
    ShellFixture::addFolder(*db, 0, kF3, "00001.00002.00003.");
    setCalendar(kF2, kCal1);
    QStringList chain;
    for (int i = 1; i <= 20; ++i) {
        chain << add(*db, kF1, QString("%1.").arg(i, 5, 10, QChar('0')), "tskpduration=8");
        if (i > 1)
            link(*db, kF1, chain[i - 1], kF1, chain[i - 2]);
    }
    for (int i = 2; i <= 11; ++i)
        add(*db, kF2, QString("%1.").arg(i, 5, 10, QChar('0')), "tskpdateb='2030-01-07', tskpdatee='2030-01-07'", "Other");
    const QString x = add(*db, kF2, "00001.", "tskpduration=8", "X");
    const QString y = add(*db, kF3, "00001.", "tskpdateb='2031-01-06', tskpdatee='2031-01-10'", "Y");
    const QString gone = add(*db, kF1, "00021.", "tskdeleted=1, tskpdateb='2030-01-07', tskpdatee='2030-01-07'", "Gone");
    const QString held = add(*db, kF1, "00022.", "tskpdateb='2030-01-07', tskpdatee='2030-01-07'", "Held");
    link(*db, kF2, x, kF1, chain[19]);
    link(*db, kF2, x, kF3, y);
    link(*db, kF1, gone, kF1, chain[19]);
    link(*db, kF1, held, kF1, chain[19], 1);
    TaskNet::TRun run(*db, s, *calendars, day(1, 1));
    EXPECT_TRUE(run.recalcTskNet(task(kF1, chain[0], "00001.", 8), true, day(3, 4)));
    EXPECT_EQ(dates(chain[19]), "2030-03-29..2030-03-29");
    EXPECT_EQ(dates(x), "2031-01-13..2031-01-13"); // the Monday after the predecessor in the third folder
    EXPECT_EQ(dates(y), "2031-01-06..2031-01-10");
    EXPECT_EQ(dates(gone), "2030-01-07..2030-01-07");
    EXPECT_EQ(dates(held), "2030-01-07..2030-01-07");
    EXPECT_EQ(db->QueryInt("select count(*) from task_tasks where tskname='Other' and tskpdateb='2030-01-07'"), 10);
}

// The date text a run writes: four digits of year, two of month and day, zeros in front.
TEST(TaskNetDates, ColumnText)
{
    const std::pair<QDate, const char *> cases[] = {
        {QDate(2030, 3, 4), "2030-03-04"}, {QDate(2031, 12, 31), "2031-12-31"}, {QDate(1, 1, 1), "0001-01-01"},
        {QDate(987, 10, 9), "0987-10-09"}, {QDate(9999, 12, 31), "9999-12-31"},
    };
    for (const auto &[date, text] : cases)
        EXPECT_EQ(TaskNet::sqlDate(TDateTime::fromDate(date)), text) << text;
}

TEST_F(TaskNetwork, FromTheEndAndHeldFollowers)
{
    const QString t = add(*db, kF1, "00001.", "tskpdateb='2030-03-01'", "T");
    const QString f = add(*db, kF1, "00002.", "tskpdateb='2030-01-07', tskpdatee='2030-01-08'", "F");
    const QString open = add(*db, kF1, "00003.", "", "Open");
    link(*db, kF1, f, kF1, t);
    link(*db, kF1, f, kF1, open);
    TaskNet::TRun run(*db, s, *calendars, day(1, 1));
    // Saturday: the end goes to Monday, the begin stays; F waits for the predecessor without an end.
    EXPECT_TRUE(run.recalcTskNet(task(kF1, t, "00001.", 8), false, day(3, 9)));
    EXPECT_EQ(dates(t), "2030-03-01..2030-03-11");
    EXPECT_EQ(dates(f), "2030-01-07..2030-01-08");
}

TEST_F(TaskNetwork, ExecutionBeforeTodayKeepsItsStatus)
{
    const QString t = add(*db, kF1, "00001.");
    alarm(t, 1);
    alarm(t, 2);
    TaskNet::TRun run(*db, s, *calendars, day(3, 6));
    EXPECT_FALSE(run.recalcTskNet(task(kF1, t, "00001.", 24), true, day(3, 4)));
    EXPECT_EQ(dates(t), "2030-03-04..2030-03-06");
    EXPECT_EQ(get(*db, t, "tskstatusid"), kExecution);
    EXPECT_EQ(liveAlarms(t, 1), 1);
    EXPECT_EQ(liveAlarms(t, 2), 0);
}

// More moved tasks than go a statement each: the automatic alarms of the staged tasks are dropped through the
// staging table, start and end or the end only, and those of a task left as it was by the other statements.
TEST_F(TaskNetwork, AlarmsOfManyMovedTasks)
{
    struct Case {
        const char *name;
        bool fromBegin;
        TDateTime date;
        const char *head;            // the first task's columns
        const char *headDates;       // its dates after the run
        int headStart, headEnd;      // its live start and end alarms after the run
    };
    const Case cases[] = {
        // From the end it already has: the first task keeps its row, and its end alarm goes.
        {"from the end", false, day(3, 11), "tskpdateb='2030-03-01', tskpdatee='2030-03-11'", "2030-03-01..2030-03-11", 1, 0},
        // From a begin before today to an end after it: the end alarm goes with the staged row.
        {"from the begin", true, day(3, 4), "tskpduration=24", "2030-03-04..2030-03-06", 1, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString path = QString("%1.").arg(++n * 20, 5, 10, QChar('0'));
        const QString head = add(*db, kF1, path, c.head);
        alarm(head, 1);
        alarm(head, 2);
        QStringList chain{head};
        for (int i = 1; i <= 10; ++i) {
            chain << add(*db, kF1, QString("%1.").arg(n * 20 + i, 5, 10, QChar('0')), "tskpduration=8");
            link(*db, kF1, chain[i], kF1, chain[i - 1]);
            for (int event = 0; event <= 2; ++event)
                alarm(chain[i], event);
        }
        TaskNet::TRun run(*db, s, *calendars, day(3, 6));
        run.recalcTskNet(task(kF1, head, path, c.fromBegin ? 24 : 8), c.fromBegin, c.date);
        EXPECT_EQ(dates(head), c.headDates) << c.name;
        EXPECT_EQ(liveAlarms(head, 1), c.headStart) << c.name;
        EXPECT_EQ(liveAlarms(head, 2), c.headEnd) << c.name;
        for (int i = 1; i <= 10; ++i) {
            EXPECT_EQ(get(*db, chain[i], "tskstatusid"), kAutoBegin) << c.name << i;
            EXPECT_EQ(liveAlarms(chain[i], 1) + liveAlarms(chain[i], 2), 0) << c.name << i;
            EXPECT_EQ(liveAlarms(chain[i], 0), 1) << c.name << i;
        }
    }
}

TEST_F(TaskNetwork, CyclesEndTheirBranch)
{
    // A before B before A.
    const QString a = add(*db, kF1, "00001.", "", "A");
    const QString b = add(*db, kF1, "00002.", "tskpduration=8", "B");
    link(*db, kF1, b, kF1, a);
    link(*db, kF1, a, kF1, b);
    TaskNet::TRun run(*db, s, *calendars, day(1, 1));
    EXPECT_TRUE(run.recalcTskNet(task(kF1, a, "00001.", 8), true, day(3, 4)));
    EXPECT_EQ(dates(a), "2030-03-04..2030-03-04");
    EXPECT_EQ(dates(b), "2030-03-05..2030-03-05");
    EXPECT_EQ(run.report().cycle, QStringList({kF1 + "/" + a, kF1 + "/" + b, kF1 + "/" + a}));
    EXPECT_EQ(TaskNet::taskNames(*db, run.report().cycle), QStringList({"A", "B", "A"}));

    // A parent that follows its own subtask.
    const QString p = add(*db, kF1, "00003.", "tskhaschildren=1", "P");
    const QString c = add(*db, kF1, "00003.00001.", "tskpduration=16", "C");
    link(*db, kF1, p, kF1, c);
    TaskNet::TRun run2(*db, s, *calendars, day(1, 1));
    EXPECT_TRUE(run2.recalcTskNet(task(kF1, p, "00003.", 0, 1), true, day(3, 4)));
    EXPECT_EQ(dates(c), "2030-03-04..2030-03-05");
    EXPECT_EQ(dates(p), "2030-03-04..2030-03-05");
    EXPECT_EQ(run2.report().cycle, QStringList({kF1 + "/" + p, kF1 + "/" + c, kF1 + "/" + p}));
}

// A cycle met partway down a chain long enough to be read from whole folders, whose first links are then read a
// second time: the cycle is reported from its first task, and each link counts once, so a run bound to exactly
// the visits of its tasks is not cut short.
TEST_F(TaskNetwork, CycleMetPartwayDownALongChain)
{
    QStringList chain;
    for (int i = 1; i <= 20; ++i) {
        chain << add(*db, kF1, QString("%1.").arg(i, 5, 10, QChar('0')), "tskpduration=8");
        if (i > 1)
            link(*db, kF1, chain[i - 1], kF1, chain[i - 2]);
    }
    const QString a = add(*db, kF2, "00001.", "tskpduration=16", "A");
    const QString b = add(*db, kF1, "00021.", "tskpduration=8, tskpdateb='2030-01-07', tskpdatee='2030-01-07'", "B");
    link(*db, kF2, a, kF1, chain[19]);
    link(*db, kF1, b, kF2, a);
    link(*db, kF2, a, kF1, b);
    TaskNet::TRun run(*db, s, *calendars, day(1, 1));
    run.maxVisits = 22;
    EXPECT_TRUE(run.recalcTskNet(task(kF1, chain[0], "00001.", 8), true, day(3, 4)));
    EXPECT_FALSE(run.report().cutShort);
    EXPECT_EQ(run.report().cycle, QStringList({kF2 + "/" + a, kF1 + "/" + b, kF2 + "/" + a}));
    EXPECT_EQ(dates(chain[19]), "2030-03-29..2030-03-29");
    EXPECT_EQ(dates(a), "2030-04-01..2030-04-02"); // Monday and Tuesday in its own folder's calendar
    EXPECT_EQ(dates(b), "2030-04-03..2030-04-03");
}

TEST_F(TaskNetwork, NoCountedEndAndNoWorkingDay)
{
    const QString p = add(*db, kF1, "00001.", "tskhaschildren=1, tskpdatee='2030-01-01'", "P");
    add(*db, kF1, "00001.00001.", "tskstatusid='" + kCancelled + "', tskpduration=8");
    const QString f = add(*db, kF1, "00002.", "tskpdateb='2030-01-07', tskpdatee='2030-01-08'");
    link(*db, kF1, f, kF1, p);
    TaskNet::TRun run(*db, s, *calendars, day(1, 1));
    EXPECT_TRUE(run.recalcTskNet(task(kF1, p, "00001.", 0, 1), true, day(3, 4)));
    // No counted subtask: the end is NULL and the follower stays; the begin roll-up of P then empties its begin.
    EXPECT_EQ(dates(p), "..");
    EXPECT_EQ(dates(f), "2030-01-07..2030-01-08");

    setCalendar(kF2, kNone);
    const QString t = add(*db, kF2, "00005.", "tskpdateb='2030-01-07', tskpdatee='2030-01-08'");
    TaskNet::TRun run2(*db, s, *calendars, day(1, 1));
    EXPECT_FALSE(run2.recalcTskNet(task(kF2, t, "00005.", 8), true, day(3, 4)));
    EXPECT_EQ(dates(t), "2030-01-07..2030-01-08");
    EXPECT_EQ(run2.report().refusal, WorkTime::Outcome::NoWorkingDay);
    EXPECT_EQ(run2.report().refusedTfid, kF2);
}

TEST_F(TaskNetwork, MainWindowTellsOfACycleOnce)
{
    const QString a = add(*db, kF1, "00001.", "", "A");
    const QString b = add(*db, kF1, "00002.", "", "B");
    link(*db, kF1, b, kF1, a);
    link(*db, kF1, a, kF1, b);
    auto w = MainWindowFixture::make(std::move(db));
    for (int n = 1400; n < 1560; ++n)
        w->LangStrings[n] = QString("L%1 %tasks%").arg(n);
    TestEnv::resetBoxes();
    w->RecalcTskNet(kF1, "00001.", a, true, day(3, 4), 8, 0, kExecution);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L1530 A -> B -> A");
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L1531 %tasks%");
}

TEST_F(TaskNetwork, CommitOfTypedDurations)
{
    struct Case {
        const char *text;
        int unit;
        double mul;
        const char *stored, *cost, *end;
    };
    // The task stored 1 hour; F1's calendar: 8 hours a day, 40 a week, 20 days a month; 100 an hour.
    const Case cases[] = {
        {"90 мин", duMinutes, 1.0 / 60, "90", "150", "2030-03-04"},
        {"12 час", duHours, 1, "12", "1200", "2030-03-05"},
        {"3 дн", duDays, 8, "3", "2400", "2030-03-06"},
        {"1,5 нед", duWeeks, 40, "1.5", "6000", "2030-03-13"},
        {"0,5 мес", duMonths, 160, "0.5", "8000", "2030-03-15"},
        {"0,1 год", duYears, 1920, "0.1", "19200", "2030-04-04"},
    };
    LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // The task's own rows written plainly by id, as the card's locked write does once its checks pass.
    const DurationCommit::TWriteRow write = [&](const QString &set, const QString &stamp, DurationCommit::TTaskRef &t) {
        return db->Exec(SqlText::sql(u"update task_tasks set %1, tsklastmodifyed=%2,tsklmuid=%3 where objgr=0 and "
                                     u"tskid=%4",
                                     {SqlText::raw(set), stamp, s.uid, t.tskid}));
    };
    for (const Case &c : cases) {
        const QString parent = add(*db, kF1, "00007.", "tskhaschildren=1");
        const QString id = add(*db, kF1, "00007.00001.", "tskpdateb='2030-03-04'");
        double value = 1, mul = 1;
        int unit = duHours;
        ASSERT_TRUE(DurationCommit::parseTyped(QString::fromUtf8(c.text),
                                               [&]() -> const TWorkCalendar & { return calendars->makeCurrent(kF1); },
                                               value, mul, unit))
            << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
        EXPECT_DOUBLE_EQ(mul, c.mul) << c.text;
        const DurationCommit::TTaskRef ref{kF1, id, "00007.00001.", 0, kExecution, day(3, 4), std::nullopt};
        const auto r = DurationCommit::commitPlanDuration(*db, s, *calendars, day(1, 1), ref, value, mul, unit, write);
        EXPECT_EQ(get(*db, id, "tskpduration"), c.stored) << c.text;
        EXPECT_EQ(get(*db, id, "tskpdurunitsid"), QString::number(c.unit)) << c.text;
        EXPECT_EQ(get(*db, id, "tskpcost"), c.cost) << c.text;
        EXPECT_EQ(get(*db, id, "tskpdatee"), c.end) << c.text;
        EXPECT_EQ(get(*db, id, "tsklmuid"), "3") << c.text;
        EXPECT_EQ(get(*db, parent, "tskpcost"), c.cost) << c.text;
        EXPECT_TRUE(r.changed) << c.text;
        EXPECT_FALSE(r.networkRan) << c.text;
        db->ExecSQL("update task_tasks set tskdeleted=1 where tskpath like '00007.%'");
    }
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // A calendar that recalculates runs the network; a fact duration changes no date.
    const QString q = add(*db, kF2, "00001.", "tskpdateb='2030-03-07'");
    const DurationCommit::TTaskRef ref{kF2, q, "00001.", 0, kExecution, day(3, 7), std::nullopt};
    auto r = DurationCommit::commitPlanDuration(*db, s, *calendars, day(1, 1), ref, 2, 8, duDays, write);
    EXPECT_TRUE(r.networkRan);
    EXPECT_EQ(dates(q), "2030-03-07..2030-03-10");
    r = DurationCommit::commitFactDuration(*db, s, *calendars, ref, 90, 1.0 / 60, duMinutes, write);
    EXPECT_FALSE(r.cost.has_value());
    EXPECT_EQ(get(*db, q, "tskfduration"), "90");
    EXPECT_EQ(dates(q), "2030-03-07..2030-03-10");
}

TEST_F(TaskNetwork, SubtreeUnitConversion)
{
    const QString p = add(*db, kF1, "00001.", "tskhaschildren=1, tskpduration=16, tskpdurunitsid=1, tskpdurunitsmul=1");
    const QString c = add(*db, kF1, "00001.00001.", "tskpduration=2, tskpdurunitsid=2, tskpdurunitsmul=8, "
                                                     "tskfduration=1, tskfdurunitsid=2, tskfdurunitsmul=8");
    const TWorkCalendar &cal = calendars->makeCurrent(kF1);
    ASSERT_TRUE(DurationCommit::convertSubtreeUnits(*db, 3, kF1, "00001.", duHours, DurationCommit::conversionHours(cal, duHours)));
    EXPECT_EQ(get(*db, c, "tskpduration"), "16");
    EXPECT_EQ(get(*db, c, "tskpdurunitsmul"), "1");
    EXPECT_EQ(get(*db, c, "tskfduration"), "8");
    ASSERT_TRUE(DurationCommit::convertSubtreeUnits(*db, 3, kF1, "00001.", duWeeks, DurationCommit::conversionHours(cal, duWeeks)));
    EXPECT_EQ(get(*db, c, "tskpduration"), "0.4");
    EXPECT_EQ(get(*db, c, "tskpdurunitsid"), "3");
    EXPECT_EQ(get(*db, c, "tskpdurunitsmul"), "40");
    EXPECT_EQ(get(*db, p, "tskpdurunitsid"), "1"); // parents are not touched
    EXPECT_EQ(DurationCommit::conversionHours(cal, duYears), 12 * 8 * 20);
}

// A chain's journal as a member's kill leaves it once the journal is whole, before the first row is written,
// handed to the start's repair spoilt: a piece cut, a piece lost, a piece corrupt, a bomb (a piece that unpacks
// to far more than its batch's count), a batch of tuples of another form. Each is refused whole and told: no row
// of the chain written, the journal set aside; the next chain writes its own journal again. The journal whole
// is finished.
TEST_F(TaskNetwork, AJournalNotWholeIsSetAsideUnrunToldAndTheNextChainIsRecorded)
{
    // 1,200 followers: two batches of staged rows.
    constexpr int kLength = 1200;
    QStringList chain;
    for (int i = 0; i < kLength; ++i) {
        chain << add(*db, kF1, QString("%1.").arg(i + 1, 5, 10, QChar('0')), "tskpduration=8");
        if (i > 0)
            link(*db, kF1, chain[i], kF1, chain[i - 1]);
    }
    const QString dated = "select count(*) from task_tasks where tfid='" + kF1 + "' and tskpdateb is not null";
    const QString chunks = QString("objgr=1000 and objid between %1 and %2")
                               .arg(RecordIds::kFlushChunksFirst)
                               .arg(RecordIds::kFlushChunksLast);
    const auto count = [&](const QString &where) { return db->QueryInt("select count(*) from task_properties where " + where); };
    const auto lastChunk = [&] {
        return db->QueryInt("select max(objid) from task_properties where " + chunks);
    };
    // Cut once the journal is whole: the member's first update is never sent.
    const auto cutAfterJournal = [&] {
        auto m = std::make_unique<DbSession>();
        m->DBUser = "root";
        m->DBName = db->DBName;
        ASSERT_TRUE(m->Open());
        const void *cut = m.get();
        bool dead = false;
        DbHooks::setStatementGate([&](const void *session, const QString &sql) {
            dead = dead || (session == cut && sql.startsWith("update "));
            return session != cut || !dead;
        });
        {
            TaskNet::TFolderCalendars cals(*m, CalendarResolve::Cache{text, cached}, holder);
            TaskNet::TRun run(*m, s, cals, day(3, 6));
            run.recalcTskNet(task(kF1, chain[0], "00001.", 8), true, day(3, 4));
        }
        DbHooks::setStatementGate({});
        m->Close();
    };
    const auto repack = [&](const std::function<QString(const QString &tuple)> &each) {
        const int id = lastChunk();
        bool ok = false;
        const QString tuples = TaskStore::JournalPacker::unpack(
            db->QueryString(QString("select s2 from task_properties where objgr=1000 and objid=%1").arg(id)), 1 << 24, &ok);
        ASSERT_TRUE(ok);
        QStringList out;
        for (const QString &t : tuples.split('\n', Qt::SkipEmptyParts))
            out << each(t);
        const QString packed = TaskStore::JournalPacker::pack(out.join(','));
        ASSERT_TRUE(db->Exec(SqlText::sql(u"update task_properties set s2=%1 where objgr=1000 and objid=%2", {packed, id})));
    };
    struct Case {
        const char *what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"a piece cut", [&] {
             ASSERT_TRUE(db->Exec(QString("update task_properties set s2=left(s2, char_length(s2) div 2) where "
                                          "objgr=1000 and objid=%1").arg(RecordIds::kFlushChunksFirst)));
         }},
        {"a piece lost", [&] {
             ASSERT_TRUE(db->Exec(QString("delete from task_properties where objgr=1000 and objid=%1").arg(lastChunk())));
         }},
        {"a piece corrupt", [&] {
             ASSERT_TRUE(db->Exec(QString("update task_properties set s2=concat(left(s2,40), if(substr(s2,41,1)='A','B','A'), "
                                          "substr(s2,42)) where objgr=1000 and objid=%1").arg(RecordIds::kFlushChunksFirst)));
         }},
        {"a bomb", [&] {
             // Eight megabytes of the batch's first tuple, in a piece of a few kilobytes.
             bool ok = false;
             const QString first = TaskStore::JournalPacker::unpack(
                 db->QueryString(QString("select s2 from task_properties where objgr=1000 and objid=%1").arg(lastChunk())),
                 1 << 24, &ok).section('\n', 0, 0);
             ASSERT_TRUE(ok && !first.isEmpty());
             QByteArray text;
             while (text.size() < (8 << 20))
                 text += first.toLatin1() + '\n';
             const QString bomb = QString::fromLatin1(qCompress(text, 9).toBase64());
             ASSERT_LT(bomb.size(), 60000);
             ASSERT_TRUE(db->Exec(SqlText::sql(u"update task_properties set s2=%1 where objgr=1000 and objid=%2",
                                               {bomb, lastChunk()})));
         }},
        {"tuples of another form", [&] { repack([](const QString &t) { return t.chopped(1) + ",NULL)"; }); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cutAfterJournal();
        // The next chain after a refused journal writes its own: recorded again.
        ASSERT_EQ(count(QString("objgr=1000 and objid=%1").arg(RecordIds::kFlush)), 1);
        ASSERT_GT(count(chunks), 1);
        ASSERT_EQ(db->QueryInt(dated), 0);
        c.spoil();
        RepairNotice::take();
        EXPECT_EQ(TaskStore::repairRecordedFlush(*db), 1);
        const QList<RepairNotice::Entry> told = RepairNotice::take();
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].what, RepairLines::kFollowerChain);
        EXPECT_EQ(told[0].outcome, RepairLines::kJournalSetAside);
        EXPECT_EQ(db->QueryInt(dated), 0);
        EXPECT_EQ(count(QString("objgr=1000 and (objid=%1 or %2)").arg(RecordIds::kFlush).arg(chunks)), 0);
        EXPECT_EQ(count(QString("objgr=1000 and objid=%1").arg(RecordIds::kFlushAsideRecord)), 1);
    }
    // Whole: finished, every follower dated.
    cutAfterJournal();
    RepairNotice::take();
    EXPECT_EQ(TaskStore::repairRecordedFlush(*db), 1);
    const QList<RepairNotice::Entry> told = RepairNotice::take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].completed);
    EXPECT_EQ(told[0].outcome, -1);
    EXPECT_EQ(db->QueryInt(dated), kLength);
}
