// Whole-database transfers of a 100,000-object database (with notes, attributes, links and alarms): export to
// an archive, import from it, and a copy between two databases of a network server (when one answers on
// VANTREL_TEST_NET_PORT, default 3306, as user VANTREL_TEST_NET_USER). Peak resident memory of each run is
// reported as peak_rss_MB (the process's high-water mark reset before the run), the time over the aim as of_aim_10s, the
// CPU time of all the process's threads as process_cpu_s.
// A copy between two databases stands beside its plain-SQL anchor: every table emptied and filled by one
// INSERT ... SELECT from the other database.
#include "BenchSchema.h"
#include "Ratio.h"
#include "ClientConnect.h"
#include "DbTransfer.h"
#include "NewDatabase.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

namespace {

constexpr int kObjects = 100000;
// The aim of an export and of an import: the figure "of_aim_10s" is the time over it (1 = on the aim).
constexpr double kAimSeconds = 10;

PrivateConnection::Params embedded(const QString &db) { return {QString(), "root", QString(), db, 0}; }
PrivateConnection::Params network(const QString &db)
{
    return {"127.0.0.1", qEnvironmentVariable("VANTREL_TEST_NET_USER", "vantrel_test"),
            qEnvironmentVariable("VANTREL_TEST_NET_PASSWORD", "vantrel_test"), db,
            qEnvironmentVariable("VANTREL_TEST_NET_PORT", "3306").toUInt()};
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// CPU time of the whole process (every thread: the database thread does most of the work), in seconds.
double processCpu()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double peakMb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

QString id(int i) { return QStringLiteral("2024010112000000%1").arg(i, 4, 10, QLatin1Char('0')).right(20); }
QString objId(int i) { return QStringLiteral("20240101%1").arg(i, 12, 10, QLatin1Char('0')); }

// Rows in statements of a few hundred.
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

bool fill(PrivateConnection &c)
{
    const QString folder = c.queryString("select tfid from task_folders where objgr=0 order by tfpath limit 1");
    const QString note = QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ") +
                         QString("Notes of the object, a paragraph of ordinary text. ").repeated(20) +
                         QStringLiteral("\\par }");
    Batch tasks(c, "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tskcomment,tskpdateb,"
                   "tskptimeb,tskpduration,tsklastmodifyed,tsklevel) values ");
    Batch notes(c, "insert into task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed,tsknotetext) values ");
    Batch attrs(c, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrlastmodifyed) values ");
    Batch links(c, "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed) values ");
    Batch alarms(c, "insert into task_alarms (objgr,tskid,grid,uid,taid,tadate,tatime,tamsg,talastmodifyed) values ");
    for (int i = 0; i < kObjects; ++i) {
        const QString o = SqlText::quoted(objId(i));
        const QString path = SqlText::quoted(QStringLiteral("%1.").arg(i % 99999 + 1, 5, 10, QLatin1Char('0')));
        tasks.add(QStringLiteral("(0,%1,%2,%3,'00001.',%4,%5,'2024-03-04','09:00:00',8,'20240101120000',1)")
                      .arg(SqlText::quoted(folder), o, path, SqlText::quoted(QStringLiteral("Object %1 'quoted'").arg(i)),
                           SqlText::quoted("Comment line one\r\nline two")));
        notes.add(QStringLiteral("(0,%1,%2,'20240101120000','Notes of the object')").arg(o, SqlText::quoted(note)));
        for (int a = 0; a < 2; ++a)
            attrs.add(QStringLiteral("(0,%1,%2,%3,%4,'20240101120000')")
                          .arg(o, QString::number(a), SqlText::quoted(id(a)), SqlText::quoted(QStringLiteral("value %1").arg(i))));
        links.add(QStringLiteral("(0,%1,%2,1,%1,%3,'20240101120000')")
                      .arg(SqlText::quoted(folder), o, SqlText::quoted(objId((i + 1) % kObjects))));
        alarms.add(QStringLiteral("(0,%1,0,0,1,'2024-05-06','10:00:00','Alarm text','20240101120000')").arg(o));
    }
    return true;
}

struct Fixture {
    std::unique_ptr<DbSession> source, target;
    QTemporaryDir dir;
    QString file;
    bool ready = false;
    Fixture()
    {
        source = BenchSchema::newDatabase("bench_archive_src");
        target = BenchSchema::newDatabase("bench_archive_dst");
        NewDatabase::Package p;
        p.folder = VANTREL_BIN_DIR "/";
        if (!source || !target || !NewDatabase::fillDatabase(*source, p) || !NewDatabase::fillDatabase(*target, p))
            return;
        PrivateConnection c;
        if (!c.open(embedded("bench_archive_src")))
            return;
        fill(c);
        file = dir.filePath("bench.dbz");
        ready = true;
    }
};

// Made at first use, freed before the server stops.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_ExportArchive(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.ready) {
        state.SkipWithError("no fixture");
        return;
    }
    PrivateConnection c;
    c.open(embedded("bench_archive_src"));
    double peak = 0, seconds = 0, cpu = 0;
    qint64 records = 0;
    for (auto _ : state) {
        resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processCpu();
        const DbTransfer::Result r = DbTransfer::exportArchive(c, f.file);
        cpu += processCpu() - c0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        peak = std::max(peak, peakMb());
        if (!r.ok())
            state.SkipWithError(r.describe().toStdString().c_str());
        records = r.records;
    }
    state.counters["records"] = double(records);
    state.counters["of_aim_10s"] = seconds / double(state.iterations()) / kAimSeconds;
    state.counters["process_cpu_s"] = cpu / double(state.iterations());
    state.counters["peak_rss_MB"] = peak;
    state.counters["file_MB"] = double(QFileInfo(f.file).size()) / 1048576.0;
}
BENCHMARK(BM_ExportArchive)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

void BM_ImportArchive(benchmark::State &state)
{
    Fixture &f = fixture();
    // Repetitions run interleaved: the archive is made here when the export has not run yet.
    if (f.ready && !QFile::exists(f.file)) {
        PrivateConnection c;
        if (c.open(embedded("bench_archive_src")))
            DbTransfer::exportArchive(c, f.file);
    }
    if (!f.ready || !QFile::exists(f.file)) {
        state.SkipWithError("no archive");
        return;
    }
    PrivateConnection c;
    c.open(embedded("bench_archive_dst"));
    DbTransfer::setImportLanes(int(state.range(0)));
    double peak = 0, seconds = 0, cpu = 0;
    for (auto _ : state) {
        resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processCpu();
        const DbTransfer::Result r = DbTransfer::importArchive(c, f.file, {});
        cpu += processCpu() - c0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        peak = std::max(peak, peakMb());
        if (!r.ok())
            state.SkipWithError(r.describe().toStdString().c_str());
    }
    state.counters["of_aim_10s"] = seconds / double(state.iterations()) / kAimSeconds;
    state.counters["process_cpu_s"] = cpu / double(state.iterations());
    state.counters["peak_rss_MB"] = peak;
    DbTransfer::setImportLanes(-1);
}
// The argument: the members loaded side by side (0: one after another, -1: as the machine's processors allow).
BENCHMARK(BM_ImportArchive)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->Arg(-1)->Arg(0);

// The anchor of a copy: each table emptied and refilled from the source's by one statement on the server.
bool copyAnchor(PrivateConnection &target, const QString &sourceDb)
{
    bool ok = true;
    for (const QString &t : DbArchive::tables())
        ok = target.exec(QStringLiteral("DELETE FROM ") + t) &&
             target.exec(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" SELECT * FROM ") + sourceDb + u'.' + t) &&
             ok;
    return ok;
}

// Copy between two embedded databases, and its anchor.
void BM_CopyEmbedded(benchmark::State &state)
{
    Fixture &f = fixture();
    PrivateConnection src, dst;
    if (!f.ready || !src.open(embedded("bench_archive_src")) || !dst.open(embedded("bench_archive_dst"))) {
        state.SkipWithError("no fixture");
        return;
    }
    for (auto _ : state) {
        const DbTransfer::Result r = DbTransfer::copyDatabase(src, dst);
        if (!r.ok())
            state.SkipWithError(r.describe().toStdString().c_str());
    }
}
BENCHMARK(BM_CopyEmbedded)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_CopyEmbeddedAnchor(benchmark::State &state)
{
    Fixture &f = fixture();
    PrivateConnection dst;
    if (!f.ready || !dst.open(embedded("bench_archive_dst"))) {
        state.SkipWithError("no fixture");
        return;
    }
    for (auto _ : state)
        if (!copyAnchor(dst, "bench_archive_src"))
            state.SkipWithError(dst.lastError().toStdString().c_str());
}
BENCHMARK(BM_CopyEmbeddedAnchor)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

// Two databases of the network server, the first filled from the embedded source; made once.
bool networkSeeded()
{
    static int seeded = -1;
    if (seeded >= 0)
        return seeded == 1;
    seeded = 0;
    Fixture &f = fixture();
    PrivateConnection server;
    if (!f.ready || !server.open(network(QString())))
        return false;
    for (const char *n : {"vantrelbencha", "vantrelbenchb"}) {
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + n);
        server.exec(QStringLiteral("CREATE DATABASE ") + n + " DEFAULT CHARACTER SET utf8mb4");
        DbSession s;
        s.HostName = "127.0.0.1";
        s.DBUser = network(n).user;
        s.DBPwd = network(n).password;
        s.DBName = n;
        ClientConnect::setDefaultPort(network(n).port);
        NewDatabase::Package p;
        p.folder = VANTREL_BIN_DIR "/";
        if (!s.Open() || !NewDatabase::fillDatabase(s, p))
            return false;
    }
    PrivateConnection src, a;
    if (!src.open(embedded("bench_archive_src")) || !a.open(network("vantrelbencha")) ||
        !DbTransfer::copyDatabase(src, a).ok())
        return false;
    seeded = 1;
    return true;
}

// Copy between two databases of the network server.
void BM_CopyNetwork(benchmark::State &state)
{
    PrivateConnection a, b;
    if (!networkSeeded() || !a.open(network("vantrelbencha")) || !b.open(network("vantrelbenchb"))) {
        state.SkipWithError("no network server");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        const DbTransfer::Result r = DbTransfer::copyDatabase(a, b);
        peak = std::max(peak, peakMb());
        if (!r.ok())
            state.SkipWithError(r.describe().toStdString().c_str());
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_CopyNetwork)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

void BM_CopyNetworkAnchor(benchmark::State &state)
{
    PrivateConnection b;
    if (!networkSeeded() || !b.open(network("vantrelbenchb"))) {
        state.SkipWithError("no network databases");
        return;
    }
    for (auto _ : state)
        if (!copyAnchor(b, "vantrelbencha"))
            state.SkipWithError(b.lastError().toStdString().c_str());
}
BENCHMARK(BM_CopyNetworkAnchor)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(
        argc, argv, [] { g_fixture.reset(); },
        {{"BM_CopyEmbedded", "BM_CopyEmbeddedAnchor", "copy between two embedded databases / INSERT ... SELECT"},
         {"BM_CopyNetwork", "BM_CopyNetworkAnchor", "copy between two network databases / INSERT ... SELECT"}});
}
