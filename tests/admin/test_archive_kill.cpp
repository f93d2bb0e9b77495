// Crash safety of an archive import: a helper process (this test program, run with a role) imports an archive
// into a database over a program folder of its own and is killed with SIGKILL at random moments of the run;
// the next helper over the same folder checks the tables as the start-up does and tells the state of the
// database: every table as before the import or every table as after it.
#include "DbArchive.h"
#include "DbTransfer.h"
#include "KillDb.h"
#include "KillRounds.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

const char *const kRoleVar = "VANTREL_ARCHIVE_KILL_ROLE";
const char *const kRoundVar = "VANTREL_ARCHIVE_KILL_ROUND";
const char *const kCheckOnlyVar = "VANTREL_ARCHIVE_KILL_CHECK_ONLY";
const char *const kAimVar = "VANTREL_ARCHIVE_KILL_AIM";
// Rows before and after: two tables loaded side by side from pipes (alarms, and attributes with as many rows)
// and one staged by row statements (notes).
constexpr int kAlarmsBefore = 11000, kAlarmsAfter = 12000, kNotesBefore = 2500, kNotesAfter = 3000;

using KillDb::say;
using KillDb::serverExec;

int round() { return qEnvironmentVariableIntValue(kRoundVar); }
QString dbName(int r) { return QStringLiteral("killarchive%1").arg(r); }
PrivateConnection::Params embedded(const QString &db) { return {QString(), QStringLiteral("root"), QString(), db, 0}; }

bool newDatabase(const QString &name) { return KillDb::newDatabase(name) != nullptr; }

// The rows of one side: alarms, attributes and notes whose texts carry the side's letter.
bool fill(PrivateConnection &c, char side, int alarms, int notes)
{
    if (!c.exec("delete from task_alarms") || !c.exec("delete from task_notes") || !c.exec("delete from task_attributes"))
        return false;
    QStringList rows;
    auto flush = [&](const QString &head) {
        const bool ok = rows.isEmpty() || c.exec(head + rows.join(','));
        rows.clear();
        return ok;
    };
    for (int i = 0; i < alarms; ++i) {
        rows << QStringLiteral("(0,'%1',0,0,1,'%2')").arg(i, 20, 10, QLatin1Char('0')).arg(QLatin1Char(side));
        if (rows.size() == 500 && !flush("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) values "))
            return false;
    }
    if (!flush("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) values "))
        return false;
    for (int i = 0; i < alarms; ++i) {
        rows << QStringLiteral("(0,'%1',1,'a','%2')").arg(i, 20, 10, QLatin1Char('0')).arg(QLatin1Char(side));
        if (rows.size() == 500 && !flush("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname) values "))
            return false;
    }
    if (!flush("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname) values "))
        return false;
    for (int i = 0; i < notes; ++i) {
        rows << QStringLiteral("(0,'%1','%2')").arg(i, 20, 10, QLatin1Char('0')).arg(QString(QLatin1Char(side)).repeated(400));
        if (rows.size() == 500 && !flush("insert into task_notes (objgr,tskid,tsknotes) values "))
            return false;
    }
    return flush("insert into task_notes (objgr,tskid,tsknotes) values ");
}

// The state of the database of a round after a kill: half (neither before nor after), after, before.
void sayState(int r)
{
    PrivateConnection c;
    if (!c.open(embedded(dbName(r)))) {
        say("state half=1 after=0 before=0");
        return;
    }
    auto count = [&](const QString &sql) { return int(c.queryInt(sql)); };
    const int alarms = count("select count(*) from task_alarms");
    const int alarmsA = count("select count(*) from task_alarms where tamsg='A'");
    const int notes = count("select count(*) from task_notes");
    const int notesA = count("select count(*) from task_notes where tsknotes like 'A%'");
    const int attrs = count("select count(*) from task_attributes");
    const int attrsA = count("select count(*) from task_attributes where attrname='A'");
    const bool before = alarms == kAlarmsBefore && alarmsA == 0 && notes == kNotesBefore && notesA == 0 &&
                        attrs == kAlarmsBefore && attrsA == 0;
    const bool after = alarms == kAlarmsAfter && alarmsA == alarms && notes == kNotesAfter && notesA == notes &&
                       attrs == kAlarmsAfter && attrsA == attrs;
    say(QString("state half=%1 after=%2 before=%3 detail=%4/%5/%6/%7/%8/%9")
            .arg(before || after ? 0 : 1)
            .arg(after ? 1 : 0)
            .arg(before ? 1 : 0)
            .arg(alarms)
            .arg(alarmsA)
            .arg(notes)
            .arg(notesA)
            .arg(attrs)
            .arg(attrsA));
}

// ---- the helper process ----

TEST(ArchiveKillHelper, Run)
{
    if (qEnvironmentVariableIsEmpty(kRoleVar))
        GTEST_SKIP() << "run by the kill test";
    auto server = KillDb::open("mysql");
    ASSERT_TRUE(server);
    if (round() > 0) {
        // What the start-up does after a run that did not stop.
        KillDb::checkTables(*server);
        sayState(round() - 1);
        serverExec("DROP DATABASE IF EXISTS " + dbName(round() - 1));
    }
    if (qEnvironmentVariableIsSet(kCheckOnlyVar))
        return;
    ASSERT_TRUE(newDatabase(dbName(round())));
    PrivateConnection c;
    ASSERT_TRUE(c.open(embedded(dbName(round()))));
    const QString file = TestEnv::programDir() + QStringLiteral("/kill.dbz");
    ASSERT_TRUE(fill(c, 'A', kAlarmsAfter, kNotesAfter));
    ASSERT_TRUE(DbTransfer::exportArchive(c, file).ok());
    ASSERT_TRUE(fill(c, 'B', kAlarmsBefore, kNotesBefore));
    say("ready");
    QElapsedTimer t;
    t.start();
    const DbTransfer::Result r = DbTransfer::importArchive(c, file, {});
    say(QString("done ok=%1 took=%2 %3").arg(r.ok() ? 1 : 0).arg(t.elapsed()).arg(r.describe()));
    for (;;)
        QThread::msleep(1000);
}

// Killed at a chosen moment of the import: during the load of a large member into its empty staging copy,
// once a table is staged, or before the swap. It stops there and says "aim" for the kill.
TEST(ArchiveKillHelper, Aimed)
{
    const QString aim = qEnvironmentVariable(kAimVar);
    if (aim.isEmpty())
        GTEST_SKIP() << "run by the kill test";
    auto server = KillDb::open("mysql");
    ASSERT_TRUE(server);
    if (round() > 0) {
        KillDb::checkTables(*server);
        sayState(round() - 1);
        serverExec("DROP DATABASE IF EXISTS " + dbName(round() - 1));
    }
    if (qEnvironmentVariableIsSet(kCheckOnlyVar))
        return;
    ASSERT_TRUE(newDatabase(dbName(round())));
    PrivateConnection c;
    ASSERT_TRUE(c.open(embedded(dbName(round()))));
    const QString file = TestEnv::programDir() + QStringLiteral("/kill.dbz");
    ASSERT_TRUE(fill(c, 'A', kAlarmsAfter, kNotesAfter));
    ASSERT_TRUE(DbTransfer::exportArchive(c, file).ok());
    ASSERT_TRUE(fill(c, 'B', kAlarmsBefore, kNotesBefore));
    // One lane: the loads run on this thread, so that a stop in their progress stops the load itself.
    DbTransfer::setImportLanes(0);
    const auto stay = [] {
        say("aim");
        for (;;)
            QThread::msleep(1000);
    };
    const QString table = round() % 2 ? QStringLiteral("task_alarms") : QStringLiteral("task_attributes");
    DbTransfer::Progress progress;
    progress.rows = [&](int i, qint64 done) {
        if (aim == "load" && DbArchive::tables().value(i) == table && done >= kAlarmsAfter / 2 && done < kAlarmsAfter)
            stay();
    };
    const DbTransfer::FailHook fail = [&](DbTransfer::Step step, const QString &t) {
        if ((aim == "staged" && step == DbTransfer::Step::TableStaged && t == table) ||
            (aim == "swap" && step == DbTransfer::Step::BeforeSwap))
            stay();
        return false;
    };
    say("ready");
    const DbTransfer::Result r = DbTransfer::importArchive(c, file, {}, progress, fail);
    say(QString("done ok=%1 %2").arg(r.ok() ? 1 : 0).arg(r.describe()));
    for (;;)
        QThread::msleep(1000);
}

// ---- the test ----

TEST(ArchiveKillSafety, KilledAtRandomMomentsLeavesTheDatabaseBeforeOrAfterTheImport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir().mkpath(dir.filePath("data")));
    QRandomGenerator random(20261217);
    int half = 0, after = 0, before = 0, took = 0;
    KillRounds k;
    k.start = [&dir](KillHelper &h, int n, bool checkOnly) {
        h.startHelper(dir.path(), "ArchiveKillHelper.Run",
                      {{kCheckOnlyVar, KillHelper::flag(checkOnly)}, {kRoleVar, QStringLiteral("import")},
                       {kRoundVar, QString::number(n)}});
    };
    k.timed = [&took](const KillHelper &h) { took = std::max(1, h.value("done", "took")); };
    k.aim = [&](KillHelper &, int) { QThread::msleep(random.bounded(took + took / 5 + 1)); };
    k.checked = [&](const KillHelper &h, int round) {
        if (round == 1) {
            // The import left alone: it really replaces the rows.
            ASSERT_EQ(h.value("state", "after"), 1) << h.line("state").toStdString();
            return;
        }
        half += h.value("state", "half");
        after += h.value("state", "after");
        before += h.value("state", "before");
    };
    k.run(dir.path(), 10);
    if (HasFatalFailure())
        return;
    std::printf("archive import: a run of %d ms, kills %d (%d during the run), damaged tables %d, databases half done %d, "
                "after %d, before %d\n",
                took, k.kills, k.inside, k.damaged, half, after, before);
    EXPECT_GT(k.inside, 0);
    EXPECT_EQ(k.damaged, 0) << k.seen.join('\n').toStdString();
    EXPECT_EQ(half, 0) << k.seen.join('\n').toStdString();
}


// Kills aimed at the load of a large member into its empty staging copy (the engine's bulk load), at a staged
// table and before the swap: each leaves a data folder that starts, no damaged table, and the database before
// the import.
TEST(ArchiveKillSafety, AimedKillsAtStagingAndSwapLeaveAFolderThatStarts)
{
    for (const char *aim : {"load", "staged", "swap"}) {
        SCOPED_TRACE(aim);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid() && QDir().mkpath(dir.filePath("data")));
        constexpr int kRounds = 4;
        int kills = 0, starts = 0, half = 0, before = 0, damaged = 0;
        QStringList seen;
        for (int round = 0; round <= kRounds; ++round) {
            KillHelper h;
            h.startHelper(dir.path(), "ArchiveKillHelper.Aimed",
                          {{kCheckOnlyVar, KillHelper::flag(round == kRounds)}, {kAimVar, QString::fromLatin1(aim)},
                           {kRoundVar, QString::number(round)}});
            if (round > 0) {
                // The server started over what the kill left, or the helper ended without a state.
                const bool started = h.waitFor("state", 120000, 20);
                seen << QString("round %1: %2 %3 %4").arg(round).arg(h.line("check"), h.line("state"),
                                                                      started ? QString() : QString::fromStdString(h.ending()));
                if (!started) {
                    seen << QString::fromUtf8(h.p.readAllStandardError()).right(2000);
                    break;
                }
                ++starts;
                damaged += h.value("check", "damaged");
                half += h.value("state", "half");
                before += h.value("state", "before");
            }
            if (round == kRounds) {
                ASSERT_TRUE(h.p.waitForFinished(60000));
                break;
            }
            ASSERT_TRUE(h.waitFor("aim", 120000, 20)) << h.ending() << "\n" << h.out.toStdString();
            h.kill();
            ++kills;
        }
        std::printf("archive import, kills aimed at %s: %d, folders that started after them %d, damaged tables %d, "
                    "half done %d, before %d\n",
                    aim, kills, starts, damaged, half, before);
        EXPECT_EQ(kills, kRounds);
        EXPECT_EQ(starts, kills) << seen.join('\n').toStdString();
        EXPECT_EQ(damaged, 0) << seen.join('\n').toStdString();
        EXPECT_EQ(half, 0) << seen.join('\n').toStdString();
        EXPECT_EQ(before, kills) << seen.join('\n').toStdString();
    }
}

} // namespace
