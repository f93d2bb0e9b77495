// The rights read of a filter-folder, search-result or analysis list (FolderTree::userTaskFolders) for a user
// with a rights row on each folder of a group of 1,000 and of 5,000 folders (a hundred top folders, the rest
// beneath them, other users' rows beside), on the embedded server and on the network server (when one answers
// on VANTREL_TEST_NET_PORT, default 3306, as user VANTREL_TEST_NET_USER); beside the plain read of the same
// folders by their key.
#include "BenchSchema.h"
#include "ClientConnect.h"
#include "FolderTreeRows.h"
#include "PrivateConnection.h"
#include "QuietQuery.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kUser = 5;
std::unique_ptr<DbSession> g_embedded, g_network;

QString seg(int n) { return QStringLiteral("%1.").arg(n, 5, 10, QLatin1Char('0')); }

// Group objgr: n folders, top folder t of 100 with n / 100 - 1 subfolders; rights rows of the user and of three
// others on each.
bool fill(DbSession &db, int objgr, int n)
{
    QStringList folders, rights;
    const int per = n / 100;
    for (int i = 0; i < n; ++i) {
        const int top = i / per + 1, sub = i % per;
        const QString path = QStringLiteral("00001.00002.") + seg(top) + (sub ? seg(sub) : QString());
        const QString id = QStringLiteral("R%1%2").arg(objgr).arg(i, 18, 10, QLatin1Char('0'));
        folders << SqlText::sql(u"(%1,%2,%3,'f','-','-',0,0,'20050101000000',0,%4)",
                                {objgr, id, path, int(path.size() / 6)});
        for (int uid : {kUser, 6, 7, 8})
            rights << SqlText::sql(u"(%1,%2,0,%3,1,1,1,1,1,'20050101000000',0)", {objgr, id, uid});
    }
    for (int i = 0; i < folders.size(); i += 1000)
        if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tfname,tfcomment,tffilter,tfprotected,tfexpanded,"
                     "tflastmodifyed,tfdeleted,tflevel) values " + folders.mid(i, 1000).join(',')))
            return false;
    for (int i = 0; i < rights.size(); i += 1000)
        if (!db.Exec("insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) "
                     "values " + rights.mid(i, 1000).join(',')))
            return false;
    return true;
}

bool prepare(DbSession &db)
{
    return BenchSchema::load(db) && fill(db, 0, 5000) && fill(db, 1, 1000);
}

std::unique_ptr<DbSession> networkSession()
{
    const QString name = QStringLiteral("vantrelbenchrights");
    PrivateConnection server;
    if (!server.open({"127.0.0.1", qEnvironmentVariable("VANTREL_TEST_NET_USER", "vantrel_test"),
                      qEnvironmentVariable("VANTREL_TEST_NET_PASSWORD", "vantrel_test"), QString(),
                      qEnvironmentVariable("VANTREL_TEST_NET_PORT", "3306").toUInt()}))
        return nullptr;
    server.exec("DROP DATABASE IF EXISTS " + name);
    server.exec("CREATE DATABASE " + name + " DEFAULT CHARACTER SET utf8mb4");
    auto s = std::make_unique<DbSession>();
    s->HostName = "127.0.0.1";
    s->DBUser = qEnvironmentVariable("VANTREL_TEST_NET_USER", "vantrel_test");
    s->DBPwd = qEnvironmentVariable("VANTREL_TEST_NET_PASSWORD", "vantrel_test");
    s->DBName = name;
    ClientConnect::setDefaultPort(qEnvironmentVariable("VANTREL_TEST_NET_PORT", "3306").toUInt());
    if (!s->Open() || !prepare(*s))
        return nullptr;
    return s;
}

DbSession *session(benchmark::State &state, bool network)
{
    if (network) {
        static bool tried = false;
        if (!tried) {
            tried = true;
            g_network = networkSession();
        }
        if (!g_network)
            state.SkipWithError("no network server");
        return g_network.get();
    }
    if (!g_embedded) {
        g_embedded = BenchSchema::newDatabase("bench_list_rights");
        if (g_embedded && !prepare(*g_embedded))
            g_embedded.reset();
    }
    if (!g_embedded)
        state.SkipWithError("no database");
    return g_embedded.get();
}

// Args: the server (0 embedded, 1 network), the group (0: 5,000 folders, 1: 1,000).
void BM_UserTaskFolders(benchmark::State &state)
{
    DbSession *db = session(state, state.range(0) == 1);
    if (!db)
        return;
    const TUserScope scope{int(state.range(1)), 0, kUser};
    qsizetype ids = 0;
    for (auto _ : state)
        ids = FolderTree::userTaskFolders(*db, scope).count(u',') + 1;
    state.counters["folders"] = double(ids);
}
BENCHMARK(BM_UserTaskFolders)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same folders read by their key: the floor of the read.
void BM_FoldersByKey(benchmark::State &state)
{
    DbSession *db = session(state, state.range(0) == 1);
    if (!db)
        return;
    const QString sql = SqlText::sql(u"select tfid, tfpath from task_folders where objgr=%1 and tfdeleted=0",
                                     {int(state.range(1))});
    for (auto _ : state) {
        std::vector<QStringList> rows;
        QuietQuery::select(db->DBConnection, sql, &rows);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FoldersByKey)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(argc, argv, [] {
        g_embedded.reset();
        g_network.reset();
    });
}
