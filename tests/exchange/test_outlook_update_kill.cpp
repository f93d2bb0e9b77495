// Crash safety of the update from an MS Outlook tasks file: a helper process (this test program, run with a
// role) updates 2,000 tasks over and over, each run from the file it did not take last and with rows of new
// tasks into a folder of its own, and is killed with SIGKILL at random moments; the next helper over the same
// program folder checks every table as the start-up does, runs the repair and counts what the kill broke:
// damaged tables, tasks not all from one file, runs whose new tasks are neither whole nor gone, finished runs
// lost, records left.
#include "BuiltinIds.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "ImportFolder.h"
#include "OutlookUpdate.h"
#include "SqlText.h"
#include "TableCheck.h"
#include "TreePaths.h"
#include "KillDb.h"
#include "KillHelper.h"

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
using KillDb::open;
using KillDb::serverExec;

using SqlText::sql;

const char *const kRoleVar = "VANTREL_OUTLOOK_KILL_ROLE";
const char *const kRoundVar = "VANTREL_OUTLOOK_KILL_ROUND";
const char *const kCheckOnlyVar = "VANTREL_OUTLOOK_KILL_CHECK_ONLY";
const QString kTfPath = "00001.00002.00003.", kTfid = "F0000000000000000003";
constexpr int kTasks = 2000, kNewRows = 50;

bool build(DbSession &s)
{
    if (!s.Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tfname,tflevel,tfdeleted) values (0,%1,%2,'Clients',3,0)",
                    {kTfid, kTfPath})))
        return false;
    QStringList rows;
    for (int i = 1; i <= kTasks; ++i)
        rows << sql(u"(0,%1,%2,%3,%4,%5,%6,'','R',0,0,1,1,'20050101000000',0,1,'.')",
                    {kTfid, QStringLiteral("T%1").arg(i, 19, 10, QLatin1Char('0')), TreePaths::segment(i), kTfPath,
                     QString::fromLatin1(BuiltinIds::kStatusAutoBegin), QStringLiteral("task %1").arg(i)});
    for (qsizetype i = 0; i < rows.size(); i += 500)
        if (!s.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskstatusid,tskname,tskcomment,"
                    "tskresultid,tskpcost,tskfcost,tskpdurunitsmul,tskfdurunitsmul,tsklastmodifyed,tskdeleted,tsklevel,"
                    "tskrootpath) values " + rows.mid(i, 500).join(',')))
            return false;
    return true;
}

// Every task with the costs of file k (1 or 2), and new rows.
OutlookCsv::Table file(int k)
{
    OutlookCsv::Table t;
    auto row = [&](const QString &subject) {
        OutlookCsv::Row r;
        r.values = QStringList(22, QString());
        r.values[0] = subject;
        r.values[12] = QStringLiteral("file %1").arg(k);
        r.values[19] = QStringLiteral("In Progress");
        r.values[20] = QStringLiteral("%1/%1").arg(k);
        t.rows.push_back(r);
    };
    for (int i = 1; i <= kTasks; ++i)
        row(QStringLiteral("%1. task %1 (3. Clients)").arg(i));
    for (int i = 1; i <= kNewRows; ++i)
        row(QStringLiteral("new %1").arg(i));
    return t;
}

int count(DbSession &db, const QString &statement) { return db.QueryInt(statement); }

// Tasks not all of one state (0 before the first run, else 1 or 2), run folders neither whole nor empty, whole
// run folders, live alarms or tasks of the run folders that are not whole, records.
void sayState(DbSession &db)
{
    const int states = count(db, sql(u"select count(distinct concat(tskpcost, '/', tskfcost, '/', tskcomment, '/', "
                                      u"tskstatusid)) from task_tasks where tfid=%1",
                                      {kTfid}));
    const int half = count(db, sql(u"select count(*) from (select tfid, count(*) n from task_tasks where tfid<>%1 "
                                   u"group by tfid) r where n<>%2",
                                   {kTfid, kNewRows}));
    const int whole = count(db, sql(u"select count(*) from (select tfid, count(*) n from task_tasks where tfid<>%1 "
                                    u"group by tfid) r where n=%2",
                                    {kTfid, kNewRows}));
    const int records = count(db, "select count(*) from task_properties where objgr=1000 and (objid=630 or "
                                  "(objid>=600000 and objid<610000))");
    // Folders made for a run, left live without a task.
    const int empty = count(db, sql(u"select count(*) from task_folders f where f.tfpath like %1 and "
                                    u"length(f.tfpath)=%2 and f.tfdeleted=0 and not exists (select 1 from task_tasks t "
                                    u"where t.objgr=f.objgr and t.tfid=f.tfid)",
                                    {kTfPath + '%', int(kTfPath.size()) + 6}));
    say(QString("state kinds=%1 half=%2 whole=%3 records=%4 empty=%5")
            .arg(states)
            .arg(half)
            .arg(whole)
            .arg(records)
            .arg(empty));
}

TEST(OutlookKillHelper, Run)
{
    if (qEnvironmentVariable(kRoleVar).isEmpty())
        GTEST_SKIP() << "run by the kill test";
    const int round = qEnvironmentVariableIntValue(kRoundVar);
    auto server = open("mysql");
    ASSERT_TRUE(server);
    const QString name = QString("killoutlook%1").arg(round), previous = QString("killoutlook%1").arg(round - 1);
    if (round > 0) {
        KillDb::checkTables(*server);
        KillDb::tellAndDrop(previous, [](DbSession &s) {
            OutlookUpdate::repairInterrupted(s);
            ImportFolder::repair(s, true);
            sayState(s);
        });
    }
    if (qEnvironmentVariableIsSet(kCheckOnlyVar))
        return;
    auto s = KillDb::newDatabase(name);
    ASSERT_TRUE(s && build(*s) && FolderFixture::settle(*s));
    OutlookImport::Options o;
    o.words.inProgress = QStringLiteral("In Progress");
    o.catalogs.statusAutoBegin = QLatin1String(BuiltinIds::kStatusAutoBegin);
    o.catalogs.statusExecution = QLatin1String(BuiltinIds::kGroupStatuses[0].execution);
    const OutlookCsv::Table files[] = {file(1), file(2)};
    say("ready");
    for (int n = 1;; ++n) {
        // The run's folder, marked and made as the command makes it.
        const QDateTime now = QDateTime::currentDateTime();
        ImportFolder::begin(*s, 0, kTfid, now);
        const FolderEdit::AddResult made =
            FolderEdit::addSubfolder(*s, 0, kTfid, {"20051101000100000001", QString(), "u"}, now);
        ImportFolder::name(*s, made.id);
        OutlookImport::Target to;
        to.tfid = made.id;
        to.tfpath = made.path;
        to.defaults = {QString(), "T", "P", "S", "R", "N"};
        FolderFixture::addFolder(*s, 0, to.tfpath, 0, to.tfid); // new tasks go only into a live folder
        o.makeId = [n](int i) { return QStringLiteral("R%1").arg(n * 1000 + i, 19, 10, QLatin1Char('0')); };
        const OutlookUpdate::Summary r = OutlookUpdate::update(*s, files[(n - 1) % 2], to, o, [](const QString &, const QString &, const std::vector<OutlookUpdate::Field> &, const OutlookUpdate::Dates &) {
            return OutlookUpdate::Answer::YesToAll;
        });
        ImportFolder::end(*s);
        if (n == 1)
            say(QString("changed %1").arg(count(*s, sql(u"select count(*) from task_tasks where tfid=%1 and tskpcost=1",
                                                         {kTfid}))));
        say(QString("done %1 %2").arg(n).arg(r.updated));
    }
}

struct Helper : KillHelper {
    void start(const QString &dir, int round, bool checkOnly)
    {
        startHelper(dir, "OutlookKillHelper.Run",
                    {{kCheckOnlyVar, flag(checkOnly)}, {kRoleVar, QStringLiteral("outlook")}, {kRoundVar, QString::number(round)}});
    }
    // The number of the last run that ended before the kill.
    int lastDone() const
    {
        const QStringList lines = QString::fromUtf8(out).split('\n');
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith(QLatin1String("done ")))
                return lines[i].section(' ', 1, 1).toInt();
        return 0;
    }
};

TEST(OutlookKillSafety, KilledAtRandomMomentsLeavesEachRunBeforeOrAfter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir().mkpath(dir.filePath("data")));
    QRandomGenerator random(20261217);
    constexpr int kRounds = 8;
    int kills = 0, damaged = 0, mixed = 0, half = 0, lost = 0, records = 0, runs = 0, finished = 0, empty = 0;
    int done = 0;
    for (int round = 0; round <= kRounds; ++round) {
        Helper h;
        h.start(dir.path(), round, round == kRounds);
        if (round > 0) {
            ASSERT_TRUE(h.waitFor("state")) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
            damaged += h.value("check", "damaged");
            mixed += h.value("state", "kinds") > 1;
            half += h.value("state", "half");
            const int whole = h.value("state", "whole");
            runs += whole;
            lost += std::max(0, done - whole);
            records += h.value("state", "records");
            empty += h.value("state", "empty");
        }
        if (round == kRounds) {
            ASSERT_TRUE(h.p.waitForFinished(60000));
            break;
        }
        ASSERT_TRUE(h.waitFor("ready")) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
        if (round == 0) {
            // The operation really changes rows before any kill is counted.
            ASSERT_TRUE(h.waitFor("changed")) << h.out.toStdString();
            const QByteArray &o = h.out;
            const qsizetype at = o.indexOf("changed ");
            EXPECT_EQ(o.mid(at + 8, o.indexOf('\n', at) - at - 8).toInt(), kTasks);
        }
        QThread::msleep(random.bounded(20, 1500));
        h.kill();
        ++kills;
        done = h.lastDone();
        finished += done;
    }
    std::printf("outlook update: kills %d, damaged tables %d, runs finished %d, new-task folders whole %d, rounds with "
                "tasks of two files %d, new-task folders half written %d, finished runs lost %d, records left %d, "
                "empty run folders %d\n",
                kills, damaged, finished, runs, mixed, half, lost, records, empty);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(half, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(empty, 0);
    EXPECT_GT(finished, 0);
}

} // namespace
