// The pickers' linked-history pane under its toggles and periods on a fixed clock, and the docked multi-link
// window: shown over the card from the main window's button with the group of the sections allowed, hidden with
// the list/card splitter back, and the drops between its list and the main object list in both directions.
#include "AddLinkObjectForm.h"
#include "DateText.h"
#include "DragDropObjectForm.h"
#include "ItemData.h"
#include "ListFixture.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "PageControl.h"
#include "PickerListView.h"
#include "QtPrint.h"
#include "SchemaFixture.h"
#include "SelectWPForm.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TskDragPayload.h"
#include "TskListView.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ListFixture;
using SqlText::sql;

namespace {
const QString kUnitFolder = "20051101030000000003";
QString unit(int n) { return QStringLiteral("2026120300000000000") + QString::number(n); }

class DockedLinkingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        w = MainWindowFixture::make(ListFixture::session());
        w->LoadModuleTypeLists();
    }
    void TearDown() override
    {
        MsgDlg::setDialogResponder(nullptr);
        TestEnv::resetDialogs();
        w.reset();
    }
    void makeCurrent(int objgr, const QString &tfid, const QString &tskid)
    {
        w->CurrentObjectGR = objgr;
        w->CurrentTskTFID = tfid;
        w->CurrentTskTFPath = w->QueryString(sql(u"select tfpath from task_folders where objgr=%1 and tfid=%2", {objgr, tfid}));
        w->CurrentTskID = tskid;
        w->CurrentTskPath = w->QueryString(sql(u"select tskpath from task_tasks where objgr=%1 and tskid=%2", {objgr, tskid}));
        w->LoadTskPermission();
    }
    QStringList shown()
    {
        const QStringList out = TestEnv::shownBoxes();
        TestEnv::resetBoxes();
        return out;
    }
    QStringList links(const QString &where)
    {
        return SchemaFixture::rows(*w->Session, "select objgr, tskid, pobjgr, ptskid, pldeleted, "
                                                "coalesce(plresultstatus,'NULL') from task_plink where " +
                                                    where + " order by tskid, ptskid");
    }
    static QStringList history(const TAddLinkObjectForm &f, int column = -1)
    {
        QStringList out;
        for (int i = 0; i < f.ListViewTskTasksHistory->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *it = f.ListViewTskTasksHistory->topLevelItem(i);
            out << (column < 0 ? ItemData::data(it).mid(20) : it->text(column));
        }
        return out;
    }
    static void pick(TAddLinkObjectForm &f, const QString &id)
    {
        const int row = f.ListViewTasks->listModel()->rowOf(id);
        ASSERT_GE(row, 0) << qPrintable(id);
        f.ListViewTasks->selectionModel()->clear();
        f.ListViewTasks->selectionModel()->setCurrentIndex(f.ListViewTasks->listModel()->index(row, 0),
                                                           QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    }
    static QStringList listed(const TAddLinkObjectForm &f)
    {
        QStringList out;
        const TPickerListModel *m = f.ListViewTasks->listModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->row(r)->id;
        return out;
    }
    // The main window shown with folder A open in its list.
    void showMainList()
    {
        w->resize(1200, 900);
        w->show();
        w->CurrentTFID = kA;
        w->LoadTFTree();
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
        QApplication::processEvents();
        TestEnv::resetBoxes();
    }
    TDragDropObjectForm &showDocked(std::array<bool, 3> sections)
    {
        for (int i = 0; i < 3; ++i)
            w->SectionSwitches[size_t(i)] = sections[size_t(i)];
        w->ToolButtonDDFormShow->setChecked(false);
        w->ToolButtonDDFormShow->trigger();
        QApplication::processEvents();
        return w->DockedLinking();
    }
    std::unique_ptr<TFormMain> w;
};

// Sends a drag-enter and, when it is taken, a drop of mime at pos to a viewport; answers whether the drop was taken.
bool drop(QWidget *viewport, QMimeData *mime, const QPoint &pos)
{
    std::unique_ptr<QMimeData> owned(mime);
    QDragEnterEvent enter(pos, Qt::MoveAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent d(QPointF(pos), Qt::MoveAction | Qt::LinkAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &d);
    return d.isAccepted();
}

QMimeData *payload(int objgr, const QString &tfid, const QString &id, const QString &source)
{
    TskDrag::Payload p;
    p.objgr = objgr;
    p.tfid = tfid;
    p.id = id;
    p.source = source;
    return TskDrag::encode(p);
}

QPoint rowPos(const TAddLinkObjectForm &f, const QString &id)
{
    const int r = f.ListViewTasks->listModel()->rowOf(id);
    return r < 0 ? QPoint(-1, -1) : f.ListViewTasks->visualRect(f.ListViewTasks->listModel()->index(r, 0)).center();
}
} // namespace

TEST_F(DockedLinkingTest, HistoryPaneListsTheLinkingTasksUnderItsTogglesAndPeriods)
{
    // Every task of the fixture links to unit 4: task 6 is deleted, task 7 has no status row, task 8's link is
    // removed. Task 5 has only a plan end (14 December), task 2 a plan begin time without a date.
    for (int n = 1; n <= 8; ++n)
        ASSERT_TRUE(w->Session->Exec(sql(
            u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) select 0,tfid,tskid,3,%1,%2,%3 "
            u"from task_tasks where objgr=0 and tskid=%4",
            {kUnitFolder, unit(4), n == 8 ? 1 : 0, tsk(n)})));
    ASSERT_TRUE(w->Session->Exec(sql(u"update task_tasks set tskpdatee='2026-12-14' where tskid=%1", {tsk(5)})));
    ASSERT_TRUE(w->Session->Exec(sql(u"update task_tasks set tskptimeb='09:30:00' where tskid=%1", {tsk(2)})));
    makeCurrent(0, kA, tsk(2));
    TAddLinkObjectForm &f = w->LinkDialog();
    QDate today(2026, 12, 16); // a Wednesday
    f.HistoryClock = [&] { return today; };
    w->LinkTFID[0][3] = kUnitFolder;
    w->LinkTskID[0][3] = unit(4);
    f.InitPicker(3, 0, kA, tsk(2), TDateTime(), TDateTime());
    EXPECT_TRUE(f.GroupBox2->isVisibleTo(&f));
    EXPECT_EQ(f.SelTskID, unit(4));
    EXPECT_EQ(history(f), QStringList({tsk(1), tsk(2), tsk(3), tsk(4), tsk(5)}));
    EXPECT_EQ(history(f, 0).value(1), "1.1. beta O'Brien");
    EXPECT_EQ(history(f, 3).value(1), "-, 09:30");
    EXPECT_EQ(history(f, 4).value(4), DateToDisplayText(TDateTime::fromDate(QDate(2026, 12, 14))));

    // Status toggles: execution off, every other status off, then all five off.
    f.ToolButtonTskTaskHistorySt0->trigger();
    EXPECT_FALSE(f.ToolButtonTskTaskHistorySt0->isChecked());
    EXPECT_EQ(history(f), QStringList({tsk(2), tsk(3), tsk(4), tsk(5)}));
    f.ToolButtonTskTaskHistorySt0->trigger();
    f.ToolButtonTskTaskHistorySt4->trigger();
    EXPECT_EQ(history(f), QStringList({tsk(1), tsk(2), tsk(3), tsk(5)}));
    for (QAction *a : {f.ToolButtonTskTaskHistorySt0, f.ToolButtonTskTaskHistorySt1, f.ToolButtonTskTaskHistorySt2,
                       f.ToolButtonTskTaskHistorySt3})
        a->trigger();
    EXPECT_TRUE(history(f).isEmpty());
    for (QAction *a : {f.ToolButtonTskTaskHistorySt0, f.ToolButtonTskTaskHistorySt1, f.ToolButtonTskTaskHistorySt2,
                       f.ToolButtonTskTaskHistorySt3, f.ToolButtonTskTaskHistorySt4})
        a->trigger();
    EXPECT_EQ(history(f).size(), 5);

    // Periods: tasks without plan dates always pass; a span open on a missing side overlaps the period.
    struct Case {
        QAction *entry;
        QDate today;
        QStringList listed;
        const char *hint;
    };
    const Case cases[] = {
        {f.TTHTskWorkPeriod1, {2026, 12, 16}, {tsk(2)}, "L210"},                 // 5 ended on the 14th
        {f.TTHTskWorkPeriod2, {2026, 12, 20}, {tsk(2), tsk(5)}, "L211"},         // a Sunday: 14 to 20 December
        {f.TTHTskWorkPeriod2, {2026, 12, 21}, {tsk(2)}, "L211"},                 // the Monday after
        {f.TTHTskWorkPeriod3, {2026, 12, 31}, {tsk(1), tsk(2), tsk(5)}, "L212"}, // December ends on the 31st
        {f.TTHTskWorkPeriod4, {2026, 6, 1}, {tsk(1), tsk(2), tsk(4), tsk(5)}, "L213"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.entry->objectName() + " " + c.today.toString()));
        today = c.today;
        c.entry->trigger();
        EXPECT_EQ(history(f), c.listed);
        EXPECT_TRUE(c.entry->isChecked());
        EXPECT_TRUE(f.ToolButtonTskTaskHistoryWP->isChecked());
        EXPECT_EQ(f.ToolButtonTskTaskHistoryWP->toolTip(), c.hint);
    }
    // The face of the period button switches the period off and lifts the button.
    f.ToolButtonTskTaskHistoryWP->trigger();
    EXPECT_FALSE(f.ToolButtonTskTaskHistoryWP->isChecked());
    EXPECT_TRUE(f.TTHTskWorkPeriod5->isChecked());
    EXPECT_EQ(f.HistoryWorkPeriod, 5);
    EXPECT_EQ(history(f).size(), 5);

    // No object chosen: the pane is empty. A source that is no task: no pane, and choosing loads nothing.
    f.SelTskID.clear();
    f.LoadLinkedHistory();
    EXPECT_TRUE(history(f).isEmpty());
    f.InitPicker(3, 1, kUnitFolder, unit(2), TDateTime(), TDateTime());
    EXPECT_FALSE(f.GroupBox2->isVisibleTo(&f));
    pick(f, unit(4));
    EXPECT_EQ(f.SelTskID, unit(4));
    EXPECT_TRUE(history(f).isEmpty());
}

TEST_F(DockedLinkingTest, CustomHistoryPeriodBorrowsTheListsPeriodAndGivesItBack)
{
    for (int n : {1, 3})
        ASSERT_TRUE(w->Session->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) "
                                         u"values (0,%1,%2,3,%3,%4,0)",
                                         {kA, tsk(n), kUnitFolder, unit(4)})));
    makeCurrent(0, kA, tsk(2));
    const TDateTime listBegin = TDateTime::fromDate(QDate(2026, 1, 1)), listEnd = TDateTime::fromDate(QDate(2026, 1, 31));
    w->TskWorkPeriodBegin = listBegin;
    w->TskWorkPeriodEnd = listEnd;
    TAddLinkObjectForm &f = w->LinkDialog();
    w->LinkTFID[0][3] = kUnitFolder;
    w->LinkTskID[0][3] = unit(4);
    const TDateTime planBegin = TDateTime::fromDate(QDate(2027, 1, 1)), planEnd = TDateTime::fromDate(QDate(2027, 1, 9));
    f.InitPicker(3, 0, kA, tsk(2), planBegin, planEnd);
    EXPECT_EQ(history(f), QStringList({tsk(1), tsk(3)}));

    // Cancelled: the pane keeps its period; the dialog was preset with the card's plan dates.
    QDate preset;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (auto *dlg = qobject_cast<TSelectWPForm *>(d))
            preset = dlg->dtpPDB->date();
        return int(QDialog::Rejected);
    });
    f.TTHTskWorkPeriod0->trigger();
    EXPECT_EQ(preset, QDate(2027, 1, 1));
    EXPECT_TRUE(f.TTHTskWorkPeriod5->isChecked());
    EXPECT_EQ(f.HistoryWorkPeriod, 5);
    EXPECT_EQ(w->TskWorkPeriodBegin, listBegin);

    // Confirmed: only the pane's period changes (task 3 runs 5 to 6 January 2027).
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *dlg = qobject_cast<TSelectWPForm *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->dtpPDB->setDate(QDate(2027, 1, 2));
        dlg->dtpPDE->setDate(QDate(2027, 1, 5));
        dlg->SpeedButton1->click();
        return int(QDialog::Accepted);
    });
    f.TTHTskWorkPeriod0->trigger();
    EXPECT_EQ(history(f), QStringList({tsk(3)}));
    EXPECT_EQ(f.HistoryWorkPeriod, 0);
    EXPECT_TRUE(f.ToolButtonTskTaskHistoryWP->isChecked());
    const QString b = DateToDisplayText(TDateTime::fromDate(QDate(2027, 1, 2)));
    const QString e = DateToDisplayText(TDateTime::fromDate(QDate(2027, 1, 5)));
    EXPECT_EQ(f.ToolButtonTskTaskHistoryWP->toolTip(), "L209" + b + " - " + e + ")");
    EXPECT_EQ(w->TskWorkPeriodBegin, listBegin);
    EXPECT_EQ(w->TskWorkPeriodEnd, listEnd);

    // The next use for a task takes its plan dates as the custom period.
    f.InitPicker(3, 0, kA, tsk(1), planBegin, planEnd);
    EXPECT_TRUE(f.TTHTskWorkPeriod0->isChecked());
    EXPECT_EQ(f.ToolButtonTskTaskHistoryWP->toolTip(),
              "L215L216 (" + DateToDisplayText(planBegin) + " - " + DateToDisplayText(planEnd) + ")");
}

TEST_F(DockedLinkingTest, ShownOverTheCardWithItsGroupAndHiddenWithTheSplitterBack)
{
    showMainList();
    makeCurrent(0, kA, tsk(3));
    QSplitter *split = w->SplitterBusiness;
    split->setSizes({200, 700});
    QApplication::processEvents();
    const QList<int> before = split->sizes();

    // Tasks, contacts and objects allowed: contacts are listed, the window lies over the card.
    TDragDropObjectForm &f = showDocked({true, true, true});
    ASSERT_TRUE(w->DDFormShown);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.parentWidget(), w.get());
    EXPECT_FALSE(f.isWindow());
    EXPECT_EQ(f.PObjGR, 1);
    EXPECT_EQ(f.ObjGR, 0);
    EXPECT_TRUE(f.GroupBox2->isVisibleTo(&f)); // the source is a task
    EXPECT_FALSE(f.Button1->isVisibleTo(&f));
    EXPECT_FALSE(f.N4->isVisible() || f.N5->isVisible());
    const QRect card(w->PageControl1->mapTo(w.get(), QPoint(0, 0)), w->PageControl1->size());
    EXPECT_EQ(f.geometry().bottom(), card.bottom());
    EXPECT_EQ(f.geometry().left(), card.left());
    EXPECT_EQ(f.width(), card.width());
    EXPECT_EQ(f.height(), 345);
    EXPECT_LT(split->sizes().value(1), before.value(1)); // the card's pane toward the window's height
    EXPECT_FALSE(w->MenuTFShowFolders->isEnabled());
    EXPECT_FALSE(w->MenuTskProperties->isEnabled());
    EXPECT_FALSE(w->SplitterMain->handle(1)->isEnabled());
    // The name column fills what the other shown columns leave.
    int others = 0;
    for (int c = 1; c <= 5; ++c)
        others += f.ListViewTasks->header()->sectionSize(c);
    EXPECT_EQ(f.ListViewTasks->header()->sectionSize(0), f.ListViewTasks->viewport()->width() - others);

    // The section menu: objects, then the same group again; each keeps the state of the pair it leaves and
    // takes that of the pair it lists (a stale folder chooses nothing).
    const QString contacts = f.SelTFID;
    ASSERT_FALSE(contacts.isEmpty());
    w->LinkTFID[0][2] = "20269999999999999999";
    f.N3->trigger();
    EXPECT_EQ(f.PObjGR, 2);
    EXPECT_EQ(f.DDPObjGR, 2);
    EXPECT_EQ(w->LinkTFID[0][1], contacts);
    EXPECT_TRUE(f.SelTFID.isEmpty());
    f.ToolButton1->trigger();
    EXPECT_EQ(f.PObjGR, 2);
    EXPECT_FALSE(f.SelTFID.isEmpty()); // the first folder of the tree
    const QString objects = f.SelTFID;

    // Up again: hidden, the splitter where it was, the commands back, the state of (tasks, objects) saved.
    w->ToolButtonDDFormShow->trigger();
    EXPECT_FALSE(w->DDFormShown);
    EXPECT_FALSE(f.isVisible());
    QApplication::processEvents();
    EXPECT_EQ(split->sizes(), before);
    EXPECT_EQ(w->LinkTFID[0][2], objects);
    EXPECT_TRUE(w->MenuTFShowFolders->isEnabled());
    EXPECT_TRUE(w->SplitterMain->handle(1)->isEnabled());

    // Only the tasks section: tasks are listed. A module switch hides the window and lifts the button.
    TDragDropObjectForm &t = showDocked({true, false, false});
    EXPECT_EQ(t.PObjGR, 0);
    EXPECT_TRUE(t.cbeTskNextaction->isVisibleTo(&t));
    w->CloseDockedLinking(true);
    EXPECT_FALSE(w->ToolButtonDDFormShow->isChecked());
    EXPECT_FALSE(t.isVisible());
    QApplication::processEvents();
    EXPECT_EQ(split->sizes(), before);

    // No section to list: the button comes up, nothing is shown, and its hiding saves and moves nothing.
    w->LinkTFID[0][0] = "unchanged";
    split->setSizes({600, 200});
    QApplication::processEvents();
    const QList<int> now = split->sizes();
    showDocked({false, false, false});
    EXPECT_FALSE(w->ToolButtonDDFormShow->isChecked());
    EXPECT_FALSE(w->DDFormShown);
    EXPECT_FALSE(t.isVisible());
    w->ToolButtonDDFormShowClick();
    EXPECT_EQ(split->sizes(), now);
    EXPECT_EQ(w->LinkTFID[0][0], "unchanged");
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(DockedLinkingTest, DropsBothWaysWriteTheLinkRowsAndTakeOnlyThePeerList)
{
    showMainList();
    makeCurrent(0, kA, tsk(3));
    w->LinkTFID[0][0] = kA;
    w->LinkFoldersFilter[0][0] = 0;
    ASSERT_TRUE(w->Session->Exec(sql(u"update task_tasks set tskstatusid=%1 where tskid=%2", {kHandBegin, tsk(1)})));
    TDragDropObjectForm &f = showDocked({true, false, false});
    ASSERT_EQ(f.PObjGR, 0);
    ASSERT_EQ(f.SelTFID, kA);
    QWidget *docked = f.ListViewTasks->viewport();
    const QString one = "objgr=0 and pobjgr=0 and tskid='" + tsk(1) + "'";

    // The current task dropped on a docked row: that row's task links to it, without a next action, and leaves
    // the manual start; the docked list shows the new status.
    EXPECT_TRUE(drop(docked, payload(0, kA, tsk(3), TskDrag::kFromObjectList), rowPos(f, tsk(1))));
    EXPECT_EQ(links(one), QStringList({"0|" + tsk(1) + "|0|" + tsk(3) + "|0|NULL"}));
    EXPECT_EQ(w->QueryString(sql(u"select tskstatusid from task_tasks where tskid=%1", {tsk(1)})), kAutoBegin);
    EXPECT_TRUE(shown().isEmpty());
    // Again: refused with its message, nothing written.
    EXPECT_TRUE(drop(docked, payload(0, kA, tsk(3), TskDrag::kFromObjectList), rowPos(f, tsk(1))));
    EXPECT_EQ(shown(), QStringList({"L1275/L1276"}));
    EXPECT_EQ(links(one).size(), 1);
    // Onto itself: refused.
    EXPECT_TRUE(drop(docked, payload(0, kA, tsk(3), TskDrag::kFromObjectList), rowPos(f, tsk(3))));
    EXPECT_EQ(shown(), QStringList({"L1273/L1696"}));

    // Foreign drags are not taken: another kind of list, the docked list itself; a drop on no row links nothing.
    const int before = w->QueryInt("select count(*) from task_plink");
    EXPECT_FALSE(drop(docked, payload(0, kA, tsk(3), "cardtasks"), rowPos(f, tsk(3))));
    EXPECT_FALSE(drop(docked, payload(0, kA, tsk(3), TskDrag::kFromLinkWindow), rowPos(f, tsk(3))));
    auto *plain = new QMimeData;
    plain->setText(tsk(3));
    EXPECT_FALSE(drop(docked, plain, rowPos(f, tsk(3))));
    drop(docked, payload(0, kA, tsk(3), TskDrag::kFromObjectList), QPoint(5, docked->height() - 2));
    EXPECT_EQ(w->QueryInt("select count(*) from task_plink"), before);
    EXPECT_TRUE(shown().isEmpty());

    // A docked row dragged onto a row of the main list: the main row's task links to it with the next action
    // chosen in the docked window.
    pick(f, tsk(1));
    const int k = f.cbeTskNextaction->count() - 1;
    ASSERT_GE(k, 1);
    f.cbeTskNextaction->setCurrentIndex(k);
    const QString next = f.cbeTskNextaction->itemData(k).toString();
    QWidget *main = w->ListViewTasks->viewport();
    TTskListItem *target = w->ListViewTasks->itemOfId(tsk(3));
    ASSERT_TRUE(target);
    const QPoint at = w->ListViewTasks->visualItemRect(target).center();
    EXPECT_FALSE(drop(main, payload(0, kA, tsk(1), "cardtasks"), at));
    EXPECT_TRUE(drop(main, f.RowPayload(f.ListViewTasks->listModel()->rowOf(tsk(1))), at));
    EXPECT_EQ(links("objgr=0 and tskid='" + tsk(3) + "' and pobjgr=0"),
              QStringList({"0|" + tsk(3) + "|0|" + tsk(1) + "|0|" + next}));
    EXPECT_EQ(f.SelTskID, tsk(1)); // the docked list was reloaded with its selection
    EXPECT_TRUE(drop(main, f.RowPayload(f.ListViewTasks->listModel()->rowOf(tsk(1))), at));
    EXPECT_EQ(shown(), QStringList({"L1275/L1276"}));
    EXPECT_EQ(w->QueryInt("select count(*) from task_plink"), before + 1);
}

TEST_F(DockedLinkingTest, DroppedUnitGrantsItsUsersAndAUserWithoutTheEditRightLinksNothing)
{
    showMainList();
    makeCurrent(3, kUnitFolder, unit(1));
    w->LinkTFID[3][0] = kA;
    TDragDropObjectForm &f = showDocked({true, false, false});
    ASSERT_EQ(f.PObjGR, 0);
    EXPECT_FALSE(f.GroupBox2->isVisibleTo(&f)); // the source is no task
    // Unit 1 onto task 1, which links to it already: the message, and its users 5 and 7 get all five rights.
    EXPECT_TRUE(drop(f.ListViewTasks->viewport(), payload(3, kUnitFolder, unit(1), TskDrag::kFromObjectList),
                     rowPos(f, tsk(1))));
    EXPECT_EQ(shown(), QStringList({"L1275/L1276"}));
    EXPECT_EQ(SchemaFixture::rows(*w->Session, sql(u"select uid, concat(bv,bc,bd,be,bp), tudeleted from "
                                                   u"task_tupermission where objgr=0 and tskid=%1 order by uid",
                                                   {tsk(1)})),
              QStringList({"5|11111|0", "7|11111|0"}));
    // Unit 4 onto task 3: a new link row from the task to the unit.
    EXPECT_TRUE(drop(f.ListViewTasks->viewport(), payload(3, kUnitFolder, unit(4), TskDrag::kFromObjectList),
                     rowPos(f, tsk(3))));
    EXPECT_EQ(links("objgr=0 and tskid='" + tsk(3) + "' and ptskid='" + unit(4) + "'"),
              QStringList({"0|" + tsk(3) + "|3|" + unit(4) + "|0|NULL"}));

    // Without the edit right on the object dropped on: the rights message, no link.
    w->CurrentUID = 9;
    EXPECT_TRUE(drop(f.ListViewTasks->viewport(), payload(3, kUnitFolder, unit(2), TskDrag::kFromObjectList),
                     rowPos(f, tsk(1))));
    EXPECT_EQ(shown(), QStringList({"L163/L164"}));
    EXPECT_TRUE(links("objgr=0 and tskid='" + tsk(1) + "' and ptskid='" + unit(2) + "'").isEmpty());
}
