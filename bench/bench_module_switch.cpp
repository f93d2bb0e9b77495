// The module switch of the main window, offscreen, over full catalogs: every group's seed catalogs, and then
// the same with 1,000 more object types of tasks (the catalog behind the most combos and menus that a switch
// rebuilds). Switching to the tasks module from the contacts module, and entering the catalogs page.
#include "BenchWindow.h"
#include "AppExit.h"
#include "BenchSchema.h"
#include "DbSession.h"
#include "EmbeddedServer.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "SqlText.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

TFormMain *g_w = nullptr;
bool g_extra = false;

bool addExtraTypes(DbSession &db)
{
    QStringList rows;
    for (int n = 0; n < 1000; ++n)
        rows << SqlText::sql(u"(0,2,%1,%2,2,2,0,'20261215000000',0,%3,NULL,0)",
                             {QStringLiteral("2026121500%1").arg(n, 10, 10, QLatin1Char('0')),
                              QStringLiteral("Type %1").arg(n), 100 + n});
    return db.Exec("insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,"
                   "typelastmodifyed,typedeleted,typesortorder,pottypeid,typedblkoef) values " +
                   rows.join(QLatin1Char(',')));
}

// The window over the seed catalogs (extra false) or with the extra types, in its first module.
bool setUp(bool extra)
{
    static int state = 0;
    if (state < 0)
        return false;
    if (state == 0) {
        state = -1;
        auto session = BenchSchema::newDatabase(QStringLiteral("bench_switch"));
        if (!session || !BenchSchema::load(*session))
            return false;
        g_w = new TFormMain;
        g_w->Session = std::move(session);
        g_w->SystemLangID = 1;
        g_w->LoadLangFile();
        g_w->CurrentUID = 0;
        for (auto &s : g_w->SectionSwitches)
            s = true;
        g_w->FormCreate();
        g_w->PrepareStartControls();
        g_w->resize(1280, 900);
        g_w->show();
        g_w->btnSelectTask->click();
        QApplication::processEvents();
        state = 1;
    }
    if (extra && !g_extra) {
        if (!addExtraTypes(*g_w->Session))
            return false;
        g_extra = true;
    }
    return extra == g_extra;
}

void switchTo(benchmark::State &state, QToolButton *(*button)(), bool fromContacts)
{
    if (!setUp(state.range(0) != 0)) {
        state.SkipWithError("no database, or the order of the runs changed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (fromContacts)
            g_w->btnSelectContacts->click();
        else
            g_w->btnSelectTask->click();
        QApplication::processEvents();
        state.ResumeTiming();
        button()->click();
        QApplication::processEvents();
    }
    state.counters["task_types"] = g_w->cbeTskType ? g_w->cbeTskType->count() : 0;
}

void BM_SwitchToTasks(benchmark::State &state)
{
    switchTo(state, [] { return g_w->btnSelectTask; }, true);
}
void BM_SwitchToCatalogs(benchmark::State &state)
{
    switchTo(state, [] { return g_w->btnSelectProperties; }, false);
}
// Arg 0: the seed catalogs; arg 1: with 1,000 more object types of tasks (added before the first run of 1).
BENCHMARK(BM_SwitchToTasks)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SwitchToCatalogs)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SwitchToTasks)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SwitchToCatalogs)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, false, [] { delete g_w; });
}
