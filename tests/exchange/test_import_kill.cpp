// Crash safety of the MS Project and classifier imports: a helper process (this test program, run with a role)
// imports one file after another, each into a folder of its own, over a program folder of its own and is
// killed with SIGKILL at random moments; the next helper over the same folder checks every table as the
// start-up does, runs the start-up's repair and counts what the kill broke: damaged tables, imports neither
// whole nor gone, parents with live children marked childless, live links to tasks not live, lost committed
// rows, records left.
#include "ClassifierImport.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "ImportFolder.h"
#include "ImportRecord.h"
#include "ProjectImport.h"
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

// The parent test hands its orders to the helper through these variables. The role also acts as
// the switch: without it the helper test skips itself, so an ordinary run of the test program does
// not enter its endless loop.
const char *const kRoleVar = "VANTREL_IMPORT_KILL_ROLE";
const char *const kRoundVar = "VANTREL_IMPORT_KILL_ROUND";
const char *const kDoneVar = "VANTREL_IMPORT_KILL_DONE";
const char *const kCheckOnlyVar = "VANTREL_IMPORT_KILL_CHECK_ONLY";
// A folder path is a chain of segments, each five digits and a point. An import folder is one
// segment deeper, so the first one is at "00001.00002.00001.00001.".
const QString kParent = "00001.00002.00001.";
const QString kParentId = "PARENT00000000000001";
const QString kNames = "Outline Number;Outline Level;Name;Start;Finish;% Complete;Priority;Predecessors;"
                       "Resource Names;Work;Notes;Duration;Cost";
constexpr int kTops = 30, kChildren = 99; // 3,000 rows
// That makes 30 * 100 = 3000 rows and, with a link on every second row, 1500 links per project
// import. The base holds 50 tasks and 50 links.
constexpr int kRows = kTops * (kChildren + 1), kLinks = kRows / 2, kBase = 50;

QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }
int groupOf(const QString &role) { return role == "project" ? 0 : 2; }

// Every second row names the row before it.
QStringList projectLines()
{
    QStringList lines{"Outline Number;Outline Level;Name;Predecessors;Notes"};
    int row = 0;
    for (int top = 1; top <= kTops; ++top)
        for (int child = 0; child <= kChildren; ++child) {
            // The number runs through the whole file from 1 without the header, because
            // predecessors refer to rows and not to outline numbers. Row 2 is "1.1" and names row
            // 1, so it links to its own parent; row 101 is the top "2".
            ++row;
            lines << QString::number(top) + (child ? "." + QString::number(child) : QString()) + ";" +
                         (child ? "2" : "1") + ";\"Task " + QString::number(row) + "\";" +
                         (row % 2 == 0 ? QString::number(row - 1) : QString()) + ";\"note\"";
        }
    return lines;
}

QStringList classifierLines()
{
    QStringList lines{QStringLiteral("§  классификатор:Kill:2026")};
    for (int top = 1; top <= kTops; ++top)
        for (int child = 0; child <= kChildren; ++child) {
            lines << QString::number(top) + (child ? "." + QString::number(child) : QString()) + " Entry";
            // Half of the entries carry a comment block. Those lines must not be counted as
            // entries, which the helper checks by expecting exactly kRows of them.
            if (child % 2 == 0)
                lines << QStringLiteral("* Комментарий") << QStringLiteral("(* a comment *)");
        }
    return lines;
}

// Committed rows beside the imports: a folder of tasks linked in a ring, so that no table is empty.
bool addBase(DbSession &db, int objgr)
{
    // Two live folders are made: one for the base tasks and the parent under which the imports
    // create theirs. They are siblings, so the search for import folders below the parent does not
    // meet the base.
    if (!db.Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflevel,tfdeleted,tflastmodifyed) "
                     u"values (%1,'BASE0000000000000001','00001.00002.00002.','20051101000100000001','b',3,0,"
                     u"'20050101000000'), (%1,'PARENT00000000000001',%2,'20051101000100000001','p',3,0,"
                     u"'20050101000000')",
                     {objgr, kParent})))
        return false;
    QStringList tasks, links;
    for (int i = 1; i <= kBase; ++i) {
        const QString id = QString("B%1").arg(i, 19, 10, QChar('0'));
        tasks << sql(u"(%1,'BASE0000000000000001',%2,%3,'00001.00002.00002.','base',1,'.',0,'20050101000000')",
                     {objgr, id, seg(i)});
        // The remainder closes the ring: task 1 links to 2, and so on, and task 50 links to 50 %
        // 50 + 1 = 1. Every base task is thus at both ends of a link, and losing any one of them
        // shows up as a dangling link.
        links << sql(u"(%1,'BASE0000000000000001',%2,%1,'BASE0000000000000001',%3,0)",
                     {objgr, id, QString("B%1").arg(i % kBase + 1, 19, 10, QChar('0'))});
    }
    return db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,tskdeleted,"
                   "tsklastmodifyed) values " + tasks.join(',')) &&
           db.Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values " + links.join(',')) &&
           FolderFixture::settle(db);
}

// The n-th import: its folder, marked and made as the command makes it, then the file's rows.
void importOnce(DbSession &db, const QString &role, int n, const ProjectImport::Plan &project,
                const ClassifierImport::Plan &classifier)
{
    const int objgr = groupOf(role);
    const QDateTime now = QDateTime::currentDateTime();
    // The order of the steps matters: begin comes before the folder exists, name follows as soon
    // as its id is known, and end comes only after all rows are written. A kill may fall between
    // any two of them, and the repair in the next helper has to cope with each case.
    ImportFolder::begin(db, objgr, kParentId, now);
    const FolderEdit::AddResult made =
        FolderEdit::addSubfolder(db, objgr, kParentId, {"20051101000100000001", QString(), "i"}, now);
    ImportFolder::name(db, made.id);
    OutlookImport::Target to;
    to.objgr = objgr;
    to.tfid = made.id;
    to.tfpath = made.path;
    to.defaults = {QString(), "T", "P", "S", "R", "N"};
    OutlookImport::Options o;
    // Ids are twenty characters like those of the base rows: eight digits for the import and
    // twelve for k. Import 3 with k = 7 gives "00000003000000000007", so imports into the same
    // database do not collide.
    o.makeId = [n](int k) { return QString("%1%2").arg(n, 8, 10, QChar('0')).arg(k, 12, 10, QChar('0')); };
    if (role == "project")
        ProjectImport::write(db, project, to, o);
    else
        ClassifierImport::write(db, classifier, to, o);
    ImportFolder::end(db);
}

int count(DbSession &db, const QString &statement) { return db.QueryInt(statement); }

// Each import folder whole (live, every row, link and parent mark), gone (flagged, no live row) or empty (live,
// nothing written: cut before the import began); anything else is half done.
void sayState(DbSession &db, int objgr, int lastDone)
{
    int whole = 0, gone = 0, empty = 0, half = 0, lost = 0;
    // The length, parent plus six characters, keeps only direct children. Deleted folders are
    // included on purpose: with the order by path, the position in the list then stands for the
    // number of the import, which the comparison with lastDone below relies on.
    const QStringList folders = ImportRecord::column(
        db, sql(u"select tfid from task_folders where objgr=%1 and tfpath like %2 and length(tfpath)=%3 order by tfpath",
                {objgr, kParent + '%', int(kParent.size()) + 6}));
    for (int n = 0; n < folders.size(); ++n) {
        const QString &tfid = folders[n];
        const int live = count(db, sql(u"select count(*) from task_folders where objgr=%1 and tfid=%2 and tfdeleted=0",
                                       {objgr, tfid}));
        const int rows = count(db, sql(u"select count(*) from task_tasks where objgr=%1 and tfid=%2 and tskdeleted=0",
                                       {objgr, tfid}));
        const int links = count(db, sql(u"select count(*) from task_plink where objgr=%1 and tfid=%2 and pldeleted=0",
                                        {objgr, tfid}));
        const int marks = count(db, sql(u"select count(*) from task_tasks where objgr=%1 and tfid=%2 and tskdeleted=0 "
                                        u"and tskhaschildren=1",
                                        {objgr, tfid}));
        // Only the 30 top rows have children, so there must be exactly 30 parent marks. Classifier
        // imports write no links, so any link there makes the folder half done.
        const bool isWhole = live == 1 && rows == kRows && links == (objgr == 0 ? kLinks : 0) && marks == kTops;
        if (isWhole)
            ++whole;
        else if (rows == 0 && links == 0)
            ++(live ? empty : gone);
        else
            ++half;
        // Numbers up to lastDone were reported as finished before the kill, so they must be whole.
        // A lost import is counted here in addition to its class above; with lastDone at -1 none
        // can be lost.
        if (n <= lastDone && !isWhole)
            ++lost;
    }
    // Parents with a live child marked childless, live links whose ends are not both live.
    const int unmarked = count(db, sql(u"select count(*) from task_tasks p where p.objgr=%1 and p.tskdeleted=0 and "
                                       u"p.tskhaschildren=0 and exists (select 1 from task_tasks c where c.objgr=p.objgr "
                                       u"and c.tfid=p.tfid and c.tskrootpath=concat('.', p.tskpath) and c.tskdeleted=0)",
                                       {objgr}));
    // Both ends are looked up separately, the task itself and its predecessor, each in its own
    // group and folder. Base links are included, since the query is limited by group only.
    const int dangling = count(db, sql(u"select count(*) from task_plink l where l.objgr=%1 and l.pldeleted=0 and "
                                       u"(not exists (select 1 from task_tasks t where t.objgr=l.objgr and t.tfid=l.tfid "
                                       u"and t.tskid=l.tskid and t.tskdeleted=0) or not exists (select 1 from task_tasks "
                                       u"p where p.objgr=l.pobjgr and p.tfid=l.ptfid and p.tskid=l.ptskid and "
                                       u"p.tskdeleted=0))",
                                       {objgr}));
    // Tasks and links are added into one number, so an untouched base gives 50 + 50 = 100, which
    // the parent test compares with 2 * kBase.
    const int base = count(db, sql(u"select count(*) from task_tasks where objgr=%1 and tfid='BASE0000000000000001' "
                                   u"and tskdeleted=0",
                                   {objgr})) +
                     count(db, sql(u"select count(*) from task_plink where objgr=%1 and tfid='BASE0000000000000001' "
                                   u"and pldeleted=0",
                                   {objgr}));
    const int records = count(db, "select count(*) from task_properties where objgr=1000 and objid in (620,621,630)");
    // The parent test picks these values out by the word at the start of the line and the name
    // before each equals sign, so a change here needs the same change there.
    say(QString("state whole=%1 gone=%2 empty=%3 half=%4 lost=%5 unmarked=%6 dangling=%7 base=%8 records=%9")
            .arg(whole)
            .arg(gone)
            .arg(empty)
            .arg(half)
            .arg(lost)
            .arg(unmarked)
            .arg(dangling)
            .arg(base)
            .arg(records));
}

TEST(ImportKillHelper, Run)
{
    const QString role = qEnvironmentVariable(kRoleVar);
    if (role.isEmpty())
        GTEST_SKIP() << "run by the kill tests";
    const int round = qEnvironmentVariableIntValue(kRoundVar);
    const int objgr = groupOf(role);
    auto server = open("mysql");
    ASSERT_TRUE(server);
    // Each round works in a database of its own. Round 3 examines and drops the one round 2 was
    // killed in, then fills a new one.
    const QString name = QString("kill%1%2").arg(role).arg(round), previous = QString("kill%1%2").arg(role).arg(round - 1);
    if (round > 0) {
        // The tables are checked before the repair writes to them, so damage is counted as the
        // kill left it. The state is counted only after the repair, since it is the repaired
        // result that has to be whole or gone.
        KillDb::checkTables(*server);
        KillDb::tellAndDrop(previous, [objgr](DbSession &s) {
            say(QString("repaired %1").arg(ImportRecord::repairInterrupted(s) + ImportFolder::repair(s, true)));
            sayState(s, objgr, qEnvironmentVariableIntValue(kDoneVar));
        });
    }
    // The last round only examines what the last kill left and then ends by itself, without
    // starting imports that nobody would kill.
    if (qEnvironmentVariableIsSet(kCheckOnlyVar))
        return;
    auto s = KillDb::newDatabase(name);
    ASSERT_TRUE(s && addBase(*s, objgr));
    const ProjectImport::Plan project = ProjectImport::read(projectLines(), kNames, "FS");
    const ClassifierImport::Plan classifier = ClassifierImport::read(classifierLines());
    // The counts in sayState compare against kRows, so a reader that took more or fewer rows would
    // make every import look half done. Stopping here shows the real cause.
    ASSERT_EQ(project.rows.size(), size_t(kRows));
    ASSERT_EQ(classifier.entries.size(), size_t(kRows));
    // The operation changes rows: the first import, whole, before the kills may come.
    importOnce(*s, role, 0, project, classifier);
    // These counts are of the first import folder only. They let the parent make sure that an
    // import really writes its rows and links, as otherwise a run that changed nothing could pass
    // for one that survived the kills.
    say(QString("changed rows=%1 links=%2")
            .arg(count(*s, sql(u"select count(*) from task_tasks where objgr=%1 and tsktfpath=%2 and tskdeleted=0",
                               {objgr, kParent + seg(1)})))
            .arg(count(*s, sql(u"select count(*) from task_plink l join task_folders f on f.objgr=l.objgr and "
                               u"f.tfid=l.tfid where l.objgr=%1 and f.tfpath=%2 and l.pldeleted=0",
                               {objgr, kParent + seg(1)}))));
    // This line has to come before "ready": the parent starts its kill timer on "ready", and by
    // then import 0 must already be known as finished.
    say("done 0");
    say("ready");
    // The loop has no end of its own; only the kill stops it. A number is reported after its
    // import has returned, so a kill just before the report leaves a whole import that is not
    // claimed as done, which the checks allow.
    for (int n = 1;; ++n) {
        importOnce(*s, role, n, project, classifier);
        say(QString("done %1").arg(n));
    }
}

struct Helper : KillHelper {
    void start(const QString &dir, const QString &role, int round, int lastDone, bool checkOnly)
    {
        startHelper(dir, "ImportKillHelper.Run",
                    {{kCheckOnlyVar, flag(checkOnly)}, {kRoleVar, role}, {kRoundVar, QString::number(round)}, {kDoneVar, QString::number(lastDone)}});
    }
    bool waitFor(const QByteArray &start, int ms = 120000) { return KillHelper::waitFor(start, ms, 50); }
    // The search runs from the end, so the latest report wins. Without one the result is -1, which
    // claims no import as finished.
    int lastDone() const
    {
        const QStringList lines = QString::fromUtf8(out).split('\n');
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].startsWith("done "))
                return lines[i].mid(5).toInt();
        return -1;
    }
    // The word is searched with the line break before it, ten characters in all, and the number
    // reaches up to the next break. For "\nrepaired 2\n" the start is 0 and the next break is at
    // 11, so the length is 11 - 0 - 10 = 1. No such line gives 0.
    int repaired() const
    {
        const qsizetype at = out.lastIndexOf("\nrepaired ");
        return at < 0 ? 0 : out.mid(at + 10, out.indexOf('\n', at + 1) - at - 10).toInt();
    }
};

class ImportKill : public ::testing::TestWithParam<const char *> {};

TEST_P(ImportKill, KilledAtRandomMomentsLeavesEachImportWholeOrGone)
{
    const QString role = GetParam();
    // One folder serves all rounds, since each helper has to find the data the killed one left
    // behind. A new folder per round would leave nothing to check.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir().mkpath(dir.filePath("data")));
    // Fixed seeds repeat the same series of delays for each role; where in an import the kill
    // lands still depends on the speed of the machine.
    QRandomGenerator random(role == "project" ? 20261217 : 20261218);
    constexpr int kRounds = 8;
    int kills = 0, repairs = 0, damaged = 0, whole = 0, gone = 0, empty = 0, half = 0, lost = 0, unmarked = 0,
        dangling = 0, badBase = 0, records = 0, lastDone = -1;
    // The loop runs nine times for eight kills: round 0 has nothing to check, and round 8 only
    // checks what the kill in round 7 left.
    for (int round = 0; round <= kRounds; ++round) {
        Helper h;
        h.start(dir.path(), role, round, lastDone, round == kRounds);
        if (round > 0) {
            // Waiting for the state line is enough for all the values read below, because the
            // helper prints it last, after the table check and the repair.
            ASSERT_TRUE(h.waitFor("state")) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
            damaged += h.value("check", "damaged");
            repairs += h.repaired();
            whole += h.value("state", "whole");
            gone += h.value("state", "gone");
            empty += h.value("state", "empty");
            half += h.value("state", "half");
            lost += h.value("state", "lost");
            unmarked += h.value("state", "unmarked");
            dangling += h.value("state", "dangling");
            badBase += h.value("state", "base") == 2 * kBase ? 0 : 1;
            records += h.value("state", "records");
        }
        if (round == kRounds) {
            ASSERT_TRUE(h.p.waitForFinished(60000));
            break;
        }
        ASSERT_TRUE(h.waitFor("ready")) << h.out.toStdString() << h.p.readAllStandardError().toStdString();
        // The import writes rows: the first one, whole, before any kill.
        ASSERT_EQ(h.value("changed", "rows"), kRows);
        ASSERT_EQ(h.value("changed", "links"), role == "project" ? kLinks : 0);
        // The delay is 20 to 1499 ms after "ready", so the kill falls somewhere in the series of
        // imports after the first one.
        QThread::msleep(random.bounded(20, 1500));
        h.kill();
        ++kills;
        // This is read after the kill, when no further import can finish, and goes to the next
        // helper as the number of imports that must be whole.
        lastDone = h.lastDone();
    }
    std::printf("%s import: kills %d, records repaired %d, damaged tables %d, imports whole %d, gone %d, empty %d, "
                "half done %d, committed imports lost %d, unmarked parents %d, dangling links %d, base rows changed %d, "
                "records left %d\n",
                qPrintable(role), kills, repairs, damaged, whole, gone, empty, half, lost, unmarked, dangling, badBase,
                records);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(half, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(unmarked, 0);
    EXPECT_EQ(dangling, 0);
    EXPECT_EQ(badBase, 0);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(empty, 0); // no folder made for an import is left live and empty
    // This keeps the zeros above from passing on an empty result: the first import of each round
    // was complete before its kill. Gone imports and repaired records are printed but not
    // expected, as they depend on where the kills land.
    EXPECT_GT(whole, 0);
}

// The same word serves as the role, as part of the database name and as the suffix of the test
// name, and GoogleTest allows only letters, digits and underscores in the last.
INSTANTIATE_TEST_SUITE_P(Imports, ImportKill, ::testing::Values("project", "classifier"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
