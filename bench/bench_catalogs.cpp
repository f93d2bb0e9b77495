// The module switch with full catalogs: every group's seed catalogs plus 1,000 extra object types of the
// tasks (each one a combo item, five menu entries and a leaf of every branch of the catalogs tree), on the
// embedded server. The tasks module is opened from the contacts module; the catalogs page is entered from
// the tasks module.
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "SqlText.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>

namespace {
// Also serves as setUp's mark that the work is done: it stays null until the database is filled.
TFormMain *g_w;

// Runs the schema script statement by statement, stopping at the first failure. A statement ends
// at a line whose last visible character is a semicolon, so the script must not end a line inside
// a statement or a quoted text that way.
bool loadSchema(DbSession &db)
{
    QFile f(VANTREL_SOURCE_DIR "/src/db/schema/db.sql");
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString statement;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        // Comments and blank lines are dropped between statements only; within a statement they
        // are kept.
        if (statement.isEmpty() && (line.startsWith("--") || line.trimmed().isEmpty()))
            continue;
        // split() took the newline away. Without it a "--" comment inside a statement would
        // swallow the line after it.
        statement += line + '\n';
        if (line.trimmed().endsWith(';')) {
            // The semicolon is cut off after trimming, so "drop table a;" is sent as "drop table
            // a".
            if (!db.Exec(statement.trimmed().chopped(1)))
                return false;
            statement.clear();
        }
    }
    return true;
}

// Builds a new database and one window for both benchmarks. A failure leaves g_w null, so the next
// call starts again from the drop.
bool setUp()
{
    if (g_w)
        return true;
    {
        // The database must exist before the session below opens it by name. This connection lives
        // only for the block, and dropping first removes what an earlier run left.
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL("DROP DATABASE IF EXISTS bench_catalogs");
        db.ExecSQL("CREATE DATABASE bench_catalogs");
    }
    auto s = std::make_unique<DbSession>();
    s->DBUser = "root";
    s->DBName = "bench_catalogs";
    if (!s->Open() || !loadSchema(*s))
        return false;
    QStringList rows;
    // For i = 137 the type is "Type 137" with both icons 10 + 37 = 47 and sort order 147. Icons
    // stay within 10 to 59, while ids and sort orders are distinct.
    for (int i = 0; i < 1000; ++i)
        rows << SqlText::sql(u"(0,2,%1,%2,%3,%3,0,'20261215000000',0,%4)",
                             {QString("B%1").arg(i, 19, 10, QChar('0')), QString("Type %1").arg(i), 10 + i % 50,
                              10 + i});
    if (!s->Exec("insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,"
                 "typelastmodifyed,typedeleted,typesortorder) values " + rows.join(',')))
        return false;
    g_w = new TFormMain;
    g_w->Session = std::move(s);
    for (int n = 0; n < 1500; ++n)
        g_w->LangStrings << QString("L%1").arg(n);
    for (auto &g : g_w->SectionSwitches)
        g = true;
    return true;
}

// Going back to contacts with the clock stopped makes each timed click a real change of module.
void BM_SwitchToTasks(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        g_w->btnSelectContacts->click();
        state.ResumeTiming();
        g_w->btnSelectTask->click();
    }
    state.counters["types"] = g_w->cbeTskType->count();
}
BENCHMARK(BM_SwitchToTasks)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

// Each pass starts from the tasks module, entered with the clock stopped, so the figure holds just
// the step into the catalogs page.
void BM_EnterCatalogsPage(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        g_w->btnSelectTask->click();
        state.ResumeTiming();
        g_w->btnSelectProperties->click();
    }
}
BENCHMARK(BM_EnterCatalogsPage)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // On the heap so that its end can be ordered by hand: destroying it removes the folder that
    // the server was started on.
    auto *dir = new QTemporaryDir;
    // Must precede the server start, which takes its folder from ProgramDir::path().
    ProgramDir::setOverride(dir->path());
    // No person answers: boxes take their first button, dialogs are cancelled.
    MsgDlg::setBoxResponder([](const MsgDlg::Request &r) {
        // Tries the button bits from the lowest up. With buttons 2 and 4 offered (value 6), bit 1
        // misses and 2 is returned; with no bit up to 64 set the answer is 0.
        for (int b = 1; b <= 64; b <<= 1)
            if (r.buttons & b)
                return b;
        return 0;
    });
    MsgDlg::setDialogResponder([](QDialog *) { return 0; });
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The order matters: the window closes its session while the server still runs, then the
    // server stops, then its folder is removed.
    delete g_w;
    EmbeddedServer::stop();
    delete dir;
    return 0;
}
