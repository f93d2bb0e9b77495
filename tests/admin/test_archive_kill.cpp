// Crash safety of an archive import: a helper process (this test program, run with a role) imports an archive
// into a database over a program folder of its own and is killed with SIGKILL at random moments of the run;
// the next helper over the same folder checks the tables as the start-up does and tells the state of the
// database: every table as before the import or every table as after it.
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

} // namespace
