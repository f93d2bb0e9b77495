// The program's start, process start to its main window with the first module loaded (the trace entry
// "Work...", written just before the window is shown): on a fresh program folder, and on a database
// whose tasks module holds 10,000 folders; each beside the embedded server's start alone on the same kind of
// data folder (measured in a child process: the server starts once per process), with their ratios.
// Every figure is one process start; the table's medians come from the repetitions.
#include "DbSession.h"
#include "EmbeddedServer.h"
#include "ProgramRun.h"
#include "Ratio.h"
#include "Scrambler.h"
#include "SqlText.h"
#include "Win1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// A program folder whose settings log the administrator in without the window.
bool prepare(const QTemporaryDir &dir)
{
    return copyProgram(dir, QStringLiteral(VANTREL_BIN_DIR)) &&
           Win1251::writeLines(dir.filePath("vantrel.ini"),
                               {"DefaultUserName=admin", "DefaultUserSignature=" + Scrambler::scramble("admin")});
}

void BM_StartupFreshFolder(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        if (!prepare(dir)) {
            state.SkipWithError("program files missing");
            return;
        }
        const double ms = runProgramTo(dir, "Work...");
        if (ms < 0) {
            state.SkipWithError("no main window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartupFreshFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// 100 folders under the ordinary root of the tasks, each with 99 subfolders.
bool addFolders(const QString &programDir)
{
    if (!EmbeddedServer::start(programDir, QStringLiteral("utf8mb4")))
        return false;
    DbSession db;
    db.DBUser = QStringLiteral("root");
    db.DBName = QStringLiteral("vantrelpe");
    if (!db.Open())
        return false;
    const QString type = db.QueryString("select typeid from task_types where objgr=0 and typegroup=1 order by typesortorder");
    int n = 0;
    for (int a = 1; a <= 100; ++a) {
        QStringList rows;
        for (int b = 0; b <= 99; ++b) {
            const QString path = QStringLiteral("00001.00002.%1.").arg(a, 5, 10, QLatin1Char('0')) +
                                 (b ? QStringLiteral("%1.").arg(b, 5, 10, QLatin1Char('0')) : QString());
            rows << QStringLiteral("(0,'2099%1',%2,%3,%4,'-','-',0,0,'20050101000000',0,%5,NULL)")
                        .arg(++n, 16, 10, QLatin1Char('0'))
                        .arg(SqlText::quoted(path), SqlText::quoted(type), SqlText::quoted("Folder " + path))
                        .arg(path.size() / 6);
        }
        if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                     "tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfstatusid) values " +
                     rows.join(QLatin1Char(','))))
            return false;
    }
    db.Close();
    EmbeddedServer::stop();
    return true;
}

// Made once: a first start makes the database; the folders go in while the program is not running (a child
// process adds them: a process's server can start only once).
QTemporaryDir *tenThousandFolders()
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        if (!prepare(dir) || runProgramTo(dir, "Work...") < 0)
            return false;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--add-folders"), dir.path()});
        return child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }();
    return ready ? &dir : nullptr;
}

void BM_StartupTenThousandFolders(benchmark::State &state)
{
    QTemporaryDir *folder = tenThousandFolders();
    if (!folder) {
        state.SkipWithError("could not prepare the database");
        return;
    }
    const QTemporaryDir &dir = *folder;
    for (auto _ : state) {
        const double ms = runProgramTo(dir, "Work...");
        if (ms < 0) {
            state.SkipWithError("no main window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartupTenThousandFolders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// Milliseconds of EmbeddedServer::start over the program folder, in a child process; -1 on failure.
double serverStartIn(const QString &programDir)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--server-start"), programDir});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

// The server's start on a new empty data folder, as a fresh program folder starts it.
void BM_ServerStartFreshFolder(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const double ms = serverStartIn(dir.path() + QLatin1Char('/'));
        if (ms < 0) {
            state.SkipWithError("the server did not start");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_ServerStartFreshFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// The server's start over the data folder of the 10,000 folders.
void BM_ServerStartTenThousandFolders(benchmark::State &state)
{
    QTemporaryDir *folder = tenThousandFolders();
    if (!folder) {
        state.SkipWithError("could not prepare the database");
        return;
    }
    for (auto _ : state) {
        const double ms = serverStartIn(folder->path() + QLatin1Char('/'));
        if (ms < 0) {
            state.SkipWithError("the server did not start");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_ServerStartTenThousandFolders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// Child: starts the server over the folder, prints the milliseconds the start took and stops it.
int serverStartChild(const QString &programDir)
{
    QElapsedTimer t;
    t.start();
    if (!EmbeddedServer::start(programDir, QStringLiteral("utf8mb4")))
        return 1;
    std::printf("%.3f\n", double(t.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    EmbeddedServer::stop();
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--server-start")
        return serverStartChild(QString::fromLocal8Bit(argv[2]) + QLatin1Char('/'));
    if (argc == 3 && QByteArray(argv[1]) == "--add-folders")
        return addFolders(QString::fromLocal8Bit(argv[2]) + QLatin1Char('/')) ? 0 : 1;
    std::vector<char *> args = interleavedArgs(argc, argv);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter({{"BM_StartupFreshFolder", "BM_ServerStartFreshFolder",
                             "start to \"Work...\", fresh folder / server start alone (ms)"},
                            {"BM_StartupTenThousandFolders", "BM_ServerStartTenThousandFolders",
                             "start to \"Work...\", 10,000 folders / server start alone (ms)"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
