#pragma once
// The readable schema run statement by statement on a bench's session.
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "ProgramDir.h"
#include "Ratio.h"
#include "SqlText.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace BenchSchema {

inline bool load(DbSession &db)
{
    QFile f(VANTREL_SOURCE_DIR "/src/db/schema/db.sql");
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString statement;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (statement.isEmpty() && (line.startsWith("--") || line.trimmed().isEmpty()))
            continue;
        statement += line + '\n';
        if (line.trimmed().endsWith(';')) {
            if (!db.Exec(statement.trimmed().chopped(1)))
                return false;
            statement.clear();
        }
    }
    return true;
}

// A session on a database of that name made anew on the embedded server; null when it cannot be opened.
inline std::unique_ptr<DbSession> newDatabase(const QString &name)
{
    {
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL("DROP DATABASE IF EXISTS " + SqlText::identifier(name));
        db.ExecSQL("CREATE DATABASE " + SqlText::identifier(name) + " DEFAULT CHARACTER SET utf8mb4");
    }
    auto s = std::make_unique<DbSession>();
    s->DBUser = "root";
    s->DBName = name;
    if (!s->Open())
        return nullptr;
    return s;
}

// Runs the registered benchmarks on an embedded server over a temporary program folder; beforeStop frees
// what the benchmarks kept open before the server stops. The caller makes the application object.
// ratios, when given, are printed after the table (the repetitions then run interleaved).
inline int runOnEmbeddedServer(int &argc, char **argv, const std::function<void()> &beforeStop = {},
                               const std::vector<RatioReporter::Pair> &ratios = {})
{
    QTemporaryDir dir;
    ProgramDir::setOverride(dir.path());
    if (!EmbeddedServer::start(ProgramDir::path(), "utf8mb4"))
        return 1;
    if (ratios.empty()) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::vector<char *> args = interleavedArgs(argc, argv);
        int n = int(args.size()) - 1;
        benchmark::Initialize(&n, args.data());
        RatioReporter reporter(ratios);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatios();
    }
    benchmark::Shutdown();
    if (beforeStop)
        beforeStop();
    EmbeddedServer::stop();
    return 0;
}

} // namespace BenchSchema
