// The database chooser's figures on a network server: listing 200 databases of the program with their
// identities, and the time it takes to give up on a server that does not answer (a closed port of this
// machine, and an address that drops every packet). The server is named by VANTREL_BENCH_NET_HOST, _PORT,
// _USER and _PASSWORD (default 127.0.0.1, 3306, vantrel_test, vantrel_test).
#include "ClientConnect.h"
#include "DbChooser.h"
#include "SchemaUpgrade.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "ProgramDir.h"
#include "ProgramRun.h"
#include "Ratio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <mysql.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

DbChooser::Server networkServer()
{
    DbChooser::Server s;
    s.host = qEnvironmentVariable("VANTREL_BENCH_NET_HOST", "127.0.0.1");
    s.port = qEnvironmentVariable("VANTREL_BENCH_NET_PORT", "3306");
    s.login = qEnvironmentVariable("VANTREL_BENCH_NET_USER", "vantrel_test");
    s.password = qEnvironmentVariable("VANTREL_BENCH_NET_PASSWORD", "vantrel_test");
    return s;
}

// A connection to the bench server's port (the program's own connections of other kinds use 3306).
struct Connection {
    Connection()
    {
        const DbChooser::Server s = networkServer();
        h = ClientConnect::openHere(s.host, s.login, s.password, s.portNumber());
    }
    ~Connection()
    {
        if (h)
            mysql_close(h);
    }
    void ExecSQL(const QString &sql) { mysql_query(h, sql.toUtf8().constData()); }
    MYSQL *h = nullptr;
};

constexpr int kDatabases = 200;
bool g_made = false;

// Makes vantrelbench000 .. 199, each with its properties rows.
bool makeDatabases()
{
    if (g_made)
        return true;
    Connection db;
    if (!db.h)
        return false;
    for (int i = 0; i < kDatabases; ++i) {
        const QString name = QStringLiteral("vantrelbench%1").arg(i, 3, 10, QLatin1Char('0'));
        db.ExecSQL("DROP DATABASE IF EXISTS " + name);
        db.ExecSQL("CREATE DATABASE " + name);
        db.ExecSQL("CREATE TABLE " + name +
                   ".task_properties (objgr int, objid int, s1 varchar(255), s2 varchar(255), s3 varchar(255))");
        db.ExecSQL("INSERT INTO " + name + ".task_properties VALUES (1000,0,NULL,'UID" + QString::number(i) +
                   "','Bench " + QString::number(i) + "'),(1000,1,'" + SchemaUpgrade::versionText("1.2.1102") + "',NULL,NULL),"
                   "(1000,2,'token',NULL,NULL)");
    }
    g_made = true;
    return true;
}

void dropDatabases()
{
    if (!g_made)
        return;
    Connection db;
    if (!db.h)
        return;
    for (int i = 0; i < kDatabases; ++i)
        db.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS vantrelbench%1").arg(i, 3, 10, QLatin1Char('0')));
}

void BM_ListDatabases200(benchmark::State &state)
{
    if (!makeDatabases()) {
        state.SkipWithError("no network server");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        const DbChooser::Listing l = DbChooser::listDatabases(networkServer(), {}, QString());
        found = int(l.databases.size());
    }
    state.counters["databases"] = found;
}
BENCHMARK(BM_ListDatabases200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A port of this machine where nothing listens: refused at once.
void BM_GiveUpClosedPort(benchmark::State &state)
{
    // A port the system hands out, closed again at once.
    int port = 0;
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        close(fd);
    }
    DbChooser::Server s = networkServer();
    s.port = QString::number(port);
    for (auto _ : state)
        benchmark::DoNotOptimize(DbChooser::listDatabases(s, {}, QString()).status);
}
BENCHMARK(BM_GiveUpClosedPort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// An address of the documentation range (192.0.2.1): where it is routed, no answer comes and the connect
// timeout ends the wait; where it is not, the system refuses at once.
void BM_GiveUpSilentHost(benchmark::State &state)
{
    DbChooser::Server s = networkServer();
    s.host = qEnvironmentVariable("VANTREL_BENCH_SILENT_HOST", "192.0.2.1");
    for (auto _ : state)
        benchmark::DoNotOptimize(DbChooser::listDatabases(s, {}, QString()).status);
}
BENCHMARK(BM_GiveUpSilentHost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A loopback port that takes the connection and never greets: the connect timeout ends the wait.
void BM_GiveUpSilentPort(benchmark::State &state)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(fd, 64) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    DbChooser::Server s = networkServer();
    s.port = QString::number(port);
    for (auto _ : state)
        benchmark::DoNotOptimize(DbChooser::listDatabases(s, {}, QString()).status);
    close(fd);
}
BENCHMARK(BM_GiveUpSilentPort)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    std::vector<char *> args = interleavedArgs(argc, argv);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dropDatabases();
    EmbeddedServer::stop();
    return 0;
}
