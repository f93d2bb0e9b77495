// Crash safety of the long writes: a helper process (this test program, run with a role) packs, deletes or
// moves subtrees, shifts their dates, deletes folders or runs the background pass over a program folder of its own and is killed with SIGKILL at random moments; the next
// helper over the same folder starts the server there, checks the tables as the start-up does, runs the
// repairs of the start-up and counts what the kill broke: damaged tables, lost rows, half-done operations.
#include "RecordIds.h"
#include "BackgroundPass.h"
#include "DateShift.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "SqlText.h"
#include "TableCheck.h"
#include "TestEnv.h"
#include "TreeEdit.h"
#include "TskPack.h"
#include "KillDb.h"
#include "KillHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using KillDb::say;
using KillDb::open;
using KillDb::serverExec;

using SqlText::sql;

const char *const kRoleVar = "VANTREL_KILL_ROLE";
const char *const kRoundVar = "VANTREL_KILL_ROUND";
const char *const kCheckOnlyVar = "VANTREL_KILL_CHECK_ONLY";
const QString kF = "00001.00002.00001.";
const QString kG = "00001.00002.00002.";
const QString kFolderF = "KF000000000000000001";
const QString kFolderG = "KF000000000000000002";
constexpr int kSubtrees = 20;
constexpr int kSubtreeSize = 60;

QString role() { return qEnvironmentVariable(kRoleVar); }
int round() { return qEnvironmentVariableIntValue(kRoundVar); }

std::unique_ptr<DbSession> newDatabase(const QString &name)
{
    auto s = KillDb::newDatabase(name);
    if (!s)
        return nullptr;
    for (const auto &[tfid, path] : {std::pair{kFolderF, kF}, std::pair{kFolderG, kG}})
        s->ExecSQL(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflevel,tfdeleted,"
                       u"tflastmodifyed) values (0,%1,%2,'20051101000100000001','f',3,0,'20050101000000')",
                       {tfid, path}));
    return s;
}

QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }

// Objects with one attribute, one alarm and one link each (to the object before, or outside for the first).
struct Rows {
    QStringList tasks, attrs, alarms, links;
    void add(const QString &tfid, const QString &tfpath, const QString &id, const QString &path, const QString &name,
             bool children, bool deleted, const QString &linkTo)
    {
        tasks << sql(u"(0,%1,%2,%3,%4,%5,%6,%7,%8,%9,'20050101000000')",
                     {tfid, id, path, tfpath, name, int(path.size()) / 6, "." + path.left(path.size() - 6),
                      children ? 1 : 0, deleted ? 1 : 0});
        attrs << sql(u"(0,%1,1,'A0000000000000000001','v',0)", {id});
        alarms << sql(u"(0,%1,0,1,1,0)", {id});
        links << sql(u"(0,%1,%2,0,%1,%3,0)", {tfid, id, linkTo});
    }
    bool write(DbSession &db) const
    {
        auto all = [&](const char *head, const QStringList &rows) {
            bool ok = true;
            for (qsizetype i = 0; i < rows.size(); i += 500)
                ok = db.Exec(QLatin1String(head) + rows.mid(i, 500).join(',')) && ok;
            return ok;
        };
        // The objects last: a batch cut short by a kill leaves no live object without its dependents.
        return all("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values ", attrs) &&
               all("insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values ", alarms) &&
               all("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links) &&
               all("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,"
                   "tskhaschildren,tskdeleted,tsklastmodifyed) values ",
                   tasks);
    }
};

// Subtrees 1..count at level 1 of folder F, ten children a parent, every object named after its subtree.
bool addSubtrees(DbSession &db)
{
    Rows r;
    for (int k = 1; k <= kSubtrees; ++k) {
        QStringList paths{seg(k)};
        for (int i = 0; i < kSubtreeSize; ++i) {
            if (i > 0)
                paths << paths[(i - 1) / 10] + seg((i - 1) % 10 + 1);
            const QString id = QString("S%1N%2").arg(k, 4, 10, QChar('0')).arg(i, 14, 10, QChar('0'));
            const QString prev = i == 0 ? QString("OUTSIDE0000000000001")
                                        : QString("S%1N%2").arg(k, 4, 10, QChar('0')).arg(i - 1, 14, 10, QChar('0'));
            r.add(kFolderF, kF, id, paths[i], QString("S%1").arg(k), 10 * i + 1 < kSubtreeSize, false, prev);
        }
    }
    return r.write(db) && FolderFixture::settle(db);
}

// Folders 1..count beside F, each with a subfolder; half the objects of each in the folder, half in the subfolder.
QString folderId(int k, bool sub) { return QString("KD%1%2").arg(sub ? 1 : 0).arg(k, 17, 10, QChar('0')); }
bool addFolders(DbSession &db)
{
    Rows r;
    QStringList folders;
    for (int k = 1; k <= kSubtrees; ++k) {
        const QString top = "00001.00002." + seg(100 + k), sub = top + seg(1);
        for (const bool inSub : {false, true})
            folders << sql(u"(0,%1,%2,'20051101000100000001','f',%3,0,'20050101000000')",
                           {folderId(k, inSub), inSub ? sub : top, inSub ? 4 : 3});
        for (int i = 0; i < kSubtreeSize; ++i) {
            const bool inSub = i % 2 == 1;
            const QString id = QString("D%1N%2").arg(k, 4, 10, QChar('0')).arg(i, 14, 10, QChar('0'));
            const QString prev = i == 0 ? QString("OUTSIDE0000000000001")
                                        : QString("D%1N%2").arg(k, 4, 10, QChar('0')).arg(i - 1, 14, 10, QChar('0'));
            r.add(folderId(k, inSub), inSub ? sub : top, id, seg(i + 1), QString("D%1").arg(k), false, false, prev);
        }
    }
    return db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflevel,tfdeleted,tflastmodifyed) "
                   "values " + folders.join(',')) &&
           r.write(db) && FolderFixture::settle(db);
}

// What the start-up does after a run that did not stop: the check of every table, then the repairs.
void checkAndRepair(DbSession &server, const QString &dbName)
{
    KillDb::checkTables(server);
    if (auto s = open(dbName)) {
        FolderEdit::repairParkedFolders(*s);
        TreeEdit::repairParkedObjects(*s);
        TreeEdit::repairInterruptedOperations(*s);
    }
}

int count(DbSession &db, const QString &sql) { return db.QueryInt(sql); }

// Live dependents of flagged objects, subtrees neither whole nor gone (replicated: a source with copies that are
// not each whole), live objects without their own rows.
void sayTreeState(DbSession &db, bool moved, bool replicated = false)
{
    const QString flagged = "(select tskid from task_tasks where objgr=0 and tskdeleted=1)";
    const int orphans = count(db, "select count(*) from task_attributes where attrdeleted=0 and tskid in " + flagged) +
                        count(db, "select count(*) from task_alarms where tadeleted=0 and tskid in " + flagged) +
                        count(db, "select count(*) from task_plink where pldeleted=0 and tskid in " + flagged);
    int half = 0;
    for (int k = 1; k <= kSubtrees; ++k) {
        const int live = count(db, QString("select count(*) from task_tasks where tskdeleted=0 and tskname='S%1'").arg(k));
        if (replicated ? live == 0 || live % kSubtreeSize != 0
                       : moved ? live != kSubtreeSize : live != 0 && live != kSubtreeSize)
            ++half;
    }
    const int bare = count(db, "select count(*) from task_tasks t where tskdeleted=0 and not exists (select 1 from "
                               "task_attributes a where a.objgr=0 and a.tskid=t.tskid and a.attrdeleted=0)");
    const int records = count(db, "select count(*) from task_properties where objgr=1000 and objid>=300 and objid<305");
    say(QString("state orphans=%1 half=%2 bare=%3 records=%4").arg(orphans).arg(half).arg(bare).arg(records));
}

// Folders whose own row, subfolder row and objects are not all live or all flagged; live dependents of
// flagged objects; records left.
void sayFolderState(DbSession &db)
{
    const QString flagged = "(select tskid from task_tasks where objgr=0 and tskdeleted=1)";
    const int orphans = count(db, "select count(*) from task_attributes where attrdeleted=0 and tskid in " + flagged) +
                        count(db, "select count(*) from task_alarms where tadeleted=0 and tskid in " + flagged) +
                        count(db, "select count(*) from task_plink where pldeleted=0 and tskid in " + flagged);
    int half = 0;
    for (int k = 1; k <= kSubtrees; ++k) {
        const int live = count(db, QString("select count(*) from task_tasks where tskdeleted=0 and tskname='D%1'").arg(k));
        const int folders = count(db, sql(u"select count(*) from task_folders where tfdeleted=0 and tfid in (%1,%2)",
                                          {folderId(k, false), folderId(k, true)}));
        if (!(live == 0 && folders == 0) && !(live == kSubtreeSize && folders == 2))
            ++half;
    }
    const int bare = count(db, "select count(*) from task_tasks t where tskdeleted=0 and not exists (select 1 from "
                               "task_attributes a where a.objgr=0 and a.tskid=t.tskid and a.attrdeleted=0)");
    const int records = count(db, "select count(*) from task_properties where objgr=1000 and objid>=100 and objid<115");
    say(QString("state orphans=%1 half=%2 bare=%3 records=%4").arg(orphans).arg(half).arg(bare).arg(records));
}

// Subtrees whose leaves (or the leaves' alarms) do not all share one date, and journal rows left.
void sayShiftState(DbSession &db)
{
    int half = 0;
    for (int k = 1; k <= kSubtrees; ++k) {
        const QString leaves = QString("from task_tasks where tskdeleted=0 and tskhaschildren=0 and tskname='S%1'").arg(k);
        if (count(db, "select count(distinct tskpdateb) " + leaves) != 1 ||
            count(db, "select count(distinct tskpdatee) " + leaves) != 1 ||
            count(db, "select count(distinct tadate) from task_alarms where tskid in (select tskid " + leaves + ")") != 1)
            ++half;
    }
    const int records = count(db, "select count(*) from task_properties where objgr=1000 and objid>=400000");
    say(QString("state orphans=0 half=%1 bare=0 records=%2").arg(half).arg(records));
}

void sayPackState(DbSession &db)
{
    // The live rows of live objects: one each of every dependent table.
    const QString ofLive = "(select tskid from task_tasks where objgr=0 and tskdeleted=0)";
    const int live = count(db, "select count(*) from task_tasks where tskdeleted=0");
    const int attrs = count(db, "select count(*) from task_attributes where attrdeleted=0 and tskid in " + ofLive);
    const int alarms = count(db, "select count(*) from task_alarms where tadeleted=0 and tskid in " + ofLive);
    const int links = count(db, "select count(*) from task_plink where pldeleted=0 and tskid in " + ofLive);
    // Rows whose object is gone while the rest of its batch stays: the pack took the object before them. (A
    // batch cut short by a kill leaves the rows of objects never written, with none of the batch's objects.)
    int orphans = 0;
    for (const char *table : {"task_attributes", "task_alarms", "task_plink"})
        orphans += count(db, sql(u"select count(*) from %1 r where not exists (select 1 from task_tasks t where "
                                 u"t.objgr=r.objgr and t.tskid=r.tskid) and exists (select 1 from task_tasks b "
                                 u"where b.objgr=r.objgr and b.tskid like concat(left(r.tskid,18),'%'))",
                                 {SqlText::raw(table)}));
    say(QString("state live=%1 attrs=%2 alarms=%3 links=%4 orphans=%5")
            .arg(live)
            .arg(attrs)
            .arg(alarms)
            .arg(links)
            .arg(orphans));
}

// A batch of objects committed before the pack: a hundred, every fifth flagged.
bool addPackBatch(DbSession &db, int batch)
{
    Rows r;
    for (int i = 0; i < 100; ++i) {
        const int n = (round() * 1000 + batch) * 100 + i;
        const QString id = QString("P%1").arg(n, 19, 10, QChar('0'));
        r.add(kFolderF, kF, id, seg(n % 99999 + 1), "p", false, i % 5 == 0, "OUTSIDE0000000000001");
    }
    return r.write(db);
}

// Tasks in auto start that the background pass starts, or cancels (every tenth has a cancelled predecessor); every
// other one has a performer unit of two users.
const QString kAutoStart = "19970525020707191997";
const QString kPassUnitFolder = "KU000000000000000001";
constexpr int kPassTasks = 2000;
bool addPassTasks(DbSession &db)
{
    QStringList tasks{sql(u"(0,%1,'XPRED00000000000000','99999.','x','20020707232107410004','2024-01-01',0)", {kFolderF})},
        links, users{sql(u"(3,%1,'KUNIT00000000000001',0,5,0),(3,%1,'KUNIT00000000000001',0,7,0)", {kPassUnitFolder})};
    for (int i = 1; i <= kPassTasks; ++i) {
        const QString id = QString("KP%1").arg(i, 18, 10, QChar('0'));
        tasks << sql(u"(0,%1,%2,%3,%4,%5,'2024-03-04',0)", {kFolderF, id, seg(i), QString("p%1").arg(i), kAutoStart});
        if (i % 10 == 0)
            links << sql(u"(0,%1,%2,0,%1,'XPRED00000000000000',0)", {kFolderF, id});
        if (i % 2 == 0)
            links << sql(u"(0,%1,%2,3,%3,'KUNIT00000000000001',0)", {kFolderF, id, kPassUnitFolder});
    }
    return db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tskstatusid,tskpdateb,tskdeleted) values " +
                   tasks.join(',')) &&
           db.Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values " + links.join(',')) &&
           db.Exec("insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values " + users.join(','));
}

int onePass(const QString &dbName)
{
    TMySQLDB second(QString(), "root", QString(), dbName);
    if (!second.Connect())
        return -1;
    BackgroundPass::TContext ctx;
    ctx.autoBeginId = kAutoStart;
    ctx.handBeginId = "20040608231957330007";
    TTicketShowThread pass(second, ctx);
    pass.Execute();
    return pass.report().started + pass.report().cancelled;
}

// Tasks the pass moved out of auto start that lack a start or cancel alarm of one of their addressees.
void sayPassState(DbSession &db)
{
    const int missing = count(db, sql(u"select count(*) from task_tasks t where objgr=0 and tskname like 'p%' and "
                                      u"tskstatusid<>%1 and (select count(*) from task_alarms a where a.objgr=0 and "
                                      u"a.tskid=t.tskid and a.taevent=1 and a.tadeleted=0 and (a.tamsg like 'Start :: %' "
                                      u"or a.tamsg like 'Cancel :: %')) < (case when exists (select 1 from task_plink l "
                                      u"where l.objgr=0 and l.tskid=t.tskid and l.pobjgr=3) then 2 else 1 end)",
                                      {kAutoStart}));
    const int moved = count(db, sql(u"select count(*) from task_tasks where tskname like 'p%' and tskstatusid<>%1",
                                    {kAutoStart}));
    const int records = count(db, "select count(*) from task_properties where objgr=1000 and objid=" +
                                      QString::number(RecordIds::kBackgroundPass));
    say(QString("state orphans=0 half=%1 bare=0 records=%2 moved=%3").arg(missing).arg(records).arg(moved));
}

// ---- the helper process ----

TEST(KillHelper, Run)
{
    const QString r = role();
    if (r.isEmpty())
        GTEST_SKIP() << "run by the kill tests";
    auto server = open("mysql");
    ASSERT_TRUE(server);
    const QString db = r == "pack" ? QString("killpack") : QString("kill%1%2").arg(r).arg(round());
    const QString previous = QString("kill%1%2").arg(r).arg(round() - 1);
    if (round() > 0) {
        checkAndRepair(*server, r == "pack" ? db : previous);
        if (auto s = open(r == "pack" ? db : previous)) {
            if (r == "pack")
                sayPackState(*s);
            else if (r == "shift")
                sayShiftState(*s);
            else if (r == "folder")
                sayFolderState(*s);
            else if (r == "pass") {
                onePass(previous); // the next pass, as after a restart: it writes what the killed one left out
                sayPassState(*s);
            }
            else
                sayTreeState(*s, r == "move", r == "replicate");
        }
        if (r != "pack")
            serverExec("DROP DATABASE IF EXISTS " + previous);
    }
    if (qEnvironmentVariableIsSet(kCheckOnlyVar))
        return;
    std::unique_ptr<DbSession> s = r == "pack" && round() > 0 ? open(db) : newDatabase(db);
    ASSERT_TRUE(s);
    TUserScope scope;
    scope.objgr = 0;
    scope.currentUid = 1;
    scope.settingsUserId = "0001";
    if (r != "pack")
        FolderFixture::grantAll(*s, 1);
    if (r == "pack") {
        if (round() == 0)
            for (int b = 0; b < 20; ++b)
                ASSERT_TRUE(addPackBatch(*s, 900 + b));
        ASSERT_TRUE(FolderFixture::settle(*s));
        // One whole pack before the kills: it really takes the flagged rows away.
        ASSERT_TRUE(addPackBatch(*s, 950));
        say(QString("committed %1").arg(count(*s, "select count(*) from task_tasks where tskdeleted=0")));
        const int flagged = count(*s, "select count(*) from task_tasks where tskdeleted=1") +
                            count(*s, "select count(*) from task_alarms");
        TskPack::Pass first;
        for (const TskPack::Table &t : TskPack::kTables)
            first.rebuild(*s, t);
        say(QString("changed rows=%1")
                .arg(flagged - count(*s, "select count(*) from task_tasks where tskdeleted=1") -
                     count(*s, "select count(*) from task_alarms")));
        say("ready");
        for (int batch = 0;; ++batch) {
            ASSERT_TRUE(addPackBatch(*s, batch));
            say(QString("committed %1").arg(count(*s, "select count(*) from task_tasks where tskdeleted=0")));
            TskPack::Pass pass;
            for (const TskPack::Table &t : TskPack::kTables)
                pass.rebuild(*s, t);
        }
    }
    if (r == "folder") {
        ASSERT_TRUE(addFolders(*s));
        // The first folder before the kills: its deletion really flags its rows.
        FolderEdit::deleteFolder(*s, scope, folderId(1, false), 0, [](int) { return true; }, QDateTime::currentDateTime());
        say(QString("changed rows=%1")
                .arg(kSubtreeSize - count(*s, "select count(*) from task_tasks where tskdeleted=0 and tskname='D1'")));
        say("ready");
        for (int k = 2; k <= kSubtrees; ++k) {
            FolderEdit::deleteFolder(*s, scope, folderId(k, false), 0, [](int) { return true; },
                                     QDateTime::currentDateTime());
            say(QString("done %1").arg(k));
        }
        say("all done");
        for (;;)
            QThread::msleep(1000);
    }
    if (r == "pass") {
        ASSERT_TRUE(addPassTasks(*s));
        // One pass before the kills: it really moves the tasks. Then pass after pass, each over every task again.
        say(QString("changed rows=%1").arg(onePass(db)));
        auto reset = [&] {
            s->ExecSQL(sql(u"update task_tasks set tskstatusid=%1 where tskname like 'p%'", {kAutoStart}));
            s->ExecSQL("delete from task_alarms where taevent=1");
        };
        reset();
        say("ready");
        for (;;) {
            onePass(db);
            reset();
        }
    }
    ASSERT_TRUE(addSubtrees(*s));
    if (r == "shift") {
        // Every leaf and its alarm on the same dates; each shift moves a whole subtree by three working days.
        s->ExecSQL("update task_tasks set tskpdateb='2024-03-04', tskpdatee='2024-03-06'");
        s->ExecSQL("update task_alarms set tadate='2024-03-05'");
        // The calendar as the program uses it, parsed: one unparsed refuses every step and shifts nothing.
        TWorkCalendar cal;
        ASSERT_TRUE(cal.ParseCalendar());
        // One shift before the kills: it really moves the rows of a subtree.
        DateShift::shiftSubtree(*s, cal, 0, kFolderF, seg(1), 3, 1, "20240305000000", nullptr);
        say(QString("changed rows=%1")
                .arg(count(*s, "select count(*) from task_tasks where tskname='S1' and tskhaschildren=0 and "
                               "tskpdateb<>'2024-03-04'") +
                     count(*s, "select count(*) from task_alarms where tadate<>'2024-03-05'")));
        say("ready");
        for (int pass = 0;; ++pass)
            for (int k = 1; k <= kSubtrees; ++k)
                DateShift::shiftSubtree(*s, cal, 0, kFolderF, seg(k), 3, 1, "20240305000000", nullptr);
    }
    int seq = 1;
    auto operate = [&](int k) {
        if (r == "delete")
            TreeEdit::deleteSubtree(*s, scope, kFolderF, seg(k), QDateTime::currentDateTime());
        else if (r == "replicate")
            TreeEdit::replicateSubtree(*s, scope, kFolderF, seg(k), kF, {1, 2, 3, 4, 5}, seq,
                                       QDateTime::currentDateTime());
        else
            TreeEdit::moveSubtree(*s, scope, kFolderF, seg(k), kFolderG, QString(), kG, TreeEdit::tpFolderRoot, seq,
                                  QDateTime::currentDateTime());
    };
    // The first operation before the kills: it really changes the rows of its subtree.
    operate(1);
    const QString first = "select count(*) from task_tasks where tskdeleted=0 and tskname='S1'";
    const int changed = r == "delete"      ? kSubtreeSize - count(*s, first)
                        : r == "replicate" ? count(*s, first) - kSubtreeSize
                                           : count(*s, first + sql(u" and tfid=%1", {kFolderG}));
    say(QString("changed rows=%1").arg(changed));
    say("ready");
    for (int k = 2; k <= kSubtrees; ++k) {
        operate(k);
        say(QString("done %1").arg(k));
    }
    say("all done");
    for (;;)
        QThread::msleep(1000);
}

// ---- the tests ----

struct Helper : KillHelper {
    void start(const QString &dir, const QString &r, int n, bool checkOnly)
    {
        startHelper(dir, "KillHelper.Run",
                    {{kCheckOnlyVar, flag(checkOnly)}, {kRoleVar, r}, {kRoundVar, QString::number(n)}});
    }
    // The check's lines, for a failure's message.
    QStringList checkLines(int round) const
    {
        QStringList seen;
        for (const QString &line : QString::fromUtf8(out).split('\n'))
            if (line.startsWith("damaged ") || line.startsWith("check "))
                seen << QString("round %1: %2").arg(round).arg(line);
        return seen;
    }
    int lastCommitted() const
    {
        const QStringList lines = QString::fromUtf8(out).split('\n');
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith("committed "))
                return lines[i].mid(10).toInt();
        return -1;
    }
};

// Copies the data files a helper's embedded server needs into a folder of its own.
bool programFolder(QTemporaryDir &dir)
{
    return dir.isValid() && QDir().mkpath(dir.filePath("data"));
}

struct KillCounts {
    int kills = 0, damaged = 0;
};

TEST(KillSafety, PackKilledAtRandomMomentsLosesNoRowAndDamagesNoTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(programFolder(dir));
    QRandomGenerator random(20240305);
    KillCounts n;
    int committed = -1, lost = 0, mismatched = 0, orphans = 0;
    QStringList seen;
    constexpr int kRounds = 14;
    for (int round = 0; round <= kRounds; ++round) {
        Helper h;
        h.start(dir.path(), "pack", round, round == kRounds);
        if (round > 0) {
            ASSERT_TRUE(h.waitFor("state", 60000)) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
            n.damaged += h.value("check", "damaged");
            seen << h.checkLines(round);
            const int live = h.value("state", "live");
            lost += std::max(0, committed - live);
            if (h.value("state", "attrs") != live || h.value("state", "alarms") != live ||
                h.value("state", "links") != live)
                ++mismatched;
            orphans += h.value("state", "orphans");
        }
        if (round == kRounds) {
            ASSERT_TRUE(h.p.waitForFinished(60000));
            break;
        }
        ASSERT_TRUE(h.waitFor("ready", 60000)) << h.out.toStdString();
        ASSERT_GT(h.value("changed", "rows"), 0) << "the pack changed nothing before the kill";
        QThread::msleep(random.bounded(50, 900));
        h.kill();
        ++n.kills;
        committed = std::max(committed, h.lastCommitted());
    }
    std::printf("pack: kills %d, damaged tables %d, rows lost %d, rows without their dependents %d, dependents "
                "without their rows %d\n",
                n.kills, n.damaged, lost, mismatched, orphans);
    EXPECT_EQ(n.damaged, 0) << seen.join('\n').toStdString();
    EXPECT_EQ(lost, 0) << seen.join('\n').toStdString();
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(orphans, 0);
    EXPECT_GT(committed, 0);
}

struct TreeKillCase {
    const char *role;
    int rounds;
    int maxDelayMs;
};

class TreeKill : public ::testing::TestWithParam<TreeKillCase> {};

TEST_P(TreeKill, KilledAtRandomMomentsLeavesEachOperationUndoneOrComplete)
{
    const TreeKillCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(programFolder(dir));
    QRandomGenerator random(7 + c.rounds);
    int kills = 0, damaged = 0, orphans = 0, half = 0, bare = 0, records = 0, inside = 0;
    QStringList seen;
    for (int round = 0; round <= c.rounds; ++round) {
        Helper h;
        h.start(dir.path(), c.role, round, round == c.rounds);
        if (round > 0) {
            ASSERT_TRUE(h.waitFor("state", 60000)) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
            damaged += h.value("check", "damaged");
            seen << h.checkLines(round);
            orphans += h.value("state", "orphans");
            half += h.value("state", "half");
            bare += h.value("state", "bare");
            records += h.value("state", "records");
        }
        if (round == c.rounds) {
            ASSERT_TRUE(h.p.waitForFinished(60000));
            break;
        }
        ASSERT_TRUE(h.waitFor("ready", 60000)) << h.out.toStdString();
        ASSERT_GT(h.value("changed", "rows"), 0) << c.role << " changed nothing before the kill";
        QThread::msleep(random.bounded(5, c.maxDelayMs));
        h.kill();
        ++kills;
        if (!h.out.contains("all done"))
            ++inside;
    }
    std::printf("%s: kills %d (%d during the operations), damaged tables %d, live dependents of deleted objects %d, "
                "subtrees half done %d, live objects without their rows %d, records left %d\n",
                c.role, kills, inside, damaged, orphans, half, bare, records);
    EXPECT_EQ(damaged, 0) << seen.join('\n').toStdString();
    EXPECT_EQ(orphans, 0);
    EXPECT_EQ(half, 0);
    EXPECT_EQ(bare, 0);
    EXPECT_EQ(records, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, TreeKill,
                         ::testing::Values(TreeKillCase{"delete", 8, 200}, TreeKillCase{"move", 8, 900},
                                           TreeKillCase{"replicate", 8, 900},
                                           TreeKillCase{"shift", 6, 900},
                                           TreeKillCase{"folder", 8, 400}, TreeKillCase{"pass", 10, 400}),
                         [](const auto &info) { return std::string(info.param.role); });

} // namespace
