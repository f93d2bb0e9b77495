// Link and history figures, offscreen in the main window: the tasks history tab of a contact that 2,000 tasks link
// to, in a database of 100,000 links, from the call of the loader to its rows drawn; and the object list of a
// 20,000-task folder under the performer filter of the current user and his subordinate units (500 units),
// beside the same list without the filter.
#include "BenchWindow.h"
#include "AppExit.h"
#include "BenchSchema.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "LinkStore.h"
#include "Tmysqlqueryunit.h"
#include "TskListView.h"
#include "MsgDlg.h"
#include "ProgramDir.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// The links come to 20,000 tasks * (4 contacts + 1 performer) = 100,000, and the units to 50 * (1
// + 9) = 500. The benchmarks share one window and its current user, folder and filter, so a
// benchmark sets the fields it depends on and listUnder() puts back the ones it would leave
// changed for others.
constexpr int kTasks = 20000, kContacts = 1000, kContactLinks = 4, kLinkedToTarget = 2000;
constexpr int kTopUnits = 50, kSubunits = 9, kUser = 5, kUserTopUnits = 5;
TFormMain *g_w = nullptr;

const QString kTaskFolder = "F0000000000000000001", kTaskFolderPath = "00001.00002.00001.";
const QString kContactFolder = "C0000000000000000001", kUnitFolder = "U0000000000000000001";

QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }
QString taskId(int i) { return "T" + num(i, 19); }
QString contactId(int i) { return "C" + num(i, 19); }
// Sub 0 is the top unit itself and 1 to 9 are its sub-units, so unitId(13, 3) is U, 0000000013 and
// 000000003 joined.
QString unitId(int top, int sub) { return "U" + num(top, 10) + num(sub, 9); }

bool insertRows(DbSession &db, const QString &head, const QStringList &rows)
{
    // The 100,000 links go out as 50 statements of 2,000 rows. A failed statement ends the run of
    // batches, and an empty list succeeds without one.
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        if (!db.Exec(head + rows.mid(i, 2000).join(u',')))
            return false;
    return true;
}

bool fill(DbSession &db)
{
    if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (0,'" + kTaskFolder + "','" + kTaskFolderPath +
                 "','20051101000100000001','tasks','-','-',0,0,'20050101000000',0,3)"))
        return false;
    QStringList tasks, links, units, members;
    for (int i = 1; i <= kTasks; ++i) {
        // The tasks form a flat list: one path step, level 1 and no children, so no closed branch
        // hides a row from the list benchmarks.
        tasks << "(0,'" + kTaskFolder + "','" + taskId(i) + "','" + num(i, 5) + ".','" + kTaskFolderPath +
                     "','20051101000200000001','20020707221114800004','20020707232105570001','task " +
                     QString::number(i) + "','20020707232340300001','20020707233414110001','2026-12-01','09:00:00',"
                     "'2026-12-20',NULL,1,0,0,'20250101000000')";
        // Four contacts per task; the first 2,000 tasks link to contact 0 as one of them.
        for (int k = 0; k < kContactLinks; ++k) {
            // The remainder is taken by 999 and raised by 1, so the formula gives contacts 1 to
            // 999 and contact 0 gets exactly its 2,000 links. Task 1 links to 0, 139, 270 and 401.
            // The offsets 131, 262 and 393 differ by less than 999, so the four contacts of a task
            // are distinct and "insert ignore" has no repeated link to drop.
            const int c = k == 0 && i <= kLinkedToTarget ? 0 : 1 + (i * 7 + k * 131) % (kContacts - 1);
            links << "(0,'" + kTaskFolder + "','" + taskId(i) + "',1,'" + kContactFolder + "','" + contactId(c) +
                         "','20250101000000',0)";
        }
        // One performer unit per task.
        const int u = i % (kTopUnits * (kSubunits + 1));
        links << "(0,'" + kTaskFolder + "','" + taskId(i) + "',3,'" + kUnitFolder + "','" +
                     unitId(1 + u / (kSubunits + 1), u % (kSubunits + 1)) + "','20250101000000',0)";
    }
    for (int top = 1; top <= kTopUnits; ++top)
        for (int sub = 0; sub <= kSubunits; ++sub) {
            // A top unit has one path step and a sub-unit two, such as 00013.00003., matching the
            // levels 1 and 2 written below. The path is what places a sub-unit under its top unit.
            const QString path = num(top, 5) + "." + (sub ? num(sub, 5) + "." : QString());
            units << "(3,'" + kUnitFolder + "','" + unitId(top, sub) + "','" + path +
                         "','00001.00002.','20020823140806410001','20020823141337880001','unit',0," +
                         QString::number(sub ? 2 : 1) + ")";
            // The user belongs to the first five top units; every unit has two other members.
            if (sub == 0 && top <= kUserTopUnits)
                members << "(3,'" + kUnitFolder + "','" + unitId(top, sub) + "',0," + QString::number(kUser) + ",0)";
            // The other members have ids 10 to 89, so none of them is kUser, and the two of a unit
            // are neighbours and differ: unit 1 has 13 and 14.
            for (int m = 0; m < 2; ++m)
                members << "(3,'" + kUnitFolder + "','" + unitId(top, sub) + "',0," +
                               QString::number(10 + (top * 3 + sub + m) % 80) + ",0)";
        }
    // Tasks and units go into the same table but with different column lists, hence two calls. A
    // failure at any step skips the rest.
    return insertRows(db,
                      "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                      "tskname,tskresultid,tsknextactionid,tskpdateb,tskptimeb,tskpdatee,tskptimee,tsklevel,"
                      "tskdeleted,tskhaschildren,tsklastmodifyed) values ",
                      tasks) &&
           insertRows(db,
                      "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskstatusid,tskname,"
                      "tskdeleted,tsklevel) values ",
                      units) &&
           insertRows(db, "insert ignore into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values ", members) &&
           // The user views the tasks folder through a row of his own.
           db.Exec("insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) values "
                   "(0,'" + kTaskFolder + "',0," + QString::number(kUser) + ",1,0,0,0,0,'20250101000000',0)") &&
           insertRows(db,
                      "insert ignore into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted) "
                      "values ",
                      links);
}

bool setUp()
{
    static int state = 0;
    if (state)
        return state == 1;
    // Failure is the assumed result until the last step, so a broken setup is tried once and later
    // benchmarks skip.
    state = 2;
    auto session = BenchSchema::newDatabase("bench_links");
    if (!session || !BenchSchema::load(*session) || !fill(*session))
        return false;
    g_w = new TFormMain;
    g_w->Session = std::move(session);
    g_w->resize(1280, 1000);
    g_w->show();
    // User 0 is the administrator. The history benchmark relies on this value, as it does not set
    // the user itself.
    g_w->CurrentUID = 0;
    QApplication::processEvents();
    state = 1;
    return true;
}

void BM_TasksHistoryOf2000LinkingTasks(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    // The loader takes its object from the window's current fields. fill() writes no task row for
    // a contact, which exists here just as the target of links.
    g_w->CurrentObjectGR = 1;
    g_w->CurrentTskTFID = kContactFolder;
    g_w->CurrentTskID = contactId(0);
    g_w->TTHFilter.StShow = {1, 1, 1, 1, 1};
    g_w->TTHFilter.WorkPeriod = 5;
    QTreeWidget *list = g_w->ListViewTskTasksHistory;
    for (auto _ : state) {
        g_w->LoadTskTasksHistory();
        // Forces the drawing into the timed loop instead of leaving it to a later event.
        list->viewport()->repaint();
    }
    state.counters["rows"] = list->topLevelItemCount();
    // Counted in the database after the timing, so the report shows the real size of the table,
    // 100,000 when the fill was complete.
    state.counters["links"] = g_w->QueryInt("select count(*) from task_plink");
}
BENCHMARK(BM_TasksHistoryOf2000LinkingTasks)->Unit(benchmark::kMillisecond)->Iterations(10);

// The history statement alone, its rows read, beside the plain select of the same link rows.
void runStatement(benchmark::State &state, const QString &sql)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    // The session belongs to the window, so this line depends on the setUp() check above.
    BenchWindow::timeSelect(state, *g_w->Session, sql, [](TMySQLQuery &) {});
}
// The rows of the tab as the loader reads them: the history statement with its folders and catalog rows, for the
// administrator (0) and for a user whose rights rows are looked up (the tasks folder is his).
void BM_TasksHistoryStatement(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    // The same contact as in the plain select below, so that the two figures cover the same links.
    LinkStore::THistoryQuery q;
    q.objgr = 1;
    q.tfid = kContactFolder;
    q.tskid = contactId(0);
    q.uid = int(state.range(0));
    qsizetype rows = 0;
    for (auto _ : state)
        rows = LinkStore::historyRows(*g_w->Session, q).size();
    state.counters["rows"] = double(rows);
}
// The two arguments arrive as state.range(0) and become the user id: 0, then 5.
BENCHMARK(BM_TasksHistoryStatement)->Arg(0)->Arg(kUser)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
void BM_PlainLinkSelect(benchmark::State &state)
{
    // The p columns hold the linked object and the others the linking one. With objgr=0 the select
    // returns the 2,000 tasks that link to contact 0.
    runStatement(state, "select * from task_plink where pobjgr=1 and ptfid='" + kContactFolder + "' and ptskid='" +
                            contactId(0) + "' and objgr=0 and pldeleted=0");
}
BENCHMARK(BM_PlainLinkSelect)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
void listUnder(benchmark::State &state, bool subusers)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    g_w->CurrentObjectGR = 0;
    // Both lists load as this user, who has a rights row on the tasks folder, so the two figures
    // differ by the filter alone.
    g_w->CurrentUID = kUser;
    g_w->CurrentTFID = kTaskFolder;
    g_w->CurrentTFPath = kTaskFolderPath;
    g_w->TskTreeShowSubfolders = 0;
    // Switched off explicitly, so that the subusers flag is the one performer filter under test.
    g_w->PerformerFilterCurUser = false;
    g_w->PerformerFilterSubusers = subusers;
    // Neither events nor a repaint follow, so the figure covers the load without the drawing that
    // the history benchmark includes.
    for (auto _ : state)
        g_w->LoadTskList();
    state.counters["rows"] = g_w->ListViewTasks->topLevelItemCount();
    // Read after the row count and needed by later benchmarks: without the reset the history tab
    // would load as user 5 instead of the administrator.
    g_w->PerformerFilterSubusers = false;
    g_w->CurrentUID = 0;
}

void BM_ListOf20000UnderPerformerFilterMode2(benchmark::State &state) { listUnder(state, true); }
BENCHMARK(BM_ListOf20000UnderPerformerFilterMode2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ListOf20000WithoutPerformerFilter(benchmark::State &state) { listUnder(state, false); }
BENCHMARK(BM_ListOf20000WithoutPerformerFilter)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The pair names repeat the function names as plain strings, which the compiler does not
    // check, so a renamed benchmark must be renamed here too. The lambda reads g_w when it is
    // called, not when it is passed, and so sees the window that setUp() made.
    return BenchWindow::run(argc, argv, false, [] { delete g_w; },
                            {{"BM_TasksHistoryStatement", "BM_PlainLinkSelect",
                              "tasks history rows, 2,000 linking tasks / plain select of the links (ms)"}});
}
