// The Gantt strip beside the object list, offscreen (or on the display that VANTREL_BENCH_QPA names), in a
// 100,000-object database: a folder of 10,000 tasks whose dates span two years, by day. From the call of
// LoadTskList to the list and strip drawn, beside the list alone; one row repainted after a fact end typed in
// the card; a page scrolled in both views; the process's resident memory after the strip was drawn.
#include "BenchWindow.h"
#include "BenchSchema.h"
#include "DatePicker.h"
#include "DbSession.h"
#include "GanttStrip.h"
#include "Mainunit.h"
#include "SqlText.h"
#include "Tmysqlqueryunit.h"
#include "TskListView.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFolders = 10, kBig = 2;
int perFolder(int) { return 10000; }
TFormMain *g_w = nullptr;

QString folderId(int f) { return QString("F%1").arg(f, 19, 10, QChar('0')); }
QString folderPath(int f) { return QString("00001.00002.%1.").arg(f, 5, 10, QChar('0')); }
QString taskId(int f, int o) { return QString("T%1%2").arg(f, 4, 10, QChar('0')).arg(o, 15, 10, QChar('0')); }

// Tasks with plan dates spread over 2025 and 2026, a third of them with fact dates; every tenth a parent of
// the nine below it, all expanded.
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
    const QDate first(2025, 1, 1);
    for (int f = 1; f <= kFolders; ++f) {
        QStringList rows;
        const int n = perFolder(f);
        for (int o = 1; o <= n; ++o) {
            const int parent = (o - 1) / 10 + 1, k = (o - 1) % 10;
            const QString path = k == 0 ? QString("%1.").arg(parent, 5, 10, QChar('0'))
                                        : QString("%1.%2.").arg(parent, 5, 10, QChar('0')).arg(k, 5, 10, QChar('0'));
            const QDate pb = first.addDays((o * 37) % 700), pe = pb.addDays(o % 30 + 1);
            const QString fact = o % 3 == 0 ? QString("'%1','%2'").arg(pb.addDays(2).toString(Qt::ISODate),
                                                                      pe.addDays(3).toString(Qt::ISODate))
                                            : QStringLiteral("NULL,NULL");
            rows << QString("(0,'%1','%2','%3','%4','20051101000200000001','20020707221114800004',"
                            "'20020707232106980002','task %5','','20020707232340300001','20020707233414110001',"
                            "'%6','%7',%8,1,1,1,1,%9,%10,'0','0',0,'20250101000000',%11)")
                        .arg(folderId(f), taskId(f, o), path, folderPath(f))
                        .arg(o)
                        .arg(pb.toString(Qt::ISODate), pe.toString(Qt::ISODate), fact)
                        .arg(path.size() / 6)
                        .arg(k == 0 ? 1 : 0)
                        .arg(k == 0 ? 1 : 0);
            if (rows.size() == 1000 || o == n) {
                if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                             "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskpdatee,"
                             "tskfdateb,tskfdatee,tskpduration,tskpdurunitsid,tskfduration,tskfdurunitsid,tsklevel,"
                             "tskhaschildren,tskpcost,tskfcost,tskdeleted,tsklastmodifyed,tskexpanded) values " +
                             rows.join(',')))
                    return false;
                rows.clear();
            }
        }
    }
    return true;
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
        db.ExecSQL("DROP DATABASE IF EXISTS bench_gantt");
        db.ExecSQL("CREATE DATABASE bench_gantt DEFAULT CHARACTER SET utf8mb4");
    }
    auto session = std::make_unique<DbSession>();
    session->DBUser = "root";
    session->DBName = "bench_gantt";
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
    g_w->CurrentTFID = folderId(kBig);
    g_w->CurrentTFPath = folderPath(kBig);
    g_w->GanttDiagrammPeriod = 0;
    QApplication::processEvents();
    state = 1;
    return true;
}

// The folder's list rebuilt (a new layout of the strip's columns each time) and both views painted.
int loadAndDraw()
{
    g_w->GanttRebuildColumns = true;
    g_w->LoadTskList();
    g_w->ListViewTasks->viewport()->repaint();
    if (g_w->GanttDiagrammType > 0)
        g_w->lvGantt->viewport()->repaint();
    return g_w->ListViewTasks->topLevelItemCount();
}

void load(benchmark::State &state, int type)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    g_w->GanttDiagrammType = type;
    int rows = 0;
    for (auto _ : state)
        rows = loadAndDraw();
    state.counters["rows"] = rows;
    state.counters["periods"] = g_w->GanttPeriodCount;
}

void BM_ListAlone10000(benchmark::State &state) { load(state, 0); }
void BM_ListAndStrip10000(benchmark::State &state) { load(state, 3); }
BENCHMARK(BM_ListAlone10000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);
BENCHMARK(BM_ListAndStrip10000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

// A fact end typed into the card of a selected row in the middle of the list: written, its cell and its
// strip row repainted.
void BM_RepaintRowAfterDateChange(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    g_w->GanttDiagrammType = 3;
    loadAndDraw();
    TTskListView *list = g_w->ListViewTasks;
    list->setCurrentItem(list->topLevelItem(5003));
    list->scrollToItem(list->currentItem(), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        g_w->dtpFDE->setDate(QDate(2026, 1, 1).addDays(++n % 300));
        list->viewport()->repaint();
        g_w->lvGantt->viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintRowAfterDateChange)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

// One page down in the list: the strip follows, both painted.
void BM_ScrollPage(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    g_w->GanttDiagrammType = 3;
    loadAndDraw();
    QScrollBar *bar = g_w->ListViewTasks->verticalScrollBar();
    bar->setValue(0);
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next >= bar->maximum())
            next = 0;
        bar->setValue(next);
        g_w->ListViewTasks->viewport()->repaint();
        g_w->lvGantt->viewport()->repaint();
    }
    state.counters["strip_top"] = g_w->lvGantt->verticalScrollBar()->value();
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

long residentKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The resident memory of the process with the list alone, then with the strip drawn beside it.
void BM_ResidentMemory(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    long alone = 0, strip = 0;
    for (auto _ : state) {
        g_w->GanttDiagrammType = 0;
        loadAndDraw();
        QApplication::processEvents();
        alone = residentKb();
        g_w->GanttDiagrammType = 3;
        loadAndDraw();
        QApplication::processEvents();
        strip = residentKb();
    }
    state.counters["rss_list_MB"] = double(alone) / 1024;
    state.counters["rss_strip_MB"] = double(strip) / 1024;
}
BENCHMARK(BM_ResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, true, [] { delete g_w; },
                            {{"BM_ListAndStrip10000", "BM_ListAlone10000",
                              "list and strip / list alone, 10,000 rows by day over two years (ms)"}});
}
