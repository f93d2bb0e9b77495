// Crash safety of the project start: a helper process (this test program, run with a role) starts projects
// from a template over a program folder of its own and is killed with SIGKILL at random moments; the next
// helper over the same folder checks the tables as the start-up does, runs the repair and counts what the kill
// broke: damaged tables, projects neither whole nor gone, live copies without their rows, records left.
#include "BuiltinIds.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "FolderFixture.h"
#include "ProjectStart.h"
#include "SqlText.h"
#include "TableCheck.h"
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

// The helper test skips itself while this variable is empty, so a plain run of the whole program
// never enters its endless loop.
const char *const kRoleVar = "VANTREL_PROJECT_KILL_ROLE";
const char *const kRoundVar = "VANTREL_PROJECT_KILL_ROUND";
// Read with qEnvironmentVariableIsSet, unlike the role: being set at all, even to an empty value,
// makes the helper stop after its checks.
const char *const kCheckOnlyVar = "VANTREL_PROJECT_KILL_CHECK_ONLY";
const QString kDest = "00001.00002.00001.";
const QString kTpl = "00001.00002.00002.";
// kFolders counts the template's root folder too, so buildTemplate adds 19 below it. sayState uses
// the same constants as the measure of a whole project, so the template and the check change
// together.
constexpr int kFolders = 20, kTasks = 400, kObjects = 60;

// Pads the number so that tag and digits make 20 characters: id("T", 1) is T, eighteen zeros and
// 1. The tag keeps folder, task and object ids apart.
QString id(const char *tag, int n) { return QString("%1%2").arg(tag).arg(n, 20 - int(strlen(tag)), 10, QChar('0')); }
QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }

// Sends the rows in statements of at most 500. Exec stands before ok in the condition, so the
// batches after a failed one still run while the result stays false. No rows means no statement
// and true.
bool insertAll(DbSession &db, const QString &head, const QStringList &rows)
{
    bool ok = true;
    for (qsizetype i = 0; i < rows.size(); i += 500)
        ok = db.Exec(head + rows.mid(i, 500).join(',')) && ok;
    return ok;
}

// A template of 20 folders, 400 tasks and 60 template objects, each task and object with an attribute, an
// alarm and a link.
bool buildTemplate(DbSession &s)
{
    QStringList folders{sql(u"(0,'DEST0000000000000001',%1,'d',3)", {kDest}),
                        sql(u"(0,'TPL00000000000000001',%1,'t',3)", {kTpl}),
                        sql(u"(2,'OBJ00000000000000001',%1,'o',3)", {kDest})};
    // Parallel lists: paths[f] and ids[f] describe the same folder, with the template's root at
    // index 0.
    QStringList paths{kTpl}, ids{"TPL00000000000000001"};
    for (int i = 1; i < kFolders; ++i) {
        paths << kTpl + seg(i);
        ids << id("F", i);
        folders << sql(u"(0,%1,%2,'f',4)", {ids.last(), paths.last()});
    }
    QStringList tasks, attrs, alarms, links;
    // Adds a task together with its attribute and its alarm, which is what lets sayState call a
    // live task without an attribute broken. Links are left to the callers because their targets
    // differ.
    const auto row = [&](int objgr, const QString &tfid, const QString &tskid, const QString &path,
                         const QString &tfpath, const QString &status) {
        tasks << sql(u"(%1,%2,%3,%4,%5,%6,'n',0,'20050101000000',1,'.')", {objgr, tfid, tskid, path, tfpath, status});
        attrs << sql(u"(%1,%2,1,'A0000000000000000001','v',0)", {objgr, tskid});
        alarms << sql(u"(%1,%2,0,1,1,0)", {objgr, tskid});
    };
    // The objects link to each other in a ring: object 1 to 2, and object 60 to 60 % 60 + 1 = 1,
    // so no link points past the last object.
    for (int j = 1; j <= kObjects; ++j) {
        row(2, "OBJ00000000000000001", id("O", j), seg(j), kDest, BuiltinIds::kTemplateObjectStatus);
        links << sql(u"(2,'OBJ00000000000000001',%1,2,'OBJ00000000000000001',%2,0)", {id("O", j), id("O", j % kObjects + 1)});
    }
    // Deals the tasks out in turn, 20 to a folder: i = 0 goes to folder 0 as 00001., i = 20 to
    // folder 0 again as 00002., i = 399 to folder 19 as 00020. Folder and path together therefore
    // stay unique. The link targets wrap after 60, so i = 60 points at object 1 again.
    for (int i = 0; i < kTasks; ++i) {
        const int f = i % kFolders;
        row(0, ids[f], id("T", i + 1), seg(i / kFolders + 1), paths[f], "S");
        links << sql(u"(0,%1,%2,2,'OBJ00000000000000001',%3,0)", {ids[f], id("T", i + 1), id("O", i % kObjects + 1)});
    }
    return insertAll(s, "insert into task_folders (objgr,tfid,tfpath,tfname,tflevel) values ", folders) &&
           s.Exec(sql(u"update task_folders set tftypeid=%1 where tfid='TPL00000000000000001'",
                      {BuiltinIds::kTemplateFolderType})) &&
           insertAll(s, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskstatusid,tskname,tskdeleted,"
                        "tsklastmodifyed,tsklevel,tskrootpath) values ",
                     tasks) &&
           insertAll(s, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values ", attrs) &&
           insertAll(s, "insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values ", alarms) &&
           insertAll(s, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links);
}

int count(DbSession &db, const QString &statement) { return db.QueryInt(statement); }

// Projects neither whole nor gone, live copies without their attribute, live links of flagged copies.
void sayState(DbSession &db)
{
    int half = 0, projects = 0;
    // The lambda runs once, and its query is gone before the counting queries of the loop body
    // start. It does not filter on tfdeleted, so the folders of undone projects are visited as
    // well.
    for (const QString &path : [&] {
             QStringList out;
             TMySQLQuery q(db.DBConnection);
             q.SQL << sql(u"select tfpath from task_folders where objgr=0 and tflevel=4 and tfpath like %1",
                          {kDest + "%"});
             db.OpenQuery(q);
             q.Field.Index = 0;
             for (; !q.Eof; q.Next())
                 out << q.Field.AsString();
             return out;
         }()) {
        // The stored path ends in a dot and % also matches nothing, so the pattern takes in the
        // project's own folder and all below it, but no sibling.
        const int folders = count(db, sql(u"select count(*) from task_folders where objgr=0 and tfdeleted=0 and "
                                          u"tfpath like %1",
                                          {path + "%"}));
        const int tasks = count(db, sql(u"select count(*) from task_tasks where objgr=0 and tskdeleted=0 and "
                                        u"tsktfpath like %1",
                                        {path + "%"}));
        // Whole means exactly 20 live folders and 400 live tasks. Zero of both is a project that
        // is gone and counts as neither; anything between, such as 20 folders with 399 tasks, is
        // half done.
        if (folders == kFolders && tasks == kTasks)
            ++projects;
        else if (folders != 0 || tasks != 0)
            ++half;
    }
    // Data folders: every live one holds every template object's copy.
    half += count(db, sql(u"select count(*) from task_folders f where objgr=2 and tflevel=4 and tfdeleted=0 and "
                          u"(select count(*) from task_tasks t where t.objgr=2 and t.tfid=f.tfid and t.tskdeleted=0) "
                          u"<> %1",
                          {kObjects}));
    // Looks at every live task in the database, the template's own included; those were built with
    // an attribute each and add nothing unless a start harmed them.
    const int bare = count(db, "select count(*) from task_tasks t where tskdeleted=0 and not exists (select 1 from "
                               "task_attributes a where a.objgr=t.objgr and a.tskid=t.tskid and a.attrdeleted=0)");
    // Joins on the task that owns the link, not on the one it points to.
    const int orphans = count(db, "select count(*) from task_plink l where pldeleted=0 and exists (select 1 from "
                                  "task_tasks t where t.objgr=l.objgr and t.tskid=l.tskid and t.tskdeleted=1)");
    const int records = count(db, "select count(*) from task_properties where objgr=1000 and objid=500");
    say(QString("state projects=%1 half=%2 bare=%3 orphans=%4 records=%5")
            .arg(projects)
            .arg(half)
            .arg(bare)
            .arg(orphans)
            .arg(records));
}

// One helper process per round. It first judges and drops the database the previous round's kill
// left, then builds its own and starts projects until it is killed. The lines it says are the only
// way its findings reach the parent test.
TEST(ProjectKillHelper, Run)
{
    if (qEnvironmentVariable(kRoleVar).isEmpty())
        GTEST_SKIP() << "run by the kill test";
    const int round = qEnvironmentVariableIntValue(kRoundVar);
    auto server = open("mysql");
    ASSERT_TRUE(server);
    const QString name = QString("killproject%1").arg(round), previous = QString("killproject%1").arg(round - 1);
    if (round > 0) {
        KillDb::checkTables(*server);
        // The repair has to run before the counting: rows of an interrupted start would otherwise
        // be reported as half a project. Round 0 has no predecessor and skips all this.
        KillDb::tellAndDrop(previous, [](DbSession &s) {
            ProjectStart::repairInterrupted(s);
            sayState(s);
        });
    }
    if (qEnvironmentVariableIsSet(kCheckOnlyVar))
        return;
    auto s = KillDb::newDatabase(name);
    ASSERT_TRUE(s && buildTemplate(*s) && FolderFixture::settle(*s));
    ProjectStart::Request q;
    q.templateTfid = "TPL00000000000000001";
    q.templateTfpath = kTpl;
    q.destTfid = "DEST0000000000000001";
    q.destTfpath = kDest;
    TUserScope scope;
    // The first project before the kills: the start really writes its rows.
    const int before = count(*s, "select count(*) from task_tasks where tskdeleted=0");
    q.name = QStringLiteral("P0");
    ProjectStart::start(*s, scope, q, QDateTime::currentDateTime());
    say(QString("changed rows=%1").arg(count(*s, "select count(*) from task_tasks where tskdeleted=0") - before));
    // Said after the changed line, because the parent reads that value as soon as it sees this
    // one. From here on a kill may come at any moment.
    say("ready");
    // Has no exit: the process ends only by the parent's kill.
    for (int n = 1;; ++n) {
        q.name = QString("P%1").arg(n);
        const ProjectStart::Result r = ProjectStart::start(*s, scope, q, QDateTime::currentDateTime());
        say(QString("done %1 %2").arg(n).arg(r.complete ? "complete" : "not complete"));
    }
}

struct Helper : KillHelper {
    void start(const QString &dir, int round, bool checkOnly)
    {
        startHelper(dir, "ProjectKillHelper.Run",
                    {{kCheckOnlyVar, flag(checkOnly)}, {kRoleVar, QStringLiteral("project")}, {kRoundVar, QString::number(round)}});
    }
};

TEST(ProjectKillSafety, KilledAtRandomMomentsLeavesEachProjectWholeOrGone)
{
    // One folder serves all rounds, so each helper opens the very files the killed one left
    // behind.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir().mkpath(dir.filePath("data")));
    // The fixed seed gives the same delays in each run, though the write a kill hits still depends
    // on the machine's speed.
    QRandomGenerator random(20241215);
    constexpr int kRounds = 10;
    int kills = 0, damaged = 0, half = 0, bare = 0, orphans = 0, records = 0, projects = 0;
    // Eleven helpers for ten kills: rounds 0 to 9 are killed, and round 10 only checks what the
    // kill of round 9 left.
    for (int round = 0; round <= kRounds; ++round) {
        Helper h;
        h.start(dir.path(), round, round == kRounds);
        if (round > 0) {
            // The helper reports its table check before its state, so once this line is there both
            // can be read.
            ASSERT_TRUE(h.waitFor("state")) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
            damaged += h.value("check", "damaged");
            projects += h.value("state", "projects");
            half += h.value("state", "half");
            bare += h.value("state", "bare");
            orphans += h.value("state", "orphans");
            records += h.value("state", "records");
        }
        if (round == kRounds) {
            ASSERT_TRUE(h.p.waitForFinished(60000));
            break;
        }
        ASSERT_TRUE(h.waitFor("ready")) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
        // Without this, a start that writes nothing would pass every zero check below.
        ASSERT_GT(h.value("changed", "rows"), 0) << "the project start wrote nothing before the kill";
        // The upper bound is exclusive, so the kill comes 20 to 1499 ms after the helper was
        // ready, in or between project starts.
        QThread::msleep(random.bounded(20, 1500));
        h.kill();
        ++kills;
    }
    std::printf("project start: kills %d, damaged tables %d, whole projects %d, projects half done %d, live copies "
                "without their rows %d, live links of flagged copies %d, records left %d\n",
                kills, damaged, projects, half, bare, orphans, records);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(half, 0);
    EXPECT_EQ(bare, 0);
    EXPECT_EQ(orphans, 0);
    EXPECT_EQ(records, 0);
    // The other counts would also be zero if each project had been undone; at least one must have
    // survived whole.
    EXPECT_GT(projects, 0);
}

} // namespace
