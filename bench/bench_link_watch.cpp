// What the link watch costs a statement to the network server (when one answers on VANTREL_TEST_NET_PORT,
// default 3306, as user VANTREL_TEST_NET_USER): one QueryInt round trip from the calling thread, its wall time
// and the process's CPU time (the database thread and the watch's thread included).
#include "ClientConnect.h"
#include "DbSession.h"
#include "EmbeddedServer.h"
#include "ProgramDir.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

bool openNetwork(DbSession &s, benchmark::State &state)
{
    s.HostName = "127.0.0.1";
    s.DBUser = qEnvironmentVariable("VANTREL_TEST_NET_USER", "vantrel_test");
    s.DBPwd = qEnvironmentVariable("VANTREL_TEST_NET_PASSWORD", "vantrel_test");
    s.DBName = "mysql";
    ClientConnect::setDefaultPort(qEnvironmentVariable("VANTREL_TEST_NET_PORT", "3306").toUInt());
    if (s.Open())
        return true;
    state.SkipWithError("no network server");
    return false;
}

void BM_NetworkRoundTrip(benchmark::State &state)
{
    DbSession s;
    if (!openNetwork(s, state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.QueryInt("SELECT 1"));
}
BENCHMARK(BM_NetworkRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->MeasureProcessCPUTime()->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EmbeddedServer::stop();
    return 0;
}
