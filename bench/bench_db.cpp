// Database figures: one QueryInt round trip on the embedded server from the calling thread, beside the
// same statement issued on the database thread itself (the engine's own cost), with their ratio; and the
// whole program's start to an open main connection on an empty data folder.
#include "DbSession.h"
#include "DbThread.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "ProgramDir.h"
#include "ProgramRun.h"
#include "Ratio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
QTemporaryDir *g_dir;

bool openSession(DbSession &s, benchmark::State &state)
{
    s.DBUser = "root";
    s.DBName = "bench";
    if (s.Open())
        return true;
    state.SkipWithError("no connection");
    return false;
}

// From this thread (the program's window thread): each statement is handed to the database thread.
void BM_QueryIntRoundTrip(benchmark::State &state)
{
    DbSession s;
    if (!openSession(s, state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.QueryInt("SELECT 1"));
}
BENCHMARK(BM_QueryIntRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

// The same calls made on the database thread, where they reach the client library directly.
void BM_QueryIntOnDbThread(benchmark::State &state)
{
    DbSession s;
    if (!openSession(s, state))
        return;
    DbThread::call([&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(s.QueryInt("SELECT 1"));
    });
}
BENCHMARK(BM_QueryIntOnDbThread)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

// Process start to "DBConnect end..." in the trace of a fresh program folder.
void BM_StartToOpenConnection(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        if (!copyProgram(dir, QStringLiteral(VANTREL_BIN_DIR))) {
            state.SkipWithError("program files missing");
            return;
        }
        const double ms = runProgramTo(dir, "DBConnect end...");
        if (ms < 0) {
            state.SkipWithError("no connection");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartToOpenConnection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_dir = new QTemporaryDir;
    ProgramDir::setOverride(g_dir->path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    {
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL("CREATE DATABASE IF NOT EXISTS bench");
    }
    std::vector<char *> args = interleavedArgs(argc, argv);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter({{"BM_QueryIntRoundTrip", "BM_QueryIntOnDbThread",
                             "QueryInt from this thread / on the database thread (us)"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    EmbeddedServer::stop();
    delete g_dir;
    return 0;
}
