// The program's start, process start to its main window with the first module loaded (the trace entry
// "Work...", written just before the window is shown): on a fresh program folder, and on a database
// whose tasks module holds 10,000 folders.
#include "DbSession.h"
#include "EmbeddedServer.h"
#include "ProgramRun.h"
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
BENCHMARK(BM_StartupFreshFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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

void BM_StartupTenThousandFolders(benchmark::State &state)
{
    // Made once: a first start makes the database; the folders go in while the program is not running
    // (this process's own server can start only once).
    static QTemporaryDir dir;
    static const bool ready = prepare(dir) && runProgramTo(dir, "Work...") >= 0 && addFolders(dir.path() + QLatin1Char('/'));
    if (!ready) {
        state.SkipWithError("could not prepare the database");
        return;
    }
    for (auto _ : state) {
        const double ms = runProgramTo(dir, "Work...");
        if (ms < 0) {
            state.SkipWithError("no main window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartupTenThousandFolders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
