// The card's link, users and history tabs driven through their buttons and lists, with the message layer and the
// dialogs answering: links added through the link dialog and removed with their performers' rights, the users
// tab, the history tabs with their filters stored per module, and the performer filter of the object list.
#include "AddLinkObjectForm.h"
#include "DateText.h"
#include "ItemData.h"
#include "ListFixture.h"
#include "MainWindowFixture.h"
#include "PageControl.h"
#include "PickerListView.h"
#include "TskListView.h"
#include "Mainunit.h"
#include "QtPrint.h"
#include "SchemaFixture.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "SelectWPForm.h"
#include "UserSelectForm.h"

#include <QApplication>
#include "ShellFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QDateEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ListFixture;
using SqlText::sql;

namespace {
const QString kUnitFolder = "20051101030000000003";
QString unit(int n) { return QStringLiteral("2026120300000000000") + QString::number(n); }

class LinksWindowTest : public ::testing::Test {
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
    // The object as the card makes it current: group, ids, path and the rights on it.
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
        return TestEnv::shownBoxes();
    }
    static QStringList texts(QTreeWidget *list, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }
    QStringList rights(const QString &tskid)
    {
        return SchemaFixture::rows(*w->Session, sql(u"select uid, concat(bv,bc,bd,be,bp), tudeleted from "
                                                    u"task_tupermission where objgr=0 and tskid=%1 order by uid",
                                                    {tskid}));
    }
    QStringList links(const QString &where)
    {
        return SchemaFixture::rows(*w->Session, "select tskid, ptskid, pldeleted from task_plink where " + where +
                                                    " order by tskid, ptskid");
    }
    // Chooses the row of the object in the picker's list as a click does: the selection moves to it.
    static void pick(TAddLinkObjectForm *dlg, const QString &id)
    {
        const int row = dlg->ListViewTasks->listModel()->rowOf(id);
        ASSERT_GE(row, 0) << qPrintable(id);
        dlg->ListViewTasks->selectionModel()->clear();
        dlg->ListViewTasks->selectionModel()->setCurrentIndex(dlg->ListViewTasks->listModel()->index(row, 0),
                                                              QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    }
    static QStringList listed(TAddLinkObjectForm *dlg)
    {
        QStringList out;
        const TPickerListModel *m = dlg->ListViewTasks->listModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->row(r)->id;
        return out;
    }
    static QString chosen(TAddLinkObjectForm *dlg)
    {
        const int r = dlg->ListViewTasks->currentRow();
        return r < 0 ? QString() : dlg->ListViewTasks->listModel()->row(r)->id;
    }
    // A mouse click (or double click) on a cell of the list, through the list's own mouse handling.
    static void clickCell(TAddLinkObjectForm *dlg, int row, int column, bool twice = false)
    {
        QTreeView *v = dlg->ListViewTasks;
        const QPoint p = v->visualRect(v->model()->index(row, column)).center();
        auto send = [&](QEvent::Type t) {
            QMouseEvent e(t, QPointF(p), QPointF(v->viewport()->mapToGlobal(p)), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v->viewport(), &e);
        };
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        if (twice) {
            send(QEvent::MouseButtonDblClick);
            send(QEvent::MouseButtonRelease);
        }
    }
    std::unique_ptr<TFormMain> w;
};
} // namespace

TEST_F(LinksWindowTest, PerformerLinkedThroughTheDialogGivesRightsAndItsRemovalTakesThemBack)
{
    makeCurrent(0, kA, tsk(2));
    w->LoadTskPerformers(); // as the card loads the tab in front
    // The dialog: the unit picked and added twice (the second is refused), then closed with its Close button.
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *dlg = qobject_cast<TAddLinkObjectForm *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->PObjGR, 3);
        EXPECT_EQ(dlg->SrcTskID, tsk(2));
        for (int i = 0; i < 2; ++i) {
            pick(dlg, unit(1));
            EXPECT_TRUE(dlg->Button1->isEnabled());
            dlg->Button1->click();
            EXPECT_EQ(dlg->Button1->isEnabled(), i == 1); // a refused add leaves it on
        }
        return int(QDialog::Accepted);
    });
    w->ToolButtonTskPerformersAdd->trigger();
    EXPECT_EQ(shown(), QStringList({"L250/L251"}));
    EXPECT_EQ(texts(w->ListViewTskPerformers), QStringList({"unit 1 (Папки)"}));
    EXPECT_EQ(rights(tsk(2)), QStringList({"5|11111|0", "7|11111|0"}));
    EXPECT_FALSE(w->ToolButtonTskPerformersDel->isEnabled());

    // A row selected, then the selection lost: the key stays, and Delete removes that link.
    w->ListViewTskPerformers->setCurrentItem(w->ListViewTskPerformers->topLevelItem(0));
    EXPECT_EQ(w->SelTskPerformerKey, kUnitFolder + unit(1));
    w->ListViewTskPerformers->clearSelection();
    EXPECT_TRUE(w->ToolButtonTskPerformersDel->isEnabled());
    w->ToolButtonTskPerformersDel->trigger();
    EXPECT_EQ(links("tskid='" + tsk(2) + "'"), QStringList({tsk(2) + "|" + unit(1) + "|1"}));
    EXPECT_EQ(rights(tsk(2)), QStringList({"5|11111|1", "7|11111|1"}));
    EXPECT_TRUE(texts(w->ListViewTskPerformers).isEmpty());
    EXPECT_TRUE(w->SelTskPerformerKey.isEmpty());
    EXPECT_FALSE(w->ToolButtonTskPerformersDel->isEnabled());
    EXPECT_FALSE(w->ToolButtonTskPerformersGoto->isEnabled());

    // Linked again: the removed row is revived, not doubled.
    w->ToolButtonTskPerformersAdd->trigger();
    EXPECT_EQ(links("tskid='" + tsk(2) + "'"), QStringList({tsk(2) + "|" + unit(1) + "|0"}));
}

TEST_F(LinksWindowTest, TasksTabShowsAncestorsConditionsAndItsTypeFilter)
{
    const QString action = w->QueryString("select typeid from task_types where objgr=0 and typegroup=6 and "
                                          "typedeleted=0 order by typesortorder");
    const QString actionName = w->QueryString("select typename from task_types where typeid='" + action + "'");
    ASSERT_FALSE(action.isEmpty());
    ASSERT_TRUE(w->Session->Exec(sql(
        u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted,plresultstatus) values "
        u"(0,%1,%2,0,%3,%4,0,NULL),(0,%1,%2,0,%5,%6,0,%7),(0,%1,%2,0,%3,%8,0,'20991231000000000000'),"
        u"(0,%1,%2,0,%3,%9,0,NULL),(0,%1,%2,0,%3,%10,1,NULL)",
        {kRoot, tsk(8), kA, tsk(2), kB, tsk(4), action, tsk(3), tsk(6), tsk(1)})));
    makeCurrent(0, kRoot, tsk(8));
    w->LoadTskTasks();
    // Target at level 2 names its parent; a deleted target and a removed link are not listed.
    EXPECT_EQ(texts(w->ListViewTskTasks),
              QStringList({"1.1. beta O'Brien / alpha report (f 00001.00002.00001.)",
                           "2. gamma (f 00001.00002.00001.)", "1. delta (f 00001.00002.00001.00001.)"}));
    EXPECT_EQ(texts(w->ListViewTskTasks, 1), QStringList({"L933", "", actionName}));
    EXPECT_EQ(w->TypeFilterSlot, 1);

    // Ticking the task type narrows the tab to it (the project-type target goes).
    QAction *taskType = nullptr;
    for (QAction *a : w->PopupMenuTypeFilters[0]->actions())
        if (a->data().toInt() > 0 && w->TypeFilterIDLists[0].value(a->data().toInt() - 1) == kTypeTask)
            taskType = a;
    ASSERT_TRUE(taskType);
    taskType->trigger();
    EXPECT_EQ(texts(w->ListViewTskTasks),
              QStringList({"2. gamma (f 00001.00002.00001.)", "1. delta (f 00001.00002.00001.00001.)"}));

    // In another module the tasks tab has no completion conditions.
    makeCurrent(3, kUnitFolder, unit(1));
    w->LoadTskTasks();
    EXPECT_TRUE(texts(w->ListViewTskTasks).isEmpty());
}

TEST_F(LinksWindowTest, UsersTabLinksUnlinksAndRevivesAUser)
{
    ASSERT_TRUE(w->Session->Exec("insert into task_users (grid,uid,uname,udeleted) values (0,5,'Eve',0)"));
    w->UserNames[5] = "Eve";
    makeCurrent(3, kUnitFolder, unit(4));
    w->LoadTskUsers();
    EXPECT_TRUE(w->ToolButtonTskUsersAdd->isEnabled());
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (!qobject_cast<TUserSelectForm *>(d))
            return int(QDialog::Rejected);
        w->SelectedUID = 5;
        return int(QDialog::Accepted);
    });
    w->ToolButtonTskUsersAdd->trigger();
    w->ToolButtonTskUsersAdd->trigger();
    EXPECT_EQ(shown(), QStringList({"L240/L232"}));
    EXPECT_EQ(texts(w->ListViewTskUsers), QStringList({"Eve"}));

    w->ListViewTskUsers->setCurrentItem(w->ListViewTskUsers->topLevelItem(0));
    EXPECT_EQ(w->SelTskUserUID, 5);
    w->ToolButtonTskUsersDel->trigger();
    EXPECT_TRUE(texts(w->ListViewTskUsers).isEmpty());
    w->ToolButtonTskUsersAdd->trigger();
    EXPECT_EQ(SchemaFixture::rows(*w->Session, "select uid, uldeleted from task_ulink where tskid='" + unit(4) + "'"),
              QStringList({"5|0"}));

    // A user number the name table has no entry for shows as the number.
    ASSERT_TRUE(w->Session->Exec(sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values "
                                     u"(3,%1,%2,0,150,0)",
                                     {kUnitFolder, unit(4)})));
    w->LoadTskUsers();
    EXPECT_EQ(texts(w->ListViewTskUsers), QStringList({"Eve", "150"}));

    // Without the edit right nothing is written.
    TestEnv::resetBoxes();
    w->CurrentUID = 9;
    w->LoadTskPermission();
    w->ListViewTskUsers->setCurrentItem(w->ListViewTskUsers->topLevelItem(0));
    w->ToolButtonTskUsersDel->trigger();
    EXPECT_EQ(shown(), QStringList({"L163/L164"}));
    EXPECT_EQ(texts(w->ListViewTskUsers), QStringList({"Eve", "150"}));
}

// A user with a rights row on the subfolder B only: the tasks tab and the tasks history tab (the unit is linked
// from task 1 in A and task 4 in B), brought to the front as the user does, name only the tasks of B.
TEST_F(LinksWindowTest, LinkAndHistoryTabsOfAUserLeaveOutTasksOfFoldersHeMayNotView)
{
    ASSERT_TRUE(w->Session->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                                     u"(0,%1,%2,0,%3,%4,0),(0,%1,%2,0,%5,%6,0),(0,%5,%6,3,%7,%8,0)",
                                     {kRoot, tsk(8), kA, tsk(3), kB, tsk(4), kUnitFolder, unit(1)})));
    ShellFixture::addRights(*w->Session, 0, kB, 9);
    w->CurrentUID = 9;
    makeCurrent(0, kRoot, tsk(8));
    w->PageControl1->setActivePage(10);
    w->PageControl1Change();
    EXPECT_EQ(texts(w->ListViewTskTasks), QStringList({"1. delta (f 00001.00002.00001.00001.)"}));
    w->CurrentObjectGR = 3;
    w->LoadTskSettings();
    makeCurrent(3, kUnitFolder, unit(1));
    w->PageControl1->setActivePage(12);
    w->PageControl1Change();
    EXPECT_EQ(texts(w->ListViewTskTasksHistory), QStringList({"1. delta"}));
}

TEST_F(LinksWindowTest, TasksHistoryOfAUnitListsItsLinkingTasksUnderStoredFilters)
{
    ASSERT_TRUE(w->Session->Exec(sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                                     u"(0,%1,%2,3,%3,%4,0),(0,%1,%5,3,%3,%4,1),(0,%1,%6,3,%3,%4,0)",
                                     {kA, tsk(3), kUnitFolder, unit(1), tsk(2), tsk(6)})));
    ASSERT_TRUE(w->Session->Exec(sql(u"update task_tasks set tskptimeb='10:30:00', tskpdatee='0000-00-00' where tskid=%1",
                                     {tsk(3)})));
    w->CurrentObjectGR = 3;
    w->LoadTskSettings(); // the seed row of the units module: every status shown, no period
    makeCurrent(3, kUnitFolder, unit(1));
    // The user brings the tasks history tab to the front.
    w->PageControl1->setActivePage(12);
    w->PageControl1Change();
    QTreeWidget *list = w->ListViewTskTasksHistory;
    // Task 1 and task 3 link to the unit; the removed link and the deleted task are not listed.
    EXPECT_EQ(texts(list), QStringList({"1. alpha report", "2. gamma"}));
    EXPECT_EQ(texts(list, 1), QStringList({"1. f 00001.00002.00001.", "1. f 00001.00002.00001."}));
    const QString d1 = DateToDisplayText(TDateTime::fromDate(QDate(2027, 1, 5)));
    EXPECT_EQ(texts(list, 3), QStringList({DateToDisplayText(TDateTime::fromDate(QDate(2026, 12, 1))), d1 + ", 10:30"}));
    EXPECT_EQ(texts(list, 4), QStringList({DateToDisplayText(TDateTime::fromDate(QDate(2026, 12, 10))), "-"}));
    EXPECT_EQ(w->TypeFilterSlot, 6);

    // Hiding the postponed status stores it in the units module's row and hides task 3; twice brings it back.
    auto stored = [&](const char *column) {
        return w->QueryString(QStringLiteral("select %1 from task_settings where objgr=3 and grid='0000' and "
                                             "userid='0000'").arg(QLatin1String(column)));
    };
    w->ToolButtonTskTaskHistorySt2->trigger();
    EXPECT_EQ(stored("bTskTasksHistorySt2"), "0");
    EXPECT_EQ(texts(list), QStringList({"1. alpha report"}));
    w->ToolButtonTskTaskHistorySt2->trigger();
    EXPECT_EQ(stored("bTskTasksHistorySt2"), "1");
    EXPECT_EQ(texts(list).size(), 2);

    w->TTHTskWorkPeriod3->trigger();
    EXPECT_EQ(stored("bTTHTskTreeWorkPeriodUsed"), "3");
    EXPECT_EQ(w->ToolButtonTskTaskHistoryWP->toolTip(), "L212");
    EXPECT_TRUE(w->ToolButtonTskTaskHistoryWP->isChecked());
    w->ToolButtonTskTaskHistoryWP->trigger();
    EXPECT_EQ(stored("bTTHTskTreeWorkPeriodUsed"), "5");
    EXPECT_FALSE(w->ToolButtonTskTaskHistoryWP->isChecked());
    EXPECT_TRUE(w->TTHTskWorkPeriod5->isChecked());
    EXPECT_EQ(stored("dtTTHTskWorkPeriodBegin"), "");

    // Unlinking task 1 from the unit takes the rights its members had through the link.
    w->UpdatePerformerTUP(false, kUnitFolder, unit(1), 0, kA, tsk(1));
    ASSERT_EQ(rights(tsk(1)), QStringList({"5|11111|0", "7|11111|0"}));
    EXPECT_FALSE(w->ToolButtonTskTaskHistoryDel->isEnabled());
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(w->TTHFilter.SelKey, kA + tsk(1));
    w->ToolButtonTskTaskHistoryDel->trigger();
    EXPECT_EQ(links("tskid='" + tsk(1) + "' and ptskid='" + unit(1) + "'"), QStringList({tsk(1) + "|" + unit(1) + "|1"}));
    EXPECT_EQ(rights(tsk(1)), QStringList({"5|11111|1", "7|11111|1"}));
    EXPECT_EQ(texts(list), QStringList({"2. gamma"}));
    EXPECT_TRUE(w->TTHFilter.SelKey.isEmpty());

    // Go to opens the linking task in its own module.
    list->setCurrentItem(list->topLevelItem(0));
    w->ToolButtonTskTaskHistoryGoto->trigger();
    EXPECT_EQ(w->CurrentObjectGR, 0);
    EXPECT_EQ(w->LastTskID[0], tsk(3));
}

TEST_F(LinksWindowTest, PerformerFilterNarrowsTheListToTheUsersUnitsAndTheirSubunits)
{
    w->CurrentUID = 5;
    ASSERT_TRUE(w->Session->Exec(sql(u"insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fudeleted) "
                                     u"values (0,%1,0,5,1,1,1,1,1,0)",
                                     {kA})));
    w->CurrentTFID = kA;
    w->CurrentTFPath = kPathA;
    w->TskTreeShowSubfolders = 0;
    ASSERT_TRUE(w->Session->Exec(sql(u"update task_tasks set tskexpanded=1 where tskid=%1", {tsk(1)})));
    auto listed = [&] {
        QStringList ids;
        for (int i = 0; i < w->ListViewTasks->topLevelItemCount(); ++i)
            ids << ItemData::data(w->ListViewTasks->topLevelItem(i));
        ids.sort();
        return ids;
    };
    w->MenuPerformerSelect1->trigger();
    EXPECT_TRUE(w->PerformerFilterCurUser);
    EXPECT_EQ(listed(), QStringList({tsk(1)}));
    EXPECT_TRUE(w->ToolButtonTskPerformerFilterSelect->isChecked());
    EXPECT_EQ(w->ToolButtonTskPerformerFilterSelect->toolTip(), "L244");

    w->MenuPerformerSelect2->trigger();
    EXPECT_TRUE(w->PerformerFilterSubusers);
    EXPECT_FALSE(w->PerformerFilterCurUser);
    EXPECT_EQ(listed(), QStringList({tsk(1), tsk(3)}));

    // The button's face turns the filter off.
    w->ToolButtonTskPerformerFilterSelect->trigger();
    EXPECT_FALSE(w->PerformerFilterSubusers);
    EXPECT_TRUE(w->MenuPerformerSelect0->isChecked());
    EXPECT_FALSE(w->ToolButtonTskPerformerFilterSelect->isChecked());
    EXPECT_EQ(listed(), QStringList({tsk(1), tsk(2), tsk(3)}));

    // A user in no unit: the list is empty.
    w->CurrentUID = 9;
    w->MenuPerformerSelect1->trigger();
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(LinksWindowTest, CustomHistoryPeriodIsStoredAndTheListKeepsItsOwnPeriod)
{
    w->CurrentObjectGR = 1;
    w->LoadTskSettings();
    const TDateTime listBegin = TDateTime::fromDate(QDate(2026, 1, 1)), listEnd = TDateTime::fromDate(QDate(2026, 1, 31));
    w->TskWorkPeriodBegin = listBegin;
    w->TskWorkPeriodEnd = listEnd;
    w->TCHTskWorkPeriod2->trigger(); // current week
    QDate presetBegin;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *dlg = qobject_cast<TSelectWPForm *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        presetBegin = dlg->dtpPDB->date();
        dlg->dtpPDB->setDate(QDate(2026, 3, 1)); // after the end: kept as chosen
        dlg->dtpPDE->setDate(QDate(2026, 2, 1));
        dlg->SpeedButton1->click();
        return int(QDialog::Accepted);
    });
    w->TCHTskWorkPeriod0->trigger();
    EXPECT_EQ(presetBegin, QDate(1899, 12, 30)); // never set
    const QStringList stored = SchemaFixture::rows(
        *w->Session, "select bTCHTskTreeWorkPeriodUsed, dtTCHTskWorkPeriodBegin, dtTCHTskWorkPeriodEnd from "
                     "task_settings where objgr=1 and grid='0000' and userid='0000'");
    EXPECT_EQ(stored, QStringList({"0|2026-03-01|2026-02-01"}));
    EXPECT_EQ(w->TCHFilter.WPBegin.date(), QDate(2026, 3, 1));
    EXPECT_EQ(w->ToolButtonTskContactHistoryWP->toolTip(),
              "L209" + DateToDisplayText(w->TCHFilter.WPBegin) + " - " + DateToDisplayText(w->TCHFilter.WPEnd) + ")");
    EXPECT_TRUE(w->TCHTskWorkPeriod0->isChecked());
    EXPECT_EQ(w->TskWorkPeriodBegin, listBegin);
    EXPECT_EQ(w->TskWorkPeriodEnd, listEnd);

    // Cancelled: the mark, the filter and the stored row stay; choosing today leaves the custom dates.
    w->TCHTskWorkPeriod1->trigger();
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (auto *dlg = qobject_cast<TSelectWPForm *>(d))
            presetBegin = dlg->dtpPDB->date();
        return int(QDialog::Rejected);
    });
    w->TCHTskWorkPeriod0->trigger();
    EXPECT_EQ(presetBegin, QDate(2026, 3, 1));
    EXPECT_TRUE(w->TCHTskWorkPeriod1->isChecked());
    EXPECT_EQ(w->TCHFilter.WorkPeriod, 1);
    EXPECT_EQ(SchemaFixture::rows(*w->Session, "select bTCHTskTreeWorkPeriodUsed, dtTCHTskWorkPeriodBegin from "
                                               "task_settings where objgr=1 and grid='0000' and userid='0000'"),
              QStringList({"1|2026-03-01"}));
    EXPECT_EQ(w->TskWorkPeriodBegin, listBegin);
}

TEST_F(LinksWindowTest, ClosingTheTaskDialogStartsTheManualStartAncestors)
{
    // Task 2 (below task 1) and task 1 wait in manual start.
    ASSERT_TRUE(w->Session->Exec(sql(u"update task_tasks set tskstatusid=%1 where tskid in (%2,%3)",
                                     {kHandBegin, tsk(1), tsk(2)})));
    makeCurrent(0, kA, tsk(2));
    w->LoadTskTasks();
    const int hand = w->cbeTskStatus->findData(kHandBegin);
    ASSERT_GE(hand, 0);
    ASSERT_GE(w->cbeTskStatus->findData(kAutoBegin), 0);
    w->cbeTskStatus->setCurrentIndex(hand);
    auto parentStatus = [&] { return w->QueryString(sql(u"select tskstatusid from task_tasks where tskid=%1", {tsk(1)})); };

    // Closed by the window frame: nothing changes.
    MsgDlg::setDialogResponder([](QDialog *) { return int(QDialog::Rejected); });
    w->ToolButtonTskTasksAdd->trigger();
    EXPECT_EQ(parentStatus(), kHandBegin);
    // Closed with its Close button, also without a link added: the ancestors in manual start start.
    MsgDlg::setDialogResponder([](QDialog *d) {
        if (auto *dlg = qobject_cast<TAddLinkObjectForm *>(d))
            dlg->Button2->click();
        return int(QDialog::Accepted);
    });
    w->ToolButtonTskTasksAdd->trigger();
    EXPECT_EQ(parentStatus(), kAutoBegin);

    // Without the edit right the dialog is not shown.
    TestEnv::resetBoxes();
    w->CurrentUID = 9;
    w->LoadTskPermission();
    bool opened = false;
    MsgDlg::setDialogResponder([&](QDialog *) {
        opened = true;
        return int(QDialog::Accepted);
    });
    w->ToolButtonTskTasksAdd->trigger();
    EXPECT_FALSE(opened);
    EXPECT_EQ(shown(), QStringList({"L163/L164"}));
}

TEST_F(LinksWindowTest, TaskPickerListsTheFolderTogglesBranchesAndLinksWithTheChosenNextAction)
{
    makeCurrent(0, kA, tsk(2));
    w->LoadTskTasks(); // as the card loads the tab in front
    const QString nextAction = w->QueryString(sql(u"select typeid from task_types where objgr=0 and typegroup=6 and "
                                                  u"typedeleted=0 and (pottypeid IS NULL or pottypeid=%1) order by "
                                                  u"typesortorder",
                                                  {kTypeTask}));
    ASSERT_FALSE(nextAction.isEmpty());
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *dlg = qobject_cast<TAddLinkObjectForm *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        EXPECT_EQ(dlg->windowTitle(), "L957 L959");
        EXPECT_EQ(dlg->GroupBox1->title(), "L958 L959");
        EXPECT_TRUE(dlg->cbeTskNextaction->isVisibleTo(dlg));
        QStringList tops;
        for (int i = 0; i < dlg->TreeViewTaskFolders->topLevelItemCount(); ++i)
            tops << dlg->TreeViewTaskFolders->topLevelItem(i)->text(0);
        EXPECT_EQ(tops, QStringList({"Папки", "Результаты поиска"}));
        // The first folder with its sub-folders; task 1's branch is closed, task 7 has no status row.
        EXPECT_EQ(dlg->SelTFID, kRoot);
        EXPECT_EQ(listed(dlg), QStringList({tsk(8), tsk(1), tsk(3), tsk(4), tsk(5)}));
        EXPECT_EQ(chosen(dlg), tsk(8));
        EXPECT_TRUE(dlg->Button1->isEnabled());
        // A click on the name column of a row with children changes nothing; on its expand column it opens.
        clickCell(dlg, 1, PickerRows::pcName);
        EXPECT_EQ(listed(dlg).size(), 5);
        clickCell(dlg, 1, PickerRows::pcExpand);
        EXPECT_EQ(listed(dlg), QStringList({tsk(8), tsk(1), tsk(2), tsk(3), tsk(4), tsk(5)}));
        EXPECT_EQ(chosen(dlg), tsk(1));
        EXPECT_EQ(w->QueryInt(sql(u"select tskexpanded from task_tasks where tskid=%1", {tsk(1)})), 1);
        // Choosing a row offers the next actions of its type, the first (none) chosen.
        pick(dlg, tsk(3));
        EXPECT_EQ(dlg->cbeTskNextaction->currentIndex(), 0);
        EXPECT_TRUE(dlg->MainStatusBarPanel0->text().endsWith(" :: L933")) << qPrintable(dlg->MainStatusBarPanel0->text());
        const int k = dlg->cbeTskNextaction->findData(nextAction);
        EXPECT_GE(k, 1);
        dlg->cbeTskNextaction->setCurrentIndex(k);
        dlg->Button1->click();
        EXPECT_FALSE(dlg->Button1->isEnabled());
        // A double click on the folder of a row of a sub-folder shows that folder with the row chosen.
        clickCell(dlg, dlg->ListViewTasks->listModel()->rowOf(tsk(4)), PickerRows::pcFolder, true);
        EXPECT_EQ(dlg->SelTFID, kB);
        EXPECT_EQ(listed(dlg), QStringList({tsk(4)}));
        EXPECT_EQ(chosen(dlg), tsk(4));
        dlg->hide();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(w->ToolButtonTskTasksAdd->isEnabled());
    w->ToolButtonTskTasksAdd->trigger();
    EXPECT_EQ(SchemaFixture::rows(*w->Session, sql(u"select ptskid, pldeleted, plresultstatus from task_plink where "
                                                   u"objgr=0 and tskid=%1",
                                                   {tsk(2)})),
              QStringList({tsk(3) + "|0|" + nextAction}));
    EXPECT_EQ(w->ListViewTskTasks->topLevelItemCount(), 1);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(LinksWindowTest, StaleRememberedFolderOrObjectChoosesNothing)
{
    makeCurrent(0, kA, tsk(2));
    w->LoadTskPerformers();
    int opened = 0;
    // A folder that is no longer in the tree: no list, nothing to add.
    w->LinkTFID[0][3] = "20269999999999999999";
    w->LinkTskID[0][3] = unit(1);
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *dlg = qobject_cast<TAddLinkObjectForm *>(d);
        EXPECT_TRUE(dlg);
        if (!dlg)
            return int(QDialog::Rejected);
        ++opened;
        EXPECT_EQ(dlg->TreeViewTaskFolders->currentItem(), nullptr);
        EXPECT_TRUE(listed(dlg).isEmpty());
        EXPECT_TRUE(dlg->SelTFID.isEmpty());
        EXPECT_TRUE(dlg->SelTskID.isEmpty());
        EXPECT_FALSE(dlg->Button1->isEnabled());
        return int(QDialog::Rejected);
    });
    w->ToolButtonTskPerformersAdd->trigger();

    // The folder is there, the object is not listed: no row is shown as chosen and Add links nothing.
    w->LinkTFID[0][3] = kUnitFolder;
    w->LinkTskID[0][3] = "20261203000000000077";
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *dlg = qobject_cast<TAddLinkObjectForm *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        ++opened;
        EXPECT_EQ(listed(dlg), QStringList({unit(1), unit(2), unit(3), unit(4)}));
        EXPECT_TRUE(chosen(dlg).isEmpty());
        EXPECT_TRUE(dlg->SelTskID.isEmpty());
        EXPECT_FALSE(dlg->Button1->isEnabled());
        dlg->SelTskTFID = kUnitFolder;
        dlg->SelTskID = unit(1);
        dlg->Button1->setEnabled(true);
        dlg->Button1->click();
        return int(QDialog::Rejected);
    });
    w->ToolButtonTskPerformersAdd->trigger();
    EXPECT_TRUE(links(sql(u"tskid=%1 and pobjgr=3", {tsk(2)})).isEmpty());

    // An object still listed is chosen again; Close keeps the folder and object for the next use.
    w->LinkTskID[0][3] = unit(3);
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *dlg = qobject_cast<TAddLinkObjectForm *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        ++opened;
        EXPECT_EQ(chosen(dlg), unit(3));
        EXPECT_EQ(dlg->SelTskID, unit(3));
        EXPECT_TRUE(dlg->Button1->isEnabled());
        pick(dlg, unit(4));
        dlg->Button2->click();
        return int(QDialog::Accepted);
    });
    w->ToolButtonTskPerformersAdd->trigger();
    EXPECT_EQ(w->LinkTFID[0][3], kUnitFolder);
    EXPECT_EQ(w->LinkTskID[0][3], unit(4));
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(LinksWindowTest, FailedLinkWriteIsReportedAndNothingIsShownAsLinked)
{
    makeCurrent(0, kA, tsk(2));
    w->LoadTskPerformers();
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *dlg = qobject_cast<TAddLinkObjectForm *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        pick(dlg, unit(1));
        EXPECT_TRUE(w->Session->Exec("alter table task_plink change pldeleted plgone int"));
        dlg->Button1->click();
        EXPECT_TRUE(w->Session->Exec("alter table task_plink change plgone pldeleted int"));
        EXPECT_TRUE(dlg->Button1->isEnabled());
        return int(QDialog::Rejected);
    });
    w->ToolButtonTskPerformersAdd->trigger();
    EXPECT_EQ(shown(), QStringList({"L2700/L251"}));
    EXPECT_TRUE(links(sql(u"tskid=%1 and pobjgr=3", {tsk(2)})).isEmpty());
    EXPECT_TRUE(rights(tsk(2)).isEmpty());
    EXPECT_EQ(w->ListViewTskPerformers->topLevelItemCount(), 0);
}
