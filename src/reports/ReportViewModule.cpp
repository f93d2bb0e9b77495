/*
 * Resolves the web view module's entry function on the first request and keeps it, so later views
 * are made without loading again. Failures come back as a null view with a text in error.
 */
#include "ReportViewModule.h"

#include "ReportView.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {
QString g_fileName;

struct Loaded {
    QString path;
    TMakeReportView *make = nullptr;
};
Loaded g_loaded;
} // namespace

namespace ReportViewModule {

QString fileName()
{
    if (!g_fileName.isEmpty())
        return g_fileName;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel_webview.so");
}

void setFileName(const QString &path) { g_fileName = path; }

TReportView *make(QWidget *parent, QString &error)
{
    const QString path = fileName();
    // A changed file name also leads here, so a new path takes effect at the next view.
    if (!g_loaded.make || g_loaded.path != path) {
        // The module stays loaded to the process's end: its views and the engine behind them live that long.
        QLibrary lib(path);
        lib.setLoadHints(QLibrary::PreventUnloadHint);
        if (!lib.load()) {
            error = lib.errorString();
            return nullptr;
        }
        auto *fn = reinterpret_cast<TMakeReportView *>(lib.resolve(VANTREL_REPORT_VIEW_ENTRY));
        if (!fn) {
            error = lib.errorString();
            return nullptr;
        }
        // Stored only after both loading and lookup succeeded, so a failed attempt is tried afresh
        // next time.
        g_loaded = {path, fn};
    }
    TReportView *view = g_loaded.make(parent);
    if (!view)
        error = QStringLiteral("no view made");
    return view;
}

} // namespace ReportViewModule
