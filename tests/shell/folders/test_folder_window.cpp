// The folder commands of the main window driven through their handlers, with the message layer answering:
// rights refused with lines 163/164, adding, renaming, deleting and moving folders in the tree, the folder
// rights tab and the user pick dialog.
#include "FolderFixture.h"
#include "ItemData.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "UserSelectForm.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {
// Id of the folder at "00001.00002.". Folders a and b are created under it, reload() selects it,
// and signInWith() puts its rights row on it.
const QString kOrdinaryRoot = "20020714175428900002";

// Each test runs on a new window and schema, signed in as user 0 of group 0, with two sibling
// folders: a comes first and is empty, b comes second and holds one object. The tests call the
// window's handlers directly, then compare the database rows, the tree and the recorded message
// boxes.
class FolderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(FolderFixture::newSchemaSession());
        w->CurrentGRID = 0;
        w->CurrentUID = 0;
        // User 5 is the one the tests sign in with limited rights, user 3 the one picked in the
        // rights dialog. Both must exist before LoadUserNames() below reads the names.
        for (int uid : {3, 5})
            w->ExecSQL(QString("insert into task_users values (0,%1,'user %1','u%1','x','20050101000000',0)").arg(uid));
        // The panel's type and status editors, as the catalogs fill them.
        type = editorOf<QComboBox>("cbeTFType");
        // editorOf() may hand back a combo box the window already had, so old entries are dropped.
        // Tests rely on "Folder" being index 0 and "Filter" index 1.
        type->clear();
        editorOf<QComboBox>("cbeTFStatus")->clear();
        type->addItem("Folder", "20051101000100000001");
        // The add test expects a new folder's node to carry image 7, the image index given to this
        // entry.
        type->setItemData(0, 7, ItemData::ImageIndexRole);
        type->setItemData(0, 8, ItemData::SelectedIndexRole);
        type->addItem("Filter", "20051101000100000002");
        editorOf<QComboBox>("cbeTFStatus")->addItem("Open", "S0000000000000000001");
        // Called only for its side effect: the name editor exists from here on, so tests can
        // dereference findChild("eTFName") without a null check.
        editorOf<QLineEdit>("eTFName");
        // The paths fix the order and the free numbers: with 00001 and 00002 taken, the next
        // folder added under the root gets 00003.
        a = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
        b = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00002.");
        // Gives b a task row, so that deleting or moving b has something to carry along in
        // task_tasks.
        FolderFixture::addObject(*w->Session, 0, b, "00001.");
        w->LoadUserNames();
        reload();
        // Cleared a second time, so that a box raised while the window loads is not counted in a
        // test's shown().
        TestEnv::resetBoxes();
    }
    // Finds the named editor or creates it as a child of the window. The window then owns it, and
    // later findChild() calls by the same name reach the same object.
    template <class T> T *editorOf(const char *name)
    {
        if (auto *e = w->findChild<T *>(name))
            return e;
        auto *e = new T(w.get());
        e->setObjectName(name);
        return e;
    }
    // Rebuilds the tree for the current user and leaves the ordinary root selected, so a test that
    // does not call select() starts there.
    void reload()
    {
        w->LoadTFTree();
        select(kOrdinaryRoot);
    }
    // SelectCurrentTFNode() takes no argument, so the id has to be set first. The change handler
    // is then called by hand because Qt sends no signal when the item was already current, and the
    // panel must be refreshed in that case too.
    void select(const QString &id)
    {
        w->CurrentTFID = id;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
    }
    // Signs in as uid with the given rights on the ordinary root, and reloads the rights.
    void signInWith(int uid, int v, int c, int d, int e, int p)
    {
        // The values follow the table's column order: group, folder, grid, uid, then bv, bc, bd,
        // be, bp, a time and fudeleted. The five bits therefore land in the order of the
        // parameters. The row is on the root only; folders a and b have none of their own.
        w->ExecSQL(QString("insert into task_fupermission values (0,'%1',0,%2,%3,%4,%5,%6,%7,'20050101000000',0)")
                       .arg(kOrdinaryRoot)
                       .arg(uid)
                       .arg(v)
                       .arg(c)
                       .arg(d)
                       .arg(e)
                       .arg(p));
        w->CurrentUID = uid;
        reload();
    }
    // A box reads as two parts around a slash. "L" with a number stands where no text was set for
    // that line: once the last test fills LangStrings[2787], its text appears before the slash
    // while "L2789" stays after it.
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    int count(const QString &sql) { return w->QueryInt(sql); }
    // Looks a node up by the folder id in its item data. A null result means the tree does not
    // show that folder, which the delete tests check for.
    QTreeWidgetItem *node(const QString &id)
    {
        for (QTreeWidgetItemIterator it(w->TreeViewTaskFolders); *it; ++it)
            if (ItemData::data(*it) == id)
                return *it;
        return nullptr;
    }
    std::unique_ptr<TFormMain> w;
    // Not owned here: it is either the window's own combo box or one parented to the window.
    QComboBox *type = nullptr;
    QString a, b;
};
} // namespace

// User 5 holds only bv. Every handler in the table must answer with the one refusal box and leave
// folders, paths and rights rows untouched.
TEST_F(FolderWindowTest, CommandsWithoutTheirRightAreRefused)
{
    signInWith(5, 1, 0, 0, 0, 0);
    select(a);
    ASSERT_EQ(w->CurrentTFID, a);
    // The count reveals an added row; the list of paths ordered by id reveals a move, since two
    // folders swapping paths would keep the same count.
    const int folders = count("select count(*) from task_folders");
    const QString before = w->QueryString("select group_concat(tfpath order by tfid) from task_folders");
    struct Case {
        const char *what;
        void (TFormMain::*handler)();
    } cases[] = {
        {"add folder", &TFormMain::ToolButtonTFAddFolderClick},
        {"add subfolder", &TFormMain::ToolButtonTFAddSubfolderClick},
        {"delete", &TFormMain::ToolButtonTFDelFolderClick},
        {"up", &TFormMain::ToolButtonTFUpFolderClick},
        {"down", &TFormMain::ToolButtonTFDnFolderClick},
        {"rights add", &TFormMain::ToolButtonFUPAddClick},
        {"rights remove", &TFormMain::ToolButtonFUPDelClick},
        {"type", &TFormMain::cbeTFTypeSelect},
        {"status", &TFormMain::cbeTFStatusSelect},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the comparison proves that this handler raised exactly one
        // box.
        TestEnv::resetBoxes();
        (w.get()->*c.handler)();
        EXPECT_EQ(shown(), QStringList{"L163/L164"}) << c.what;
    }
    // A successful add leaves the new label in editing, so no edit may be open after the refusals.
    EXPECT_FALSE(w->TreeViewTaskFoldersEditing());
    EXPECT_EQ(count("select count(*) from task_folders"), folders);
    EXPECT_EQ(w->QueryString("select group_concat(tfpath order by tfid) from task_folders"), before);
    EXPECT_EQ(count("select count(*) from task_folders where tfdeleted=1"), 0);
    // The root is left out because signInWith() itself wrote user 5's row there.
    EXPECT_EQ(count("select count(*) from task_fupermission where tfid<>'" + kOrdinaryRoot + "' and uid=5"), 0);
    // The refused type change puts the stored type back.
    type->setCurrentIndex(1);
    TestEnv::resetBoxes();
    w->cbeTFTypeSelect();
    // Index 1 was chosen and refused, so the editor is back at "Folder", whose id is the one the
    // row still holds.
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_EQ(w->QueryString("select tftypeid from task_folders where tfid=" + SqlText::quoted(a)), "20051101000100000001");
}

TEST_F(FolderWindowTest, AddRenameAndAddBesideWithTheCreatorsRights)
{
    // SetUp left the ordinary root selected, so the new folder goes directly under it.
    w->ToolButtonTFAddSubfolderClick();
    const QString sub = w->CurrentTFID;
    ASSERT_EQ(sub.size(), 20);
    QTreeWidgetItem *n = node(sub);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->parent(), node(kOrdinaryRoot));
    EXPECT_EQ(n->text(0), "L167");
    EXPECT_EQ(w->TreeViewTaskFolders->currentItem(), n);
    EXPECT_EQ(w->TFRenameNode, n); // the name is typed at once
    // a and b hold 00001 and 00002, so the new path ends in 00003. The status is that of the first
    // entry in the status editor.
    EXPECT_EQ(w->QueryString("select concat(tfpath,'|',tfname,'|',tfstatusid) from task_folders where tfid=" +
                             SqlText::quoted(sub)),
              "00001.00002.00003.|L167|S0000000000000000001");
    // The parent is stored as expanded.
    EXPECT_EQ(count("select tfexpanded from task_folders where tfid='" + kOrdinaryRoot + "'"), 1);
    EXPECT_EQ(ItemData::imageIndex(n), 7);
    // Changing the item's text while it is in rename is what stores the name and updates the
    // panel. The quotes show that the text is escaped on its way into the SQL.
    n->setText(0, "Renamed 'x'");
    EXPECT_EQ(w->QueryString("select tfname from task_folders where tfid=" + SqlText::quoted(sub)), "Renamed 'x'");
    EXPECT_EQ(w->findChild<QLineEdit *>("eTFName")->text(), "Renamed 'x'");
    // User 0 gets no row of his own on the new folder, unlike user 5 below.
    EXPECT_EQ(count("select count(*) from task_fupermission where tfid=" + SqlText::quoted(sub)), 0);

    // A user who may create adds beside a folder: he gets his rights on that folder as his row on the new one.
    signInWith(5, 1, 1, 0, 1, 0);
    select(a);
    w->ToolButtonTFAddFolderClick();
    const QString beside = w->CurrentTFID;
    // The new folder goes to the end of the level, not right after a: 00001 to 00003 are taken, so
    // it gets 00004.
    EXPECT_EQ(w->QueryString("select tfpath from task_folders where tfid=" + SqlText::quoted(beside)), "00001.00002.00004.");
    // The digits are bv, bc, bd, be, bp, the same 1, 1, 0, 1, 0 that signInWith() put on the root.
    // Folder a has no row for user 5, so his rights there come from above.
    EXPECT_EQ(w->QueryString("select concat(bv,bc,bd,be,bp) from task_fupermission where uid=5 and tfid=" +
                             SqlText::quoted(beside)),
              "11010");
    EXPECT_EQ(node(beside)->parent(), node(kOrdinaryRoot));
    EXPECT_TRUE(shown().isEmpty());

    // Beside a root and under the top folder: refused with their messages.
    select(kOrdinaryRoot);
    w->ToolButtonTFAddFolderClick();
    EXPECT_EQ(shown(), QStringList{"L170/L171"});
}

TEST_F(FolderWindowTest, DeleteAsksAndTakesTheNodeAway)
{
    select(b);
    // The answer is set before the handler runs, because the box is answered inside the call.
    TestEnv::boxes().answers = {MsgDlg::No};
    w->ToolButtonTFDelFolderClick();
    EXPECT_EQ(shown(), QStringList{"L174/L173"});
    EXPECT_TRUE(node(b));
    TestEnv::resetBoxes();
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->ToolButtonTFDelFolderClick();
    EXPECT_EQ(shown(), QStringList{"L174/L173"});
    EXPECT_FALSE(node(b));
    EXPECT_NE(w->CurrentTFID, b);
    // After a delete the window's current id must match the node the tree moved to, or the next
    // command would act on another folder than the one highlighted.
    EXPECT_EQ(w->CurrentTFID, ItemData::data(w->TreeViewTaskFolders->currentItem()));
    EXPECT_EQ(count("select count(*) from task_tasks where tskdeleted=0 and tfid=" + SqlText::quoted(b)), 0);
    // The search-results folder is protected.
    select("20010114175528901001");
    // Set after select(), so that this is the value the handler finds. The refusal comes in place
    // of the question, not after it.
    w->CurrentTFProtected = 1;
    TestEnv::resetBoxes();
    w->ToolButtonTFDelFolderClick();
    EXPECT_EQ(shown(), QStringList{"L175/L173"});
}

TEST_F(FolderWindowTest, DeleteCutShortSaysSoAndKeepsTheTreeAsTheRowsStand)
{
    // An alarm on b's task gives the trigger below a row to fire on; without one the delete would
    // run through.
    ASSERT_TRUE(w->Session->Exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) select objgr,tskid,0,0,1,0 "
                        "from task_tasks where tfid=" + SqlText::quoted(b)));
    // Makes each update of an alarm row fail, which stops the delete after some of its steps have
    // been done.
    ASSERT_TRUE(w->Session->Exec("CREATE TRIGGER fail_flag BEFORE UPDATE ON task_alarms FOR EACH ROW BEGIN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='full'; END"));
    select(b);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->ToolButtonTFDelFolderClick();
    // Dropped before the repair below, which has to update the same alarm row and would fail on it
    // too.
    w->ExecSQL("DROP TRIGGER fail_flag");
    EXPECT_EQ(shown(), (QStringList{"L174/L173", "L1574/L173"}));
    // The folder row was flagged before the failure: the tree no longer shows it.
    EXPECT_FALSE(node(b));
    EXPECT_EQ(w->CurrentTFID, ItemData::data(w->TreeViewTaskFolders->currentItem()));
    // One folder was left half deleted, and the repair finishes it: the alarm that could not be
    // flagged is flagged now.
    EXPECT_EQ(w->RepairParkedFolders(), 1);
    EXPECT_EQ(count("select count(*) from task_alarms where tadeleted=0"), 0);
}

TEST_F(FolderWindowTest, TreeKeysMoveAddAndRename)
{
    select(b);
    ASSERT_TRUE(w->ToolButtonTFUpFolder->isEnabled());
    EXPECT_TRUE(w->TreeViewTaskFoldersKeyDown(Qt::Key_Up, Qt::ControlModifier));
    EXPECT_EQ(w->QueryString("select tfpath from task_folders where tfid=" + SqlText::quoted(b)), "00001.00002.00001.");
    // Tasks keep a copy of their folder's path, which has to change together with the folder's
    // own.
    EXPECT_EQ(w->QueryString("select tsktfpath from task_tasks where tfid=" + SqlText::quoted(b)), "00001.00002.00001.");
    EXPECT_EQ(w->CurrentTFID, b);
    EXPECT_EQ(ItemData::data(w->TreeViewTaskFolders->currentItem()), b);
    EXPECT_EQ(w->TreeViewTaskFolders->currentItem()->parent()->indexOfChild(w->TreeViewTaskFolders->currentItem()), 0);
    // Again: it is the first of its level now.
    EXPECT_TRUE(w->TreeViewTaskFoldersKeyDown(Qt::Key_Up, Qt::ControlModifier));
    // The key still counts as handled when the move is refused, and the box gives the reason. The
    // first, successful move showed none.
    EXPECT_EQ(shown(), QStringList{"L176/L177"});
    EXPECT_EQ(w->CurrentTFID, b);

    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        // False means the window leaves the key alone. Modifiers count: Insert alone and
        // Alt+Insert are commands, while Insert with Shift or Ctrl is not.
        bool handled;
    } cases[] = {
        {Qt::Key_Up, Qt::NoModifier, false},       // the tree moves its selection itself
        {Qt::Key_Insert, Qt::ShiftModifier, false},
        {Qt::Key_Insert, Qt::ControlModifier, false},
        {Qt::Key_Delete, Qt::ShiftModifier, false},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(w->TreeViewTaskFoldersKeyDown(c.key, c.mods), c.handled) << c.key;

    // In a root, Insert does not add beside it and does not fall back to a subfolder.
    select(kOrdinaryRoot);
    ASSERT_FALSE(w->ToolButtonTFAddFolder->isEnabled());
    const int folders = count("select count(*) from task_folders");
    EXPECT_FALSE(w->TreeViewTaskFoldersKeyDown(Qt::Key_Insert, Qt::NoModifier));
    EXPECT_TRUE(w->TreeViewTaskFoldersKeyDown(Qt::Key_Insert, Qt::AltModifier));
    // Exactly one row more over both calls: plain Insert added nothing, Alt+Insert added the
    // subfolder.
    EXPECT_EQ(count("select count(*) from task_folders"), folders + 1);
    // The new folder's label is being edited: keys are left to the editor.
    EXPECT_FALSE(w->TreeViewTaskFoldersKeyDown(Qt::Key_F2, Qt::NoModifier));
}

TEST_F(FolderWindowTest, PanelOfTheRootAndMarkingTheFolder)
{
    EXPECT_TRUE(w->ToolButtonTFAddSubfolder->isEnabled());
    EXPECT_FALSE(w->ToolButtonTFAddFolder->isEnabled());
    EXPECT_TRUE(w->dxBarButtonSearchSwichAllFolder->isEnabled());
    // The root accepts subfolders but no tasks; the flag turns on only when a folder below it is
    // selected.
    EXPECT_FALSE(w->AddInFolderEnabled);
    select(a);
    EXPECT_TRUE(w->AddInFolderEnabled);
    EXPECT_TRUE(w->ToolButtonTskAddTaskTask->isEnabled());
    EXPECT_EQ(w->CurrentTFPath, "00001.00002.00001.");
    EXPECT_EQ(w->NoTskStatusText, "1. f 00001.00002.00001.");

    w->MenuTFMarkCurrentFolderClick();
    EXPECT_EQ(w->MarkedTasksFolderTFID, a);
    EXPECT_TRUE(w->tbCreateCurrentTask->isEnabled());

    w->CurrentTskID = "NOT-IN-THE-LIST";
    // A failed lookup also clears the current task id, so no stale id is left behind for later
    // commands.
    EXPECT_FALSE(w->SelectCurrentTskItem(false));
    EXPECT_TRUE(w->CurrentTskID.isEmpty());
}

TEST_F(FolderWindowTest, FolderRightsTab)
{
    select(a);
    // The administrator's row on the top folder; nobody else holds rights here.
    QTreeWidget *list = w->ListViewTFPermission;
    // Folder a has no rights row of its own; the list shows the row inherited from above.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(ItemData::data(list->topLevelItem(0)), "0");
    EXPECT_EQ(ItemData::imageIndex(list->topLevelItem(0)), 25);

    // The dialog answers with the entry the test picks.
    int pick = -1;
    // When not empty, this text is typed into the dialog and takes precedence over pick.
    QString typed;
    // The responder captures the locals by reference, so the test steers each dialog by changing
    // pick or typed beforehand. It is removed by resetDialogs() once the dialogs are done, since
    // it must not outlive these variables.
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *f = qobject_cast<TUserSelectForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        EXPECT_EQ(f->cbUsers->currentIndex(), 0);
        if (!typed.isEmpty())
            f->cbUsers->setEditText(typed);
        else
            f->cbUsers->setCurrentIndex(f->cbUsers->findData(QString::number(pick)));
        f->SpeedButton1Click();
        return f->result();
    });
    pick = 0;
    // User 0 is already listed through the inherited row, so picking him is refused.
    w->ToolButtonFUPAddClick();
    EXPECT_EQ(shown(), QStringList{"L231/L232"});
    TestEnv::resetBoxes();
    typed = "nobody";
    w->ToolButtonFUPAddClick();
    // A name matching no user gives -1, and the command ends without a box.
    EXPECT_EQ(w->SelectedUID, -1);
    EXPECT_TRUE(shown().isEmpty());
    // Emptied so that the responder goes by pick again.
    typed.clear();
    pick = 3;
    w->ToolButtonFUPAddClick();
    // A new row starts with bv alone: 1, 0, 0, 0, 0, followed by fudeleted 0.
    EXPECT_EQ(w->QueryString("select concat(bv,bc,bd,be,bp,fudeleted) from task_fupermission where uid=3 and tfid=" +
                             SqlText::quoted(a)),
              "100000");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The responder still picks user 3, who now has a row, so a second one is refused.
    w->ToolButtonFUPAddClick();
    EXPECT_EQ(shown(), QStringList{"L233/L232"});
    TestEnv::resetDialogs();

    // Select user 3's row and toggle "C" twice; "V" is refused.
    QTreeWidgetItem *row = list->topLevelItem(1);
    list->setCurrentItem(row);
    EXPECT_EQ(w->SelTFPermissionUID, 3);
    EXPECT_TRUE(w->ToolButtonFUPDel->isEnabled());
    // The click handler gets no position, so the mouse move before it tells which column is meant.
    // The item is fetched anew each time, as a toggle may have rebuilt the list; the 2 pixels put
    // the point inside the column.
    auto clickColumn = [&](int column) {
        QTreeWidgetItem *r = list->topLevelItem(1);
        list->setCurrentItem(r);
        const QRect cell = list->visualItemRect(r);
        w->ListViewTFPermissionMouseMove(list->header()->sectionViewportPosition(column) + 2, cell.center().y());
        w->ListViewTFPermissionClick();
    };
    // Gives the list a real size, so that column positions and row rectangles can be worked out.
    list->resize(400, 200);
    TestEnv::resetBoxes();
    clickColumn(2);
    EXPECT_EQ(count("select bc from task_fupermission where uid=3 and tfid=" + SqlText::quoted(a)), 1);
    clickColumn(2);
    EXPECT_EQ(count("select bc from task_fupermission where uid=3 and tfid=" + SqlText::quoted(a)), 0);
    clickColumn(1);
    EXPECT_EQ(shown(), QStringList{"L238/L237"});

    // Remove the row: the user is gone from the list; the administrator's row cannot be removed.
    list->setCurrentItem(list->topLevelItem(1));
    w->ToolButtonFUPDelClick();
    // Removing only flags the row; it stays in the table.
    EXPECT_EQ(count("select fudeleted from task_fupermission where uid=3 and tfid=" + SqlText::quoted(a)), 1);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    TestEnv::resetBoxes();
    list->setCurrentItem(list->topLevelItem(0));
    w->ToolButtonFUPDelClick();
    EXPECT_EQ(shown(), QStringList{"L234/L235"});
}

// Texts with "%1" and friends are stored as typed, through the tree rename and the panel's editors.
TEST_F(FolderWindowTest, PercentTextsAreStoredAsTyped)
{
    // QString::arg() replaces the lowest-numbered marker, even inside text inserted earlier. With
    // "name='%1' where id=%2", filling in "50%1" and then "7" gives "name='507' where id=%2". Each
    // text here would reveal such a chain, or an escaping slip.
    const QStringList texts{"Plan 50%1", "x %4 y", "%9", "%%", "50%", "trail%", "%1%2 it's \\ %10"};
    select(a);
    ASSERT_EQ(w->CurrentTFID, a);
    auto column = [&](const char *col) {
        return w->QueryString(QString("select %1 from task_folders where tfid=").arg(col) + SqlText::quoted(a));
    };
    // Selecting everything and inserting replaces the text as a user's typing does; setText() on a
    // line edit would not raise textEdited.
    auto typeInto = [](QWidget *editor, const QString &text) {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->selectAll();
            line->insert(text);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
            QTextCursor c = memo->textCursor();
            c.select(QTextCursor::Document);
            c.insertText(text);
        }
    };
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        QTreeWidgetItem *n = node(a);
        ASSERT_TRUE(n);
        w->StartTFRename(n);
        // The prefixes make each write differ from the one before, so a write that did not happen
        // cannot pass on the old value.
        n->setText(0, "tree " + t);
        EXPECT_EQ(column("tfname"), "tree " + t);
        typeInto(w->findChild<QWidget *>("eTFName"), "panel " + t);
        EXPECT_EQ(column("tfname"), "panel " + t);
        EXPECT_EQ(n->text(0), "panel " + t);
        // The comment and filter editors are tested only where the window has them.
        if (QWidget *comment = w->findChild<QWidget *>("eTFComment")) {
            typeInto(comment, "comment " + t);
            EXPECT_EQ(column("tfcomment"), "comment " + t);
        }
        if (QWidget *filter = w->findChild<QWidget *>("eTFFilter")) {
            typeInto(filter, "filter " + t);
            EXPECT_EQ(column("tffilter"), "filter " + t);
        }
        // Read back into the panel as stored.
        select(b);
        // Leaving the folder and coming back makes the panel load the stored text instead of
        // keeping what was typed.
        select(a);
        EXPECT_EQ(w->findChild<QLineEdit *>("eTFName")->text(), "panel " + t);
    }
}

TEST_F(FolderWindowTest, ATextLongerThanItsColumnIsRefusedWithItsLimitAndNothingIsStored)
{
    select(a);
    ASSERT_EQ(w->CurrentTFID, a);
    // Gives the message a text with its three numbers: the limit in bytes, the limit in Latin
    // characters and the size of the refused text.
    w->LangStrings[2787] = "up to %1 bytes, %2 Latin, takes %3";
    auto column = [&](const char *col) {
        return w->QueryString(QString("select %1 from task_folders where tfid=").arg(col) + SqlText::quoted(a));
    };
    auto typeInto = [](QWidget *editor, const QString &text) {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->selectAll();
            line->insert(text);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
            QTextCursor c = memo->textCursor();
            c.select(QTextCursor::Document);
            c.insertText(text);
        }
    };
    // Expects a line edit or a plain text editor; another widget would end in a null dereference.
    auto editorText = [](QWidget *editor) {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            return line->text();
        return qobject_cast<QPlainTextEdit *>(editor)->toPlainText();
    };
    // utf8mb4 TEXT columns: 65,535 bytes. Three-byte characters show that bytes are counted, not characters.
    const QString atLimit = QString(21845, QChar(0x20AC));
    // 21845 characters of 3 bytes are 65,535 bytes, exactly the limit. The "x" adds one byte,
    // making 65,536, though the text has only 21,846 characters.
    const QString over = QString(21845, QChar(0x20AC)) + "x";
    const QString refusal = "up to 65535 bytes, 65535 Latin, takes 65536/L2789";
    for (const char *name : {"eTFName", "eTFComment", "eTFFilter"}) {
        SCOPED_TRACE(name);
        QWidget *editor = w->findChild<QWidget *>(name);
        ASSERT_TRUE(editor);
        // name is a C string, so it is compared through QString; == on the plain pointers would
        // compare addresses.
        const char *col = name == QString("eTFName") ? "tfname" : name == QString("eTFComment") ? "tfcomment" : "tffilter";
        TestEnv::resetBoxes();
        typeInto(editor, atLimit);
        // EXPECT_TRUE on the comparison keeps a failure from printing both texts of 21845
        // characters.
        EXPECT_TRUE(column(col) == atLimit);
        EXPECT_TRUE(shown().isEmpty());
        typeInto(editor, over);
        EXPECT_EQ(shown(), QStringList{refusal});
        EXPECT_TRUE(column(col) == atLimit);
        // After the refusal the editor is back at the stored text too, so panel and row agree.
        EXPECT_TRUE(editorText(editor) == atLimit);
    }
    // The tree's rename: the label goes back to the stored name.
    QTreeWidgetItem *n = node(a);
    ASSERT_TRUE(n);
    TestEnv::resetBoxes();
    w->StartTFRename(n);
    n->setText(0, over);
    EXPECT_EQ(shown(), QStringList{refusal});
    // The stored name is still the one the eTFName round of the loop wrote.
    EXPECT_TRUE(column("tfname") == atLimit);
    EXPECT_TRUE(n->text(0) == atLimit);
}
