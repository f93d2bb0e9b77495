// Schema figures: the whole upgrade of a 0.9 database to the current version in one start, the start-up
// check (normalisation with no step to run) of a database that is already current, and a first start's
// steps: the database made from the package, then its first normalisation.
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "NewDatabase.h"
#include "ProgramDir.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Measures what a start costs on an old, a current, a new and a large database. Each database
// takes its name from this counter, so no two in a run collide. Benchmarks whose work uses up the
// database's initial state make a new one in every iteration with the clock paused; the others
// build one before the loop and reuse it. Run wraps the normalisation call, while the repairs are
// called directly.
int g_counter = 0;

// Makes an empty database and returns a session on it. A separate connection without a database
// name does the creating, because the session opens on a database that must already exist.
std::unique_ptr<DbSession> newDatabase()
{
    const QString name = QStringLiteral("bench_%1").arg(++g_counter);
    TMySQLDB server(QString(), "root", QString(), QString());
    server.ConnectServer();
    server.ExecSQL("DROP DATABASE IF EXISTS " + name);
    server.ExecSQL("CREATE DATABASE " + name + " DEFAULT CHARACTER SET utf8mb4");
    auto s = std::make_unique<DbSession>();
    s->DBName = name;
    s->DBUser = "root";
    s->Open();
    return s;
}

// Closes the session before dropping, so the drop goes through its own connection and the passed
// session no longer holds the database. The session object stays with the caller.
void dropDatabase(DbSession &s)
{
    const QString name = s.DBName;
    s.Close();
    TMySQLDB server(QString(), "root", QString(), QString());
    server.ConnectServer();
    server.ExecSQL("DROP DATABASE IF EXISTS " + name);
}

// The 0.9 script: CREATE TABLE part, then one INSERT a line.
void loadOldDatabase(DbSession &db)
{
    QFile f(VANTREL_SOURCE_DIR "/src/db/schema/db-0.9.sql");
    f.open(QIODevice::ReadOnly);
    QStringList schema;
    bool seed = false;
    for (QString l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // This test must stay ahead of the comment test below: the marker also starts with two
        // dashes and would be skipped, and then no statement would ever run. At the marker the
        // gathered table definitions are split into statements and executed, before any row is
        // inserted.
        if (l == QLatin1String("-- seed rows")) {
            for (const QString &st : NewDatabase::schemaStatements(schema.join(u'\n').toUtf8()))
                db.ExecSQL(st);
            seed = true;
            continue;
        }
        if (l.startsWith(QLatin1String("--")) || l.trimmed().isEmpty())
            continue;
        if (l.endsWith(u';'))
            l.chop(1);
        // After the marker a line is a whole statement and runs at once. Before it, a definition
        // may span lines, so they are only gathered.
        if (seed)
            db.ExecSQL(l);
        else
            schema << l;
    }
}

// A callable holding the values that normalize works on. Settings receives pointers to these
// members, so the object must live through the call; a temporary, as in Run()(*db), does.
struct Run {
    QString ini = "1.2.7.32";
    int a = 1, b = 1;
    bool madeFromPackage = false;
    SchemaUpgrade::Identity operator()(DbSession &db)
    {
        SchemaUpgrade::Settings s{&ini, &a, &b};
        SchemaUpgrade::Context c;
        c.madeFromPackage = madeFromPackage;
        // Only joins its two arguments, so "root" and "x" give "rootx" and no hashing time enters
        // the figures.
        c.digest = [](const QString &login, const QString &stored) { return login + stored; };
        return SchemaUpgrade::normalize(db, s, c);
    }
};

// Times the normalisation alone. An upgraded database has no steps left to run, so each iteration
// loads the old script anew.
void BM_UpgradeFromZeroNine(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = newDatabase();
        loadOldDatabase(*db);
        state.ResumeTiming();
        const auto id = Run()(*db);
        state.PauseTiming();
        // Checked with the clock paused; an upgrade that stopped halfway would otherwise count as
        // a quick one.
        if (id.DBVersion != SchemaUpgrade::currentVersion())
            state.SkipWithError("upgrade did not reach the current version");
        dropDatabase(*db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpgradeFromZeroNine)->Unit(benchmark::kMillisecond)->Iterations(10);

// One database serves all iterations, since checking a current database leaves it current. The
// first Run is outside the loop because it still has something to write.
void BM_StartupCheckOfCurrentDatabase(benchmark::State &state)
{
    auto db = newDatabase();
    NewDatabase::Package p;
    p.folder = QStringLiteral(VANTREL_BIN_DIR "/");
    NewDatabase::fillDatabase(*db, p);
    Run()(*db); // gives it its UID
    for (auto _ : state)
        benchmark::DoNotOptimize(Run()(*db));
    dropDatabase(*db);
}
BENCHMARK(BM_StartupCheckOfCurrentDatabase)->Unit(benchmark::kMillisecond);

NewDatabase::Package package()
{
    NewDatabase::Package p;
    p.folder = QStringLiteral(VANTREL_BIN_DIR "/");
    return p;
}

// Here the creation itself is timed and only the drop is paused. The name is new each time, as
// ensureDatabase must report Created and not find a database already there.
void BM_NewDatabaseMadeFromThePackage(benchmark::State &state)
{
    for (auto _ : state) {
        const QString name = QStringLiteral("bench_%1").arg(++g_counter);
        if (NewDatabase::ensureDatabase(name, "root", QString(), package()) != NewDatabase::Outcome::Created)
            state.SkipWithError("the database was not made");
        state.PauseTiming();
        TMySQLDB server(QString(), "root", QString(), QString());
        server.ConnectServer();
        server.ExecSQL("DROP DATABASE IF EXISTS " + name);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewDatabaseMadeFromThePackage)->Unit(benchmark::kMillisecond)->Iterations(10);

// A database made from the package, opened.
std::unique_ptr<DbSession> databaseFromThePackage()
{
    auto db = std::make_unique<DbSession>();
    db->DBName = QStringLiteral("bench_%1").arg(++g_counter);
    db->DBUser = "root";
    // Comes before Open, which needs the database to exist.
    NewDatabase::ensureDatabase(db->DBName, "root", QString(), package());
    db->Open();
    return db;
}

void BM_FirstStartCheckOfANewDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto db = databaseFromThePackage();
        // A named object, because the flag has to be set before the call. Taking the flag happens
        // in paused time.
        Run run;
        run.madeFromPackage = NewDatabase::takeMadeFromPackage(db->DBName); // as the start-up sequence does
        state.ResumeTiming();
        benchmark::DoNotOptimize(run(*db));
        state.PauseTiming();
        dropDatabase(*db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstStartCheckOfANewDatabase)->Unit(benchmark::kMillisecond)->Iterations(10);

// The repairs of what older versions left, which that check leaves out: nothing to do on a new database.
void BM_StartupRepairsOfANewDatabase(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto db = databaseFromThePackage();
        state.ResumeTiming();
        SchemaUpgrade::runFixups(*db);
        state.PauseTiming();
        dropDatabase(*db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupRepairsOfANewDatabase)->Unit(benchmark::kMillisecond)->Iterations(10);

// A database made from the package with 100,000 tasks in 100 folders, a note to every fifth: nothing to repair.
DbSession *largeDatabase()
{
    // Built once, at the first call, and shared by the two benchmarks that follow; neither may
    // change its rows in a way the other would notice.
    static std::unique_ptr<DbSession> db;
    if (db)
        return db.get();
    db = databaseFromThePackage();
    const auto digits = [](int n, int width) { return QString::number(n).rightJustified(width, u'0'); };
    QStringList folders, tasks, notes;
    for (int f = 0; f < 100; ++f)
        folders << SqlText::sql(u"(0,%1,%2,3,0,1)",
                                {"BF" + digits(f, 18), "00001.00009." + digits(f + 1, 5) + '.'});
    db->ExecSQL("insert into task_folders (objgr,tfid,tfpath,tflevel,tfdeleted,tfstatusid) values " + folders.join(','));
    // Tasks are dealt out over the folders in turn. Task 12,345 goes to folder 45 with the path
    // "00124.", so each folder holds 1,000 top-level tasks, 00001 to 01000, with no path twice.
    for (int i = 0; i < 100000; ++i) {
        const QString tskid = "BT" + digits(i, 18);
        tasks << SqlText::sql(u"(0,%1,%2,%3,'20020707221114800004',1,1,1,1)",
                              {"BF" + digits(i % 100, 18), tskid, digits(i / 100 + 1, 5) + '.'});
        if (i % 5 == 0)
            notes << SqlText::sql(u"(0,%1,'n','20050101000000')", {tskid});
        // Rows are written only when a batch is full, with no flush after the loop. That works
        // because 100,000 tasks and 20,000 notes are both multiples of 1,000; a count that is not
        // would lose its last rows.
        if (tasks.size() == 1000) {
            db->ExecSQL("insert into task_tasks (objgr,tfid,tskid,tskpath,tskpriorityid,tskpdurunitsid,tskfdurunitsid,"
                        "tskpdurunitsmul,tskfdurunitsmul) values " + tasks.join(','));
            tasks.clear();
        }
        if (notes.size() == 1000) {
            db->ExecSQL("insert into task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) values " + notes.join(','));
            notes.clear();
        }
    }
    return db.get();
}

// The same repairs at every start of a database of 100,000 tasks and 20,000 notes, beside one read of every
// task's key (the anchor: a pass over the table that any whole-table check costs at least).
void BM_StartupRepairsOf100000Tasks(benchmark::State &state)
{
    // Fetched before the loop, so the building of the database is not timed.
    DbSession *db = largeDatabase();
    for (auto _ : state)
        SchemaUpgrade::runFixups(*db);
    state.counters["tasks"] = db->QueryInt("select count(*) from task_tasks");
}
BENCHMARK(BM_StartupRepairsOf100000Tasks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadOfEveryTaskKey(benchmark::State &state)
{
    DbSession *db = largeDatabase();
    // The hint rules out the primary key index for this count.
    for (auto _ : state)
        benchmark::DoNotOptimize(db->QueryInt("select count(distinct tfid) from task_tasks ignore index (primary)"));
}
BENCHMARK(BM_ReadOfEveryTaskKey)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

// Runs every benchmark between the start and the stop of one embedded server, whose files lie in a
// temporary directory that is removed when main returns. The override comes first because the
// server is started on that path.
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
