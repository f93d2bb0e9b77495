// Figures of the periodic alarm jobs on the embedded server: one background pass over 10,000 and 20,000 tasks in
// auto start (half of them start, half wait for a running predecessor) among as many alarms, beside plain SQL of
// the same writes; the due count of the alarm check over 10,000 alarms; and the ticker window scrolling offscreen
// for one second (its processor time).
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
#include <map>
#include <sys/resource.h>

namespace {

const QString kFolder = "F0000000000000000001";
const QString kAuto = "19970525020707191997", kExec = "20020707232105570001";
const QDateTime kNow(QDate(2026, 12, 20), QTime(12, 0));
// The stamp of the pass moment, ten seconds before now.
const QString kStamp = "20261220115950";
// A database per count of tasks (and as many alarms).
std::map<int, std::unique_ptr<DbSession>> g_dbs;

QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }
QString taskId(int i) { return "T" + num(i, 19); }

bool insertRows(DbSession &db, const QString &head, const QStringList &rows)
{
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        if (!db.Exec(head + rows.mid(i, 2000).join(u',')))
            return false;
    return true;
}

DbSession *setUp(int tasks)
{
    static std::map<int, int> state;
    if (state[tasks])
        return state[tasks] == 1 ? g_dbs[tasks].get() : nullptr;
    state[tasks] = 2;
    auto &db = g_dbs[tasks];
    db = BenchSchema::newDatabase("bench_alarm_pass_" + QString::number(tasks));
    if (!db || !BenchSchema::load(*db))
        return nullptr;
    QStringList rows, links, alarms;
    // Task 0 runs; every odd task waits for it, every even one starts.
    rows << "(0,'" + kFolder + "','" + taskId(0) + "','99999.','running','" + kExec + "',NULL,0,'20250101000000')";
    for (int i = 1; i <= tasks; ++i) {
        rows << "(0,'" + kFolder + "','" + taskId(i) + "','" + num(i, 5) + ".','task " + QString::number(i) + "','" +
                    kAuto + "','2026-12-01',0,'20250101000000')";
        if (i % 2)
            links << "(0,'" + kFolder + "','" + taskId(i) + "',0,'" + kFolder + "','" + taskId(0) + "',0)";
    }
    for (int k = 0; k < tasks; ++k)
        alarms << QString("(0,'%1',0,%2,%3,0,'2026-12-%4','10:00:00',0,0,'alarm %3','20250101000000',0,%5)")
                      .arg(taskId(1 + k % tasks))
                      .arg(k % 4)
                      .arg(k)
                      .arg(num(1 + k % 28, 2))
                      .arg(k % 3 == 0 ? "NULL" : "0");
    const bool ok =
        insertRows(*db, "insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tskstatusid,tskpdateb,tskdeleted,"
                        "tsklastmodifyed) values ",
                   rows) &&
        insertRows(*db, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links) &&
        insertRows(*db, "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,"
                        "tamsg,talastmodifyed,tadeleted,taviewed) values ",
                   alarms);
    state[tasks] = ok ? 1 : 2;
    return ok ? db.get() : nullptr;
}

BackgroundPass::TContext passContext()
{
    BackgroundPass::TContext ctx;
    ctx.autoBeginId = kAuto;
    ctx.handBeginId = "20040608231957330007";
    ctx.clock = [] { return kNow; };
    return ctx;
}

// Every task but the running one back in auto start, without start alarms.
void reset(DbSession &db)
{
    db.Exec("update task_tasks set tskstatusid='" + kAuto + "', tsklastmodifyed='20250101000000', tsklmuid=0 where tskid<>'" +
            taskId(0) + "'");
    db.Exec("delete from task_alarms where taevent=1");
}

// One pass over n tasks in auto start (half start, half wait for the running one) among n alarms.
void passOver(benchmark::State &state, int tasks)
{
    DbSession *db = setUp(tasks);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    TMySQLDB second(QString(), "root", QString(), db->DBName);
    if (!second.Connect()) {
        state.SkipWithError("no second connection");
        return;
    }
    BackgroundPass::TReport r;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        TTicketShowThread pass(second, passContext());
        pass.Execute();
        r = pass.report();
    }
    state.counters["candidates"] = r.candidates;
    state.counters["started"] = r.started;
    state.counters["alarms"] = r.alarmsWritten;
}

// The anchor: the same rows' changes in plain SQL on the same database - the record, the statuses of the tasks
// without a predecessor, their start alarms after each task's largest alarm number, the record dropped.
void plainSqlOver(benchmark::State &state, int tasks)
{
    DbSession *db = setUp(tasks);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    int started = 0, alarms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(*db);
        state.ResumeTiming();
        db->Exec("replace into task_properties (objgr,objid,s1,s2,s3) values (1000,600,'pass','" + kStamp + "',NULL)");
        db->Exec("update task_tasks t set tskstatusid='" + kExec + "', tsklastmodifyed='" + kStamp +
                 "', tsklmuid=0 where objgr=0 and tskstatusid='" + kAuto +
                 "' and tskdeleted=0 and not exists (select 1 from task_plink l where l.objgr=0 and l.tfid=t.tfid and "
                 "l.tskid=t.tskid and l.pobjgr=0)");
        db->Exec("insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
                 "talastmodifyed,tadeleted) select 0, t.tskid, 0, 0, coalesce(m.top, -1) + 1, 1, '2026-12-20', "
                 "'11:59:50', 0, 0, concat('Start :: ', cast(left(t.tskpath, 5) as unsigned), '. ', t.tskname), '" +
                 kStamp + "', 0 from task_tasks t left join (select tskid, max(taid) top from task_alarms where objgr=0 "
                 "group by tskid) m on m.tskid=t.tskid where t.objgr=0 and t.tsklastmodifyed='" + kStamp +
                 "' and t.tsklmuid=0 and t.tskstatusid='" + kExec + "'");
        db->Exec("delete from task_properties where objgr=1000 and objid=600");
        state.PauseTiming();
        started = db->QueryInt("select count(*) from task_tasks where tskstatusid='" + kExec + "' and tsklastmodifyed='" +
                               kStamp + "'");
        alarms = db->QueryInt("select count(*) from task_alarms where taevent=1");
        state.ResumeTiming();
    }
    state.counters["started"] = started;
    state.counters["alarms"] = alarms;
}

void BM_PassOver10000CandidatesAnd10000Alarms(benchmark::State &state) { passOver(state, 10000); }
void BM_PassOver20000CandidatesAnd20000Alarms(benchmark::State &state) { passOver(state, 20000); }
void BM_PlainSqlOf10000Candidates(benchmark::State &state) { plainSqlOver(state, 10000); }
void BM_PlainSqlOf20000Candidates(benchmark::State &state) { plainSqlOver(state, 20000); }
BENCHMARK(BM_PassOver10000CandidatesAnd10000Alarms)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PlainSqlOf10000Candidates)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PassOver20000CandidatesAnd20000Alarms)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PlainSqlOf20000Candidates)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The pass every five minutes afterwards: the 5,000 tasks that wait are read again, nothing is written.
void BM_PassWith5000WaitingCandidates(benchmark::State &state)
{
    DbSession *db = setUp(10000);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    TMySQLDB second(QString(), "root", QString(), db->DBName);
    if (!second.Connect()) {
        state.SkipWithError("no second connection");
        return;
    }
    const BackgroundPass::TContext ctx = passContext();
    reset(*db);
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
    DbSession *db = setUp(10000);
    if (!db) {
        state.SkipWithError("no database");
        return;
    }
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = AlarmScan::dueCount(*db, 1, kNow));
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
    return BenchWindow::run(argc, argv, false, [] { g_dbs.clear(); },
                            {{"BM_PassOver10000CandidatesAnd10000Alarms", "BM_PlainSqlOf10000Candidates",
                              "pass / plain SQL of its writes, 10,000 candidates (ms)"},
                             {"BM_PassOver20000CandidatesAnd20000Alarms", "BM_PlainSqlOf20000Candidates",
                              "pass / plain SQL of its writes, 20,000 candidates (ms)"},
                             {"BM_PassOver20000CandidatesAnd20000Alarms", "BM_PassOver10000CandidatesAnd10000Alarms",
                              "pass 20,000 candidates / 10,000 (ms)"}});
}
