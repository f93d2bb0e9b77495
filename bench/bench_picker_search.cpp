// Link picker search and state figures, offscreen: a word typed into the search edit with search while typing
// on, over a folder of 10,000 objects that each have a note and an attribute (every keystroke a new search and a
// refill of the list), in names only and in every text; and writing the settings file with the pickers' state
// when the picker closes.
#include "AddLinkObjectForm.h"
#include "BenchSchema.h"
#include "BenchWindow.h"
#include "DbSession.h"
#include "Mainunit.h"
#include "PickerListView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

// Drives the link picker of one main window that all the benchmarks share. setUp fills the
// database, hands the session to the window and shows the dialog once; later calls only report how
// that went. The search benchmarks set LinkSearchType[0][2], call InitPicker, then change the
// edit's text or call RunTextSearch, and repaint the list so that painting is timed too. The state
// file benchmark is registered last and leaves its own values in the window's Link arrays.
constexpr int kObjects = 10000, kUser = 5;
TFormMain *g_w = nullptr;

// The path stands both in the folder's row and in each object's row, so the two have to stay the
// same.
const QString kObjectsFolder = "O0000000000000000001", kObjectsPath = "00001.00002.00001.";
const QString kTaskFolder = "F0000000000000000001", kTask = "T0000000000000000001";
// Typed one character at a time; the first keystrokes find every object, the last a few.
const QString kWord = "object 42";

// Pads with zeros on the left and does not cut a longer number: num(42, 5) is "00042".
QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }
QString objectId(int i) { return "B" + num(i, 19); }

bool insertRows(DbSession &db, const QString &head, const QStringList &rows)
{
    // Each statement takes at most 2,000 rows, which limits its length. The 10,001 rows of
    // task_tasks go in six statements, the last with a single row. An empty list sends nothing and
    // counts as success.
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        if (!db.Exec(head + rows.mid(i, 2000).join(u',')))
            return false;
    return true;
}

bool fill(DbSession &db)
{
    QStringList objects, notes, attributes;
    for (int n = 1; n <= kObjects; ++n) {
        const QString id = objectId(n);
        // Name, note and attribute all carry "object n", so either kind of search has matches. "o"
        // is in every name, while "object 42" is in 111 of them: 42, 420 to 429 and 4200 to 4299.
        objects << "(2,'" + kObjectsFolder + "','" + id + "','" + num(n, 5) + ".','" + kObjectsPath +
                       "','20000525020707192002','20051101020300000001','20020808221322040001','object " +
                       QString::number(n) + "','comment " + QString::number(n) +
                       "','20051101020500000001','20051101020600000001',NULL,NULL,NULL,NULL,1,0,0,0,'20250101000000')";
        notes << "(2,'" + id + "','object " + QString::number(n) + " has a note of some length about its work')";
        attributes << "(2,'" + id + "',0,'A" + num(n, 19) + "','object " + QString::number(n) + " attribute',0)";
    }
    const QString task = "(0,'" + kTaskFolder + "','" + kTask + "','00001.','00001.00002.00001.','20051101000200000001',"
                         "'20020707221114800004','20020707232105570001','the task','','20020707232340300001',"
                         "'20020707233414110001',NULL,NULL,NULL,NULL,1,0,0,0,'20250101000000')";
    return db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                   "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values (0,'" + kTaskFolder +
                   "','00001.00002.00001.','20051101000100000001','tasks','-','-',0,1,'20050101000000',0,3),(2,'" +
                   kObjectsFolder + "','" + kObjectsPath +
                   "','20051101020100000001','objects','-','-',0,1,'20050101000000',0,3)") &&
           db.Exec("insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) values "
                   "(2,'" + kObjectsFolder + "',0," + QString::number(kUser) + ",1,1,1,1,1,'20050101000000',0)") &&
           insertRows(db,
                      "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                      "tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskptimeb,tskpdatee,tskptimee,tsklevel,"
                      "tskdeleted,tskhaschildren,tskexpanded,tsklastmodifyed) values ",
                      objects + QStringList{task}) &&
           insertRows(db, "insert into task_notes (objgr,tskid,tsknotetext) values ", notes) &&
           insertRows(db, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) values ",
                      attributes);
}

bool setUp()
{
    // 0 is not tried yet, 1 ready, 2 failed.
    static int state = 0;
    if (state)
        return state == 1;
    // Set to failed before the work starts, so any early return leaves it there and later
    // benchmarks skip at once instead of building the database again.
    state = 2;
    auto session = BenchSchema::newDatabase("bench_picker_search");
    if (!session || !BenchSchema::load(*session) || !fill(*session))
        return false;
    g_w = new TFormMain;
    // The session moves into the window, so everything that needs the local pointer has to be done
    // above.
    g_w->Session = std::move(session);
    g_w->CurrentUID = kUser;
    g_w->CurrentObjectGR = 0;
    g_w->CurrentTskTFID = kTaskFolder;
    g_w->CurrentTskID = kTask;
    g_w->DynamicQueryEnable = 1;
    // The indexes are the objgr values of the task (0) and of the objects (2), the same pair that
    // InitPicker gets as 2, 0.
    g_w->LinkTFID[0][2] = kObjectsFolder;
    g_w->LinkDialog().resize(900, 700);
    g_w->LinkDialog().show();
    // Lets the pending show and resize events run now, so that they do not fall into the first
    // timing.
    QApplication::processEvents();
    state = 1;
    return true;
}

// Each iteration types the word one character at a time into an emptied edit; the figure per keystroke is the
// iteration's time divided by the word's length.
void typeWord(benchmark::State &state, int searchType)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TAddLinkObjectForm &dlg = g_w->LinkDialog();
    g_w->LinkSearchType[0][2] = searchType;
    dlg.InitPicker(2, 0, kTaskFolder, kTask, TDateTime(), TDateTime());
    int first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // With signals blocked, emptying the edit sends no textChanged and starts no search
        // between iterations.
        dlg.cbSearchQuery->blockSignals(true);
        dlg.cbSearchQuery->clear();
        dlg.cbSearchQuery->blockSignals(false);
        state.ResumeTiming();
        for (qsizetype k = 1; k <= kWord.size(); ++k) {
            // Each prefix differs from the text before it, so setText emits textChanged every
            // time, as a typed key would.
            dlg.cbSearchQuery->setText(kWord.left(k));
            // repaint() paints at once, where update() would leave it to the event loop, outside
            // the measured time.
            dlg.ListViewTasks->viewport()->repaint();
            if (k == 1)
                first = dlg.ListViewTasks->listModel()->rowCount();
        }
    }
    state.counters["keystrokes"] = double(kWord.size());
    state.counters["rows_first"] = first;
    state.counters["rows_last"] = dlg.ListViewTasks->listModel()->rowCount();
    // The inverted rate is the time divided by iterations and by this value. With 9 keystrokes the
    // value is 0.009, so an iteration of 0.45 s gives 0.45 / 0.009 = 50 ms per keystroke.
    state.counters["per_keystroke_ms"] = benchmark::Counter(double(kWord.size()) / 1000.0,
                                                            benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void BM_PickerTypeSearchNames10000Objects(benchmark::State &state) { typeWord(state, 0); }
BENCHMARK(BM_PickerTypeSearchNames10000Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PickerTypeSearchAllTexts10000Objects(benchmark::State &state) { typeWord(state, 1); }
BENCHMARK(BM_PickerTypeSearchAllTexts10000Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The keystroke that finds every object in every text: the heaviest one of the word.
void BM_PickerOneKeystrokeFindingAll10000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TAddLinkObjectForm &dlg = g_w->LinkDialog();
    g_w->LinkSearchType[0][2] = 1;
    dlg.InitPicker(2, 0, kTaskFolder, kTask, TDateTime(), TDateTime());
    dlg.cbSearchQuery->blockSignals(true);
    // The text goes in silently, so the search runs first inside the timed loop, where
    // RunTextSearch is called directly and repeats it for the same text.
    dlg.cbSearchQuery->setText(QStringLiteral("o"));
    dlg.cbSearchQuery->blockSignals(false);
    for (auto _ : state) {
        dlg.RunTextSearch();
        dlg.ListViewTasks->viewport()->repaint();
    }
    state.counters["rows"] = dlg.ListViewTasks->listModel()->rowCount();
}
BENCHMARK(BM_PickerOneKeystrokeFindingAll10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Close: the pair's state into the arrays and the whole settings file written through a new file.
void BM_PickerCloseWritesTheStateFile(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TAddLinkObjectForm &dlg = g_w->LinkDialog();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            g_w->LinkStatusFilters[i][j] = "20020707232105570001|20020707232106980002|";
            g_w->LinkTFID[i][j] = kObjectsFolder;
            // Gives the 25 pairs different objects that exist in the data: pair 0,0 gets number 1
            // and pair 4,4 number 25.
            g_w->LinkTskID[i][j] = objectId(i * 5 + j + 1);
        }
    // Only the saving is timed; the dialog itself stays open.
    for (auto _ : state)
        dlg.SaveFilterState();
    state.counters["lines"] = double(g_w->UserINILines.size());
}
BENCHMARK(BM_PickerCloseWritesTheStateFile)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    // If setUp failed before making the window, g_w is still null and delete does nothing.
    return BenchWindow::run(argc, argv, false, [] { delete g_w; });
}
