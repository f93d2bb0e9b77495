// The object list filled by the main window, offscreen: a 10,000-object folder in a 100,000-object database,
// from the call of LoadTskList to the last visible row drawn, beside the plain select of the same rows; and
// collapsing and expanding a parent of 1,000 rows.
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
#include "TskListView.h"
#include <benchmark/benchmark.h>

namespace {

constexpr int kFolders = 10, kPerFolder = 10000, kBranch = 1000;
TFormMain *g_w = nullptr;

QString folderId(int f) { return QString("F%1").arg(f, 19, 10, QChar('0')); }
QString folderPath(int f) { return QString("00001.00002.%1.").arg(f, 5, 10, QChar('0')); }
QString parentId() { return QString("T%1%2").arg(5, 4, 10, QChar('0')).arg(9001, 15, 10, QChar('0')); }

// Ten folders of 10,000 tasks in execution with plan dates; in each, task 9001 is a parent of the last 999
// rows (a branch of 1,000 rows with the parent), expanded.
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
        for (int o = 1; o <= kPerFolder; ++o) {
            const bool child = o > kPerFolder - kBranch + 1;
            const int n = child ? 9001 : o;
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
                        .arg(o == 9001 ? 1 : 0);
            Q_UNUSED(n);
            if (rows.size() == 1000) {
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
    g_w->CurrentTFID = folderId(5);
    g_w->CurrentTFPath = folderPath(5);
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

void BM_LoadTskList10000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state)
        rows = loadAndDraw();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LoadTskList10000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_RawSelectSameRows(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        TMySQLQuery q(g_w->Session->DBConnection);
        q.SQL << "select * from task_tasks where objgr=0 and tsktfpath='" + folderPath(5) + "' and tskdeleted=0";
        g_w->Session->OpenQuery(q);
        rows = q.RecordCount;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RawSelectSameRows)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// The list's own statement, built and run, without the fill.
void BM_ListStatementOnly(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        TMySQLQuery q(g_w->Session->DBConnection);
        q.SQL << g_w->BuildTskListSQL(QString(), false, false, QString());
        g_w->Session->OpenQuery(q);
        rows = q.RecordCount;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ListStatementOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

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
    return BenchWindow::run(argc, argv, true, [] { delete g_w; });
}
