// What the guards of user-written conditions cost: the condition fence over the longest built-in analysis
// condition and over a list condition with a pasted id list of 10,000 objects, beside the older check of its
// parentheses, and a list statement run under the time limit's watch
// beside the same statement run plainly, on the embedded server.
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "FilterExpr.h"
#include "ProgramDir.h"
#include "QuietQuery.h"
#include "Ratio.h"
#include "StatementLimit.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Passed to the fence as written, with names such as stNotBegin still standing where values will
// go.
const QString kCondition = QStringLiteral(
    "tsktypeid<>'20020811140543850004' AND (tskstatusid=stNotBegin OR tskstatusid=stHandBegin) AND "
    "(tskpdateb<dateNext30Day OR (tskpdateb IS NOT NULL and tskpdateb<=dateCurrent AND tskpdatee IS NULL)) AND "
    "tskhaschildren=1 AND tftypeid<>'20040608232041750009'");
// Four of these six names occur in kCondition; LastLevelTasks and alltext do not.
const QStringList kMacros{"stNotBegin", "stHandBegin", "dateNext30Day", "dateCurrent", "LastLevelTasks", "alltext"};

// The text and the names are built beforehand, so the loop times the fence call alone;
// DoNotOptimize keeps the compiler from dropping the unused result.
void BM_Fence(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FilterExpr::fence(kCondition, kMacros));
}
BENCHMARK(BM_Fence)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

// The list's second check, over its condition as it runs: the alltext id list of 10,000 objects pasted in.
void BM_FenceOfTheExpandedText(benchmark::State &state)
{
    QString x = QStringLiteral("(tskname like '%kiwi%' or tskid IN (");
    // Each id has 20 characters, 13 fixed digits and the number padded to seven: 42 gives
    // '20261217000000000042'.
    for (int i = 0; i < 10000; ++i)
        x += QStringLiteral("'2026121700000%1',").arg(i, 7, 10, QLatin1Char('0'));
    // Every id above ends with a comma, so the '-' closes the list as a last element; without it
    // the condition would end in a dangling comma.
    x += QStringLiteral("'-'))");
    for (auto _ : state)
        benchmark::DoNotOptimize(FilterExpr::fence(x, {}, FilterExpr::TFenceText::Expanded));
}
BENCHMARK(BM_FenceOfTheExpandedText)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

void BM_ParenthesesCheck(benchmark::State &state)
{
    // Joined before the loop, so the string building is not in the figure.
    const QString x = u'(' + kCondition + u')';
    for (auto _ : state)
        benchmark::DoNotOptimize(FilterExpr::conditionFault(x));
}
BENCHMARK(BM_ParenthesesCheck)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

const QString kStatement = QStringLiteral("select tskid, tskname from task_tasks where objgr=0 and tskdeleted=0");

// Needs the database "bench", which main creates first. On failure the state is already marked as
// skipped, so a caller only has to return. Nothing here inserts rows, so the select finds none and
// the fixed cost per statement shows.
bool open(DbSession &s, benchmark::State &state)
{
    s.DBUser = "root";
    s.DBName = "bench";
    if (s.Open() && s.Exec("create table if not exists task_tasks (objgr int, tskid char(20), tskname varchar(255), "
                           "tskdeleted int)"))
        return true;
    state.SkipWithError("no connection");
    return false;
}

void BM_WatchedStatement(benchmark::State &state)
{
    DbSession s;
    if (!open(s, state))
        return;
    // Derived once, outside the timing: the figure holds the watch and the run, not the rewriting
    // of the text.
    const QString limited = StatementLimit::limited(kStatement);
    for (auto _ : state) {
        // Built and destroyed in each iteration, so its setup and teardown count. Being declared
        // before r, it outlives the result.
        const StatementLimit::TWatch watch(s.DBConnection, true);
        TMySQLResult r;
        benchmark::DoNotOptimize(QuietQuery::store(s.DBConnection, limited, r, nullptr));
    }
}
BENCHMARK(BM_WatchedStatement)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

void BM_PlainStatement(benchmark::State &state)
{
    DbSession s;
    if (!open(s, state))
        return;
    // The same steps as in BM_WatchedStatement without the watch and with the unlimited text, so
    // the ratio shows what the guard adds.
    for (auto _ : state) {
        TMySQLResult r;
        benchmark::DoNotOptimize(QuietQuery::store(s.DBConnection, kStatement, r, nullptr));
    }
}
BENCHMARK(BM_PlainStatement)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must precede the server's start, which takes its folder from ProgramDir.
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    {
        // Connects without naming a database, as "bench" may not exist yet; the block closes this
        // connection before the benchmarks open theirs.
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL("CREATE DATABASE IF NOT EXISTS bench");
    }
    std::vector<char *> args = interleavedArgs(argc, argv);
    // One less than the vector's size, so its last element is not counted as an argument.
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    // The pairs are found by benchmark name, so renaming a function means changing it here too.
    // BM_FenceOfTheExpandedText has no partner and gets no ratio.
    RatioReporter reporter({{"BM_Fence", "BM_ParenthesesCheck", "condition fence / parentheses check (us)"},
                            {"BM_WatchedStatement", "BM_PlainStatement", "list select under the watch / plain (us)"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    EmbeddedServer::stop();
    return 0;
}
