// Synchronisation of two copies of a database of 100,000 objects (ten folders) and 200,000 side rows (a note
// and an alarm per object) with 1 % of the rows changed on each side and a few hundred new objects on the
// slave: between two embedded databases, and between an embedded master and a slave on the network server
// (when one answers on VANTREL_TEST_NET_PORT, default 3306, as user VANTREL_TEST_NET_USER). The CPU time is
// the whole process's, the embedded server's threads with it; begin_s, merge_s and copyBack_s are the run's
// steps (its checks and locks, the merge into the master, the copy back into the slave).
#include "BenchSchema.h"
#include "ClientConnect.h"
#include "DbSync.h"
#include "DbTransfer.h"
#include "NewDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kObjects = 100000;
constexpr int kFolders = 10;

PrivateConnection::Params embedded(const QString &db) { return {QString(), "root", QString(), db, 0}; }
PrivateConnection::Params network(const QString &db)
{
    return {"127.0.0.1", qEnvironmentVariable("VANTREL_TEST_NET_USER", "vantrel_test"),
            qEnvironmentVariable("VANTREL_TEST_NET_PASSWORD", "vantrel_test"), db,
            qEnvironmentVariable("VANTREL_TEST_NET_PORT", "3306").toUInt()};
}

QString objId(int i) { return QStringLiteral("20240101%1").arg(i, 12, 10, QLatin1Char('0')); }
QString folderId(int f) { return QStringLiteral("2024010100000000F%1").arg(f, 3, 10, QLatin1Char('0')); }
QString folderPath(int f) { return QStringLiteral("00001.00002.%1.").arg(f + 1, 5, 10, QLatin1Char('0')); }

class Batch {
public:
    Batch(PrivateConnection &c, QString head) : m_c(c), m_head(std::move(head)) {}
    ~Batch() { flush(); }
    void add(const QString &tuple)
    {
        m_rows << tuple;
        if (m_rows.size() >= 500)
            flush();
    }
    void flush()
    {
        if (!m_rows.isEmpty())
            m_c.exec(m_head + m_rows.join(u','));
        m_rows.clear();
    }

private:
    PrivateConnection &m_c;
    QString m_head;
    QStringList m_rows;
};

void fill(PrivateConnection &c)
{
    for (int f = 0; f < kFolders; ++f)
        c.exec(QStringLiteral("insert into task_folders (objgr,tfid,tfpath,tfname,tflastmodifyed,tfdeleted,tflevel) "
                              "values (0,'%1','%2','Folder %3','20240101120000',0,3)")
                   .arg(folderId(f), folderPath(f))
                   .arg(f));
    Batch tasks(c, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tskcomment,tskpdateb,"
                   "tskptimeb,tskpduration,tsklastmodifyed,tsklevel,tskrootpath) values ");
    Batch notes(c, "insert into task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed,tsknotetext) values ");
    Batch alarms(c, "insert into task_alarms (objgr,tskid,grid,uid,taid,tadate,tatime,tamsg,talastmodifyed,tadeleted) values ");
    const int perFolder = kObjects / kFolders;
    for (int i = 0; i < kObjects; ++i) {
        const int f = i / perFolder;
        const QString o = SqlText::quoted(objId(i));
        const QString path = QStringLiteral("%1.").arg(i % perFolder + 1, 5, 10, QLatin1Char('0'));
        tasks.add(QStringLiteral("(0,%1,%2,%3,%4,%5,'Comment line','2024-03-04','09:00:00',8,'20240101120000',1,'.')")
                      .arg(SqlText::quoted(folderId(f)), o, SqlText::quoted(path), SqlText::quoted(folderPath(f)),
                           SqlText::quoted(QStringLiteral("Object %1").arg(i))));
        notes.add(QStringLiteral("(0,%1,'{\\\\rtf1 Notes of the object}','20240101120000','Notes of the object')").arg(o));
        alarms.add(QStringLiteral("(0,%1,0,0,1,'2024-05-06','10:00:00','Alarm text','20240101120000',0)").arg(o));
    }
}

// The stamps of a round's changes and of its run: each change later than the run before, each run later than
// its changes (rows stamped no later than the last run and missing from the master are the master's deletes).
QString changeStamp(int round) { return QStringLiteral("2025%1").arg(2 * round - 1, 10, 10, QLatin1Char('0')); }
QString runStamp(int round) { return QStringLiteral("2025%1").arg(2 * round, 10, 10, QLatin1Char('0')); }

// 1 % of the objects and of the side rows changed on each side, and new objects on the slave.
void change(PrivateConnection &master, PrivateConnection &slave, int round)
{
    const QString stamp = changeStamp(round);
    auto ids = [](int from) {
        QStringList l;
        for (int i = from; i < kObjects; i += 100)
            l << SqlText::quoted(objId(i));
        return l.join(u',');
    };
    master.exec("update task_tasks set tskname=concat('m ',tskname),tsklastmodifyed='" + stamp + "' where tskid in (" + ids(1) + ")");
    master.exec("update task_notes set tsknotetext='m',tsknotelastmodifyed='" + stamp + "' where tskid in (" + ids(1) + ")");
    slave.exec("update task_tasks set tskname=concat('s ',tskname),tsklastmodifyed='" + stamp + "' where tskid in (" + ids(2) + ")");
    slave.exec("update task_alarms set tamsg='s',talastmodifyed='" + stamp + "' where tskid in (" + ids(2) + ")");
    Batch add(slave, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklastmodifyed,tsklevel,tskrootpath) values ");
    for (int k = 0; k < 300; ++k)
        add.add(QStringLiteral("(0,%1,%2,%3,%4,'new','%5',1,'.')")
                    .arg(SqlText::quoted(folderId(k % kFolders)),
                         SqlText::quoted(QStringLiteral("2025%1").arg(round * 1000 + k, 16, 10, QLatin1Char('0'))),
                         SqlText::quoted(QStringLiteral("%1.").arg(20000 + k, 5, 10, QLatin1Char('0'))),
                         SqlText::quoted(folderPath(k % kFolders)), stamp));
}

bool makeMaster()
{
    static int made = -1;
    if (made >= 0)
        return made == 1;
    made = 0;
    auto s = BenchSchema::newDatabase("bench_sync_master");
    NewDatabase::Package p;
    p.folder = VANTREL_BIN_DIR "/";
    if (!s || !NewDatabase::fillDatabase(*s, p))
        return false;
    PrivateConnection c;
    if (!c.open(embedded("bench_sync_master")))
        return false;
    fill(c);
    made = 1;
    return true;
}

void runSync(benchmark::State &state, PrivateConnection &master, PrivateConnection &slave)
{
    if (!DbTransfer::copyDatabase(master, slave).ok()) {
        state.SkipWithError("cannot copy the master");
        return;
    }
    // Every repetition changes rows anew, stamped after the run before, and runs with a later stamp.
    static int round = 0;
    DbSync::Result r;
    double begin = 0, merge = 0, copy = 0;
    QStringList slowest;
    for (auto _ : state) {
        merge = 0;
        slowest.clear();
        state.PauseTiming();
        ++round;
        change(master, slave, round);
        state.ResumeTiming();
        // The run in its steps, each timed.
        QElapsedTimer t;
        t.start();
        DbSync::Run run(master, slave, runStamp(round));
        bool ok = run.begin();
        begin = double(t.nsecsElapsed()) / 1e9;
        for (int i = 0; ok && i < int(DbSync::mergeList().size()); ++i) {
            const qint64 at = t.nsecsElapsed();
            ok = run.mergeEntry(i);
            const double took = double(t.nsecsElapsed() - at) / 1e9;
            merge += took;
            if (took >= 0.05)
                slowest << QStringLiteral("%1/%2 %3 s")
                               .arg(DbSync::mergeList()[size_t(i)].table)
                               .arg(DbSync::mergeList()[size_t(i)].objgr)
                               .arg(took, 0, 'f', 2);
        }
        const qint64 at = t.nsecsElapsed();
        if (ok)
            run.copyBack();
        copy = double(t.nsecsElapsed() - at) / 1e9;
        r = run.result();
        if (!r.ok())
            state.SkipWithError(r.describe().toStdString().c_str());
    }
    state.counters["updated"] = double(r.updated);
    state.counters["added"] = double(r.added);
    state.counters["copied"] = double(r.copied);
    state.counters["begin_s"] = begin;
    state.counters["merge_s"] = merge;
    state.counters["copyBack_s"] = copy;
    if (!slowest.isEmpty())
        std::fprintf(stderr, "merge steps of 50 ms or more: %s\n", slowest.join(QStringLiteral(", ")).toUtf8().constData());
}

void BM_SyncEmbedded(benchmark::State &state)
{
    if (!makeMaster()) {
        state.SkipWithError("no fixture");
        return;
    }
    BenchSchema::newDatabase("bench_sync_slave");
    PrivateConnection master, slave;
    master.open(embedded("bench_sync_master"));
    slave.open(embedded("bench_sync_slave"));
    // The slave needs the tables before the copy.
    NewDatabase::Package p;
    p.folder = VANTREL_BIN_DIR "/";
    DbSession s;
    s.DBUser = "root";
    s.DBName = "bench_sync_slave";
    if (!s.Open() || !NewDatabase::fillDatabase(s, p)) {
        state.SkipWithError("no slave");
        return;
    }
    runSync(state, master, slave);
}
BENCHMARK(BM_SyncEmbedded)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();

void BM_SyncEmbeddedWithNetwork(benchmark::State &state)
{
    PrivateConnection server;
    if (!makeMaster() || !server.open(network(QString()))) {
        state.SkipWithError("no network server");
        return;
    }
    const QString name = QStringLiteral("vantrelbenchsync");
    server.exec("DROP DATABASE IF EXISTS " + name);
    server.exec("CREATE DATABASE " + name + " DEFAULT CHARACTER SET utf8mb4");
    {
        DbSession s;
        s.HostName = "127.0.0.1";
        s.DBUser = network(name).user;
        s.DBPwd = network(name).password;
        s.DBName = name;
        ClientConnect::setDefaultPort(network(name).port);
        NewDatabase::Package p;
        p.folder = VANTREL_BIN_DIR "/";
        if (!s.Open() || !NewDatabase::fillDatabase(s, p)) {
            state.SkipWithError("cannot make the network database");
            return;
        }
    }
    PrivateConnection master, slave;
    master.open(embedded("bench_sync_master"));
    slave.open(network(name));
    runSync(state, master, slave);
    slave.close();
    server.exec("DROP DATABASE " + name);
}
BENCHMARK(BM_SyncEmbeddedWithNetwork)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(argc, argv);
}
