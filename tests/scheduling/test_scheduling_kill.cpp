// Crash safety of the scheduling writes: a helper process (this test program, run with a role) recalculates
// follower chains, or shifts subtrees with the roll-up of their parents, over a program folder of its own and is
// killed with SIGKILL; the next helper over the same folder checks the tables as the start-up does, runs the
// start-up's repairs and counts what the kill broke: damaged tables, lost rows, chains or subtrees half moved.
#include "BuiltinIds.h"
#include "ClientConnect.h"
#include "DateShift.h"
#include "DbSession.h"
#include "KillDb.h"
#include "FolderFixture.h"
#include "KillHelper.h"
#include "RepairLines.h"
#include "RepairNotice.h"
#include "RollUp.h"
#include "SqlText.h"
#include "TaskNet.h"
#include "TaskStore.h"
#include "TestEnv.h"
#include "WorkCalendar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <mysql.h>
#include <thread>

namespace {

using KillDb::say;
using SqlText::sql;

const char *const kRoleVar = "VANTREL_SCHED_KILL_ROLE";
const char *const kRoundVar = "VANTREL_SCHED_KILL_ROUND";
const char *const kCheckOnlyVar = "VANTREL_SCHED_KILL_CHECK_ONLY";
const char *const kTagVar = "VANTREL_SCHED_KILL_TAG"; // names the network databases of one test
const QString kFolder = "KS000000000000000001";
const QString kExec = QLatin1String(BuiltinIds::kGroupStatuses[0].execution);
const QString kAutoBegin = QLatin1String(BuiltinIds::kStatusAutoBegin);

// Chains: each of kParents parents with kChildren children, every child following the one before it.
constexpr int kChains = 8, kParents = 20, kChildren = 100, kLeaves = kParents * kChildren;
// Subtrees of the shift: ten children a parent.
constexpr int kSubtrees = 10, kSubtreeSize = 3000;

QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }
QString leafId(int chain, int i) { return QString("C%1L%2").arg(chain, 2, 10, QChar('0')).arg(i, 16, 10, QChar('0')); }
QString leafPath(int chain, int i) { return seg((chain - 1) * kParents + i / kChildren + 1) + seg(i % kChildren + 1); }
int count(DbSession &db, const QString &statement) { return db.QueryInt(statement); }

bool insertAll(DbSession &db, const char *head, const QStringList &rows)
{
    bool ok = true;
    for (qsizetype i = 0; i < rows.size(); i += 1000)
        ok = db.Exec(QLatin1String(head) + rows.mid(i, 1000).join(',')) && ok;
    return ok;
}

QString taskRow(const QString &id, const QString &path, const QString &name, bool parent, const char *dates)
{
    return sql(u"(0,%1,%2,%3,%4,%5,0,%6,%7,'20050101000000',0,8,1,1,0,1,1,0,0,%8)",
               {kFolder, id, path, name, int(path.size() / 6), kExec, parent ? 1 : 0, SqlText::raw(dates)});
}
const char *const kTaskHead = "insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tsklevel,tskdeleted,tskstatusid,"
                              "tskhaschildren,tsklastmodifyed,tsklmuid,tskpduration,tskpdurunitsid,tskpdurunitsmul,"
                              "tskfduration,tskfdurunitsid,tskfdurunitsmul,tskpcost,tskfcost,tskpdateb,tskpdatee) values ";

// A database of the embedded server, or of the test network server (net).
std::unique_ptr<DbSession> newDatabase(const QString &name, bool net)
{
    std::unique_ptr<DbSession> s;
    if (!net) {
        s = KillDb::newDatabase(name);
    } else if (auto server = TestEnv::networkSession("mysql")) {
        server->Exec("DROP DATABASE IF EXISTS " + name);
        server->Exec("CREATE DATABASE " + name + " DEFAULT CHARACTER SET utf8mb4");
        s = TestEnv::networkSession(name);
        if (s && !FolderFixture::loadSchema(*s))
            s.reset();
    }
    if (s && !s->Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflevel,tfdeleted,tflastmodifyed) "
                          u"values (0,%1,'00001.00002.00001.','20051101000100000001','f',3,0,'20050101000000')",
                          {kFolder})))
        return nullptr;
    return s;
}

// Every chain's tasks in execution without dates, each child with a live start and end alarm.
bool addChains(DbSession &db)
{
    QStringList tasks, links, alarms;
    for (int c = 1; c <= kChains; ++c) {
        const QString name = QString("C%1").arg(c);
        for (int p = 0; p < kParents; ++p)
            tasks << taskRow(QString("C%1P%2").arg(c, 2, 10, QChar('0')).arg(p, 16, 10, QChar('0')),
                             seg((c - 1) * kParents + p + 1), name + "P", true, "NULL,NULL");
        for (int i = 0; i < kLeaves; ++i) {
            tasks << taskRow(leafId(c, i), leafPath(c, i), name, false, "NULL,NULL");
            if (i > 0)
                links << sql(u"(0,%1,%2,0,%1,%3,'20050101000000',0)", {kFolder, leafId(c, i), leafId(c, i - 1)});
            for (int event = 1; event <= 2; ++event)
                alarms << sql(u"(0,%1,0,0,%2,%3,0)", {leafId(c, i), event, event});
        }
    }
    return insertAll(db, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted) values ",
                     links) &&
           insertAll(db, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadeleted) values ", alarms) &&
           insertAll(db, kTaskHead, tasks);
}

// The chain's first child gets a plan begin: every child moves after the one before, into auto start without
// its start and end alarms, and the parents roll up.
void recalcChain(DbSession &db, int chain)
{
    QString text, cached;
    TWorkCalendar holder;
    TaskNet::TFolderCalendars calendars(db, {text, cached}, holder);
    RollUp::TSettings s;
    s.objgr = 0;
    s.uid = 1;
    TaskNet::TRun run(db, s, calendars, TDateTime::fromDate(QDate(2030, 1, 1)));
    run.recalcTskNet({kFolder, leafId(chain, 0), leafPath(chain, 0), 8, 0, kExec}, true,
                     TDateTime::fromDate(QDate(2030, 3, 4)));
}

// Chains neither as before (no dates, in execution, alarms live) nor wholly moved; live tasks; records left.
void sayChainState(DbSession &db)
{
    int half = 0, moved = 0;
    for (int c = 1; c <= kChains; ++c) {
        const QString leaves = QString("from task_tasks where tskdeleted=0 and tskname='C%1'").arg(c);
        const int dated = count(db, "select count(*) " + leaves + " and tskpdateb is not null");
        const int started = count(db, sql(u"select count(*) %1 and tskstatusid=%2", {SqlText::raw(leaves), kAutoBegin}));
        const int alarms = count(db, "select count(*) from task_alarms where tadeleted=0 and taevent in (1,2) and tskid "
                                     "in (select tskid " + leaves + ")");
        const int parents = count(db, QString("select count(*) from task_tasks where tskdeleted=0 and tskname='C%1P' "
                                              "and tskpdateb is not null").arg(c));
        if (dated == kLeaves && started == kLeaves && alarms == 0 && parents == kParents)
            ++moved;
        else if (!(dated == 0 && started == 0 && alarms == 2 * kLeaves && parents == 0))
            ++half;
    }
    say(QString("state half=%1 moved=%2 live=%3 records=%4")
            .arg(half)
            .arg(moved)
            .arg(count(db, "select count(*) from task_tasks where tskdeleted=0"))
            .arg(count(db, "select count(*) from task_properties where objgr=1000 and objid=700")));
}

// Subtrees 1..kSubtrees at level 1, every row on the same plan dates and every leaf with an alarm.
bool addSubtrees(DbSession &db)
{
    QStringList tasks, alarms;
    for (int k = 1; k <= kSubtrees; ++k) {
        QStringList paths{seg(k)};
        for (int i = 0; i < kSubtreeSize; ++i) {
            if (i > 0)
                paths << paths[(i - 1) / 10] + seg((i - 1) % 10 + 1);
            const QString id = QString("S%1N%2").arg(k, 4, 10, QChar('0')).arg(i, 14, 10, QChar('0'));
            const bool parent = 10 * i + 1 < kSubtreeSize;
            tasks << taskRow(id, paths[i], QString("S%1").arg(k), parent, "'2024-03-04','2024-03-06'");
            if (!parent)
                alarms << sql(u"(0,%1,0,1,1,0,'2024-03-05')", {id});
        }
    }
    return insertAll(db, "insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted,tadate) values ", alarms) &&
           insertAll(db, kTaskHead, tasks);
}

void shift(DbSession &db, const TWorkCalendar &cal, int k)
{
    RollUp::TSettings s;
    s.objgr = 0;
    s.uid = 1;
    DateShift::shiftSubtree(db, cal, 0, kFolder, seg(k), 3, 1, "20240305000000", [&](const DateShift::Written &w) {
        say(QString("rollup %1").arg(k));
        DateShift::rollUpWritten(db, s, kFolder, seg(k), w);
    });
}

// Subtrees whose rows, parents included, or whose alarms do not all share one date; journal rows left.
void sayShiftState(DbSession &db)
{
    int half = 0, moved = 0;
    for (int k = 1; k <= kSubtrees; ++k) {
        const QString rows = QString("from task_tasks where tskdeleted=0 and tskname='S%1'").arg(k);
        moved += count(db, "select count(*) " + rows + " and tskpdateb<>'2024-03-04'") > 0 ? 1 : 0;
        if (count(db, "select count(distinct tskpdateb) " + rows) != 1 ||
            count(db, "select count(distinct tskpdatee) " + rows) != 1 ||
            count(db, "select count(distinct tadate) from task_alarms where tskid in (select tskid " + rows + ")") != 1)
            ++half;
    }
    say(QString("state half=%1 moved=%2 live=%3 records=%4")
            .arg(half)
            .arg(moved)
            .arg(count(db, "select count(*) from task_tasks where tskdeleted=0"))
            .arg(count(db, "select count(*) from task_properties where objgr=1000 and objid>=400000")));
}

// Says "writing <run>" once the run's rows go from the stage into the table, the moment the chain's kills aim at:
// a connection of its own watches the server's statements.
struct WriteWatch {
    explicit WriteWatch(bool net) : net(net) {}
    const bool net;
    std::atomic<int> run{0};
    std::atomic<bool> stop{false};
    std::thread thread{[this] {
        mysql_thread_init();
        MYSQL *c = net ? ClientConnect::openHere(QStringLiteral("127.0.0.1"), TestEnv::networkUser(),
                                                 TestEnv::networkPassword(), TestEnv::networkPort())
                       : ClientConnect::openHere(QString(), QStringLiteral("root"), QString());
        for (int said = 0; c && !stop;) {
            const int r = run;
            if (r > said && mysql_query(c, "select count(*) from information_schema.processlist where info like "
                                           "'update task_tasks %join vantrel_task_stage %' or info like "
                                           "'update vantrel_task_stage straight_join task_alarms %'") == 0) {
                MYSQL_RES *res = mysql_store_result(c);
                MYSQL_ROW row = res ? mysql_fetch_row(res) : nullptr;
                const bool seen = row && row[0] && row[0][0] != '0';
                if (res)
                    mysql_free_result(res);
                if (seen) {
                    say(QString("writing %1").arg(r));
                    said = r;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (c)
            mysql_close(c);
        mysql_thread_end();
    }};
    ~WriteWatch()
    {
        stop = true;
        thread.join();
    }
};

// ---- the helper process ----

TEST(SchedulingKillHelper, Run)
{
    const QString role = qEnvironmentVariable(kRoleVar);
    if (role.isEmpty())
        GTEST_SKIP() << "run by the kill tests";
    const int round = qEnvironmentVariableIntValue(kRoundVar);
    // On the network server a killed client's writes stay and no table check runs: the repair alone mends.
    const bool net = role.endsWith("net");
    const bool chain = role.startsWith("chain");
    const auto dbName = [&](int r) {
        return net ? QString("vantrel_k%1_%2_%3").arg(role, qEnvironmentVariable(kTagVar)).arg(r)
                   : QString("kill%1%2").arg(role).arg(r);
    };
    const QString name = dbName(round);
    if (round > 0) {
        const auto tell = [&](DbSession &s) {
            // The start-up's repairs of these writes, and what it tells the user of them.
            RepairNotice::take();
            say(QString("left journal=%1 record=%2")
                    .arg(count(s, "select count(*) from task_properties where objgr=1000 and objid>=400000"))
                    .arg(count(s, "select count(*) from task_properties where objgr=1000 and objid=700")));
            const int repaired = DateShift::repairInterruptedShifts(s) + TaskStore::repairRecordedFlush(s);
            int told = 0;
            for (const RepairNotice::Entry &e : RepairNotice::take())
                told += e.what == (chain ? RepairLines::kFollowerChain : RepairLines::kDateShift) ? 1 : 0;
            say(QString("repairs done=%1 told=%2").arg(repaired).arg(told));
            chain ? sayChainState(s) : sayShiftState(s);
        };
        if (net) {
            auto server = TestEnv::networkSession("mysql");
            ASSERT_TRUE(server);
            say("check damaged=0");
            if (auto s = TestEnv::networkSession(dbName(round - 1)))
                tell(*s);
            server->Exec("DROP DATABASE IF EXISTS " + dbName(round - 1));
        } else {
            auto server = KillDb::open("mysql");
            ASSERT_TRUE(server);
            KillDb::checkTables(*server);
            KillDb::tellAndDrop(dbName(round - 1), tell);
        }
    }
    if (qEnvironmentVariableIsSet(kCheckOnlyVar))
        return;
    auto s = newDatabase(name, net);
    ASSERT_TRUE(s);
    QElapsedTimer t;
    if (chain) {
        ASSERT_TRUE(addChains(*s));
        say(QString("committed %1").arg(count(*s, "select count(*) from task_tasks where tskdeleted=0")));
        // The first chain before the kill: the run really moves its rows, its alarms and its parents.
        t.start();
        recalcChain(*s, 1);
        say(QString("took ms=%1").arg(t.elapsed()));
        say(QString("changed rows=%1")
                .arg(count(*s, "select count(*) from task_tasks where tskname like 'C1%' and tskpdateb is not null") +
                     count(*s, "select count(*) from task_alarms where tadeleted=1")));
        say("ready");
        WriteWatch watch(net);
        for (int c = 2; c <= kChains; ++c) {
            say(QString("run %1").arg(c));
            watch.run = c;
            recalcChain(*s, c);
            say(QString("done %1").arg(c));
        }
    } else {
        ASSERT_TRUE(addSubtrees(*s));
        say(QString("committed %1").arg(count(*s, "select count(*) from task_tasks where tskdeleted=0")));
        TWorkCalendar cal;
        ASSERT_TRUE(cal.ParseCalendar());
        // The first shift before the kill: it really moves the leaves and, by the roll-up, their parents.
        t.start();
        shift(*s, cal, 1);
        say(QString("took ms=%1").arg(t.elapsed()));
        say(QString("changed rows=%1")
                .arg(count(*s, "select count(*) from task_tasks where tskname='S1' and tskhaschildren=1 and "
                               "tskpdateb<>'2024-03-04'")));
        say("ready");
        for (int k = 2; k <= kSubtrees; ++k) {
            say(QString("run %1").arg(k));
            shift(*s, cal, k);
            say(QString("done %1").arg(k));
        }
    }
    say("all done");
    for (;;)
        QThread::msleep(1000);
}

// ---- the tests ----

struct KillCase {
    const char *role;
    int rounds;
    int runs;          // the runs after the first, one of which each kill aims at
    const char *aim;   // the line of that run the kill waits for
    int from, span;    // then the wait, in hundredths of the first run's time: from, and up to span more
};

class SchedulingKill : public ::testing::TestWithParam<KillCase> {};

TEST_P(SchedulingKill, KilledDuringItsWritesLeavesEveryRunBeforeOrAfter)
{
    const KillCase c = GetParam();
    if (QString(c.role).endsWith("net") && !TestEnv::networkSession("mysql")) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no network server on port " << TestEnv::networkPort();
        GTEST_SKIP() << "no network server";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir().mkpath(dir.filePath("data")));
    QRandomGenerator random(20261217 + c.rounds);
    int kills = 0, inside = 0, damaged = 0, half = 0, lost = 0, records = 0, repaired = 0, told = 0, committed = -1;
    QStringList seen;
    for (int round = 0; round <= c.rounds; ++round) {
        KillHelper h;
        h.startHelper(dir.path(), "SchedulingKillHelper.Run",
                      {{kCheckOnlyVar, KillHelper::flag(round == c.rounds)},
                       {kRoleVar, QString::fromLatin1(c.role)},
                       {kTagVar, QString::number(QCoreApplication::applicationPid())},
                       {kRoundVar, QString::number(round)}});
        if (round > 0) {
            ASSERT_TRUE(h.waitFor("state", 120000)) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
            damaged += h.value("check", "damaged");
            half += h.value("state", "half");
            lost += std::max(0, committed - h.value("state", "live"));
            records += h.value("state", "records");
            repaired += h.value("repairs", "done");
            told += h.value("repairs", "told");
            seen << QString("round %1: %2 | %3 | %4").arg(round).arg(h.line("left"), h.line("repairs"), h.line("state"));
        }
        if (round == c.rounds) {
            ASSERT_TRUE(h.p.waitForFinished(60000));
            break;
        }
        ASSERT_TRUE(h.waitFor("ready", 120000)) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
        ASSERT_GT(h.value("changed", "rows"), 0) << c.role << " changed nothing before the kill";
        committed = h.line("committed ").mid(10).toInt();
        // Aimed at one run: the chain's as its staged rows go into the table, the shift's after its locked
        // write, as the roll-up of the parents begins.
        const int took = std::max(4, h.value("took", "ms"));
        // A write the watch did not catch passes the aim on to the next run; after the last one the kill comes
        // when it would have.
        int target = 2 + int(random.bounded(c.runs));
        QElapsedTimer waited;
        waited.start();
        while (!h.has(QString(c.aim).arg(target).toLatin1()) && waited.elapsed() < 120000) {
            if (h.has(QString("done %1").arg(target).toLatin1()) && target < c.runs + 1)
                ++target;
            else if (h.has("all done"))
                break;
            h.waitFor(QString(c.aim).arg(target).toLatin1(), 20, 2);
        }
        ASSERT_LT(waited.elapsed(), 120000) << h.out.toStdString();
        const int delay = took * c.from / 100 + int(random.bounded(std::max(1, took * c.span / 100)));
        seen << QString("round %1: run %2 killed after %3 ms of %4").arg(round).arg(target).arg(delay).arg(took);
        QThread::msleep(delay);
        h.kill();
        ++kills;
        if (!h.has(QString("done %1").arg(target).toLatin1()))
            ++inside;
    }
    std::printf("%s: kills %d (%d inside the run aimed at), damaged tables %d, rows lost %d, runs half done %d, "
                "records left %d, repairs %d, told %d\n",
                c.role, kills, inside, damaged, lost, half, records, repaired, told);
    EXPECT_EQ(damaged, 0) << seen.join('\n').toStdString();
    EXPECT_EQ(lost, 0) << seen.join('\n').toStdString();
    EXPECT_EQ(half, 0) << seen.join('\n').toStdString();
    EXPECT_EQ(records, 0);
    EXPECT_EQ(told, repaired) << seen.join('\n').toStdString();
    EXPECT_GT(inside, 0);
    // On the network server some kills landed inside the writes: the repairs had work to do. (The embedded
    // server undoes a locked run cut short by itself.)
    if (QString(c.role).endsWith("net"))
        EXPECT_GT(repaired, 0) << seen.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Writes, SchedulingKill,
                         ::testing::Values(KillCase{"chain", 10, kChains - 1, "writing %1", 0, 2},
                                           KillCase{"chainnet", 10, kChains - 1, "writing %1", 0, 2},
                                           KillCase{"shift", 10, kSubtrees - 1, "rollup %1", 0, 6}),
                         [](const auto &info) { return std::string(info.param.role); });

} // namespace
