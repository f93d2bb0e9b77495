// Crash safety of a synchronisation: a helper process (this test program, run with a role) synchronises two
// databases over a program folder of its own and is killed with SIGKILL at random moments of the run; the next
// helper over the same folder checks the tables as the start-up does and tells the state of both databases:
// each must be as before the run or as after it, the slave never ahead of the master, and each database holds
// the record of the run exactly when it is merged.
#include "DbSession.h"
#include "DbSync.h"
#include "DbTransfer.h"
#include "Dbsqlwork2unit.h"
#include "FolderFixture.h"
#include "TableCheck.h"
#include "TestEnv.h"
#include "KillDb.h"
#include "KillRounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using KillDb::say;
using KillDb::serverExec;

const char *const kRoleVar = "VANTREL_SYNC_KILL_ROLE";
const char *const kRoundVar = "VANTREL_SYNC_KILL_ROUND";
const char *const kCheckOnlyVar = "VANTREL_SYNC_KILL_CHECK_ONLY";
const char *const kRowsVar = "VANTREL_SYNC_KILL_ROWS";
const QString kStamp = QStringLiteral("20300101000000");
// Rows each side has that the other lacks (more for the large tables' copy back).
int rowCount() { return qEnvironmentVariableIsSet(kRowsVar) ? qEnvironmentVariableIntValue(kRowsVar) : 3000; }
const int kRows = rowCount();

int round() { return qEnvironmentVariableIntValue(kRoundVar); }
QString masterName(int r) { return QStringLiteral("killsyncm%1").arg(r); }
QString slaveName(int r) { return QStringLiteral("killsyncs%1").arg(r); }
PrivateConnection::Params embedded(const QString &db) { return {QString(), QStringLiteral("root"), QString(), db, 0}; }

bool newDatabase(const QString &name)
{
    return KillDb::newDatabase(name) != nullptr;
}

// kRows alarms of one side (tamsg the side's letter) and, for the slave, kRows objects new to the master.
bool addRows(PrivateConnection &c, char side)
{
    QStringList alarms, tasks;
    for (int i = 0; i < kRows; ++i) {
        const QString id = QStringLiteral("%1%2").arg(QLatin1Char(side)).arg(i, 19, 10, QLatin1Char('0'));
        alarms << QStringLiteral("(0,'%1',0,0,0,0,'%2','20240101000000',0)").arg(id).arg(QLatin1Char(side));
        if (side == 'S')
            tasks << QStringLiteral("(0,'F1','%1','%2.','00001.00002.00001.','s','20240101000000',0,1,'.')")
                         .arg(id)
                         .arg(i % 99999 + 1, 5, 10, QLatin1Char('0'));
    }
    for (qsizetype i = 0; i < alarms.size(); i += 500)
        if (!c.exec("insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tamsg,talastmodifyed,tadeleted) values " +
                    alarms.mid(i, 500).join(',')))
            return false;
    for (qsizetype i = 0; i < tasks.size(); i += 500)
        if (!c.exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklastmodifyed,tskdeleted,"
                    "tsklevel,tskrootpath) values " + tasks.mid(i, 500).join(',')))
            return false;
    return true;
}

int count(PrivateConnection &c, const QString &sql) { return int(c.queryInt(sql)); }

// The state of one pair after a kill: half (a database neither before nor after), ahead (the slave merged while
// the master is not), records (a database whose record of the run does not match its state), after (both
// merged), before (neither).
void sayState(int r)
{
    PrivateConnection m, s;
    if (!m.open(embedded(masterName(r))) || !s.open(embedded(slaveName(r)))) {
        say("state half=2 ahead=0 records=0 after=0 before=0");
        return;
    }
    const QString side = QStringLiteral("select count(*) from task_alarms where tamsg='%1'");
    const int masterS = count(m, side.arg('S')), masterM = count(m, side.arg('M'));
    const int slaveS = count(s, side.arg('S')), slaveM = count(s, side.arg('M'));
    const int masterObjects = count(m, "select count(*) from task_tasks where tskid like 'S%'");
    const int slaveObjects = count(s, "select count(*) from task_tasks where tskid like 'S%'");
    const bool masterBefore = masterS == 0 && masterObjects == 0 && masterM == kRows;
    const bool masterAfter = masterS == kRows && masterObjects == kRows && masterM == kRows;
    const bool slaveBefore = slaveM == 0 && slaveS == kRows && slaveObjects == kRows;
    const bool slaveAfter = slaveM == kRows && slaveS == kRows && slaveObjects == kRows;
    const QString record = QStringLiteral("select count(*) from task_properties where objgr=1000 and objid=") +
                           QString::number(DbSync::kLastRunRecord) + QStringLiteral(" and s1='") + kStamp + u'\'';
    const bool masterRecord = count(m, record) == 1, slaveRecord = count(s, record) == 1;
    const int half = (masterBefore || masterAfter ? 0 : 1) + (slaveBefore || slaveAfter ? 0 : 1);
    const int ahead = slaveAfter && !masterAfter ? 1 : 0;
    const int records = (masterRecord != masterAfter ? 1 : 0) + (slaveRecord != slaveAfter ? 1 : 0);
    say(QString("state half=%1 ahead=%2 records=%3 after=%4 before=%5 detail=%6/%7/%8/%9/%10/%11")
            .arg(half)
            .arg(ahead)
            .arg(records)
            .arg(masterAfter && slaveAfter ? 1 : 0)
            .arg(masterBefore && slaveBefore ? 1 : 0)
            .arg(masterS)
            .arg(masterM)
            .arg(masterObjects)
            .arg(slaveS)
            .arg(slaveM)
            .arg(slaveObjects));
}

// ---- the helper process ----

TEST(SyncKillHelper, Run)
{
    if (qEnvironmentVariableIsEmpty(kRoleVar))
        GTEST_SKIP() << "run by the kill test";
    auto server = KillDb::open("mysql");
    ASSERT_TRUE(server);
    if (round() > 0) {
        // What the start-up does after a run that did not stop.
        KillDb::checkTables(*server);
        sayState(round() - 1);
        serverExec("DROP DATABASE IF EXISTS " + masterName(round() - 1));
        serverExec("DROP DATABASE IF EXISTS " + slaveName(round() - 1));
    }
    if (qEnvironmentVariableIsSet(kCheckOnlyVar))
        return;
    ASSERT_TRUE(newDatabase(masterName(round())) && newDatabase(slaveName(round())));
    PrivateConnection m, s;
    ASSERT_TRUE(m.open(embedded(masterName(round()))) && s.open(embedded(slaveName(round()))));
    ASSERT_TRUE(m.exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflastmodifyed,tfdeleted,tflevel) "
                       "values (0,'F1','00001.00002.00001.','20051101000100000001','F1','20240101000000',0,3)"));
    ASSERT_TRUE(DbTransfer::copyDatabase(m, s).ok());
    ASSERT_TRUE(addRows(m, 'M') && addRows(s, 'S'));
    say("ready");
    QElapsedTimer t;
    t.start();
    qint64 swapAt = -1, copyAt = -1;
    DbSync::Progress progress;
    progress.phaseDone = [&](const DbSync::Counters &c) {
        if (c.phase == 1) {
            copyAt = t.elapsed();
            say("copying");
        }
    };
    DbSync::Hooks hooks;
    hooks.copy = [&](DbTransfer::Step step, const QString &) {
        if (step == DbTransfer::Step::BeforeSwap) {
            swapAt = t.elapsed();
            say("swapping");
        }
        return false;
    };
    const DbSync::Result r = DbSync::synchronize(m, s, kStamp, progress, hooks);
    say(QString("done ok=%1 took=%2 swap=%3 copy=%4 %5")
            .arg(r.ok() ? 1 : 0)
            .arg(t.elapsed())
            .arg(t.elapsed() - swapAt)
            .arg(swapAt - copyAt)
            .arg(r.describe()));
    for (;;)
        QThread::msleep(1000);
}

// ---- the test ----

TEST(SyncKillSafety, KilledAtRandomMomentsLeavesEachDatabaseBeforeOrAfterTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir().mkpath(dir.filePath("data")));
    QRandomGenerator random(20261217);
    int half = 0, ahead = 0, records = 0, after = 0, before = 0, took = 0, swap = 0;
    KillRounds k;
    k.start = [&dir](KillHelper &h, int n, bool checkOnly) {
        h.startHelper(dir.path(), "SyncKillHelper.Run",
                      {{kCheckOnlyVar, KillHelper::flag(checkOnly)}, {kRoleVar, QStringLiteral("sync")},
                       {kRoundVar, QString::number(n)}});
    };
    k.timed = [&](const KillHelper &h) {
        took = std::max(1, h.value("done", "took"));
        swap = std::max(1, h.value("done", "swap"));
    };
    k.aim = [&](KillHelper &h, int round) {
        if (round % 2) {
            // At any moment of the run.
            QThread::msleep(random.bounded(took + took / 5 + 1));
            return;
        }
        // Aimed at the end of the run: the master's merge kept, the slave's copy swapped in.
        ASSERT_TRUE(h.waitFor("swapping", 120000, 20)) << h.out.toStdString();
        QThread::msleep(random.bounded(2 * swap + 1));
    };
    k.checked = [&](const KillHelper &h, int round) {
        if (round == 1) {
            // The run left alone: it really changes both databases.
            ASSERT_EQ(h.value("state", "after"), 1) << h.line("state").toStdString();
            return;
        }
        half += h.value("state", "half");
        ahead += h.value("state", "ahead");
        records += h.value("state", "records");
        after += h.value("state", "after");
        before += h.value("state", "before");
    };
    k.run(dir.path(), 14);
    if (HasFatalFailure())
        return;
    std::printf("synchronisation: a run of %d ms (%d from the swap), kills %d (%d during the run), damaged tables %d, databases half "
                "done %d, slave ahead of the master %d, records not matching %d, pairs after %d, before %d\n",
                took, swap, k.kills, k.inside, k.damaged, half, ahead, records, after, before);
    EXPECT_GT(k.inside, 0);
    EXPECT_EQ(k.damaged, 0) << k.seen.join('\n').toStdString();
    EXPECT_EQ(half, 0) << k.seen.join('\n').toStdString();
    EXPECT_EQ(ahead, 0) << k.seen.join('\n').toStdString();
    EXPECT_EQ(records, 0) << k.seen.join('\n').toStdString();
}

// Tables large enough that the copy back fills their staging copies on the server with their keys turned off and
// built after: killed while it does, each database is still as before the run or as after it.
TEST(SyncKillSafety, KilledWhileLargeTablesAreCopiedBackLeavesEachDatabaseBeforeOrAfterTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir().mkpath(dir.filePath("data")));
    QRandomGenerator random(20261218);
    const QString rows = QString::number(12000);
    int half = 0, ahead = 0, records = 0, copy = 0;
    KillRounds k;
    k.start = [&](KillHelper &h, int n, bool checkOnly) {
        h.startHelper(dir.path(), "SyncKillHelper.Run",
                      {{kCheckOnlyVar, KillHelper::flag(checkOnly)}, {kRoleVar, QStringLiteral("sync")},
                       {kRoundVar, QString::number(n)}, {kRowsVar, rows}});
    };
    k.timed = [&](const KillHelper &h) { copy = std::max(1, h.value("done", "copy")); };
    k.aim = [&](KillHelper &h, int) {
        ASSERT_TRUE(h.waitFor("copying", 300000, 20)) << h.out.toStdString();
        QThread::msleep(random.bounded(copy + 1));
    };
    k.checked = [&](const KillHelper &h, int round) {
        if (round == 1) {
            ASSERT_EQ(h.value("state", "after"), 1) << h.line("state").toStdString();
            return;
        }
        half += h.value("state", "half");
        ahead += h.value("state", "ahead");
        records += h.value("state", "records");
    };
    k.run(dir.path(), 4);
    if (HasFatalFailure())
        return;
    std::printf("large copy back: %d ms, kills %d (%d during the run), damaged tables %d, half done %d, slave ahead %d, "
                "records not matching %d\n",
                copy, k.kills, k.inside, k.damaged, half, ahead, records);
    EXPECT_GT(k.inside, 0);
    EXPECT_EQ(k.damaged, 0) << k.seen.join('\n').toStdString();
    EXPECT_EQ(half, 0) << k.seen.join('\n').toStdString();
    EXPECT_EQ(ahead, 0) << k.seen.join('\n').toStdString();
    EXPECT_EQ(records, 0) << k.seen.join('\n').toStdString();
}

} // namespace
