// The object list filled by the main window, offscreen, in a 100,000-object database: a folder of 1,000 and
// one of 10,000 objects, and the folder root with its subfolders (all 100,000), each from the call of
// LoadTskList to the last visible row drawn, beside the plain select of the same rows (real time and the CPU
// of every thread: the statements run on the database thread); and collapsing and expanding a parent of 1,000
// rows; and the heap the kept result of 100,000 rows holds, packed and as cells.
#include "BenchWindow.h"
#include "SqlText.h"
#include "BenchSchema.h"
#include "AppExit.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "Tmysqlqueryunit.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <malloc.h>
#include "TskListBuild.h"
#include "TskListQuery.h"
#include "TskListView.h"
#include <benchmark/benchmark.h>

namespace {

constexpr int kFolders = 10, kBranch = 1000, kBranchFolder = 2;
// Objects of each folder: 1,000, 10,000, then the rest of the 100,000 in eight folders.
int perFolder(int f) { return f == 1 ? 1000 : f == 2 ? 10000 : 11125; }
TFormMain *g_w = nullptr;

QString folderId(int f) { return QString("F%1").arg(f, 19, 10, QChar('0')); }
QString folderPath(int f) { return QString("00001.00002.%1.").arg(f, 5, 10, QChar('0')); }
QString parentId() { return QString("T%1%2").arg(kBranchFolder, 4, 10, QChar('0')).arg(9001, 15, 10, QChar('0')); }

// Folders of tasks in execution with plan dates; in folder 2, task 9001 is a parent of the last 999 rows (a
// branch of 1,000 rows with the parent), expanded.
bool fill(DbSession &db)
{
    QStringList folders;
    for (int f = 1; f <= kFolders; ++f)
        folders << QString("(0,'%1','%2','20051101000100000001','folder %3','-','-',0,0,'20050101000000',0,3)")
                       .arg(folderId(f), folderPath(f))
                       .arg(f);
    if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values " + folders.join(',')))
        return false;
    for (int f = 1; f <= kFolders; ++f) {
        QStringList rows;
        const int n = perFolder(f);
        for (int o = 1; o <= n; ++o) {
            const bool child = f == kBranchFolder && o > 9001;
            const QString path = child ? QString("09001.%1.").arg(o - 9001, 5, 10, QChar('0'))
                                       : QString("%1.").arg(o, 5, 10, QChar('0'));
            const QString id = QString("T%1%2").arg(f, 4, 10, QChar('0')).arg(o, 15, 10, QChar('0'));
            rows << QString("(0,'%1','%2','%3','%4','20051101000200000001','20020707221114800004',"
                            "'20020707232105570001','task %5','comment %5','20020707232340300001','20020707233414110001',"
                            "'2026-12-01','09:00:00','2026-12-20','18:00:00',%6,1,%7,1,%8,%9,'12.50','3.25',0,"
                            "'20250101000000')")
                        .arg(folderId(f), id, path, folderPath(f))
                        .arg(o)
                        .arg(o % 7 + 1)
                        .arg(o % 5)
                        .arg(path.size() / 6)
                        .arg(f == kBranchFolder && o == 9001 ? 1 : 0);
            if (rows.size() == 1000 || o == n) {
                if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                             "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskptimeb,"
                             "tskpdatee,tskptimee,tskpduration,tskpdurunitsid,tskfduration,tskfdurunitsid,tsklevel,"
                             "tskhaschildren,tskpcost,tskfcost,tskdeleted,tsklastmodifyed) values " + rows.join(',')))
                    return false;
                rows.clear();
            }
        }
    }
    return db.Exec("update task_tasks set tskexpanded=1 where tskhaschildren=1");
}

bool setUp()
{
    static int state = 0;
    if (state)
        return state > 0;
    state = -1;
    {
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL("DROP DATABASE IF EXISTS bench_fill");
        db.ExecSQL("CREATE DATABASE bench_fill DEFAULT CHARACTER SET utf8mb4");
    }
    auto session = std::make_unique<DbSession>();
    session->DBUser = "root";
    session->DBName = "bench_fill";
    if (!session->Open() || !BenchSchema::load(*session) || !fill(*session))
        return false;
    g_w = new TFormMain;
    g_w->Session = std::move(session);
    g_w->resize(1280, 1000);
    g_w->show();
    g_w->CurrentUID = 0;
    g_w->CurrentObjectGR = 0;
    g_w->StatusExecutionID = "20020707232105570001";
    g_w->StatusDoneID = "20020707232106980002";
    g_w->StatusRemittedID = "20020707232107600003";
    g_w->StatusCancelledID = "20020707232107410004";
    g_w->TskTreeShowSubfolders = 0;
    g_w->CurrentTFID = folderId(kBranchFolder);
    g_w->CurrentTFPath = folderPath(kBranchFolder);
    QApplication::processEvents();
    state = 1;
    return true;
}

// The list rebuilt and its visible rows painted.
int loadAndDraw()
{
    g_w->LoadTskList();
    g_w->ListViewTasks->viewport()->repaint();
    return g_w->ListViewTasks->topLevelItemCount();
}

// The list of folder f (0: the folder root with its subfolders).
void showFolder(int f)
{
    g_w->TskTreeShowSubfolders = f == 0 ? 1 : 0;
    g_w->CurrentTFID = folderId(f == 0 ? 1 : f);
    g_w->CurrentTFPath = f == 0 ? QStringLiteral("00001.00002.") : folderPath(f);
}

void loadList(benchmark::State &state, int f)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    showFolder(f);
    int rows = 0;
    for (auto _ : state) {
        // What the event loop does after every fill in the program, before the next one can start: the
        // rows and the result the last fill replaced are freed.
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
        rows = loadAndDraw();
    }
    state.counters["rows"] = rows;
    showFolder(kBranchFolder);
}

void rawSelect(benchmark::State &state, int f)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    const QString where = f == 0 ? QStringLiteral("tsktfpath like '00001.00002.%'")
                                 : QStringLiteral("tsktfpath='") + folderPath(f) + u'\'';
    int rows = 0;
    for (auto _ : state) {
        // From the same state as a fill: the rows of the list's last fill freed.
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
        TMySQLQuery q(g_w->Session->DBConnection);
        q.SQL << "select * from task_tasks where objgr=0 and " + where + " and tskdeleted=0";
        g_w->Session->OpenQuery(q);
        rows = q.RecordCount;
    }
    state.counters["rows"] = rows;
}

void BM_LoadTskList1000(benchmark::State &state) { loadList(state, 1); }
void BM_RawSelect1000(benchmark::State &state) { rawSelect(state, 1); }
void BM_LoadTskList10000(benchmark::State &state) { loadList(state, 2); }
void BM_RawSelect10000(benchmark::State &state) { rawSelect(state, 2); }
void BM_LoadTskList100000(benchmark::State &state) { loadList(state, 0); }
void BM_RawSelect100000(benchmark::State &state) { rawSelect(state, 0); }
BENCHMARK(BM_LoadTskList1000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_RawSelect1000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);
BENCHMARK(BM_LoadTskList10000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_RawSelect10000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_LoadTskList100000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
BENCHMARK(BM_RawSelect100000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

// The list's own statement, built and run, without the fill.
void BM_ListStatementOnly(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    BenchWindow::timeSelect(state, *g_w->Session, g_w->BuildTskListSQL(QString(), false, false, QString()));
}
BENCHMARK(BM_ListStatementOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// The heap the list's result of all 100,000 rows holds while the list keeps it: packed (as the list keeps it,
// arg 1) and as cells (arg 0).
void BM_ListResultHeld(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    showFolder(0);
    TskListQuery::TArgs args;
    args.namesInCode = true;
    const QString sql = TskListBuild::build(*g_w, args).sql;
    auto heap = [] {
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks + m.hblkhd);
    };
    double held = 0;
    int rows = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        const double before = heap();
        TMySQLQuery q(g_w->Session->DBConnection);
        q.SQL << sql;
        q.PackRows = state.range(0) == 1;
        g_w->Session->OpenQuery(q);
        held = heap() - before;
        rows = q.RecordCount;
    }
    state.counters["held_MB"] = held / 1e6;
    state.counters["rows"] = rows;
    showFolder(kBranchFolder);
}
BENCHMARK(BM_ListResultHeld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// One click on the parent's mark: tskexpanded written, the list rebuilt, the parent selected and drawn.
void toggleBranch()
{
    TTskListView *list = g_w->ListViewTasks;
    g_w->CurrentTskID = parentId();
    g_w->SelectCurrentTskItem(false);
    TTskListItem *row = list->currentItem();
    const QRect r = list->visualItemRect(row);
    g_w->ListMouseX = list->header()->sectionViewportPosition(1) + 2;
    g_w->ListMouseY = r.center().y();
    g_w->ListViewTasksClick();
    list->viewport()->repaint();
}

// Clicks the branch's mark from the stored state expanded (1: a collapse) or collapsed (0: an expand).
void toggleFrom(benchmark::State &state, int expanded)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_w->Session->ExecSQL(SqlText::sql(u"update task_tasks set tskexpanded=%1 where tskid=%2", {expanded, parentId()}));
        loadAndDraw();
        state.ResumeTiming();
        toggleBranch();
        rows = g_w->ListViewTasks->topLevelItemCount();
    }
    state.counters["rows"] = rows;
}

void BM_CollapseBranch1000(benchmark::State &state) { toggleFrom(state, 1); }
BENCHMARK(BM_CollapseBranch1000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ExpandBranch1000(benchmark::State &state) { toggleFrom(state, 0); }
BENCHMARK(BM_ExpandBranch1000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, true, [] { delete g_w; },
                            {{"BM_LoadTskList1000", "BM_RawSelect1000", "list fill and draw / raw select, 1,000 rows (ms)"},
                             {"BM_LoadTskList10000", "BM_RawSelect10000", "list fill and draw / raw select, 10,000 rows (ms)"},
                             {"BM_LoadTskList100000", "BM_RawSelect100000",
                              "list fill and draw / raw select, 100,000 rows (ms)"}});
}
