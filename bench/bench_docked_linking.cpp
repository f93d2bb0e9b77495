// Docked linking figures, offscreen: the linked-history pane of a unit that 5,000 tasks link to; a drop on the
// docked window whose start-status change reloads its 10,000-row list.
#include "AddLinkObjectForm.h"
#include "BenchSchema.h"
#include "BenchWindow.h"
#include "DbSession.h"
#include "DragDropObjectForm.h"
#include "Mainunit.h"
#include "PickerListView.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// The first is the number of tasks that link to the unit, the second the length of the list that a
// drop reloads. They lie in separate folders, so neither figure carries the other's rows.
constexpr int kLinking = 5000, kListed = 10000;
// Created by setUp, used by both benchmarks, and deleted by the callback that main passes on.
TFormMain *g_w = nullptr;

const QString kTaskFolder = "F0000000000000000001", kBigFolder = "F0000000000000000002";
// fill adds a row for the unit's folder but none for the unit itself, which appears there as the
// target of the links.
const QString kUnitFolder = "U0000000000000000001", kUnit = "U0000000000000000002";
const QString kTask = "T0000000000000000001";
const QString kExec = "20020707232105570001", kHand = "20040608231957330007";

// Pads with zeros on the left: num(7, 5) is "00007". A number longer than the width is kept whole,
// not cut.
QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }
// The letters L and D keep the ids of the linking and the listed tasks apart, though both are
// numbered from 1.
QString linkingId(int i) { return "L" + num(i, 19); }
QString listedId(int i) { return "D" + num(i, 19); }

// Sends the rows in statements of up to 2,000, which bounds the length of each one. The 15,001
// tasks take eight, the last with 1,001 rows. The head must end in "values "; an empty list sends
// nothing and counts as success.
bool insertRows(DbSession &db, const QString &head, const QStringList &rows)
{
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        if (!db.Exec(head + rows.mid(i, 2000).join(u',')))
            return false;
    return true;
}

// Builds one tuple in the exact column order of the task insert in fill, so the two must change
// together. The values are joined in without escaping, so callers must pass texts free of quotes.
// The number n gives both the name and the path: 7 becomes "task 7" and "00007.".
QString task(const QString &folder, const QString &folderPath, const QString &id, int n, const QString &status)
{
    return "(0,'" + folder + "','" + id + "','" + num(n, 5) + ".','" + folderPath +
           "','20051101000200000001','20020707221114800004','" + status + "','task " + QString::number(n) +
           "','20020707232340300001','20020707233414110001','2026-12-01','09:00:00','2026-12-20',NULL,1,0,0,0,"
           "'20250101000000')";
}

bool fill(DbSession &db)
{
    // The first and third folder share a path but differ in objgr, the first value; the two
    // folders of group 0 have paths of their own.
    const QStringList folders = {
        "(0,'" + kTaskFolder + "','00001.00002.00001.','20051101000100000001','linking','-','-',0,1,'20050101000000',0,3)",
        "(0,'" + kBigFolder + "','00001.00002.00002.','20051101000100000001','listed','-','-',0,1,'20050101000000',0,3)",
        "(3,'" + kUnitFolder + "','00001.00002.00001.','20051101030100000001','units','-','-',0,1,'20050101000000',0,3)"};
    QStringList tasks, links;
    // The number 99999 gives the path "99999.", clear of the linking tasks, which end at "05000.".
    tasks << task(kTaskFolder, "00001.00002.00001.", kTask, 99999, kExec);
    for (int i = 1; i <= kLinking; ++i) {
        // Every fourth task gets the other status, so the pane shows a mixture: 1,250 tasks with
        // kHand and 3,750 with kExec.
        tasks << task(kTaskFolder, "00001.00002.00001.", linkingId(i), i, i % 4 == 0 ? kHand : kExec);
        links << "(0,'" + kTaskFolder + "','" + linkingId(i) + "',3,'" + kUnitFolder + "','" + kUnit +
                     "','20250101000000',0,NULL)";
    }
    // Only row 1 gets kHand; it is the one that the drop benchmark aims at.
    for (int i = 1; i <= kListed; ++i)
        tasks << task(kBigFolder, "00001.00002.00002.", listedId(i), i, i == 1 ? kHand : kExec);
    return insertRows(db,
                      "insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                      "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values ",
                      folders) &&
           insertRows(db,
                      "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                      "tskname,tskresultid,tsknextactionid,tskpdateb,tskptimeb,tskpdatee,tskptimee,tsklevel,"
                      "tskdeleted,tskhaschildren,tskexpanded,tsklastmodifyed) values ",
                      tasks) &&
           insertRows(db,
                      "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pllastmodifyed,pldeleted,"
                      "plresultstatus) values ",
                      links);
}

// Runs the preparation once: state is 0 before the first call, 1 when ready and 2 after a failure.
// It is set to 2 before the work, so an early return is remembered and later benchmarks are
// skipped quickly.
bool setUp()
{
    static int state = 0;
    if (state)
        return state == 1;
    state = 2;
    auto session = BenchSchema::newDatabase("bench_docked_linking");
    if (!session || !BenchSchema::load(*session) || !fill(*session))
        return false;
    g_w = new TFormMain;
    g_w->Session = std::move(session);
    g_w->CurrentUID = 0;
    g_w->CurrentObjectGR = 0;
    g_w->CurrentTskTFID = kTaskFolder;
    g_w->CurrentTskID = kTask;
    g_w->resize(1280, 900);
    g_w->show();
    QApplication::processEvents();
    state = 1;
    return true;
}

void BM_HistoryPaneOfAnObjectLinkedFrom5000Tasks(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    // The dialog belongs to the window, so the benchmark takes a reference and hides it at the
    // end.
    TAddLinkObjectForm &dlg = g_w->LinkDialog();
    dlg.resize(900, 700);
    dlg.show();
    dlg.InitPicker(3, 0, kTaskFolder, kTask, TDateTime(), TDateTime());
    // The unit is written straight into the selection fields, in place of a click in the picker.
    // LoadLinkedHistory takes no arguments, so they must be set before the loop.
    dlg.SelTskTFID = kUnitFolder;
    dlg.SelTskID = kUnit;
    for (auto _ : state) {
        dlg.LoadLinkedHistory();
        // The rows of a tree widget are drawn on its viewport; repainting that at once puts the
        // drawing into the timed pass.
        dlg.ListViewTskTasksHistory->viewport()->repaint();
    }
    state.counters["rows"] = dlg.ListViewTskTasksHistory->topLevelItemCount();
    dlg.hide();
}
BENCHMARK(BM_HistoryPaneOfAnObjectLinkedFrom5000Tasks)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DockedDropReloads10000RowList(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    // Points the window's link settings at the 10,000-row folder before InitPicker sets up the
    // docked form.
    g_w->LinkTFID[0][0] = kBigFolder;
    g_w->LinkFoldersFilter[0][0] = 0;
    TDragDropObjectForm &f = g_w->DockedLinking();
    f.InitPicker(0, 0, kTaskFolder, kTask, TDateTime(), TDateTime());
    f.setGeometry(0, 500, 1000, 345);
    f.show();
    QApplication::processEvents();
    // The row dropped on waits for a manual start: the drop starts it and reloads the list.
    for (auto _ : state) {
        // The last argument is the path that fill gave listed row 1, num(1, 5) with a dot; it must
        // follow if the numbering there changes.
        f.LinkDroppedObject(0, kTaskFolder, kTask, 0, kBigFolder, listedId(1), "00001.");
        f.ListViewTasks->viewport()->repaint();
        state.PauseTiming();
        // With the clock stopped, the row's links are removed and its status set back to kHand.
        // Without this the second pass would drop on a row already started and linked, and would
        // measure something else.
        g_w->Session->Exec("delete from task_plink where tskid='" + listedId(1) + "'");
        g_w->Session->Exec("update task_tasks set tskstatusid='" + kHand + "' where tskid='" + listedId(1) + "'");
        state.ResumeTiming();
    }
    // Shows how many rows the list held after the last reload, to confirm that the figure belongs
    // to the full list.
    state.counters["rows"] = f.ListViewTasks->listModel()->rowCount();
    f.hide();
}
BENCHMARK(BM_DockedDropReloads10000RowList)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, false, [] { delete g_w; });
}
