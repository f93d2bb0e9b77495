// The linear diagram of a folder of 10,000 tasks whose dates span two years, by week, offscreen: from the
// report's start (the links of every row, the settings, the layout) to the first page painted; the pages painted
// one after another; the process's peak resident memory after every page was painted. A line chart of 10,000
// points from its definition to the chart drawn.
#include "BenchWindow.h"
#include "BenchSchema.h"
#include "ChartForm.h"
#include "DbSession.h"
#include "DiagrammSetupForm.h"
#include "GanttStrip.h"
#include "Mainunit.h"
#include "ReportViewForm.h"
#include "TskListView.h"

#include <QApplication>
#include <QChartView>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTasks = 10000;
TFormMain *g_w = nullptr;

const QString kFolder = QStringLiteral("F0000000000000000001");
const QString kPath = QStringLiteral("00001.00002.00001.");

QString taskId(int o) { return QString("T%1").arg(o, 19, 10, QChar('0')); }

// Tasks with plan dates spread over 2025 and 2026, a third with fact dates; every tenth a parent of the nine
// below it, all expanded; every seventh linked to its predecessor.
bool fill(DbSession &db)
{
    if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (0,'" + kFolder + "','" + kPath +
                 "','20051101000100000001','folder','-','-',0,0,'20050101000000',0,3)"))
        return false;
    const QDate first(2025, 1, 1);
    QStringList rows, links;
    for (int o = 1; o <= kTasks; ++o) {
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
                    .arg(kFolder, taskId(o), path, kPath)
                    .arg(o)
                    .arg(pb.toString(Qt::ISODate), pe.toString(Qt::ISODate), fact)
                    .arg(path.size() / 6)
                    .arg(k == 0 ? 1 : 0)
                    .arg(k == 0 ? 1 : 0);
        if (o % 7 == 0)
            links << QString("(0,'%1','%2',0,'%1','%3',0)").arg(kFolder, taskId(o), taskId(o - 1));
        if (rows.size() == 1000 || o == kTasks) {
            if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                         "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskpdatee,"
                         "tskfdateb,tskfdatee,tskpduration,tskpdurunitsid,tskfduration,tskfdurunitsid,tsklevel,"
                         "tskhaschildren,tskpcost,tskfcost,tskdeleted,tsklastmodifyed,tskexpanded) values " +
                         rows.join(',')))
                return false;
            rows.clear();
        }
    }
    return db.Exec("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values " + links.join(','));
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
        db.ExecSQL("DROP DATABASE IF EXISTS bench_linear");
        db.ExecSQL("CREATE DATABASE bench_linear DEFAULT CHARACTER SET utf8mb4");
    }
    auto session = std::make_unique<DbSession>();
    session->DBUser = "root";
    session->DBName = "bench_linear";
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
    g_w->CurrentTFID = kFolder;
    g_w->CurrentTFPath = kPath;
    g_w->GanttDiagrammPeriod = Gantt::gdpWeek;
    g_w->GanttDiagrammType = Gantt::gdtPlanFact;
    g_w->GanttRebuildColumns = true;
    g_w->LoadTskList();
    QApplication::processEvents();
    state = 1;
    return true;
}

long statusKb(const char *key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The report command's work before the window shows: links, settings, layout and the first page painted.
void BM_TimeToFirstPage(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TReportViewForm &view = g_w->ReportView();
    for (auto _ : state) {
        g_w->FillGanttReportLinks();
        g_w->DiagrammSetup().LoadSettings();
        view.RenderPages(0);
    }
    state.counters["rows"] = view.Table() ? view.Table()->rowCount() : 0;
    state.counters["periods"] = g_w->GanttPeriodCount;
    state.counters["pages"] = view.PageCount;
    state.counters["picture_w"] = view.Table() ? view.Table()->width() : 0;
    state.counters["picture_h"] = view.Table() ? view.Table()->height() : 0;
}
BENCHMARK(BM_TimeToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// Every page of the report painted in turn, as paging through the window does.
void BM_PagesPainted(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TReportViewForm &view = g_w->ReportView();
    if (!view.Table())
        view.RenderPages(0);
    int n = 0;
    for (auto _ : state) {
        const QImage page = view.PageImage(n++ % view.PageCount);
        benchmark::DoNotOptimize(page.constBits());
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PagesPainted)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5);

// The peak resident memory after the report was rendered and every page painted once.
void BM_PeakResidentMemory(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    const long before = statusKb("VmRSS:");
    TReportViewForm &view = g_w->ReportView();
    for (auto _ : state) {
        view.RenderPages(0);
        for (int k = 0; k < view.PageCount; ++k)
            benchmark::DoNotOptimize(view.PageImage(k).constBits());
    }
    state.counters["rss_before_MB"] = double(before) / 1024;
    state.counters["rss_after_MB"] = double(statusKb("VmRSS:")) / 1024;
    state.counters["peak_rss_MB"] = double(statusKb("VmHWM:")) / 1024;
    state.counters["pages"] = view.PageCount;
}
BENCHMARK(BM_PeakResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

// A line chart of 10,000 points: the definition read, the statement run on the chart's own connection, the
// series made and the chart drawn once.
void BM_Chart10000Points(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TChartForm &chart = g_w->Chart();
    chart.resize(1200, 800);
    const QString text = QStringLiteral("4|60||Work of %FolderName%||0|select tsklevel * 1000 + "
                                        "cast(substr(tskid, 2) as unsigned), tskpduration * 60, tskname from "
                                        "task_tasks where tfid='%TFID%' order by 1\r\n");
    int points = 0;
    for (auto _ : state) {
        chart.OpenChart(text);
        points = int(chart.Data().series[0].size());
        benchmark::DoNotOptimize(chart.Picture().constBits());
        chart.CloseChart();
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_Chart10000Points)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, true, [] { delete g_w; });
}
