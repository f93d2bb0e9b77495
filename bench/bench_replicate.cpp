// Replication and pack figures on the embedded server: a year's daily replication of a 100-object subtree, and
// the pack of a 100,000-object database with a fifth of its objects flagged.
#include "BenchTree.h"
#include "BenchSchema.h"
#include "EmbeddedServer.h"
#include "ProgramDir.h"
#include "Ratio.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "ReplicateSeries.h"
#include "SqlText.h"
#include "TreeEdit.h"
#include "TskPack.h"
#include "TskRows.h"

#include <QCoreApplication>
#include <QThread>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {
using namespace BenchTree;


// A year's daily series (365 copies) of a subtree of 100 objects, each copy moved to its day. With runs 0 the
// copies are made one by one as before (the anchor); otherwise as the replicate command makes them, runs of
// that many copies each one locked, recorded operation.
void replicateYear(benchmark::State &state, size_t perRun)
{
    DbSession s;
    if (!freshDatabase(s, "bench_replicate")) {
        state.SkipWithError("no database");
        return;
    }
    QStringList ids;
    insertAll(s, kObjects, subtree(seg(1), 100, "R", &ids));
    s.ExecSQL("update task_tasks set tskpdateb='2024-01-01', tskpdatee='2024-01-03'");
    ReplicateSeries::Plan plan;
    plan.mode = 1;
    plan.period = ReplicateSeries::Daily;
    plan.masks.fill(true);
    plan.end = QDate(2024, 12, 31);
    TUserScope scope;
    const std::vector<int> shifts = ReplicateSeries::copyShifts(QDate(2024, 1, 1), plan);
    for (auto _ : state) {
        state.PauseTiming();
        s.ExecSQL("delete from task_tasks where tskpath not like '00001.%'");
        state.ResumeTiming();
        int seq = 1;
        if (perRun == 0) {
            for (int n : shifts) {
                const TreeEdit::CopyResult r = TreeEdit::copySubtree(s, scope, kFolder, seg(1), kFolder, seg(1), kF,
                                                                     TreeEdit::tpInLevel, n, seq,
                                                                     QDateTime::currentDateTime());
                if (!r.complete) {
                    state.SkipWithError("copy failed");
                    return;
                }
            }
            continue;
        }
        for (size_t at = 0; at < shifts.size(); at += perRun) {
            const std::vector<int> run(shifts.begin() + qsizetype(at),
                                       shifts.begin() + qsizetype(std::min(shifts.size(), at + perRun)));
            const TreeEdit::CopyResult r = TreeEdit::replicateSubtree(s, scope, kFolder, seg(1), kF, run, seq,
                                                                      QDateTime::currentDateTime());
            if (!r.complete) {
                state.SkipWithError("copy failed");
                return;
            }
        }
    }
    state.counters["objects"] = double(s.QueryInt("select count(*) from task_tasks where tskdeleted=0"));
}
void BM_ReplicateDailyYearOf100OneByOne(benchmark::State &state) { replicateYear(state, 0); }
void BM_ReplicateDailyYearOf100(benchmark::State &state) { replicateYear(state, 20); }
// The CPU column counts every thread of the process: the statements run on the database thread.
BENCHMARK(BM_ReplicateDailyYearOf100OneByOne)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_ReplicateDailyYearOf100)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();

// The pack's first step as it was: the dependents of the flagged objects and folders flagged and the notes
// of flagged objects deleted, statement by statement, the flagged ids read once per group.
bool flagDependents(DbSession &db)
{
    bool ok = true;
    for (int g = 0; g < TskPack::kGroups; ++g) {
        const TreeEdit::Rows::Table flagged = TreeEdit::Rows::select(
            db, SqlText::sql(u"select tskid from task_tasks where objgr=%1 and tskdeleted=1", {g}), true);
        QStringList ids;
        for (const QStringList &row : flagged.rows)
            ids << row.value(0);
        ok = flagged.ok && ok;
        for (const char16_t *pattern :
             {u"delete from task_notes where objgr=%1 and tskid in (%2)",
              u"update task_attributes set attrdeleted=1 where objgr=%1 and attrdeleted=0 and tskid in (%2)",
              u"update task_tupermission set tudeleted=1 where objgr=%1 and tudeleted=0 and tskid in (%2)",
              u"update task_ulink set uldeleted=1 where objgr=%1 and uldeleted=0 and tskid in (%2)",
              u"update task_plink set pldeleted=1 where objgr=%1 and pldeleted=0 and tskid in (%2)",
              u"update task_plink set pldeleted=1 where pobjgr=%1 and pldeleted=0 and ptskid in (%2)",
              u"update task_alarms set tadeleted=1 where objgr=%1 and tadeleted=0 and tskid in (%2)"})
            for (const QString &list : TreeEdit::inLists(ids, TreeEdit::Rows::statementBudget(db)))
                ok = db.Exec(SqlText::sql(pattern, {g, SqlText::raw(list)})) && ok;
        ok = db.Exec(SqlText::sql(u"update task_fupermission set fudeleted=1 where objgr=%1 and fudeleted=0 and "
                                  u"tfid in (select tfid from task_folders where objgr=%1 and tfdeleted=1)",
                                  {g})) &&
             ok;
    }
    return ok;
}

// The rebuild of one table as it was, after flagDependents: the rows not flagged copied into a new table with
// its keys, which takes the old one's name.
bool rebuildAsBefore(DbSession &db, const TskPack::Table &t)
{
    using SqlText::raw;
    const QString name = QLatin1String(t.name), fresh = name + "_packnew", old = name + "_packold";
    return db.Exec(SqlText::sql(u"DROP TABLE IF EXISTS %1, %2", {raw(fresh), raw(old)})) &&
           db.Exec(SqlText::sql(u"CREATE TABLE %1 LIKE %2", {raw(fresh), raw(name)})) &&
           db.Exec(SqlText::sql(u"INSERT INTO %1 SELECT * FROM %2 WHERE NOT (%3 <=> 1)",
                                {raw(fresh), raw(name), raw(QLatin1String(t.deletedColumn))})) &&
           db.Exec(SqlText::sql(u"FLUSH TABLES %1", {raw(fresh)})) &&
           db.Exec(SqlText::sql(u"RENAME TABLE %1 TO %2, %3 TO %1", {raw(name), raw(old), raw(fresh)})) &&
           db.Exec(SqlText::sql(u"DROP TABLE %1", {raw(old)}));
}

enum class PackWay { Optimize, RebuildAsBefore, Pack };

// The pack of 100,000 objects of which 20% are flagged, each with an attribute, a link and an alarm: with
// Optimize the dependents of the flagged rows are flagged, the flagged rows deleted and the tables optimised
// (the first anchor); with RebuildAsBefore the dependents are flagged and each table rebuilt without its
// flagged rows (the second anchor, the pack before); with Pack as the pack does now.
void pack(benchmark::State &state, PackWay way)
{
    DbSession s;
    const char *names[] = {"bench_pack_optimize", "bench_pack_before", "bench_pack"};
    if (!freshDatabase(s, names[int(way)])) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const char *t : {"task_tasks", "task_attributes", "task_plink", "task_alarms"})
            s.ExecSQL(QString("delete from %1").arg(t));
        QStringList rows, attrs, links, alarms;
        for (int i = 1; i <= 100000; ++i) {
            const QString t = id("P", i);
            rows << SqlText::sql(u"(0,%1,%2,%3,%4,'o',1,'.',%5,'20050101000000')",
                                 {kFolder, t, seg(i % 99999 + 1) + seg(i / 99999 + 1), kF, i % 5 == 0 ? 1 : 0});
            attrs << SqlText::sql(u"(0,%1,1,'A0000000000000000001','v',0)", {t});
            links << SqlText::sql(u"(0,%1,%2,1,'C','CONTACT0000000000001',0)", {kFolder, t});
            alarms << SqlText::sql(u"(0,%1,0,1,1,0)", {t});
        }
        insertAll(s, kObjects, rows);
        insertAll(s, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values ", attrs);
        insertAll(s, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values ", links);
        insertAll(s, "insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values ", alarms);
        state.ResumeTiming();
        if (way != PackWay::Pack && !flagDependents(s)) {
            state.SkipWithError("pack statement failed");
            return;
        }
        TskPack::Pass pass;
        for (const TskPack::Table &t : TskPack::kTables) {
            bool ok = true;
            if (way == PackWay::Optimize) {
                ok = s.Exec(SqlText::sql(u"delete from %1 where %2=1", {SqlText::raw(QLatin1String(t.name)),
                                                                       SqlText::raw(QLatin1String(t.deletedColumn))})) &&
                     s.Exec(QString("OPTIMIZE TABLE %1").arg(t.name));
            } else {
                ok = way == PackWay::RebuildAsBefore ? rebuildAsBefore(s, t) : pass.rebuild(s, t);
            }
            if (!ok) {
                state.SkipWithError("rebuild failed");
                return;
            }
        }
    }
    // The rows left, the same whichever way: 80,000 in each of the four tables.
    state.counters["objects_left"] = double(s.QueryInt("select count(*) from task_tasks"));
    state.counters["rows_left"] = double(s.QueryInt("select (select count(*) from task_attributes) + "
                                                    "(select count(*) from task_plink) + "
                                                    "(select count(*) from task_alarms)"));
}
void BM_PackOf100000With20PercentFlaggedOptimize(benchmark::State &state) { pack(state, PackWay::Optimize); }
void BM_PackOf100000With20PercentFlaggedBefore(benchmark::State &state) { pack(state, PackWay::RebuildAsBefore); }
void BM_PackOf100000With20PercentFlagged(benchmark::State &state) { pack(state, PackWay::Pack); }
BENCHMARK(BM_PackOf100000With20PercentFlaggedOptimize)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_PackOf100000With20PercentFlaggedBefore)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_PackOf100000With20PercentFlagged)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    benchmark::Initialize(&argc, argv);
    // The figures before (9.9 s and 13.2 s when measured first) next to the ones now, in the same run.
    RatioReporter reporter({{"BM_ReplicateDailyYearOf100OneByOne", "BM_ReplicateDailyYearOf100",
                             "replication of a year, one copy at a time / in runs (ms)"},
                            {"BM_PackOf100000With20PercentFlaggedOptimize", "BM_PackOf100000With20PercentFlagged",
                             "pack, delete and OPTIMIZE TABLE / rebuild and RENAME TABLE (ms)"},
                            {"BM_PackOf100000With20PercentFlaggedBefore", "BM_PackOf100000With20PercentFlagged",
                             "pack, dependents flagged then rebuilt / rows of flagged owners left out (ms)"}});
    // Each figure against its aim of 3 s, with the machine's load around the run.
    double before = 0, after = 0;
    reporter.runAndPrint(before, after);
    for (const char *name : {"BM_ReplicateDailyYearOf100", "BM_PackOf100000With20PercentFlagged"}) {
        const double ms = reporter.median(name);
        if (ms >= 0)
            std::printf("  %-58s %10.3f / %10.3f = %.2f x the aim\n", name, ms, 3000.0, ms / 3000.0);
    }
    std::printf("  load average (1 min) %.2f before, %.2f after, on %d processors\n", before, after,
                QThread::idealThreadCount());
    benchmark::Shutdown();
    EmbeddedServer::stop();
    return 0;
}
