// Link picker figures, offscreen: opening the picker for a user with 200 permission rows over 2,000 folders;
// filling the list of a 10,000-object folder with half of its 2,000 branches closed; 100 Adds in a row, each
// with the reload of the card's tab.
#include "AddLinkObjectForm.h"
#include "BenchSchema.h"
#include "BenchWindow.h"
#include "DbSession.h"
#include "Mainunit.h"
#include "PickerListView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// One database and one dialog, made by setUp() for the first benchmark, serve the whole run, so a
// benchmark sets the folder it needs before it opens the picker. The folders come to 100 * (1 +
// 19) = 2,000, besides the two fixed ones below.
constexpr int kTopFolders = 100, kSubfolders = 19, kUser = 5;
constexpr int kParents = 2000, kChildren = 4;
TFormMain *g_w = nullptr;

const QString kObjectsFolder = "O0000000000000000001", kObjectsPath = "00001.00002.00001.";
const QString kTaskFolder = "F0000000000000000001", kTask = "T0000000000000000001";

// Leading zeros keep ids at a fixed length and make paths sort as text in the order of their
// numbers. A number wider than the width is not cut.
QString num(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }
// A letter, 10 digits and 9 digits give the 20 characters of the fixed ids above. Sub 0 stands for
// the top folder itself: folderId(1, 0) is P0000000001000000000.
QString folderId(int top, int sub) { return "P" + num(top, 10) + num(sub, 9); }
QString objectId(int i) { return "B" + num(i, 19); }

bool insertRows(DbSession &db, const QString &head, const QStringList &rows)
{
    // Batches of 2,000 rows bound the length of a statement. mid() shortens the last one, so 2,002
    // folders take two statements. An empty list sends nothing and counts as success.
    for (qsizetype i = 0; i < rows.size(); i += 2000)
        if (!db.Exec(head + rows.mid(i, 2000).join(u',')))
            return false;
    return true;
}

bool fill(DbSession &db)
{
    QStringList folders, rights, objects;
    auto folder = [&](int objgr, const QString &id, const QString &path, const QString &type) {
        // A path step is five digits and a dot, so the length divided by 6 is the level:
        // 00001.00002.00001. has 18 characters and gives 3.
        folders << "(" + QString::number(objgr) + ",'" + id + "','" + path + "','" + type + "','folder " + path +
                       "','-','-',0,1,'20050101000000',0," + QString::number(path.size() / 6) + ")";
    };
    folder(0, kTaskFolder, "00001.00002.00001.", "20051101000100000001");
    folder(2, kObjectsFolder, kObjectsPath, "20051101020100000001");
    // 2,000 folders of objects below the objects folder's sibling: 100 top folders of 19 sub-folders each.
    for (int top = 1; top <= kTopFolders; ++top) {
        // The step starts at 00002 because 00001 under the same parent is the path of
        // kObjectsFolder.
        const QString topPath = "00001.00002." + num(top + 1, 5) + ".";
        folder(2, folderId(top, 0), topPath, "20051101020100000001");
        for (int sub = 1; sub <= kSubfolders; ++sub)
            folder(2, folderId(top, sub), topPath + num(sub, 5) + ".", "20051101020100000001");
        // The user: rows on 50 top folders and on three sub-folders of each of the other 50 (200 rows).
        auto right = [&](const QString &id) {
            rights << "(2,'" + id + "',0," + QString::number(kUser) + ",1,1,1,1,1,'20050101000000',0)";
        };
        // 50 * 1 + 50 * 3 gives the 200 rows. In the second half the top folder has no row of its
        // own, so the user's rights there start one level below it.
        if (top <= 50)
            right(folderId(top, 0));
        else
            for (int sub = 1; sub <= 3; ++sub)
                right(folderId(top, sub));
    }
    // One row more than the 200, for the folder whose list the other two benchmarks load.
    rights << "(2,'" + kObjectsFolder + "',0," + QString::number(kUser) + ",1,1,1,1,1,'20050101000000',0)";
    // 10,000 objects: 2,000 parents with four children each, every second parent closed.
    int n = 0;
    for (int p = 1; p <= kParents; ++p) {
        const QString path = num(p, 5) + ".";
        auto object = [&](const QString &objectPath, int children, int expanded) {
            objects << "(2,'" + kObjectsFolder + "','" + objectId(++n) + "','" + objectPath + "','" + kObjectsPath +
                           "','20000525020707192002','20051101020300000001','20020808221322040001','object " +
                           QString::number(n) + "','20051101020500000001','20051101020600000001',"
                           "'2026-12-01','09:00:00','2026-12-20',NULL," +
                           QString::number(objectPath.size() / 6) + ",0," + QString::number(children) + "," +
                           QString::number(expanded) + ",'20250101000000')";
        };
        // The parent is added before its children, so ids rise in path order. Its path has one
        // step and gives level 1, the children's have two and give level 2.
        object(path, 1, p % 2);
        for (int c = 1; c <= kChildren - 1; ++c)
            object(path + num(c, 5) + ".", 0, 0);
    }
    // The values follow the column list of the objects, so that this row can be appended to their
    // last batch.
    const QString task = "(0,'" + kTaskFolder + "','" + kTask + "','00001.','00001.00002.00001.','20051101000200000001',"
                         "'20020707221114800004','20020707232105570001','the task','20020707232340300001',"
                         "'20020707233414110001',NULL,NULL,NULL,NULL,1,0,0,0,'20250101000000')";
    // The first failed insert ends the chain, and setUp() then reports that there is no database.
    return insertRows(db,
                      "insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                      "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values ",
                      folders) &&
           insertRows(db,
                      "insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,fudeleted) "
                      "values ",
                      rights) &&
           insertRows(db,
                      "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,"
                      "tskname,tskresultid,tsknextactionid,tskpdateb,tskptimeb,tskpdatee,tskptimee,tsklevel,"
                      "tskdeleted,tskhaschildren,tskexpanded,tsklastmodifyed) values ",
                      objects + QStringList{task});
}

bool setUp()
{
    static int state = 0;
    if (state)
        return state == 1;
    // Marked as failed before the work starts: if a step below returns early, later benchmarks
    // skip at once instead of building the database again.
    state = 2;
    auto session = BenchSchema::newDatabase("bench_link_picker");
    if (!session || !BenchSchema::load(*session) || !fill(*session))
        return false;
    // The window is made once the data is in place. After a failure g_w stays null, which the
    // delete in main() accepts.
    g_w = new TFormMain;
    g_w->Session = std::move(session);
    g_w->CurrentUID = kUser;
    g_w->CurrentObjectGR = 0;
    g_w->CurrentTskTFID = kTaskFolder;
    g_w->CurrentTskID = kTask;
    g_w->LinkDialog().resize(900, 700);
    g_w->LinkDialog().show();
    // Delivers the pending show and resize events before any timing, since repaint() draws nothing
    // on a hidden widget.
    QApplication::processEvents();
    state = 1;
    return true;
}

void BM_PickerOpen2000FoldersAnd200PermissionRows(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TAddLinkObjectForm &dlg = g_w->LinkDialog();
    // fill() inserts no objects into this folder.
    g_w->LinkTFID[0][2] = folderId(1, 0); // a small folder first
    for (auto _ : state) {
        dlg.InitPicker(2, 0, kTaskFolder, kTask, TDateTime(), TDateTime());
        // repaint() draws at once, where update() would leave the drawing to an event loop that
        // does not run inside the timed loop.
        dlg.TreeViewTaskFolders->viewport()->repaint();
    }
    int nodes = 0;
    // The iterator also visits children of collapsed nodes, so this counts the whole tree and not
    // just what is visible. It runs after the timed loop.
    for (QTreeWidgetItemIterator it(dlg.TreeViewTaskFolders); *it; ++it)
        ++nodes;
    state.counters["nodes"] = nodes;
    state.counters["tops"] = dlg.TreeViewTaskFolders->topLevelItemCount();
}
BENCHMARK(BM_PickerOpen2000FoldersAnd200PermissionRows)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PickerFill10000ObjectsHalfTheBranchesClosed(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TAddLinkObjectForm &dlg = g_w->LinkDialog();
    g_w->LinkTFID[0][2] = kObjectsFolder;
    // Opened once outside the loop, so the folder tree is not part of the figure.
    dlg.InitPicker(2, 0, kTaskFolder, kTask, TDateTime(), TDateTime());
    for (auto _ : state) {
        dlg.LoadObjectList();
        dlg.ReselectObject();
        dlg.ListViewTasks->viewport()->repaint();
    }
    state.counters["rows"] = dlg.ListViewTasks->listModel()->rowCount();
}
BENCHMARK(BM_PickerFill10000ObjectsHalfTheBranchesClosed)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Picker100AddsInARow(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TAddLinkObjectForm &dlg = g_w->LinkDialog();
    g_w->LinkTFID[0][2] = kObjectsFolder;
    dlg.InitPicker(2, 0, kTaskFolder, kTask, TDateTime(), TDateTime());
    TPickerListModel *model = dlg.ListViewTasks->listModel();
    for (auto _ : state) {
        for (int r = 0; r < 100; ++r) {
            // ClearAndSelect leaves one row selected, a different one for each r, so no click
            // repeats the object of an earlier one.
            dlg.ListViewTasks->selectionModel()->setCurrentIndex(
                model->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // click() runs directly connected handlers before it returns, so their work falls
            // within the timing.
            dlg.Button1->click();
        }
        // Without the delete, the next iteration would meet the links of this one. fill() writes
        // no links, so the first iteration starts from an empty table too.
        state.PauseTiming();
        g_w->Session->Exec("delete from task_plink");
        state.ResumeTiming();
    }
    // Clicks per iteration: the reported time divided by 100 is the cost of one Add.
    state.counters["adds"] = 100;
}
BENCHMARK(BM_Picker100AddsInARow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, false, [] { delete g_w; });
}
