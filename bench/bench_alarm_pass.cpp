// Figures of the periodic alarm jobs on the embedded server: one background pass over 10,000 tasks in auto start
// (half of them start, half wait for a running predecessor) among 10,000 alarms; the due count of the alarm check
// over those 10,000 alarms; and the ticker window scrolling offscreen for one second (its processor time).
#include "AlarmScan.h"
#include "BackgroundPass.h"
#include "BenchSchema.h"
#include "BenchWindow.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "TickerForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int kTasks = 10000, kAlarms = 10000;
const QString kFolder = "F0000000000000000001";
const QString kAuto = "19970525020707191997", kExec = "20020707232105570001";
const QDateTime kNow(QDate(2026, 12, 20), QTime(12, 0));
std::unique_ptr<DbSession> g_db;

QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }
QString taskId(int i) { return "T" + num(i, 19); }

bool insertRows(DbSession &db, const QString &head, const QStringList &rows)
{
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        if (!db.Exec(head + rows.mid(i, 2000).join(u',')))
            return false;
    return true;
}

bool setUp()
{
    static int state = 0;
    if (state)
        return state == 1;
    state = 2;
    g_db = BenchSchema::newDatabase("bench_alarm_pass");
    if (!g_db || !BenchSchema::load(*g_db))
        return false;
    QStringList tasks, links, alarms;
    // Task 0 runs; every odd task waits for it, every even one starts.
    tasks << "(0,'" + kFolder + "','" + taskId(0) + "','99999.','running','" + kExec + "',NULL,0,'20250101000000')";
    for (int i = 1; i <= kTasks; ++i) {
        tasks << "(0,'" + kFolder + "','" + taskId(i) + "','" + num(i, 5) + ".','task " + QString::number(i) + "','" +
                     kAuto + "','2026-12-01',0,'20250101000000')";
        if (i % 2)
            links << "(0,'" + kFolder + "','" + taskId(i) + "',0,'" + kFolder + "','" + taskId(0) + "',0)";
    }
    for (int k = 0; k < kAlarms; ++k)
        alarms << QString("(0,'%1',0,%2,%3,0,'2026-12-%4','10:00:00',0,0,'alarm %3','20250101000000',0,%5)")
                      .arg(taskId(1 + k % kTasks))
                      .arg(k % 4)
                      .arg(k)
                      .arg(num(1 + k % 28, 2))
                      .arg(k % 3 == 0 ? "NULL" : "0");
    state = insertRows(*g_db, "insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tskstatusid,tskpdateb,tskdeleted,"
                              "tsklastmodifyed) values ",
                       tasks) &&
                    insertRows(*g_db, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links) &&
                    insertRows(*g_db, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                                      "tastatus,tamsg,talastmodifyed,tadeleted,taviewed) values ",
                               alarms)
                ? 1
                : 2;
    return state == 1;
}

void BM_PassOver10000CandidatesAnd10000Alarms(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TMySQLDB second(QString(), "root", QString(), g_db->DBName);
    if (!second.Connect()) {
        state.SkipWithError("no second connection");
        return;
    }
    BackgroundPass::TContext ctx;
    ctx.autoBeginId = kAuto;
    ctx.handBeginId = "20040608231957330007";
    ctx.clock = [] { return kNow; };
    BackgroundPass::TReport r;
    for (auto _ : state) {
        state.PauseTiming();
        g_db->Exec("update task_tasks set tskstatusid='" + kAuto + "' where tskid<>'" + taskId(0) + "'");
        g_db->Exec("delete from task_alarms where taevent=1");
        state.ResumeTiming();
        TTicketShowThread pass(second, ctx);
        pass.Execute();
        r = pass.report();
    }
    state.counters["candidates"] = r.candidates;
    state.counters["started"] = r.started;
    state.counters["alarms"] = r.alarmsWritten;
}
BENCHMARK(BM_PassOver10000CandidatesAnd10000Alarms)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pass every five minutes afterwards: the 5,000 tasks that wait are read again, nothing is written.
void BM_PassWith5000WaitingCandidates(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TMySQLDB second(QString(), "root", QString(), g_db->DBName);
    if (!second.Connect()) {
        state.SkipWithError("no second connection");
        return;
    }
    BackgroundPass::TContext ctx;
    ctx.autoBeginId = kAuto;
    ctx.handBeginId = "20040608231957330007";
    ctx.clock = [] { return kNow; };
    TTicketShowThread(second, ctx).Execute();
    BackgroundPass::TReport r;
    for (auto _ : state) {
        TTicketShowThread pass(second, ctx);
        pass.Execute();
        r = pass.report();
    }
    state.counters["candidates"] = r.candidates;
    state.counters["started"] = r.started;
}
BENCHMARK(BM_PassWith5000WaitingCandidates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DueCountOver10000Alarms(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = AlarmScan::dueCount(*g_db, 1, kNow));
    state.counters["due"] = n;
}
BENCHMARK(BM_DueCountOver10000Alarms)->Unit(benchmark::kMillisecond);

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The strip runs its own 25 ms timer in the event loop; the figure is the process's processor time per second.
void BM_TickerScrollingOneSecond(benchmark::State &state)
{
    TFormTicker ticker(nullptr);
    for (int i = 0; i < 5; ++i)
        ticker.QueuedLines << "0" + taskId(i) + "3-20/12/202611:59End :: 1." + QString::number(i) +
                                  ". A task with a rather long caption that the strip has to cut short";
    ticker.show();
    ticker.StartTicker();
    double percent = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        percent = 100.0 * (cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
    }
    ticker.StopTicker();
    state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_TickerScrollingOneSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, false, [] { g_db.reset(); });
}
