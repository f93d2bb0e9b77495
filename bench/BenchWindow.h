#pragma once
// The frame of a bench of the main window: offscreen, the language and database files of the build in a
// temporary program folder, an embedded server over it, every box answered Ok and, when asked, the login
// dialog answered as the administrator (every other dialog is rejected).
#include "AppExit.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "Ratio.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace BenchWindow {

// beforeStop frees the windows the benchmarks kept before the server stops; ratios, when given, are printed
// after the table (the repetitions then run interleaved).
inline int run(int &argc, char **argv, bool answerLogin, const std::function<void()> &beforeStop,
               const std::vector<RatioReporter::Pair> &ratios = {})
{
    // Offscreen unless VANTREL_BENCH_QPA names another platform (xcb under Xvfb, for instance).
    const QByteArray platform = qgetenv("VANTREL_BENCH_QPA");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramDir::setOverride(dir.path());
    for (const char *name : {"vantrel.eng", "vantrel.rus", "vantrel.adm.default", "db.tsf", "db.dbz"})
        QFile::copy(QStringLiteral(VANTREL_BIN_DIR "/") + QLatin1String(name), ProgramDir::file(QLatin1String(name)));
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    AppExit::throwOnExit();
    MsgDlg::setBoxResponder([](const MsgDlg::Request &) { return int(MsgDlg::Ok); });
    MsgDlg::setDialogResponder([answerLogin](QDialog *d) {
        if (!answerLogin || d->objectName() != QLatin1String("LoginForm"))
            return int(QDialog::Rejected);
        d->findChild<QLineEdit *>(QStringLiteral("EditLogin"))->setText(QStringLiteral("admin"));
        d->findChild<QLineEdit *>(QStringLiteral("EditPwd"))->setText(QStringLiteral("admin"));
        return int(QDialog::Accepted);
    });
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

// A statement run once per iteration over db; with eachRow, every row is stepped through and given to it. The
// rows of the last run go to the counter "rows".
inline void timeSelect(benchmark::State &state, DbSession &db, const QString &sql,
                       const std::function<void(TMySQLQuery &)> &eachRow = {})
{
    int rows = 0;
    for (auto _ : state) {
        TMySQLQuery q(db.DBConnection);
        q.SQL << sql;
        db.OpenQuery(q);
        if (!eachRow) {
            rows = q.RecordCount;
            continue;
        }
        for (rows = 0; !q.Eof; q.Next(), ++rows)
            eachRow(q);
    }
    state.counters["rows"] = rows;
}

} // namespace BenchWindow
