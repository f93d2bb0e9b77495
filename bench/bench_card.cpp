// The object card: choosing a row of the object list until the card shows the object, on a plain task (no
// attributes or links yet), offscreen in the main window with its tasks module open.
#include "AppExit.h"
#include "BenchSchema.h"
#include "CardRow.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "PageControl.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include "TskListView.h"
#include <benchmark/benchmark.h>

namespace {

// setUp compares the filled list with this number, so the count of seeded rows and the readiness
// test can't drift apart.
constexpr int kTasks = 200;
// Built once by setUp and shared by the benchmarks of the process. It owns the database session,
// and main hands its deletion to the server runner.
TFormMain *g_w = nullptr;
const QString kFolder = QStringLiteral("F0000000000000000001");

// Puts in the folder first, then its tasks, and gives up at the first statement that fails. The
// tasks repeat the folder's id and path, so the two statements must be changed together.
bool fill(DbSession &db)
{
    if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (0,'" + kFolder +
                 "','00001.00002.00001.','20051101000100000001','folder','-','-',0,0,'20050101000000',0,3)"))
        return false;
    QStringList rows;
    // For o = 7 the row gets id T followed by 7 padded to 19 digits, path "00007.", "task 7" and
    // "comment 7". The chained arg calls fill the lowest marker left, so their order must follow
    // %1 to %4; %4 stands twice and both places are filled.
    for (int o = 1; o <= kTasks; ++o)
        rows << QString("(0,'%1','T%2','%3.','00001.00002.00001.','20051101000200000001','20020707221114800004',"
                        "'20020707232105570001','task %4','comment %4','20020707232340300001','the result',"
                        "'20020707233414110001','call back','2026-12-01','09:00:00','2026-12-20','18:00:00',16,1,1,"
                        "2,1,8,'12.50','3.25',0,'20250101000000',1)")
                    .arg(kFolder)
                    .arg(o, 19, 10, QChar('0'))
                    .arg(o, 5, 10, QChar('0'))
                    .arg(o);
    return db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                   "tskname,tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskptimeb,"
                   "tskpdatee,tskptimee,tskpduration,tskpdurunitsid,tskpdurunitsmul,tskfduration,tskfdurunitsid,"
                   "tskfdurunitsmul,tskpcost,tskfcost,tskhaschildren,tsklastmodifyed,tsklevel) values " +
                   rows.join(','));
}

// Prepares database and window on the first call and remembers the outcome: 0 is not tried, 1
// ready, -1 failed. Later calls return that answer without repeating the work.
bool setUp()
{
    static int state = 0;
    if (state)
        return state > 0;
    // Set to failed beforehand, so that an early return below is remembered and the next benchmark
    // doesn't start over.
    state = -1;
    auto session = BenchSchema::newDatabase("bench_card");
    if (!session || !BenchSchema::load(*session) || !fill(*session))
        return false;
    // The files are put in place before the window is constructed. QFile::copy doesn't overwrite,
    // so a file already there stays as it is.
    for (const char *name : {"vantrel.eng", "vantrel.rus", "vantrel.adm.default", "db.tsf", "db.dbz"})
        QFile::copy(QStringLiteral(VANTREL_BIN_DIR "/") + QLatin1String(name), ProgramDir::file(QLatin1String(name)));
    g_w = new TFormMain;
    // After the move the local pointer is empty; the session is reached through the window from
    // here on.
    g_w->Session = std::move(session);
    g_w->resize(1280, 900);
    g_w->show();
    g_w->CurrentUID = 0;
    for (auto &g : g_w->SectionSwitches)
        g = true;
    for (auto &tabs : g_w->CardTabFlags)
        tabs.fill(true);
    // click() runs its slots before it returns, so the module is switched before the folder is
    // set. SelectCurrentTFNode takes no argument and needs CurrentTFID assigned first.
    g_w->btnSelectTask->click();
    g_w->CurrentTFID = kFolder;
    g_w->SelectCurrentTFNode();
    QApplication::processEvents();
    // Success means that exactly 200 rows reached the list, not merely that the statements ran.
    state = g_w->ListViewTasks->topLevelItemCount() == kTasks ? 1 : -1;
    return state > 0;
}

// Two rows taken in turn: the row made current, the card filled, the properties page painted.
void BM_SelectRowToCardPlainTask(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TTskListView *list = g_w->ListViewTasks;
    int n = 0;
    for (auto _ : state) {
        // Gives rows 10, 11, 10, 11 and so on. Making the current row current again would signal
        // no change and load nothing. Fifty passes end on row 11, so the next repetition, starting
        // at 10, begins with a real change too.
        list->setCurrentItem(list->topLevelItem(10 + (n++ & 1)));
        // repaint() paints at once, inside the timed pass, where update() would leave the painting
        // to the event loop.
        g_w->PageControl1->repaint();
    }
    state.counters["loaded"] = g_w->CurrentTskID.isEmpty() ? 0 : 1;
}
BENCHMARK(BM_SelectRowToCardPlainTask)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);

// The parts of a card load: the row's statement, the rights, the next actions of the type.
template <class F> void part(benchmark::State &state, F &&work)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    // Selecting the row outside the loop gives the window a current task for the work to act on,
    // and keeps that first load out of the figure.
    g_w->ListViewTasks->setCurrentItem(g_w->ListViewTasks->topLevelItem(10));
    for (auto _ : state)
        work();
}
void BM_CardRowRead(benchmark::State &state)
{
    part(state, [] {
        // A fresh record for every pass, so nothing read earlier is carried over; its construction
        // is part of the time.
        CardRow::TRow r;
        benchmark::DoNotOptimize(CardRow::read(*g_w->Session, 0, g_w->CurrentTskID, r));
    });
}
BENCHMARK(BM_CardRowRead)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_CardRights(benchmark::State &state) { part(state, [] { g_w->LoadTskPermission(); }); }
BENCHMARK(BM_CardRights)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_CardNextActions(benchmark::State &state) { part(state, [] { g_w->LoadTskNextactionTypes(false); }); }
BENCHMARK(BM_CardNextActions)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);
// Calls the card load directly, with no change of row and no forced repaint, so it can be set
// against BM_SelectRowToCardPlainTask.
void BM_CardLoadOnly(benchmark::State &state) { part(state, [] { g_w->ReloadTskCard(); }); }
BENCHMARK(BM_CardLoadOnly)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    MsgDlg::setBoxResponder([](const MsgDlg::Request &) { return int(MsgDlg::Ok); });
    AppExit::throwOnExit();
    // Answers dialogs without showing them to anyone: the login form is filled in and accepted
    // with 1, any other dialog gets 0. The form must hold line edits with these two object names,
    // because the results of findChild are used directly.
    MsgDlg::setDialogResponder([](QDialog *d) {
        if (d->objectName() != QLatin1String("LoginForm"))
            return 0;
        d->findChild<QLineEdit *>(QStringLiteral("EditLogin"))->setText(QStringLiteral("admin"));
        d->findChild<QLineEdit *>(QStringLiteral("EditPwd"))->setText(QStringLiteral("admin"));
        return 1;
    });
    // The callback deletes the window and the session with it. If no benchmark called setUp the
    // pointer is null and delete does nothing.
    return BenchSchema::runOnEmbeddedServer(argc, argv, [] { delete g_w; });
}
