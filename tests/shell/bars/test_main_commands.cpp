// The main window's commands on a schema database: the keys of the object list and the catalog list, sorting by
// a column header, the hierarchy moves, the card page, the plan-date rights, the About box, the refreshes, the
// create-current commands, the binding of the hot-key slots and the help menu.
#include "DbSession.h"
#include "GlobalHotKey.h"
#include "HotKeys.h"
#include "ItemData.h"
#include "LoginForm.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "PageControl.h"
#include "ProgramDir.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TraceLog.h"
#include "UserIni.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "TskListView.h"
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString kTaskRoot = "20020714175428900002"; // ordinary folders of the tasks
const QString kTaskFolder = "20991231000000000001";

// QDesktopServices calls its handler as a slot looked up by name, so the recorder has to be a
// QObject with meta-object data. That is why the moc output is included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Gives each test its own main window on a schema database, with all sections and card tabs
// switched on, nothing remembered as last opened, and one extra task folder that tests can fill.
// Tests set the window's current-object fields by hand where they need a certain state, then call
// its handlers or trigger its actions.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        w->SettingsUserID = "0000";
        w->SettingsGrid = "0000";
        // The loops take references, since a copy would leave the window's own switches as they
        // were.
        for (auto &g : w->SectionSwitches)
            g = true;
        for (auto &tabs : w->CardTabFlags)
            tabs.fill(true);
        w->LastTFID.fill(QString());
        w->LastTskID.fill(QString());
        ShellFixture::addFolder(db(), 0, kTaskFolder, "00001.00002.00001.");
        // Cleared a second time, so that boxes shown while the window and folder were being made
        // don't count in a test's expectations.
        TestEnv::resetBoxes();
    }
    // The session belongs to the window, so the reference is good only while the window lives.
    DbSession &db() { return *w->Session; }
    QStringList boxes()
    {
        return TestEnv::shownBoxes();
    }
    // Rows of the object list as its loader makes them: data = tskid.
    void listRows(const QStringList &ids)
    {
        // These rows exist only in the widget. With ids such as T1 there is no stored object
        // behind them, so selecting one leaves the object commands disabled, and tests that need a
        // command enable it themselves.
        w->ListViewTasks->clear();
        for (const QString &id : ids) {
            TTskListItem *row = w->ListViewTasks->addTopLevelItem(QStringList(id));
            row->setData(0, ItemData::DataRole, id);
        }
    }
    void addTask(const QString &id, const QString &path, int expanded)
    {
        // The level is worked out from the path, which has six characters for each level: "00001."
        // gives 1, and "00001.00002." would give 2. A failed assertion here leaves only this
        // helper; the calling test goes on.
        ASSERT_TRUE(db().Exec(QString("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,"
                                      "tskdeleted,tskexpanded,tsklastmodifyed) values (0,%1,%2,%3,'00001.00002.00001.',"
                                      "'t',%4,0,%5,'20050101000000')")
                                  .arg(SqlText::quoted(kTaskFolder), SqlText::quoted(id), SqlText::quoted(path))
                                  .arg(path.size() / 6)
                                  .arg(expanded)));
    }
    QStringList traceLines(const QString &start)
    {
        QStringList out;
        // Matches the text anywhere in a trace line, not just at its start.
        for (const QString &l : w->TraceLines->lines())
            if (l.contains(start))
                out << l;
        return out;
    }
    std::unique_ptr<TFormMain> w;
};

} // namespace

// ---- keys of the object list ----

TEST_F(CommandsTest, ListKeysRunOnlyWithTheirModifiersAndEnabledButtons)
{
    listRows({"T1", "T2", "T3"});
    w->ListViewTasks->setCurrentItem(w->ListViewTasks->topLevelItem(1));
    // Row 0 is the previous sibling and there is no parent row. Ctrl+Left is still expected to
    // count as handled, although there is no parent to move to.
    w->ParentTskRow = -1;
    w->PrevSiblingTskRow = 0;
    w->AddInLevelEnabled = false;
    w->AddInFolderEnabled = false;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QAction *button; // switched off for the second run
        bool handled;
    };
    // The last field is the answer expected while the button is enabled. Modifiers must match
    // exactly, so Ctrl+Shift+Up is refused where Ctrl+Up is taken, but the keypad flag is ignored:
    // Ctrl+Down from the keypad still counts.
    const Case cases[] = {
        {Qt::Key_Up, Qt::ControlModifier, w->ToolButtonTskUpTask, true},
        {Qt::Key_Up, Qt::NoModifier, w->ToolButtonTskUpTask, false},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, w->ToolButtonTskUpTask, false},
        {Qt::Key_Down, Qt::ControlModifier | Qt::KeypadModifier, w->ToolButtonTskDnTask, true},
        {Qt::Key_Left, Qt::ControlModifier, w->ToolButtonTskUpLevelTask, true},
        {Qt::Key_Right, Qt::ControlModifier, w->ToolButtonTskDnLevelTask, true},
        {Qt::Key_Right, Qt::AltModifier, w->ToolButtonTskDnLevelTask, false},
        {Qt::Key_Insert, Qt::AltModifier, w->ToolButtonTskAddTaskSubtask, true},
        {Qt::Key_Insert, Qt::ShiftModifier, w->ToolButtonTskAddTaskSubtask, false},
        {Qt::Key_Insert, Qt::ControlModifier, w->ToolButtonTskAddTaskSubtask, false},
        {Qt::Key_Delete, Qt::NoModifier, w->ToolButtonTskDelTask, true},
        {Qt::Key_Delete, Qt::ShiftModifier, w->ToolButtonTskDelTask, false},
        {Qt::Key_A, Qt::NoModifier, nullptr, false},
        // The object clipboard on the desktop's keys.
        {Qt::Key_X, Qt::ControlModifier, w->ToolButtonTskCut, true},
        {Qt::Key_C, Qt::ControlModifier, w->ToolButtonTskCopy, true},
        {Qt::Key_V, Qt::ControlModifier, w->ToolButtonTskPasteTaskLevel, true},
        {Qt::Key_C, Qt::NoModifier, w->ToolButtonTskCopy, false},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, w->ToolButtonTskPasteTaskLevel, false},
    };
    for (const Case &c : cases) {
        // Selecting a row without a stored object switches commands off, so the button is enabled
        // before the first run; otherwise a refused key could be due to the button and not to the
        // modifiers.
        if (c.button)
            c.button->setEnabled(true);
        EXPECT_EQ(w->ListViewTasksKeyDown(c.key, c.mods), c.handled) << c.key << " " << c.mods.toInt();
        if (c.button) {
            c.button->setEnabled(false);
            // With its button disabled the key must be refused whatever the table says, so a case
            // expected to be handled has to turn from true to false here.
            EXPECT_FALSE(w->ListViewTasksKeyDown(c.key, c.mods)) << "disabled " << c.key;
            c.button->setEnabled(true);
        }
    }
    // Insert without modifiers adds at the level, else at the end of the folder, else not at all.
    EXPECT_FALSE(w->ListViewTasksKeyDown(Qt::Key_Insert, Qt::NoModifier));
    // The two flags are tried one at a time: neither gives false, the folder flag alone gives
    // true, and then the level flag alone gives true. Leaving both set would not show that each is
    // enough.
    w->AddInFolderEnabled = true;
    EXPECT_TRUE(w->ListViewTasksKeyDown(Qt::Key_Insert, Qt::NoModifier));
    w->AddInFolderEnabled = false;
    w->AddInLevelEnabled = true;
    EXPECT_TRUE(w->ListViewTasksKeyDown(Qt::Key_Insert, Qt::NoModifier));
}

TEST_F(CommandsTest, CtrlUpKeepsTheSelectionAndUpMovesIt)
{
    listRows({"T1", "T2", "T3"});
    TTskListView *list = w->ListViewTasks;
    list->setCurrentItem(list->topLevelItem(2));
    w->ToolButtonTskUpTask->setEnabled(true); // the rows hold no stored object, so the card found none
    QKeyEvent ctrlUp(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    // The event is sent to the list itself, so this also covers the path from the widget to the
    // key handler. A handled key must stop there: if Ctrl+Up went on to the list's own navigation,
    // the current row would move from 2 to 1.
    QCoreApplication::sendEvent(list, &ctrlUp);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &up);
    // Plain Up is not a command, so the list's own navigation gets it and moves from row 2 to row
    // 1.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
}

TEST_F(CommandsTest, LevelMovesTakeTheParentOrThePreviousSibling)
{
    listRows({"P", "A", "B"});
    w->ListViewTasks->setCurrentItem(w->ListViewTasks->topLevelItem(2));
    w->ParentTskRow = -1;
    w->PrevSiblingTskRow = -1;
    // The handlers are called directly here because an action that is disabled ignores trigger().
    // With both rows at -1 there is no target, so neither may start a move.
    w->ToolButtonTskUpLevelTaskClick();
    w->ToolButtonTskDnLevelTaskClick();
    EXPECT_EQ(w->DragSourceItem, nullptr);
    EXPECT_EQ(w->DragTargetItem, nullptr);

    w->ParentTskRow = 0;
    // The rows hold no stored object: the card left the commands off.
    w->ToolButtonTskUpLevelTask->setEnabled(true);
    w->ToolButtonTskDnLevelTask->setEnabled(true);
    w->ToolButtonTskUpLevelTask->trigger();
    // A level move is carried out as a drag of the current row onto another, so the drag fields
    // show what was chosen. Row 2 is the source; the parent row 0 is the target for moving up a
    // level, and the previous sibling, row 1, for moving down.
    EXPECT_EQ(w->DragSourceItem, w->ListViewTasks->topLevelItem(2));
    EXPECT_EQ(w->DragTargetItem, w->ListViewTasks->topLevelItem(0));
    w->PrevSiblingTskRow = 1;
    w->ToolButtonTskDnLevelTask->trigger();
    EXPECT_EQ(w->DragTargetItem, w->ListViewTasks->topLevelItem(1));
}

TEST_F(CommandsTest, KeypadPlusAndMinusFollowTheExpandedState)
{
    addTask("T0000000000000000001", "00001.", 0);
    addTask("T0000000000000000002", "00002.", 0);
    // The card's fields are filled by hand instead of by selecting a row, since the keypad keys
    // work on the current object that these fields describe.
    w->CurrentObjectGR = 0;
    w->CurrentTskID = "T0000000000000000001";
    w->CurrentTskTFID = kTaskFolder;
    w->CurrentTskPath = "00001.";
    w->CurrentTskHasChildren = 1;
    // Reads the stored value, so the checks cover what was written to the database and not just
    // the window's own field.
    auto expanded = [&] {
        return db().QueryInt("select tskexpanded from task_tasks where tskid='T0000000000000000001'");
    };
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // The key is taken only if it would change the state: at 0 Minus is refused and Plus stores 1,
    // at 1 Plus is refused and Minus stores 0.
    w->CurrentTskExpanded = 0;
    EXPECT_FALSE(w->ListViewTasksKeyDown(Qt::Key_Minus, keypad)); // collapsed already
    EXPECT_FALSE(w->ListViewTasksKeyDown(Qt::Key_Plus, Qt::NoModifier)); // not the keypad's
    EXPECT_EQ(expanded(), 0);
    EXPECT_TRUE(w->ListViewTasksKeyDown(Qt::Key_Plus, keypad));
    EXPECT_EQ(expanded(), 1);
    // The rebuild finds no listed row of the folder and empties the card: the object is made current again.
    w->CurrentTskID = "T0000000000000000001";
    w->CurrentTskPath = "00001.";
    w->CurrentTskHasChildren = 1;
    w->CurrentTskExpanded = 1;
    EXPECT_FALSE(w->ListViewTasksKeyDown(Qt::Key_Plus, keypad)); // expanded already
    EXPECT_TRUE(w->ListViewTasksKeyDown(Qt::Key_Minus, keypad));
    EXPECT_EQ(expanded(), 0);
    w->CurrentTskHasChildren = 0;
    w->CurrentTskExpanded = 0;
    EXPECT_FALSE(w->ListViewTasksKeyDown(Qt::Key_Plus, keypad)); // no children
}

TEST_F(CommandsTest, EnterAndF2EditTheSelectedCaptionAndKeysThenPassToTheEditor)
{
    w->show();
    listRows({"T1", "T2"});
    TTskListView *list = w->ListViewTasks;
    list->clearSelection();
    // With no row selected there is no caption to edit, so the key is not taken.
    EXPECT_FALSE(w->ListViewTasksKeyDown(Qt::Key_F2, Qt::NoModifier));
    list->setCurrentItem(list->topLevelItem(1));
    w->TskUserRights[size_t(w->CurrentUID)] = urAll; // renaming needs the edit right
    w->TskCurrentUserRights = urAll;
    // Both keys must open the editor, each starting with none open, so every pass removes its
    // editor at the end.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_F2)}) {
        EXPECT_TRUE(w->ListViewTasksKeyDown(key, Qt::NoModifier));
        QLineEdit *editor = list->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        editor->setFocus();
        // A widget has the application's focus only in the active window. Some platforms don't
        // grant activation, so the next check is made only if the editor really got the focus.
        QApplication::setActiveWindow(w.get());
        // While the caption is edited the list's keys do nothing.
        if (QApplication::focusWidget() == editor)
            EXPECT_FALSE(w->ListViewTasksKeyDown(Qt::Key_F5, Qt::NoModifier));
        list->closePersistentEditor(list->indexFromItem(list->topLevelItem(1)));
        // Deleted at once, so that findChild in the next pass cannot return this pass's editor.
        delete editor;
    }
}

TEST_F(CommandsTest, F5RefreshesTheFolderOnlyInAnObjectModule)
{
    const QString t1 = "20261202000000000001", t2 = "20261202000000000002";
    addTask(t1, "00001.", 1);
    addTask(t2, "00002.", 1);
    // The catalog entries the list joins.
    ASSERT_TRUE(db().Exec("update task_tasks set tsktypeid='20051101000200000001',tskpriorityid='20020707221114800004',"
                          "tskstatusid='20020707232105570001',tskresultid='20020707232340300001',"
                          "tsknextactionid='20020707233414110001' where objgr=0"));
    w->CurrentObjectGR = 0;
    w->CurrentTFID = kTaskFolder;
    w->CurrentTFPath = "00001.00002.00001.";
    w->LoadTskList();
    ASSERT_EQ(w->ListViewTasks->topLevelItemCount(), 2);
    w->ListViewTasks->setCurrentItem(w->ListViewTasks->topLevelItem(0));
    // The selected row is the first object while the current id names the second. Only a reload
    // that selects by the current id can move the selection to the second row, which is what the
    // check after F5 looks for.
    w->CurrentTskID = t2;
    EXPECT_TRUE(w->ListViewTasksKeyDown(Qt::Key_F5, Qt::NoModifier));
    EXPECT_EQ(ItemData::data(w->ListViewTasks->currentItem()), t2);

    // In the catalogs module, or without a folder, nothing is reloaded.
    for (int module : {100, 0}) {
        // Each pass breaks one condition: module 100 keeps a valid folder, and module 0 has its
        // folder emptied. The made-up row T1 must still be current afterwards, as a reload would
        // have replaced the rows with stored ones.
        w->CurrentObjectGR = module;
        w->CurrentTFID = module == 0 ? QString() : kTaskFolder;
        listRows({"T1", "T2"});
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->topLevelItem(0));
        w->ToolButtonSynchronizeFolderClick();
        EXPECT_EQ(ItemData::data(w->ListViewTasks->currentItem()), "T1") << module;
    }
}

// ---- keys of the catalog list ----

TEST_F(CommandsTest, CatalogKeysFollowTheirMenuItems)
{
    w->btnSelectPropertiesClick(); // the catalog commands are shown on the catalogs page only
    auto *row = new QTreeWidgetItem(w->ListViewTypes, QStringList("Entry"));
    w->ListViewTypes->setCurrentItem(row);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QAction *item;
        bool handled;
    };
    const Case cases[] = {
        {Qt::Key_Up, Qt::ControlModifier, w->MenuPRPUp, true},
        {Qt::Key_Down, Qt::ControlModifier, w->MenuPRPDn, true},
        {Qt::Key_Down, Qt::NoModifier, w->MenuPRPDn, false},
        {Qt::Key_Insert, Qt::NoModifier, w->MenuPRPAdd, true},
        {Qt::Key_Insert, Qt::AltModifier, w->MenuPRPAdd, false},
        {Qt::Key_Delete, Qt::NoModifier, w->MenuPRPDel, true},
    };
    // Each key is tried with its menu item enabled and then disabled. The item's state decides, so
    // a key can never run a command that its menu shows as unavailable.
    for (const Case &c : cases) {
        c.item->setEnabled(true);
        EXPECT_EQ(w->ListViewTypesKeyDown(c.key, c.mods), c.handled) << c.key;
        c.item->setEnabled(false);
        EXPECT_FALSE(w->ListViewTypesKeyDown(c.key, c.mods)) << "disabled " << c.key;
    }
    // F5 reloads the catalog selected in the catalogs tree, and needs one.
    EXPECT_FALSE(w->ListViewTypesKeyDown(Qt::Key_F5, Qt::NoModifier));
    auto *node = new QTreeWidgetItem(w->TreeViewProperties, QStringList("Statuses"));
    node->setSelected(true);
    EXPECT_TRUE(w->ListViewTypesKeyDown(Qt::Key_F5, Qt::NoModifier));
}

// ---- column headers ----

TEST_F(CommandsTest, HeaderSortShowsItsImageOnlyForTheSortedColumns)
{
    TTskListView *list = w->ListViewTasks;
    // A hidden column reports width 0, so the columns are shown and given known widths before the
    // widths are compared.
    list->setColumnHidden(4, false);
    list->setColumnWidth(4, 16);
    list->setColumnHidden(3, false); // the stored path is hidden in a new installation's list
    list->setColumnWidth(3, 40);
    // A click on this column leaves its width at 16 and sets no image.
    w->ListViewTasksColumnClick(4);
    EXPECT_EQ(list->columnWidth(4), 16);
    EXPECT_TRUE(list->headerItem()->icon(4).isNull());

    // A column that sorts nothing leaves everything, the right-click flag included.
    w->ListViewTasksColumnRightClick(3);
    EXPECT_FALSE(w->ColumnPopupActive);
    EXPECT_EQ(list->columnWidth(3), 40);
    // A right click marks the list's menu to be skipped; through the header the mark lasts that event only.
    w->ListViewTasksColumnRightClick(5);
    EXPECT_TRUE(w->ColumnPopupActive);
    // The position is two pixels inside column 6, so the header finds a column under the pointer
    // and treats the event as a right click on it.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(list->header()->sectionViewportPosition(6) + 2, 2));
    QCoreApplication::sendEvent(list->header(), &menu);
    EXPECT_TRUE(w->ColumnPopupActive);
    // The mark is cleared from the event loop, not within the header's event. It is still set
    // straight after sendEvent and gone once pending events have run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->ColumnPopupActive);
}

// ---- card page, rights, About box ----

TEST_F(CommandsTest, CardPageChangeWithoutObjectOnlyRemembersThePage)
{
    w->CurrentObjectGR = 1;
    w->CurrentTskID.clear();
    // A page set by code is not the user's choice.
    w->PageControl1->setActivePage(4);
    // Setting the page from code must leave the entry at 0; only the change handler, called next,
    // stores page 4 for module 1.
    EXPECT_EQ(w->LastCardPage[1], 0);
    w->PageControl1Change();
    EXPECT_EQ(w->LastCardPage[1], 4);
    // Outside the object modules nothing is stored.
    w->CurrentObjectGR = 100;
    w->PageControl1->setActivePage(2);
    w->PageControl1Change();
    // The whole array is compared, because module 100 has no entry of its own among the five: page
    // 2 must not turn up in any of them.
    EXPECT_EQ(w->LastCardPage, (std::array<int, 5>{0, 4, 0, 0, 0}));
}

TEST_F(CommandsTest, PlanDatePickersNeedTheEditRight)
{
    w->CurrentUID = 0;
    w->TskUserRights[0] = urView;
    w->SelectingTsk = false;
    w->dtpPDBCloseUp();
    w->dtpPDECloseUp();
    // One box for each picker, so both refuse on their own when the user has only the view right.
    EXPECT_EQ(boxes(), QStringList({"L163/L164", "L163/L164"}));
    EXPECT_FALSE(w->SelectingTsk);
    TestEnv::resetBoxes();
    // Rights are bits joined with |, so the edit right is added to the view right and does not
    // replace it.
    w->TskUserRights[0] = urView | urEdit;
    w->dtpPDBCloseUp();
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(CommandsTest, AboutBoxIsTheLoginWindowWithoutItsLoginParts)
{
    QPointer<QDialog> seen;
    QStringList state;
    // The responder refers to this test's local variables, so it has to be removed by resetDialogs
    // before they go out of scope.
    MsgDlg::setDialogResponder([&](QDialog *d) {
        seen = d;
        auto *f = qobject_cast<TLoginForm *>(d);
        if (!f)
            return 0;
        const QList<QWidget *> loginParts = {f->CheckBoxStore, f->Label1, f->Label2, f->EditLogin, f->EditPwd,
                                             f->Button1};
        // isHidden tells whether the widget itself was hidden; isVisible would also depend on the
        // dialog being on screen at this moment.
        for (QWidget *x : loginParts)
            state << (x->isHidden() ? "hidden" : "shown");
        state << f->Button2->text() << f->Label13->text() << f->Label15->text();
        return 1;
    });
    w->HostName.clear();
    w->DBName = "vantrel";
    w->MenuAbout->trigger();
    TestEnv::resetDialogs();
    // Six login parts come first, then the three texts in the order they were read. The empty host
    // name is shown as "Embedded", and the database name as it stands.
    EXPECT_EQ(state, QStringList({"hidden", "hidden", "hidden", "hidden", "hidden", "hidden", "Ok", "Embedded",
                                  "vantrel"}));
    // The QPointer becomes null when the dialog is destroyed, so this fails if the window is kept
    // after closing.
    EXPECT_TRUE(seen.isNull()); // a new window each time, gone afterwards
}

// ---- refresh and create-current commands ----

TEST_F(CommandsTest, RefreshAllReopensTheModuleShown)
{
    w->btnSelectTaskClick();
    auto nodes = [&] {
        int n = 0;
        // The iterator also visits nested folders, which a count of the top-level items would
        // miss.
        for (QTreeWidgetItemIterator it(w->TreeViewTaskFolders); *it; ++it)
            ++n;
        return n;
    };
    const int before = nodes();
    // The folder is added to the database only. The tree can grow by one only if the refresh reads
    // the folders again.
    ShellFixture::addFolder(db(), 0, "20991231000000000002", "00001.00002.00002.");
    w->MenuSynchronizeNetServerClick();
    EXPECT_EQ(nodes(), before + 1);
    EXPECT_EQ(w->CurrentObjectGR, 0);
}

TEST_F(CommandsTest, CreateCurrentOpensTheMarkedFolderAndRestoresTheWindow)
{
    w->TrayAvailability = 1;
    w->btnSelectContactsClick();
    w->show();
    // The window starts hidden in the tray, so the test can tell a command that restores it from
    // one that does nothing.
    w->MinimizeToTray();
    ASSERT_TRUE(w->WindowHidden);

    // No folder marked for contacts: nothing happens.
    w->MarkedContactsFolderTFID.clear();
    w->pmCreateCurrentContactClick();
    // With no marked folder the command stops before it switches the module or restores the
    // window.
    EXPECT_EQ(w->CurrentObjectGR, 1);
    EXPECT_TRUE(w->WindowHidden);

    w->MarkedTasksFolderTFID = kTaskFolder;
    // A known old id is put in first, so that a change shows a new object was made and remembered.
    w->LastTskID[0] = "T0000000000000000001";
    w->tbCreateCurrentTaskClick();
    EXPECT_EQ(w->CurrentObjectGR, 0);
    EXPECT_EQ(w->CurrentTFID, kTaskFolder);
    EXPECT_EQ(ItemData::data(w->TreeViewTaskFolders->currentItem()), kTaskFolder);
    // The new object of the folder is the current one now.
    EXPECT_NE(w->LastTskID[0], "T0000000000000000001");
    EXPECT_EQ(w->LastTskID[0], w->CurrentTskID);
    EXPECT_FALSE(w->WindowHidden);
    EXPECT_FALSE(w->QuickCreatePending);

    // A marked folder outside the tree adds nothing, and says so in the trace.
    w->MarkedObjectsFolderTFID = "20991231000000000404";
    w->tbCreateCurrentNoteClick();
    // The module is switched before the folder is looked up, so the window ends in module 2 even
    // though the folder is not found. The pending flag must be cleared on this path too.
    EXPECT_EQ(w->CurrentObjectGR, 2);
    EXPECT_EQ(traceLines("Create-current: the marked folder is not in the tree").size(), 1);
    EXPECT_FALSE(w->QuickCreatePending);
}

TEST(CommandsStart, CreateCurrentCommandsEnabledByTheMarkedFolders)
{
    TestEnv::resetBoxes();
    QFile ini(ProgramDir::file("vantrel.ini"));
    QByteArray kept;
    if (ini.open(QIODevice::ReadOnly)) {
        kept = ini.readAll();
        ini.close();
    }
    // The settings must be in place before the window is built, since it sets these commands'
    // state at start. The previous content is kept above and written back at the end.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("MarkedTasksFolderTFID=20991231000000000001\r\nMarkedContactsFolderTFID=short\r\n");
    ini.close();
    auto w = std::make_unique<TFormMain>();
    EXPECT_TRUE(w->tbCreateCurrentTask->isEnabled());
    EXPECT_TRUE(w->pmCreateCurrentTask->isEnabled());
    // "short" is not accepted as a folder id, so this command stays off. The note command is off
    // because the file has no line for its folder.
    EXPECT_FALSE(w->tbCreateCurrentContact->isEnabled());
    EXPECT_FALSE(w->pmCreateCurrentNote->isEnabled());
    // The window goes before the file is restored, so the old content is the last thing written.
    w.reset();
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(kept);
}

// ---- hot-key slots ----

TEST_F(CommandsTest, HotKeySlotsBindTheGlobalKeysAndTheShortcuts)
{
    // Checks that the last slot is filled before the slots are used. Object names count from 1 and
    // indexes from 0, so index 15 is named LMDGlobalHotKey16.
    ASSERT_TRUE(w->LMDGlobalHotKey[15]);
    EXPECT_EQ(w->LMDGlobalHotKey[0]->objectName(), "LMDGlobalHotKey1");
    EXPECT_EQ(w->LMDGlobalHotKey[15]->objectName(), "LMDGlobalHotKey16");
    // One character for each slot in index order, so a failed comparison shows at once which slots
    // differ.
    auto activeRow = [&](int from, int to) {
        QString s;
        for (int n = from; n <= to; ++n)
            s += w->LMDGlobalHotKey[n]->active() ? '1' : '0';
        return s;
    };
    // Defaults: all sixteen on, each with its slot's key.
    EXPECT_EQ(activeRow(0, 15), "1111111111111111");
    EXPECT_EQ(w->LMDGlobalHotKey[0]->key(), QKeyCombination(Qt::AltModifier, Qt::Key_M));
    EXPECT_EQ(w->LMDGlobalHotKey[15]->key(), QKeyCombination(Qt::AltModifier, Qt::Key_0));
    EXPECT_EQ(w->MenuTskSelectForCard->shortcut(), HotKeys::toSequence(49373));
    EXPECT_EQ(w->ActionCtrlShift1->shortcut(), HotKeys::toSequence(49201));
    EXPECT_EQ(w->ActionCtrlShift0->shortcut(), HotKeys::toSequence(49200));
    EXPECT_EQ(w->ActionAddEvent->shortcut(), HotKeys::toSequence(32833));

    // Switch 7 alone changes nothing; switch 6 takes all ten quick-folder keys; switches 0 to 5 one by one.
    w->HotKeyEnabled[7] = 0;
    w->ApplyHotKeys();
    EXPECT_EQ(activeRow(0, 15), "1111111111111111");
    w->HotKeyEnabled[6] = 0;
    w->HotKeyEnabled[2] = 0;
    w->HotKeyValue[3] = 0; // no key, still switched on
    w->HotKeyEnabled[20] = 0;
    w->HotKeyEnabled[21] = 0;
    w->HotKeyEnabled[31] = 0;
    w->ApplyHotKeys();
    // Read from the left: slot 2 is off by its own switch, slot 3 stays on although its key was
    // removed, and slots 6 to 15 are all off through switch 6.
    EXPECT_EQ(activeRow(0, 15), "1101110000000000");
    EXPECT_EQ(w->LMDGlobalHotKey[3]->key(), QKeyCombination());
    // Active only means switched on. Without a key there is nothing to register, so the two states
    // differ for this slot.
    EXPECT_FALSE(w->LMDGlobalHotKey[3]->registered());
    EXPECT_TRUE(w->MenuTskSelectForCard->shortcut().isEmpty());
    EXPECT_TRUE(w->ActionCtrlShift5->shortcut().isEmpty());
    EXPECT_TRUE(w->ActionAddEvent->shortcut().isEmpty());
}

TEST_F(CommandsTest, ShowHideHotKeyTogglesTheTray)
{
    w->TrayAvailability = 1;
    w->show();
    // The signal is emitted by hand, so the test needs no real key press and no registration with
    // the desktop.
    emit w->LMDGlobalHotKey[0]->keyDown();
    EXPECT_TRUE(w->WindowHidden);
    EXPECT_FALSE(w->isVisible());
    emit w->LMDGlobalHotKey[0]->keyDown();
    EXPECT_FALSE(w->WindowHidden);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(CommandsTest, WithoutAnXServerTheHotKeysAreUnavailableWithOneTraceLine)
{
    if (!qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "an X server is reachable here";
    w->ApplyHotKeys();
    // All sixteen keys fail for the same reason, yet one line is expected in total, and none for
    // the single keys.
    EXPECT_EQ(traceLines("Global hot keys unavailable").size(), 1);
    EXPECT_TRUE(traceLines("Hot key not registered").isEmpty());
    for (TGlobalHotKey *k : w->LMDGlobalHotKey) {
        // The keys stay switched on as configured although none could be registered, so the
        // failure does not change the settings.
        EXPECT_TRUE(k->active());
        EXPECT_FALSE(k->registered());
    }
}

// ---- help menu ----

TEST_F(CommandsTest, HelpMenuOpensFilesBesideTheProgramAndTheConfiguredAddresses)
{
    UrlRecorder rec;
    // Schemes that should never be opened are caught as well, so an address handed on by mistake
    // is recorded here and does not reach the desktop.
    for (const char *scheme : {"file", "http", "https", "mailto", "javascript"})
        QDesktopServices::setUrlHandler(scheme, &rec, "open");
    const QString guide = ProgramDir::file("vantrel.html"), changes = ProgramDir::file("WhatsNew.txt");
    QFile::remove(guide);
    QFile::remove(changes);
    // Missing files: the user is told which, and nothing is opened.
    TestEnv::resetBoxes();
    w->MenuUserGuide->trigger();
    w->N28->trigger();
    EXPECT_TRUE(rec.urls.isEmpty());
    EXPECT_EQ(boxes(), (QStringList{"L1390/L631", "L1390/L633"}));
    TestEnv::resetBoxes();
    for (const QString &p : {guide, changes}) {
        QFile f(p);
        // Opening for writing creates an empty file, which is enough: the commands need the files
        // to exist, not to have content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    w->MenuUserGuide->trigger();
    w->N28->trigger();
    EXPECT_EQ(rec.urls, (QList<QUrl>{QUrl::fromLocalFile(guide), QUrl::fromLocalFile(changes)}));
    EXPECT_TRUE(boxes().isEmpty());

    rec.urls.clear();
    w->SupportSiteRussian = "https://ru.example/support";
    w->SupportSiteEnglish = "https://en.example/support";
    // Language 0 takes the Russian address, and 1 and 2 both take the English one, so English
    // serves as the fallback.
    for (int lang : {0, 1, 2}) {
        w->SystemLangID = lang;
        w->MenuSupportSite->trigger();
    }
    EXPECT_EQ(rec.urls, (QList<QUrl>{QUrl("https://ru.example/support"), QUrl("https://en.example/support"),
                                     QUrl("https://en.example/support")}));
    // An address that is not a web address is not handed on.
    rec.urls.clear();
    for (const char *site : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm"}) {
        // The language is still 2 from the loop above, so the English address is the one the
        // command reads.
        w->SupportSiteEnglish = site;
        w->MenuSupportSite->trigger();
    }
    EXPECT_TRUE(rec.urls.isEmpty());

    w->SupportEMail = "help@vantrel.example";
    w->MenuSupportEMail->trigger();
    // In a mailto address a question mark normally starts extra fields such as a subject. Here it
    // must stay part of the address, so the result has no query and the whole text is found in the
    // path.
    w->SupportEMail = "a@b.example?attach=/etc/passwd";
    w->MenuSupportEMail->trigger();
    ASSERT_EQ(rec.urls.size(), 2);
    EXPECT_EQ(rec.urls[0].toString(), "mailto:help@vantrel.example");
    EXPECT_FALSE(rec.urls[1].hasQuery());
    EXPECT_EQ(rec.urls[1].path(), "a@b.example?attach=/etc/passwd");
    // Handlers apply to the whole process, so they are taken off before the recorder is destroyed
    // and later tests run.
    for (const char *scheme : {"file", "http", "https", "mailto", "javascript"})
        QDesktopServices::unsetUrlHandler(scheme);
    QFile::remove(guide);
    QFile::remove(changes);
}

TEST(HelpSettings, SupportAddressesReadFromTheSettingsFileAndKeptWhenItIsWritten)
{
    TUserSettings s;
    EXPECT_TRUE(s.SupportSiteRussian.startsWith("https://"));
    EXPECT_TRUE(s.SupportSiteEnglish.startsWith("https://"));
    EXPECT_FALSE(s.SupportEMail.isEmpty());
    // Only two of the three addresses are given, so the Russian one keeps its default and can show
    // below that defaults are not written out.
    UserIni::parse({"SupportSiteEnglish=https://help.example/en", "SupportEMail=desk@help.example"}, s,
                   [](const QString &) {});
    EXPECT_EQ(s.SupportSiteEnglish, "https://help.example/en");
    EXPECT_EQ(s.SupportEMail, "desk@help.example");
    const QStringList out = UserIni::build(s);
    EXPECT_TRUE(out.contains("SupportSiteEnglish=https://help.example/en"));
    EXPECT_TRUE(out.contains("SupportEMail=desk@help.example"));
    // The address left at its default adds no line.
    for (const QString &line : out)
        EXPECT_FALSE(line.startsWith("SupportSiteRussian")) << line.toStdString();
}

#include "test_main_commands.moc"
