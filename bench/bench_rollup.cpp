// Roll-up figures on the embedded server over one database of some 122,000 tasks: the plan end rolled up
// after an edit of one child under a parent of 10,000 and of 99,999 children (a full level), each beside one
// aggregate of the same children; the subtree date shift of 2,000, 10,000 and 100,000 leaves with its roll-up,
// beside one UPDATE of the 10,000 and of the 100,000 leaves' dates, and against its aim of 2 s.
#include "BenchSchema.h"
#include "DateShift.h"
#include "DbSession.h"
#include "Ratio.h"
#include "RollUp.h"
#include "SqlText.h"
#include "WorkCalendar.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// Times roll-ups and date shifts against plain SQL over the same rows. The benchmarks share one
// session, g_db: the first to run has setUp create and fill it, and main deletes it before the
// server stops. Folders 1 and 2 serve the roll-up and aggregate pairs, folders 3 to 5 the shifts
// and updates, so the counts built in fill must match those the benchmarks expect. Bodies change
// rows that later runs use again, so edits and shifts alternate in direction. main then pairs the
// results by benchmark name.
DbSession *g_db;
const char *kExec = "20020707232105570001";

// One path segment is five digits and a dot, so seg(42) is "00042.". The fixed six characters let
// a level be read off a path's length, and five digits are why a level ends at 99,999.
QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }
QString folder(int f) { return QString("BF%1").arg(f, 18, 10, QChar('0')); }

// Collects rows for task_tasks and writes them in batches. The counter n runs on across flushes
// and folders, so every task id differs.
struct Rows {
    QStringList values;
    int n = 0;
    void add(int f, const QString &path, int children)
    {
        const QString id = QString("R%1").arg(++n, 19, 10, QChar('0'));
        // The level is the path length over 6: "00001.00007." has 12 characters and gives level 2.
        // Every task starts with the same plan dates, so an edited child alone decides whether the
        // parent's plan end moves.
        values << SqlText::sql(u"(0,%1,%2,%3,'t',%4,0,%5,%6,'20050101000000',0,8,1,1,0,1,1,1,1,'2030-03-04','2030-03-05')",
                               {folder(f), id, path, int(path.size() / 6), kExec, children});
    }
    bool flush(DbSession &db)
    {
        // One statement takes at most 2,000 rows, so folder 2's 100,000 rows go out in 50
        // statements. The last slice may be shorter, and an empty list sends nothing and succeeds.
        for (int i = 0; i < values.size(); i += 2000)
            if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tsklevel,tskdeleted,tskstatusid,"
                         "tskhaschildren,tsklastmodifyed,tsklmuid,tskpduration,tskpdurunitsid,tskpdurunitsmul,"
                         "tskfduration,tskfdurunitsid,tskfdurunitsmul,tskpcost,tskfcost,tskpdateb,tskpdatee) values " +
                         values.mid(i, 2000).join(',')))
                return false;
        values.clear();
        return true;
    }
};

// Folders 1 and 2: one parent of 10,000 and of 100,000 children; folders 3, 4 and 5: a task over 20, 100 and
// 1,000 parents of 100 leaves each.
bool fill(DbSession &db)
{
    for (int f = 1; f <= 5; ++f)
        if (!db.Exec(SqlText::sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                                  u"tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (0,%1,%2,"
                                  u"'20051101000100000001','f','-','-',0,0,'20050101000000',0,3)",
                                  {folder(f), "00001.00002." + seg(f)})))
            return false;
    Rows r;
    const int families[2] = {10000, 99999}; // a level holds 99,999 at most
    for (int f = 1; f <= 2; ++f) {
        r.add(f, seg(1), 1);
        for (int c = 1; c <= families[f - 1]; ++c)
            r.add(f, seg(1) + seg(c), 0);
        if (!r.flush(db))
            return false;
    }
    // Each parent gets 100 leaves, which makes 2,000, 10,000 and 100,000 leaves, the numbers
    // shiftOf checks against.
    const int parents[3] = {20, 100, 1000};
    for (int f = 3; f <= 5; ++f) {
        r.add(f, seg(1), 1);
        for (int p = 1; p <= parents[f - 3]; ++p) {
            r.add(f, seg(1) + seg(p), 1);
            for (int l = 1; l <= 100; ++l)
                r.add(f, seg(1) + seg(p) + seg(l), 0);
            // Keeps the list from growing to the whole folder. A parent adds 101 rows after the
            // single top task, so the first flush comes after 99 parents: 1 + 99 * 101 = 10,000.
            // The flush after the loop writes the remainder.
            if (r.values.size() >= 10000 && !r.flush(db))
                return false;
        }
        if (!r.flush(db))
            return false;
    }
    return true;
}

// Builds the database at the first call and only reports the outcome later. State 0 means not
// tried, -1 failed and 1 ready.
bool setUp()
{
    static int state = 0;
    if (state)
        return state > 0;
    // Set before the work starts, so any early return leaves the failure recorded and later
    // benchmarks skip at once instead of building again.
    state = -1;
    // release() hands ownership to the raw pointer, which main deletes.
    g_db = BenchSchema::newDatabase("bench_rollup").release();
    if (!g_db || !BenchSchema::load(*g_db) || !fill(*g_db))
        return false;
    state = 1;
    return true;
}

RollUp::TSettings settings()
{
    RollUp::TSettings s;
    s.objgr = 0;
    s.uid = 1;
    return s;
}

// The 5,000th child is edited.
const QString kEdited = seg(1) + seg(5000);

// Times rollUpPDE alone; the edit that gives it something to do is made while the clock is paused.
// The folder number, 1 or 2, also picks the edit counter.
void rollUpUnder(benchmark::State &state, int f)
{
    if (!setUp())
        return state.SkipWithError("no database");
    // The edit alternates across repetitions too, so that every call has a change to roll up.
    static int edits[3];
    for (auto _ : state) {
        state.PauseTiming();
        // Odd edits write June 1, later than every sibling, and even ones restore March 5. Folder
        // 2 runs 5 iterations, so a repetition ends on an odd edit; a counter starting afresh
        // would write June 1 twice running and leave the second roll-up no change.
        g_db->ExecSQL(SqlText::sql(u"update task_tasks set tskpdatee=%1 where objgr=0 and tfid=%2 and tskpath=%3",
                                   {++edits[f] % 2 ? "2030-06-01" : "2030-03-05", folder(f), kEdited}));
        state.ResumeTiming();
        if (!RollUp::rollUpPDE(*g_db, settings(), folder(f), kEdited))
            return state.SkipWithError("nothing rolled up");
    }
}
// Reads the latest plan end of the children with one query. The level condition is needed because
// the parent's own path, "00001.", also matches the pattern.
void aggregateUnder(benchmark::State &state, int f)
{
    if (!setUp())
        return state.SkipWithError("no database");
    QString latest;
    for (auto _ : state)
        latest = g_db->QueryString(SqlText::sql(u"select max(tskpdatee) from task_tasks where objgr=0 and tfid=%1 and "
                                                u"tsklevel=2 and tskpath like %2 and tskdeleted=0",
                                                {folder(f), seg(1) + u'%'}));
    benchmark::DoNotOptimize(latest);
}
// These names are the keys main uses to pair the results, so a renamed benchmark must be renamed
// there too.
void BM_RollUpUnderParentOf10000(benchmark::State &state) { rollUpUnder(state, 1); }
void BM_AggregateOf10000Children(benchmark::State &state) { aggregateUnder(state, 1); }
void BM_RollUpUnderParentOf99999(benchmark::State &state) { rollUpUnder(state, 2); }
void BM_AggregateOf99999Children(benchmark::State &state) { aggregateUnder(state, 2); }
// The CPU column counts every thread of the process: the statements run on the database thread.
BENCHMARK(BM_RollUpUnderParentOf10000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->MeasureProcessCPUTime();
BENCHMARK(BM_AggregateOf10000Children)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->MeasureProcessCPUTime();
BENCHMARK(BM_RollUpUnderParentOf99999)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->MeasureProcessCPUTime();
BENCHMARK(BM_AggregateOf99999Children)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->MeasureProcessCPUTime();

// The shift by one working day forwards, then back, as the window runs it: the leaves, then one roll-up.
void shiftOf(benchmark::State &state, int f, int leaves)
{
    if (!setUp())
        return state.SkipWithError("no database");
    TWorkCalendar cal;
    cal.ParseCalendar();
    int k = 0, written = 0;
    for (auto _ : state) {
        // The roll-up is passed as a callback and runs inside the timed loop, so the figure covers
        // writing the leaves and rolling up their parents.
        const DateShift::Result r = DateShift::shiftSubtree(
            *g_db, cal, 0, folder(f), seg(1), ++k % 2 ? 1 : -1, 1, RollUp::stampNow(),
            [f](const DateShift::Written &w) { DateShift::rollUpWritten(*g_db, settings(), folder(f), seg(1), w); });
        written = r.leaves;
    }
    // Compares the count of the last iteration with what fill built; a shift that missed leaves
    // would otherwise show as a fast one.
    if (written != leaves)
        state.SkipWithError("leaves not all written");
    state.counters["leaves"] = written;
}
void BM_ShiftSubtreeOf2000Leaves(benchmark::State &state) { shiftOf(state, 3, 2000); }
void BM_ShiftSubtreeOf10000Leaves(benchmark::State &state) { shiftOf(state, 4, 10000); }
void BM_ShiftSubtreeOf100000Leaves(benchmark::State &state) { shiftOf(state, 5, 100000); }
// The anchor: one UPDATE of the same leaves' plan dates and stamps, a day forwards, then back.
void updateLeaves(benchmark::State &state, int f)
{
    if (!setUp())
        return state.SkipWithError("no database");
    // Shared by folders 4 and 5, so a run starts forwards only if every earlier run made an even
    // number of updates.
    static int k = 0;
    for (auto _ : state)
        g_db->ExecSQL(SqlText::sql(u"update task_tasks set tskpdateb=tskpdateb + interval %1 day, tskpdatee=tskpdatee + "
                                   u"interval %1 day, tsklastmodifyed=%2, tsklmuid=1 where objgr=0 and tfid=%3 and "
                                   u"tskpath like %4 and tskhaschildren=0 and tskdeleted=0",
                                   {++k % 2 ? 1 : -1, RollUp::stampNow(), folder(f), seg(1) + u'%'}));
}
void BM_UpdateOf10000LeavesDates(benchmark::State &state) { updateLeaves(state, 4); }
void BM_UpdateOf100000LeavesDates(benchmark::State &state) { updateLeaves(state, 5); }
// Keep the iterations even. Two give +1 and then -1; with three, shiftOf would end on +1 and start
// the next repetition with +1 again, moving the leaves further at each repetition.
BENCHMARK(BM_ShiftSubtreeOf2000Leaves)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_ShiftSubtreeOf10000Leaves)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_UpdateOf10000LeavesDates)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_ShiftSubtreeOf100000Leaves)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_UpdateOf100000LeavesDates)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must precede the start, which is given this path. The temporary directory is a local of
    // main, so it outlives the server's stop.
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    std::vector<char *> args = interleavedArgs(argc, argv);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter({{"BM_RollUpUnderParentOf10000", "BM_AggregateOf10000Children",
                             "plan end roll-up / aggregate, 10,000 children (ms)"},
                            {"BM_RollUpUnderParentOf99999", "BM_AggregateOf99999Children",
                             "plan end roll-up / aggregate, 99,999 children (ms)"},
                            {"BM_ShiftSubtreeOf10000Leaves", "BM_ShiftSubtreeOf2000Leaves",
                             "date shift 10,000 leaves / 2,000 leaves (ms)"},
                            {"BM_ShiftSubtreeOf10000Leaves", "BM_UpdateOf10000LeavesDates",
                             "date shift 10,000 leaves / one UPDATE of their dates (ms)"},
                            {"BM_ShiftSubtreeOf100000Leaves", "BM_UpdateOf100000LeavesDates",
                             "date shift 100,000 leaves / one UPDATE of their dates (ms)"},
                            {"BM_ShiftSubtreeOf100000Leaves", "BM_ShiftSubtreeOf10000Leaves",
                             "date shift 100,000 leaves / 10,000 leaves (ms)"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    // Prints only for a median of zero or more. A median of 500 ms shows as 500 / 2000 = 0.25 x
    // the aim.
    if (const double ms = reporter.median("BM_ShiftSubtreeOf10000Leaves"); ms >= 0)
        std::printf("  %-58s %10.3f / %10.3f = %.2f x the aim\n", "date shift 10,000 leaves / 2 s (ms)", ms, 2000.0,
                    ms / 2000.0);
    benchmark::Shutdown();
    // The session has to go while the server still runs. If no benchmark built the database the
    // pointer is null, and delete does nothing.
    delete g_db;
    EmbeddedServer::stop();
    return 0;
}
