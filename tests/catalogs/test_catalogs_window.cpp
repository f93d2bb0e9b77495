// The catalogs page as the user drives it (the section button, the tree, the commands), and the catalog
// lists, menus and filters that a module switch builds.
#include "DbSession.h"
#include "ItemData.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TabSetupForm.h"
#include "TypeFilterFile.h"
#include "TypeTabLayout.h"
#include "PageControl.h"
#include "Win1251.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Ids of rows the test schema already holds: kTaskType is the object type shown as "Задача",
// kProjectType the one shown as "Проект", and kExec the first status of tasks, "Выполнение". The
// tests compare item data and SQL conditions with them, so they must match the seed data exactly.
const QString kTaskType = "20051101000200000001";
const QString kProjectType = "20020811140543850004";
const QString kExec = "20020707232105570001";

// Takes the session over into the window, then overwrites the state that decides what a section
// shows: sections and card tabs are on, and no folder or object is remembered. A test that needs
// something hidden switches it off itself afterwards.
std::unique_ptr<TFormMain> newWindow(std::unique_ptr<DbSession> session)
{
    auto w = MainWindowFixture::make(std::move(session));
    // Set after make, so that whatever the fixture left in the switches no longer matters and a
    // test can click the section button it needs.
    for (auto &g : w->SectionSwitches)
        g = true;
    for (auto &tabs : w->CardTabFlags)
        tabs.fill(true);
    // With empty remembered ids a module opens without a current object. The link-tab filter tests
    // rely on this when they set and clear CurrentTskID by hand.
    w->LastTFID.fill(QString());
    w->LastTskID.fill(QString());
    return w;
}

// Each test gets a window and session of its own with the catalogs page already open. Edits are
// checked twice where it matters: in the widgets, and through db() in the tables behind them.
class CatalogsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record of message boxes is shared through TestEnv and outlives a window, so it is
        // emptied before the window is built.
        TestEnv::resetBoxes();
        w = newWindow(ShellFixture::schemaSession());
        w->btnSelectProperties->click();
    }
    // This is the window's own session, so a query here sees what the page has just written, and a
    // row inserted here is there for the page at its next read.
    DbSession &db() { return *w->Session; }
    QTreeWidgetItem *node(const QString &key) { return w->FindPropertiesNode(key); }
    // Setting the current item makes the page load that catalog. The ASSERT leaves only this
    // helper, not the calling test, so after an unknown key the test runs on with the previous
    // catalog still selected.
    void select(const QString &key)
    {
        QTreeWidgetItem *n = node(key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        w->TreeViewProperties->setCurrentItem(n);
    }
    QStringList rowNames()
    {
        QStringList out;
        for (int i = 0; i < w->ListViewTypes->topLevelItemCount(); ++i)
            out << w->ListViewTypes->topLevelItem(i)->text(0);
        return out;
    }
    // Gives the first row of that name, or -1 if there is none. Names may repeat, as after pasting
    // the same copy twice, so use it just for names that are unique in the list.
    int rowOf(const QString &name) { return rowNames().indexOf(name); }
    // Replaces the selection with the given rows and makes the first one listed the current item.
    // The list must not be empty and the rows must exist, because begin() is dereferenced and
    // topLevelItem gives null outside the range.
    void selectRows(std::initializer_list<int> rows)
    {
        QTreeWidget *l = w->ListViewTypes;
        l->clearSelection();
        for (int r : rows)
            l->topLevelItem(r)->setSelected(true);
        // NoUpdate moves the current item without touching the selection. The plain setCurrentItem
        // would select by the view's own rules and could reduce several selected rows to one.
        l->setCurrentItem(l->topLevelItem(*rows.begin()), 0, QItemSelectionModel::NoUpdate);
    }
    // Texts of the boxes since the last reset, in the order they appeared. Comparing the whole
    // list also proves that no further box came up.
    QStringList shownTexts()
    {
        QStringList out;
        for (const MsgDlg::Request &r : TestEnv::boxes().shown)
            out << r.text;
        return out;
    }
    std::unique_ptr<TFormMain> w;
};
} // namespace

TEST_F(CatalogsPageTest, TreeHoldsTheCatalogsOfThreeGroupsWithTheirKeys)
{
    QTreeWidget *t = w->TreeViewProperties;
    // ASSERT rather than EXPECT, because the lines below dereference these top nodes and would
    // crash on a shorter tree.
    ASSERT_EQ(t->topLevelItemCount(), 3);
    EXPECT_EQ(t->topLevelItem(0)->text(0), "L8");
    EXPECT_EQ(t->topLevelItem(1)->text(0), "L18");
    EXPECT_EQ(t->topLevelItem(2)->text(0), "L24");
    // The catalogs of contacts in order: 9 leaves and branches, address and channels included.
    QStringList keys;
    // A key reads object group, dash, catalog number: "1-4" is catalog 4 of group 1. The nodes
    // with an empty string carry no such key.
    for (int i = 0; i < t->topLevelItem(1)->childCount(); ++i)
        keys << ItemData::data(t->topLevelItem(1)->child(i));
    EXPECT_EQ(keys, QStringList({"1-1", "1-11", "1-2", "1-3", "1-4", "1-5", "1-6", "", "", "", ""}));
    // The next-action branch of tasks: the common leaf, then one leaf per live task type.
    QTreeWidgetItem *actions = t->topLevelItem(0)->child(6);
    EXPECT_EQ(actions->text(0), "L14");
    ASSERT_EQ(actions->childCount(), 3);
    EXPECT_EQ(ItemData::data(actions->child(0)), "0-6");
    EXPECT_EQ(actions->child(0)->text(0), "L16");
    // A leaf bound to one object type has the key of the common catalog, a colon and the type's
    // id, so "0-6:" followed by kTaskType holds the next actions of that type alone.
    EXPECT_EQ(ItemData::data(actions->child(1)), "0-6:" + kTaskType);
    EXPECT_EQ(actions->child(1)->text(0), "Задача");
    EXPECT_NE(node("1-9:20020808213127490001"), nullptr);
    EXPECT_EQ(node("0-9"), nullptr); // tasks have no address attributes
    // The group's menu item selects the top node by its absolute index.
    EXPECT_TRUE(w->N166->isVisible());
    EXPECT_FALSE(w->N168->isVisible());
    w->N166->trigger();
    EXPECT_EQ(t->currentItem(), t->topLevelItem(1));
    // A top node stands for a group and not for a catalog. The catalog number falls to -1, and
    // with it adding and the edit panel are switched off.
    EXPECT_EQ(w->SelectedTypeGroup, -1);
    EXPECT_FALSE(w->MenuPRPAdd->isEnabled());
    EXPECT_FALSE(w->PanelPropertiesEdit->isEnabled());
}

TEST_F(CatalogsPageTest, SelectingACatalogListsItsEntriesAndTheFirstIsShown)
{
    select("0-4");
    // The two halves of the key "0-4" arrive here as the current group 0 and the catalog number 4,
    // which the commands of the page then work on.
    EXPECT_EQ(w->CurrentObjectGR, 0);
    EXPECT_EQ(w->SelectedTypeGroup, 4);
    EXPECT_EQ(rowNames().size(), 6);
    EXPECT_EQ(w->EditTypeName->text(), "Выполнение");
    EXPECT_EQ(ItemData::data(w->ListViewTypes->currentItem()), kExec);
    EXPECT_TRUE(w->MenuPRPAdd->isEnabled());
    EXPECT_TRUE(w->MenuPRPDel->isEnabled());
    // Nothing has been cut or copied yet in this window, so Paste stays off although the catalog
    // itself accepts new entries.
    EXPECT_FALSE(w->MenuPRPPaste->isEnabled());
    EXPECT_FALSE(w->MenuTypeProperties->isVisible());
    // A catalog without entries: nothing selected, the editor empty.
    db().ExecSQL("update task_types set typedeleted=1 where objgr=1 and typegroup=6");
    select("1-6");
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_EQ(w->EditTypeName->text(), "");
    EXPECT_FALSE(w->MenuPRPDel->isEnabled());
    // Object types: the tab-layout command for the administrator only.
    select("0-2");
    EXPECT_TRUE(w->MenuTypeProperties->isVisible());
    EXPECT_TRUE(w->MenuTypeProperties->isEnabled());
    // User 3 stands for somebody other than the administrator. The command's state is worked out
    // again when a row is chosen, so the change of user shows only after SelectTypeListItem.
    w->CurrentUID = 3;
    w->SelectTypeListItem(1);
    EXPECT_FALSE(w->MenuTypeProperties->isEnabled());
}

TEST_F(CatalogsPageTest, AddRenameAndIconsWriteTheRow)
{
    select("0-3");
    const int before = rowNames().size();
    w->MenuPRPAdd->trigger();
    ASSERT_EQ(rowNames().size(), before + 1);
    EXPECT_EQ(rowNames().last(), "L159");
    // Add makes the new entry the current item, which is how this and the later tests learn its
    // id. The list row shows the language string L159, while the table holds the Russian default
    // name.
    const QString id = ItemData::data(w->ListViewTypes->currentItem());
    EXPECT_EQ(db().QueryString("select typename from task_types where typeid='" + id + "'"), "Новое значение");
    // Typing in the name field writes each change; the list row follows.
    w->ListViewTypes->closePersistentEditor(w->ListViewTypes->currentItem(), 0);
    w->EditTypeName->setFocus();
    w->EditTypeName->selectAll();
    // With everything selected, insert replaces the whole name. The apostrophe is deliberate: put
    // unescaped into the statement it would end the SQL literal early and the update would fail.
    w->EditTypeName->insert("Urgent's");
    EXPECT_EQ(db().QueryString("select typename from task_types where typeid='" + id + "'"), "Urgent's");
    EXPECT_EQ(w->ListViewTypes->currentItem()->text(0), "Urgent's");
    // A closed icon sets both; an open icon afterwards only itself; a number beyond the set does nothing.
    w->ComboBoxExTypeIconC->setCurrentIndex(5);
    // Qt sends activated only when a user picks an item, not on setCurrentIndex. The test
    // therefore sets the index first and then emits the signal that leads to the write.
    emit w->ComboBoxExTypeIconC->activated(5);
    EXPECT_EQ(db().QueryInt("select typeiconc from task_types where typeid='" + id + "'"), 5);
    EXPECT_EQ(db().QueryInt("select typeicono from task_types where typeid='" + id + "'"), 5);
    w->ComboBoxExTypeIconO->setCurrentIndex(7);
    emit w->ComboBoxExTypeIconO->activated(7);
    EXPECT_EQ(db().QueryInt("select typeiconc from task_types where typeid='" + id + "'"), 5);
    EXPECT_EQ(db().QueryInt("select typeicono from task_types where typeid='" + id + "'"), 7);
    // A typed number is taken when editing ends. Three past the item count names no icon, so the
    // stored 5 has to survive.
    w->ComboBoxExTypeIconC->setEditText(QString::number(w->ComboBoxExTypeIconC->count() + 3));
    w->ComboBoxExTypeIconCEndEdit();
    EXPECT_EQ(db().QueryInt("select typeiconc from task_types where typeid='" + id + "'"), 5);
    w->ComboBoxExTypeIconC->setEditText("3");
    w->ComboBoxExTypeIconCEndEdit();
    // Typing a closed icon acts like picking one: the open icon, set to 7 on its own before, is
    // overwritten with 3 as well.
    EXPECT_EQ(db().QueryInt("select typeicono from task_types where typeid='" + id + "'"), 3);
    // A new object type appears in the tree at once, as a leaf of every branch.
    select("0-2");
    w->MenuPRPAdd->trigger();
    const QString type = ItemData::data(w->ListViewTypes->currentItem());
    // The tree gains leaves for the new type while the user stands in it. The page must still be
    // on the catalog of object types afterwards, or the next command would act on another one.
    EXPECT_EQ(w->CatalogNodeKey, "0-2");
    EXPECT_NE(node("0-7:" + type), nullptr);
    EXPECT_NE(node("0-6:" + type), nullptr);
}

// One command over three rows with three outcomes: a seed entry and a referenced entry are refused
// with a message each, and the free one is marked as deleted. A refusal does not stop the rows
// after it.
TEST_F(CatalogsPageTest, DeleteRefusesSeedAndReferencedEntriesAndDeletesFreeOnes)
{
    select("0-4");
    w->MenuPRPAdd->trigger();
    w->MenuPRPAdd->trigger();
    // The two new entries are the last two rows. With the six seeded statuses n is 8, so row 6 is
    // the one a task will use and row 7 stays free.
    const int n = rowNames().size();
    const QString used = ItemData::data(w->ListViewTypes->topLevelItem(n - 2));
    const QString free = ItemData::data(w->ListViewTypes->topLevelItem(n - 1));
    // A task that is not deleted and carries this status is what makes the entry count as
    // referenced.
    db().ExecSQL("insert into task_tasks (objgr,tskid,tfid,tskpath,tskstatusid,tskdeleted) values "
                 "(0,'20261215000000000001','20020714175428900002','00001.','" + used + "',0)");
    TestEnv::resetBoxes();
    selectRows({0, n - 2, n - 1});
    w->MenuPRPDel->trigger();
    // The first box is the question, answered here without a queued reply in a way that lets the
    // deletion go on. Then come the seed entry and the referenced one; the free entry is deleted
    // without a box.
    EXPECT_EQ(shownTexts(), QStringList({"L1292", "Выполнение. L160", "Новое значение. L162"}));
    EXPECT_EQ(TestEnv::boxes().shown[1].caption, "L161");
    EXPECT_EQ(db().QueryInt("select typedeleted from task_types where typeid='" + free + "'"), 1);
    EXPECT_EQ(db().QueryInt("select typedeleted from task_types where typeid='" + used + "'"), 0);
    EXPECT_EQ(rowNames().size(), n - 1);
    EXPECT_EQ(w->ListViewTypes->currentItem(), w->ListViewTypes->topLevelItem(0)); // first selected row was 0
    // No on the question deletes nothing.
    TestEnv::resetBoxes();
    TestEnv::boxes().answers = {MsgDlg::No};
    selectRows({n - 2});
    w->MenuPRPDel->trigger();
    EXPECT_EQ(rowNames().size(), n - 1);
}

// An attribute type in use is handled differently from a status in use: instead of a refusal there
// is a second question, and on Yes the values stored under the type are marked as deleted together
// with it.
TEST_F(CatalogsPageTest, AttributeTypeInUseIsDeletedWithItsValuesOnYes)
{
    select("0-7");
    w->MenuPRPAdd->trigger();
    const QString attr = ItemData::data(w->ListViewTypes->currentItem());
    // The attribute value needs an object to belong to, so a task is inserted first and the value
    // then points to both the task and the new attribute type.
    db().ExecSQL("insert into task_tasks (objgr,tskid,tfid,tskpath,tskdeleted) values "
                 "(0,'20261215000000000001','20020714175428900002','00001.',0)");
    db().ExecSQL("insert into task_attributes (objgr,attrid,tskid,attrgroup,attrtypeid,attrdeleted) values "
                 "(0,'20261215000000000002','20261215000000000001',0,'" + attr + "',0)");
    TestEnv::resetBoxes();
    // Answers are used up in order: the first Yes goes to the general question, the second to the
    // one that names the entry in use.
    TestEnv::boxes().answers = {MsgDlg::Yes, MsgDlg::Yes};
    selectRows({rowNames().size() - 1});
    w->MenuPRPDel->trigger();
    ASSERT_EQ(shownTexts().size(), 2);
    EXPECT_EQ(shownTexts()[1], "Новое значение. L1352");
    EXPECT_EQ(db().QueryInt("select attrdeleted from task_attributes where attrid='20261215000000000002'"), 1);
    EXPECT_EQ(db().QueryInt("select typedeleted from task_types where typeid='" + attr + "'"), 1);
}

// Selected rows move as one block and keep their order among themselves. Selection and current
// item travel with the rows, so that pressing the command again moves the same block further.
TEST_F(CatalogsPageTest, UpAndDownMoveABlockAndKeepItSelected)
{
    select("0-4");
    selectRows({1, 2});
    // The list starts as Выполнение, Завершено, Отложено, Отменено. Moving rows 1 and 2 down lifts
    // Отменено from row 3 to row 1, and the block now occupies rows 2 and 3.
    w->MenuPRPDn->trigger();
    EXPECT_EQ(rowNames().mid(0, 4), QStringList({"Выполнение", "Отменено", "Завершено", "Отложено"}));
    EXPECT_TRUE(w->ListViewTypes->topLevelItem(2)->isSelected());
    EXPECT_TRUE(w->ListViewTypes->topLevelItem(3)->isSelected());
    EXPECT_EQ(w->ListViewTypes->currentItem()->text(0), "Завершено");
    // The block already touches the top, so Up has nowhere to move it and the first row stays
    // where it is.
    selectRows({0, 1});
    w->MenuPRPUp->trigger();
    EXPECT_EQ(rowNames()[0], "Выполнение");
}

TEST_F(CatalogsPageTest, ClipboardCopiesAcrossGroupsAndRefusesACutTypeIntoItself)
{
    // Copy three statuses of tasks into the statuses of contacts, twice.
    select("0-4");
    selectRows({0, 1, 2});
    w->MenuPRPCopy->trigger();
    // TypeClipboardMode is 0 for an empty clipboard, 1 after a cut and 2 after a copy. Paste is
    // enabled or not according to it.
    EXPECT_EQ(w->TypeClipboardMode, 2);
    select("1-4");
    EXPECT_TRUE(w->MenuPRPPaste->isEnabled());
    const int before = rowNames().size();
    // A copy stays in the clipboard after pasting, unlike a cut, so the second paste adds the same
    // three entries once more at the end of the list.
    w->MenuPRPPaste->trigger();
    w->MenuPRPPaste->trigger();
    EXPECT_EQ(rowNames().mid(before), QStringList({"Выполнение", "Завершено", "Отложено", "Выполнение", "Завершено",
                                                   "Отложено"}));
    // The pasted entries are unprotected rows of group 1. The condition typeprotected=0 keeps a
    // protected row of the same name out of the count, so exactly the two pastes are left.
    EXPECT_EQ(db().QueryInt("select count(*) from task_types where objgr=1 and typegroup=4 and typeprotected=0 and "
                            "typename='Выполнение'"),
              2);
    EXPECT_EQ(db().QueryInt("select typedeleted from task_types where typeid='" + kExec + "'"), 0);

    // Cutting a seed entry is refused and empties the clipboard.
    TestEnv::resetBoxes();
    select("0-4");
    selectRows({0});
    w->MenuPRPCut->trigger();
    EXPECT_EQ(shownTexts(), QStringList({"Выполнение. L279"}));
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L283");
    EXPECT_EQ(w->TypeClipboardMode, 0);

    // A new task type cut and pasted into its own attribute catalog is refused; into the common one it moves.
    select("0-2");
    w->MenuPRPAdd->trigger();
    const QString type = ItemData::data(w->ListViewTypes->currentItem());
    w->MenuPRPCut->trigger();
    // Fatal, because the paste checks below mean nothing unless the cut was accepted. A type just
    // added is no seed entry, so it can be cut.
    ASSERT_EQ(w->TypeClipboardMode, 1);
    TestEnv::resetBoxes();
    // This catalog belongs to the very type on the clipboard. Moving the type here would delete
    // the owner of the catalog it goes into, so the paste must be refused and the type left
    // undeleted.
    select("0-7:" + type);
    w->MenuPRPPaste->trigger();
    EXPECT_EQ(shownTexts(), QStringList({"L1480"}));
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L1481");
    EXPECT_EQ(w->TypeClipboardMode, 0);
    EXPECT_EQ(db().QueryInt("select typedeleted from task_types where typeid='" + type + "'"), 0);
    // The refusal also emptied the clipboard, so the type has to be selected and cut again before
    // it can go anywhere else.
    select("0-2");
    selectRows({rowNames().size() - 1});
    w->MenuPRPCut->trigger();
    select("0-7");
    w->MenuPRPPaste->trigger();
    // A move adds an entry to the target catalog and marks the source row as deleted. The table
    // therefore holds both, and the next lines look for the new one in catalog 7.
    EXPECT_EQ(db().QueryInt("select typedeleted from task_types where typeid='" + type + "'"), 1);
    EXPECT_EQ(rowNames().last(), "Новое значение");
    const QString moved = ItemData::data(w->ListViewTypes->currentItem());
    EXPECT_EQ(db().QueryInt("select typevaltype from task_types where typeid='" + moved + "' and typegroup=7"), 0);
    EXPECT_EQ(w->TypeClipboardMode, 0);
    EXPECT_FALSE(w->MenuPRPPaste->isEnabled());
    EXPECT_EQ(node("0-7:" + type), nullptr); // its leaves went with it

    // Entering the page again empties the clipboard.
    select("0-4");
    selectRows({0});
    w->MenuPRPCopy->trigger();
    w->btnSelectProperties->click();
    EXPECT_EQ(w->TypeClipboardMode, 0);
    EXPECT_FALSE(w->MenuPRPPaste->isEnabled());
}

// A resize lays the window out anew. It must not bring another page to the front or hide the tree
// panel of the page the user is on.
TEST_F(CatalogsPageTest, PageStaysShownAcrossAResize)
{
    select("1-4");
    w->FormResize();
    EXPECT_EQ(w->NotebookMain->currentWidget(), w->NotebookPageProperties);
    // isHidden asks about the widget's own hidden flag. isVisible would also be false whenever the
    // window itself is not on the screen, which would say nothing about the panel.
    EXPECT_FALSE(w->PanelPropertiesFolders->isHidden());
}

TEST_F(CatalogsPageTest, AttributeRowsShowTheirSettingsAndIndent)
{
    w->SetLangString(); // the six settings rows, as the start-up adds them
    ASSERT_EQ(w->lvTypeValuesList->topLevelItemCount(), 6);
    // Entry 0 names the kind of value and the formats follow, so format f is found at index f + 1.
    // For kind 2 with format 1 that is "Editable", the text expected below.
    w->ValTypeFormats[2] = QStringList({"List", "Fixed", "Editable"});
    w->ValTypeFormats[12] = QStringList({"Heading", "Level 0"});
    // The seeded attributes are taken out of the list first, so that rows 0 to 2 are exactly the
    // three inserted next.
    db().ExecSQL("update task_types set typedeleted=1 where objgr=0 and typegroup=7");
    db().ExecSQL("insert into task_types (objgr,typegroup,typeid,typename,typedeleted,typesortorder,typeexecpath,"
                 "typevaltype,typevalformat,typevalrowsrc) values "
                 "(0,7,'20261215000000000001','Head',0,0,NULL,12,2,NULL),"
                 "(0,7,'20261215000000000002','Pick',0,1,'|!|%s|!|',2,1,'\"a\";\"b\"'),"
                 "(0,7,'20261215000000000003','Next head',0,2,NULL,12,0,NULL)");
    select("0-7");
    // The indent is kept in the row's item data. A heading (kind 12) takes its format as the
    // level, and an ordinary row stands one deeper than the heading above it: format 2 gives 2,
    // the row below gets 3, and the next heading with format 0 goes back to 0.
    auto indent = [&](int r) { return w->ListViewTypes->topLevelItem(r)->data(0, Qt::UserRole + 3).toInt(); };
    EXPECT_EQ(indent(0), 2);
    EXPECT_EQ(indent(1), 3);
    EXPECT_EQ(indent(2), 0);
    w->SelectTypeListItem(1);
    // In the table |!| stands in for a double quote, so the stored |!|%s|!| must appear in the
    // field as %s between quotes.
    EXPECT_EQ(w->EditExecPath->text(), "\"%s\"");
    EXPECT_FALSE(w->EditExecPath->isHidden());
    EXPECT_EQ(w->lvTypeValuesList->topLevelItem(0)->text(0), "List");
    EXPECT_EQ(w->lvTypeValuesList->topLevelItem(1)->text(0), "Editable");
    EXPECT_EQ(w->lvTypeValuesList->topLevelItem(3)->text(0), "\"a\";\"b\"");
    select("0-3");
    EXPECT_TRUE(w->EditExecPath->isHidden());
}

namespace {
// Delivers one key press straight to the widget and returns after it is handled, so the result can
// be checked on the next line. The text is what a line edit inserts; keys such as Return and
// Escape need none.
void key(QWidget *w, int k, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}
} // namespace

// Walks one attribute through the settings list, whose rows are 0 the kind, 1 the format, 2 the
// rules, 3 the row source, 4 the default and 5 the error message. Each part starts from what the
// part before left stored, so the order matters.
TEST_F(CatalogsPageTest, ValueSettingsEditorWritesEachSettingAsThePartOfItsKind)
{
    w->SetLangString(); // the six settings rows, as the start-up adds them
    // Invented names make the labels predictable whatever language is loaded: kind 6 with format 0
    // must show as "Kind 6" and "F0".
    for (int k = 0; k < 13; ++k)
        w->ValTypeFormats[size_t(k)] = QStringList({QString("Kind %1").arg(k), "F0", "F1", "F2", "F3"});
    const QString id = "20261215000000000001";
    db().ExecSQL(SqlText::sql(u"insert into task_types (objgr,typegroup,typeid,typename,typedeleted,typesortorder,"
                              u"typevaltype,typevalformat,typevaldefaut,typevalerrmsg,typevalrowsrc) values "
                              u"(0,7,%1,'Pick',0,99,2,1,'a','E','\"a\";\"b\"')",
                              {id}));
    // Turns NULL into a visible mark, so that an emptied setting can be told from an empty string.
    // The column name goes in raw as part of the statement, while the id is passed as a value.
    auto column = [&](const char *c) {
        return db().QueryString(SqlText::sql(u"select ifnull(%1,'<null>') from task_types where typeid=%2",
                                             {SqlText::raw(c), id}));
    };
    select("0-7");
    w->SelectTypeListItem(rowOf("Pick"));
    QTreeWidget *settings = w->lvTypeValuesList;
    QComboBox *editor = w->cbTypeValues;
    // Opens the editor as activating a row does. The boxes are emptied first, so a message found
    // afterwards belongs to this opening.
    auto open = [&](int row) {
        TestEnv::resetBoxes();
        settings->setCurrentItem(settings->topLevelItem(row));
        emit settings->itemActivated(settings->topLevelItem(row), 0);
    };
    auto items = [&] {
        QStringList out;
        for (int i = 0; i < editor->count(); ++i)
            out << editor->itemText(i);
        return out;
    };
    // The default: the items of the row source offered; Enter writes the typed text.
    open(4);
    ASSERT_FALSE(editor->isHidden());
    EXPECT_TRUE(editor->isEditable());
    EXPECT_EQ(items(), QStringList({"a", "b"}));
    EXPECT_EQ(editor->currentText(), "a");
    // Both kinds of quotes are used because the text passes through SQL, where the apostrophe
    // matters, and sits beside a row source in which double quotes delimit the items.
    editor->setEditText("it's \"b\"");
    key(editor->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(column("typevaldefaut"), "it's \"b\"");
    EXPECT_EQ(settings->topLevelItem(4)->text(0), "it's \"b\"");
    // Escape discards what was typed.
    open(5);
    editor->setEditText("typed");
    key(editor->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(column("typevalerrmsg"), "E");
    // A malformed item list is said, and the items before the fault are offered.
    w->ListViewTypes->currentItem()->setText(7, "\"a\";b\"");
    open(4);
    EXPECT_EQ(TestEnv::boxes().shown.size(), 1u);
    EXPECT_EQ(TestEnv::boxes().shown.value(0).text, "L1223");
    EXPECT_EQ(items(), QStringList({"a"}));
    key(editor->lineEdit(), Qt::Key_Escape);

    // A new kind keeps the error message and empties the settings made for the old one.
    open(0);
    EXPECT_FALSE(editor->isEditable());
    ASSERT_EQ(editor->count(), 13);
    // The thirteen kinds are listed in the order of their numbers, so the index is the stored
    // value itself: 2 now, 6 after the choice.
    EXPECT_EQ(editor->currentIndex(), 2);
    emit editor->activated(6);
    editor->setCurrentIndex(6);
    // The choice takes effect when the list closes. The format goes back to 0, while default and
    // row source become NULL because they were made for the old kind; the error message suits
    // whichever kind is set.
    w->cbTypeValuesCloseUp();
    EXPECT_EQ(column("typevaltype"), "6");
    EXPECT_EQ(column("typevalformat"), "0");
    EXPECT_EQ(column("typevaldefaut"), "<null>");
    EXPECT_EQ(column("typevalrowsrc"), "<null>");
    EXPECT_EQ(column("typevalerrmsg"), "E");
    EXPECT_EQ(settings->topLevelItem(0)->text(0), "Kind 6");
    EXPECT_EQ(settings->topLevelItem(1)->text(0), "F0");
    EXPECT_EQ(settings->topLevelItem(3)->text(0), "");
    EXPECT_EQ(w->ListViewTypes->currentItem()->text(4), "6");
    // Rules of a date open only with format 3; the default suggests Now().
    open(2);
    EXPECT_EQ(TestEnv::boxes().shown.value(0).text, "L1222");
    EXPECT_EQ(TestEnv::boxes().shown.value(0).caption, "L1218");
    EXPECT_TRUE(editor->isHidden());
    open(4);
    EXPECT_EQ(items(), QStringList({"Now()"}));
    key(editor->lineEdit(), Qt::Key_Escape);

    // A reference picks its folder in the tree; the row source holds group, id and display path.
    ShellFixture::addFolder(db(), 1, "20261215000000000009", "00001.00002.00009.");
    db().ExecSQL("update task_folders set tfname='Clients' where tfid='20261215000000000009'");
    db().ExecSQL(SqlText::sql(u"update task_types set typevaltype=10, typevalformat=0 where typeid=%1", {id}));
    // The table was changed behind the page's back. The node is already current, so choosing it
    // again would signal no change; calling the handler directly reloads the list, after which the
    // row has to be selected anew.
    w->TreeViewPropertiesChange(node("0-7")); // F5: read again
    w->SelectTypeListItem(rowOf("Pick"));
    open(3);
    QTreeWidget *picker = w->tvTypeValues;
    ASSERT_FALSE(picker->isHidden());
    QTreeWidgetItem *clients = nullptr;
    for (QTreeWidgetItemIterator it(picker); *it; ++it)
        if (ItemData::data(*it) == "120261215000000000009")
            clients = *it;
    ASSERT_NE(clients, nullptr);
    ASSERT_NE(clients->parent(), nullptr);
    EXPECT_EQ(clients->parent()->parent(), nullptr); // under the ordinary root of contacts
    picker->setCurrentItem(clients);
    emit picker->itemDoubleClicked(clients, 0);
    EXPECT_TRUE(picker->isHidden());
    const QString path = clients->parent()->text(0) + " / Clients";
    // The path is stored behind the key without a separator. Reading it back works because the key
    // has a fixed length of 21 characters, and the settings row then shows the path alone.
    EXPECT_EQ(column("typevalrowsrc"), "120261215000000000009" + path);
    EXPECT_EQ(settings->topLevelItem(3)->text(0), path);

    // A folder whose path passes the row source's column: refused as a typed row source is, nothing stored, and
    // the page keeps what is stored.
    ShellFixture::addFolder(db(), 1, "20261215000000000010", "00001.00002.00010.");
    // The name alone takes 65,520 bytes. With the 21 of the key and the 3 of " / " that makes at
    // least 65,544, beyond the 65,535 a TEXT column holds, before the root's name is even counted.
    db().ExecSQL(SqlText::sql(u"update task_folders set tfname=%1 where tfid='20261215000000000010'",
                              {QString(65520, u'c')}));
    w->TreeViewPropertiesChange(node("0-7"));
    w->SelectTypeListItem(rowOf("Pick"));
    open(3);
    QTreeWidgetItem *wide = nullptr;
    for (QTreeWidgetItemIterator it(picker); *it; ++it)
        if (ItemData::data(*it) == "120261215000000000010")
            wide = *it;
    ASSERT_NE(wide, nullptr);
    // Emptied after the editor has opened, so the check below sees just what picking the folder
    // brings up.
    TestEnv::resetBoxes();
    picker->setCurrentItem(wide);
    emit picker->itemDoubleClicked(wide, 0);
    EXPECT_EQ(shownTexts(), QStringList{"L2787"});
    EXPECT_EQ(TestEnv::boxes().shown.value(0).caption, "L1218");
    EXPECT_EQ(column("typevalrowsrc"), "120261215000000000009" + path);
    EXPECT_EQ(settings->topLevelItem(3)->text(0), path);
    TestEnv::resetBoxes();

    // The command line is stored with markers and shown with quotes.
    w->EditExecPath->setFocus();
    w->EditExecPath->clear();
    // The characters come as key presses, one at a time, so the field's own editing is exercised.
    // The quote is stored as |!| and the percent sign as it is.
    key(w->EditExecPath, Qt::Key_QuoteDbl, "\"");
    key(w->EditExecPath, Qt::Key_Percent, "%");
    EXPECT_EQ(column("typeexecpath"), "|!|%");
    w->TreeViewPropertiesChange(node("0-7"));
    w->SelectTypeListItem(rowOf("Pick"));
    EXPECT_EQ(w->EditExecPath->text(), "\"%");
    EXPECT_EQ(column("typeexecpath"), "|!|%"); // showing an entry writes nothing
}

namespace {
// Adds the folder of layout files to the open catalogs page. The files lie on disk under the
// program folder, outside the test database, so they have to be removed before and after every
// test.
class TabLayoutTest : public CatalogsPageTest {
protected:
    void SetUp() override
    {
        CatalogsPageTest::SetUp();
        // Clears what an interrupted run may have left, since a leftover file would give a type a
        // layout the test did not make. The folder for group 0 is then created, because writing a
        // layout fails without it.
        QDir(ProgramDir::file("types")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(ProgramDir::file("types/0")));
        w->FormCreate();
        // Comes last, so that a box raised while FormCreate runs is not counted as one of the
        // test's own.
        TestEnv::resetBoxes();
    }
    void TearDown() override
    {
        QDir(ProgramDir::file("types")).removeRecursively();
        // The dialog responder stays installed until it is reset and would otherwise answer the
        // dialogs of the next test.
        TestEnv::resetDialogs();
    }
    // Runs the command on the task type with the dialog answered by edit.
    void setUpType(const QString &typeId, std::function<int(TFormSetupTypeProperties *)> edit)
    {
        select("0-2");
        // The row is found by type id, as its position depends on the sort order. An unknown id
        // gives a null item and so index -1.
        w->SelectTypeListItem(w->ListViewTypes->indexOfTopLevelItem(
            [&]() -> QTreeWidgetItem * {
                for (int i = 0; i < w->ListViewTypes->topLevelItemCount(); ++i)
                    if (ItemData::data(w->ListViewTypes->topLevelItem(i)) == typeId)
                        return w->ListViewTypes->topLevelItem(i);
                return nullptr;
            }()));
        // The edit function is captured by value because the responder outlives this call. Its
        // return value becomes the dialog's result, and a dialog with another name is turned down,
        // which also keeps the cast below from meeting a foreign class.
        MsgDlg::setDialogResponder([edit](QDialog *d) {
            if (d->objectName() != "FormSetupTypeProperties")
                return int(QDialog::Rejected);
            return edit(static_cast<TFormSetupTypeProperties *>(d));
        });
        ASSERT_TRUE(w->MenuTypeProperties->isVisible());
        ASSERT_TRUE(w->MenuTypeProperties->isEnabled());
        // The dialog opens and is answered within this call, so on return the layout has been
        // accepted or cancelled.
        w->MenuTypeProperties->trigger();
    }
    // Numbers of the card tabs now visible, as strings in rising order, so that one comparison
    // covers both the tabs that must show and those that must not.
    QStringList visiblePages()
    {
        QStringList out;
        for (int n = 0; n < kCardTabs; ++n)
            if (w->PageControl1->isPageVisible(n))
                out << QString::number(n);
        return out;
    }
};
// Column 1 of a row holds the tab's number. The dialog leaves some tabs out, so row and tab
// numbers differ; null means that the tab is not offered.
QTreeWidgetItem *tabRow(TFormSetupTypeProperties *d, int tab)
{
    for (int i = 0; i < d->lvTabs->topLevelItemCount(); ++i)
        if (d->lvTabs->topLevelItem(i)->text(1).toInt() == tab)
            return d->lvTabs->topLevelItem(i);
    return nullptr;
}
} // namespace

TEST_F(TabLayoutTest, DialogWritesTheTypeFileAndTheCardShowsItForObjectsOfThatType)
{
    w->CardTabFlags[0].fill(true);
    // The group's flag and the type's layout are kept apart: the flag set here must come back into
    // force at the end, when a type without a file is applied.
    w->CardTabFlags[0][ctAlarms] = false; // hidden group-wide, shown by the type
    setUpType(kTaskType, [](TFormSetupTypeProperties *d) {
        EXPECT_FALSE(d->GroupBox2->isHidden());
        // Tasks: all tabs but 3, 5 and 6, less those the program never shows for tasks (performers, mail, ...).
        EXPECT_EQ(d->lvTabs->topLevelItemCount(), 11);
        EXPECT_EQ(tabRow(d, 3), nullptr);
        EXPECT_EQ(tabRow(d, ctPerformers), nullptr);
        EXPECT_EQ(d->cbTabs->currentIndex(), 0); // no file: the first shown tab
        // Unticking every row also empties the box of default tabs, which offers ticked tabs only.
        // The ticks that follow then build the layout from nothing.
        for (int i = 0; i < d->lvTabs->topLevelItemCount(); ++i)
            d->lvTabs->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(d->cbTabs->count(), 0);
        tabRow(d, 2)->setCheckState(0, Qt::Checked);
        tabRow(d, 17)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(tabRow(d, 4)->flags() & Qt::ItemIsEditable, Qt::NoItemFlags); // unticked: no rename
        tabRow(d, 2)->setText(0, "My notes");
        EXPECT_EQ(d->cbTabs->count(), 2);
        d->cbTabs->setCurrentIndex(0);
        // The box numbers tabs from 1, so tab 2 appears as "3.".
        EXPECT_EQ(d->cbTabs->currentText(), "3. My notes");
        // Ticking another keeps the chosen default.
        tabRow(d, 10)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(d->cbTabs->currentText(), "3. My notes");
        return int(QDialog::Accepted);
    });
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(ProgramDir::file(TypeTabLayout::relativePath(0, kTaskType)), lines));
    // Line n of the file describes tab n: 1 or 0 for shown or hidden, a space, then the caption.
    // Tab 3, which the dialog does not offer, still gets its line with the group's caption, so the
    // positions stay aligned.
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[2], "1 &My notes");
    EXPECT_EQ(lines[3], "0 " + w->CardTabCaptions[0][3]);
    EXPECT_EQ(lines[0], "0 " + w->CardTabCaptions[0][0]);

    // The card of the tasks module: the type's layout once, the group's again for a type without file.
    w->btnSelectTask->click();
    // Puts the card on a page the type hides, so that landing on page 2 can come only from the
    // layout's default.
    w->PageControl1->setActivePage(0);
    w->LastCardPage[0] = 0;
    w->ApplyTypeTabLayout(0, kTaskType);
    EXPECT_EQ(visiblePages(), QStringList({"2", "10", "17"}));
    EXPECT_EQ(w->PageControl1->activePage(), 2);
    EXPECT_EQ(w->PageControl1->pageText(2), "My notes");
    w->PageControl1->setActivePage(10);
    w->ApplyTypeTabLayout(0, kTaskType); // the same type again: nothing changes
    // Page 10 was chosen after the layout was applied. Applying the same type again must not throw
    // the user back to the default page.
    EXPECT_EQ(w->PageControl1->activePage(), 10);
    // The page remembered for the group. A type without a file has no default of its own, so the
    // card returns to this one together with the group's captions and flags.
    w->LastCardPage[0] = 8;
    w->ApplyTypeTabLayout(0, kProjectType);
    EXPECT_FALSE(w->PageControl1->isPageVisible(ctAlarms));
    EXPECT_TRUE(w->PageControl1->isPageVisible(0));
    EXPECT_EQ(w->PageControl1->pageText(2), w->CardTabCaptions[0][2]);
    EXPECT_EQ(w->PageControl1->activePage(), 8);
    EXPECT_TRUE(w->CardTabsDefault);
    // A module switch empties the type in force: the same type applies again.
    w->btnSelectTask->click();
    w->ApplyTypeTabLayout(0, kProjectType);
    EXPECT_TRUE(w->PageControl1->isPageVisible(0));
    w->ApplyTypeTabLayout(0, kTaskType);
    EXPECT_EQ(visiblePages(), QStringList({"2", "10", "17"}));

    // Reopened, the dialog reads the file; an unticked default names none.
    w->btnSelectProperties->click();
    setUpType(kTaskType, [](TFormSetupTypeProperties *d) {
        EXPECT_EQ(d->cbTabs->currentText(), "3. My notes");
        EXPECT_EQ(tabRow(d, 17)->checkState(0), Qt::Checked);
        EXPECT_EQ(tabRow(d, 0)->checkState(0), Qt::Unchecked);
        tabRow(d, 2)->setCheckState(0, Qt::Unchecked);
        // Unticking the tab that was the default leaves no choice at all instead of sliding to a
        // neighbour.
        EXPECT_EQ(d->cbTabs->currentIndex(), -1);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(Win1251::readLines(ProgramDir::file(TypeTabLayout::relativePath(0, kTaskType)), lines));
    // The renamed caption is kept for a hidden tab, so ticking it again later brings the name
    // back; only the flag and the ampersand differ from the line written before.
    EXPECT_EQ(lines[2], "0 My notes");
    // Cancel writes nothing.
    setUpType(kTaskType, [](TFormSetupTypeProperties *d) {
        tabRow(d, 0)->setCheckState(0, Qt::Checked);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(Win1251::readLines(ProgramDir::file(TypeTabLayout::relativePath(0, kTaskType)), lines));
    EXPECT_TRUE(lines[0].startsWith("0 "));
}

TEST_F(TabLayoutTest, LayoutThatCannotBeWrittenStaysInForceAndIsSaid)
{
    // Without the folder the file cannot be created, which gives a write failure that behaves the
    // same on every system.
    QDir(ProgramDir::file("types")).removeRecursively(); // the folder of the group is missing
    setUpType(kProjectType, [](TFormSetupTypeProperties *d) {
        for (int i = 0; i < d->lvTabs->topLevelItemCount(); ++i)
            d->lvTabs->topLevelItem(i)->setCheckState(0, d->lvTabs->topLevelItem(i)->text(1) == "9" ? Qt::Checked
                                                                                                  : Qt::Unchecked);
        d->cbTabs->setCurrentIndex(0);
        return int(QDialog::Accepted);
    });
    // Nothing reached the disk, so whatever the card and the reopened dialog show below can come
    // only from the layout held in memory.
    EXPECT_FALSE(QFile::exists(ProgramDir::file(TypeTabLayout::relativePath(0, kProjectType))));
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1u);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L1601");
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L1602");
    // The card shows it, and the dialog starts from it.
    w->btnSelectTask->click();
    w->ApplyTypeTabLayout(0, kProjectType);
    EXPECT_EQ(visiblePages(), QStringList({"9"}));
    w->btnSelectProperties->click();
    setUpType(kProjectType, [](TFormSetupTypeProperties *d) {
        // Tab 9 is shown with the number 10, since the box counts from 1.
        EXPECT_EQ(d->cbTabs->currentText().left(3), "10.");
        return int(QDialog::Rejected);
    });

    // Only the administrator sets layouts up, whatever the menu shows.
    w->CurrentUID = 3;
    w->TreeViewPropertiesChange(node("0-2"));
    EXPECT_FALSE(w->MenuTypeProperties->isEnabled());
    TestEnv::resetBoxes();
    // Called directly, past the disabled menu item, to show that the handler checks the user
    // itself and answers with its own message.
    w->tbTypePropertiesClick();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1u);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L163");
}

// The ticks of a link-tab menu become a piece of SQL that is appended to a query. No tick means
// all types and gives an empty string, so the query stays unrestricted.
TEST_F(CatalogsPageTest, LinkTabFilterGivesTheConditionOfItsTickedTypes)
{
    w->btnSelectTask->click();
    EXPECT_EQ(w->LinkTypeFilterCondition(1), "");
    w->CurrentTskID = "20261215000000000042"; // the filter menus act only with an object shown
    QMenu *tasks = w->PopupMenuTypeFilters[0];
    // The id list has no entry for "all types", which is action 0 of the menu. Action i therefore
    // belongs to id i - 1, and action 2 picks kProjectType.
    ASSERT_EQ(w->TypeFilterIDLists[0], QStringList({kTaskType, kProjectType}));
    tasks->actions()[2]->trigger();
    EXPECT_EQ(w->LinkTypeFilterCondition(1), " and (tsktypeid='" + kProjectType + "')");
    tasks->actions()[1]->trigger();
    // The types are joined with "or" in menu order, although the project was ticked first. The
    // second argument names the column, for queries that use a table alias.
    EXPECT_EQ(w->LinkTypeFilterCondition(1, "ttsk.tsktypeid"),
              " and (ttsk.tsktypeid='" + kTaskType + "' or ttsk.tsktypeid='" + kProjectType + "')");
    EXPECT_EQ(w->LinkTypeFilterCondition(6), ""); // the history tab of tasks has its own filter
    // A disabled filter button switches the condition off without losing the ticks.
    w->tbTypeFilters[0]->setEnabled(false);
    EXPECT_EQ(w->LinkTypeFilterCondition(1), "");
    w->tbTypeFilters[0]->setEnabled(true);
    w->tbTypeFilters[0]->trigger(); // the button's body: all types
    EXPECT_EQ(w->LinkTypeFilterCondition(1), "");
    EXPECT_EQ(w->LinkTypeFilterCondition(0), "");
}

TEST_F(CatalogsPageTest, LinkTabFilterClickWithoutAnObjectChangesNothing)
{
    w->btnSelectTask->click();
    w->CurrentTskID = "20261215000000000042";
    QMenu *tasks = w->PopupMenuTypeFilters[0];
    ASSERT_EQ(tasks->actions().size(), 3);
    tasks->actions()[2]->trigger();
    const QString condition = " and (tsktypeid='" + kProjectType + "')";
    ASSERT_EQ(w->LinkTypeFilterCondition(1), condition);
    const QString hint = w->tbTypeFilters[0]->toolTip();
    // Taken while the filter is in force; the loop below must leave the stored lines and the hint
    // exactly like this.
    const QStringList lines = w->TypeFilterLines;

    w->CurrentTskID.clear();
    // The three clicks try different changes: tick a second type, untick the first, and clear the
    // filter. None may get through without an object.
    for (int i : {1, 2, 0}) {
        tasks->actions()[i]->trigger();
        EXPECT_EQ(w->LinkTypeFilterCondition(1), condition) << "entry " << i;
    }
    // A checkable action flips its tick before it reports the click, so ignoring the click is not
    // enough: the menu has to be set back to the filter that really applies.
    EXPECT_FALSE(tasks->actions()[0]->isChecked());
    EXPECT_FALSE(tasks->actions()[1]->isChecked());
    EXPECT_TRUE(tasks->actions()[2]->isChecked());
    EXPECT_EQ(w->tbTypeFilters[0]->toolTip(), hint);
    EXPECT_EQ(w->TypeFilterLines, lines);
}

namespace {
// Works on the lists a module switch builds, with no page opened beforehand. The chosen filters
// live in a file in the program folder, so it is removed around each test.
class TypeListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        // Removed before LoadTFSFile reads it, so the window starts without a stored filter.
        QFile::remove(ProgramDir::file(TypeFilterFile::fileName()));
        w = newWindow(ShellFixture::schemaSession());
        w->LoadTFSFile();
    }
    void TearDown() override { QFile::remove(ProgramDir::file(TypeFilterFile::fileName())); }
    std::unique_ptr<TFormMain> w;
};
QStringList captions(const QMenu *m)
{
    QStringList out;
    for (const QAction *a : m->actions())
        out << a->text();
    return out;
}
} // namespace

TEST_F(TypeListsTest, ModuleSwitchFillsCombosMenusAndTables)
{
    w->btnSelectTask->click();
    ASSERT_EQ(w->cbeTskType->count(), 2);
    EXPECT_EQ(w->cbeTskType->itemData(0).toString(), kTaskType);
    EXPECT_EQ(w->cbeTskType->itemData(0, ItemData::ImageIndexRole).isValid(), true);
    EXPECT_EQ(captions(w->PopupMenuTypeFilter), QStringList({"L954", "Задача", "Проект"}));
    // An action's data is its position in its own menu. The filter menu starts with the entry for
    // all types, so the project has 2 there but 1 in the menu for adding an object.
    EXPECT_EQ(w->PopupMenuTypeFilter->actions()[2]->data().toInt(), 2);
    EXPECT_EQ(w->dxBarPopupMenuSubAddObject->actions()[1]->data().toInt(), 1);
    EXPECT_EQ(captions(w->MenuTskTypeChangeWSO), QStringList({"Задача", "Проект"}));
    EXPECT_EQ(w->cbeTskStatus->count(), 6);
    EXPECT_EQ(w->MenuTskStatusChange->actions().size(), 6);
    // The fourth status has a shortcut and the fifth none. The menu without a shown object repeats
    // the statuses but leaves the shortcuts off, so that no key is bound twice.
    EXPECT_FALSE(w->MenuTskStatusChange->actions()[3]->shortcut().isEmpty());
    EXPECT_TRUE(w->MenuTskStatusChange->actions()[4]->shortcut().isEmpty());
    EXPECT_TRUE(w->MenuTskStatusChangeWSO->actions()[0]->shortcut().isEmpty());
    EXPECT_EQ(w->cbeTskResult->count(), 102);
    int priorities = 0;
    // Adds 1 for each slot that holds an id, so the filled slots are counted against the entries
    // of the combo box.
    for (const QString &id : w->PriorityIDs)
        priorities += !id.isEmpty();
    EXPECT_EQ(priorities, w->cbeTskPriority->count());
    // The extra 1 is the entry for all types at the head of the menu.
    EXPECT_EQ(captions(w->PopupMenuTypeFilters[1]).size(), 1 + w->Session->QueryInt(
        "select count(*) from task_types where objgr=1 and typegroup=2 and typedeleted=0"));
    EXPECT_EQ(w->TypeFilterIDLists[1].size(), captions(w->PopupMenuTypeFilters[1]).size() - 1);
    // A disabled hot-key slot gives its status no shortcut.
    w->HotKeyEnabled[16] = 0;
    w->btnSelectContacts->click();
    w->btnSelectTask->click();
    EXPECT_TRUE(w->MenuTskStatusChange->actions()[0]->shortcut().isEmpty());
    // The next actions of the current type and the attribute combos of the object's type.
    w->Session->ExecSQL(SqlText::sql(u"insert into task_types (objgr,typegroup,typeid,typename,typedeleted,"
                                     u"typesortorder,pottypeid) values (0,6,'20261215000000000001','Call',0,9,%1),"
                                     u"(0,7,'20261215000000000002','Bound',0,9,%1)",
                                     {kProjectType}));
    w->CurrentTskTypeID = kTaskType;
    // With false only the actions of the current type are read, and the task type has none of its
    // own. With true the project's action is found too. The id ends in a comma and the quoted name
    // in |||, even when there is just one.
    w->LoadTskNextactionTypes(false);
    EXPECT_EQ(w->TypeNextActionIDs, "");
    w->LoadTskNextactionTypes(true);
    EXPECT_EQ(w->TypeNextActionIDs, "20261215000000000001,");
    EXPECT_EQ(w->TypeNextActionNames, "'Call'|||");
    w->CurrentTskTypeID = kProjectType;
    w->LoadTskAttributesTypes();
    ASSERT_GE(w->cbeTskAttributes->count(), 1);
    EXPECT_EQ(w->cbeTskAttributes->itemText(0), "Bound");
    // Without a type there is nothing to bind attributes to, so the box is emptied instead of
    // keeping the previous type's entries.
    w->CurrentTskTypeID.clear();
    w->LoadTskAttributesTypes();
    EXPECT_EQ(w->cbeTskAttributes->count(), 0);
}

TEST_F(TypeListsTest, ChosenTypeFilterIsStoredAndReadBackByANewStart)
{
    w->btnSelectTask->click();
    QAction *project = w->PopupMenuTypeFilter->actions()[2];
    project->trigger();
    EXPECT_TRUE(w->ToolButtonTskTypeFilter->isChecked());
    EXPECT_EQ(w->ToolButtonTskTypeFilter->toolTip(), "L953 Проект");
    EXPECT_FALSE(w->PopupMenuTypeFilter->actions()[0]->isChecked());
    EXPECT_EQ(w->TypeFilterLines[0], "," + kProjectType);
    w->PopupMenuTypeFilter->actions()[1]->trigger();
    EXPECT_EQ(w->TypeFilterLines[0], "," + kTaskType + "," + kProjectType);
    EXPECT_EQ(w->ToolButtonTskTypeFilter->toolTip(), "L953 Задача, Проект");
    w->PopupMenuTypeFilter->actions()[1]->trigger(); // ticked off again
    // The object list reads the menu: only the project type.
    EXPECT_TRUE(w->BuildTskListSQL(QString(), false, false, QString()).contains(kProjectType) ||
                w->CurrentTFID.isEmpty());

    // The first window is still open, so the second can read the choice only if it was stored at
    // the click and not on closing.
    auto again = newWindow(ShellFixture::schemaSession());
    again->LoadTFSFile();
    EXPECT_EQ(again->TypeFilterLines[0], "," + kProjectType);
    // The stored lines are turned into ticks when the module opens and its menu is built; before
    // that only TypeFilterLines knows the filter.
    again->btnSelectTask->click();
    EXPECT_TRUE(again->PopupMenuTypeFilter->actions()[2]->isChecked());
    EXPECT_FALSE(again->PopupMenuTypeFilter->actions()[1]->isChecked());
    EXPECT_FALSE(again->PopupMenuTypeFilter->actions()[0]->isChecked());
    EXPECT_EQ(again->ToolButtonTskTypeFilter->toolTip(), "L953 Проект");
    // The button's body clears the filter.
    again->ToolButtonTskTypeFilter->trigger();
    EXPECT_EQ(again->TypeFilterLines[0], "");
    EXPECT_TRUE(again->PopupMenuTypeFilter->actions()[0]->isChecked());
    EXPECT_FALSE(again->ToolButtonTskTypeFilter->isChecked());
    EXPECT_EQ(again->ToolButtonTskTypeFilter->toolTip(), "L953 L954");
    // Link-tab filters do nothing without a current object.
    again->PopupMenuTypeFilters[0]->actions()[1]->trigger();
    EXPECT_EQ(again->TypeFilterLines[1], "");
}

TEST_F(TypeListsTest, StatusListsAndProgressValues)
{
    w->btnSelectAlarms->click();
    // The status lists of the five object groups are filled together, although only one section
    // was opened.
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(w->StatusLists[size_t(g)].size(),
                  w->Session->QueryInt(QString("select count(*) from task_types where objgr=%1 and typegroup=4 and "
                                               "typedeleted=0").arg(g)));
    w->LoadProgressValues();
    // The index is the progress in percent, so 0 and 100 are the two ends of the table, each
    // leading to the id of its result entry.
    EXPECT_EQ(w->ProgressResultIDs[100], "20020707232351760002");
    EXPECT_EQ(w->ProgressResultIDs[0], "20020707232340300001");
}

// Pictures of the page in both languages for scripts/shots.sh, for a person to look at; not a test.
TEST(CatalogsPagePictures, DISABLED_BothLanguages)
{
    const QString dir = qEnvironmentVariable("VANTREL_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VANTREL_SHOT_DIR not set";
    for (int lang : {0, 1}) {
        const QString name = lang == 1 ? "vantrel.eng" : "vantrel.rus";
        // QFile::copy does not overwrite an existing file, so an older copy has to go first.
        QFile::remove(ProgramDir::file(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_BIN_DIR "/") + name, ProgramDir::file(name)));
        auto w = newWindow(ShellFixture::schemaSession());
        // The language is chosen before its file is loaded, and the file before SetLangString puts
        // the texts on the controls; in another order the picture would show the wrong captions.
        w->SystemLangID = lang;
        w->LoadLangFile();
        w->SetLangString();
        w->PrepareStartControls();
        w->resize(1280, 860);
        w->show();
        w->btnSelectProperties->click();
        w->TreeViewProperties->setCurrentItem(w->FindPropertiesNode("0-4"));
        w->grab().save(dir + QString("/catalogs-%1-statuses.png").arg(lang == 1 ? "en" : "ru"));
        w->TreeViewProperties->setCurrentItem(w->FindPropertiesNode("1-9"));
        w->grab().save(dir + QString("/catalogs-%1-attributes.png").arg(lang == 1 ? "en" : "ru"));
        const QString tag = lang == 1 ? "en" : "ru";
        QTreeWidget *settings = w->lvTypeValuesList;
        settings->setCurrentItem(settings->topLevelItem(0));
        emit settings->itemActivated(settings->topLevelItem(0), 0);
        w->grab().save(dir + QString("/catalogs-%1-value-editor.png").arg(tag));
        // 27 is the Escape key: it closes the value editor, so it does not stay open over the next
        // catalog.
        w->cbTypeValuesKeyDown(27);
        w->TreeViewProperties->setCurrentItem(w->FindPropertiesNode("0-2"));
        // Takes the picture while the dialog is open, then cancels it so that no layout is
        // written.
        MsgDlg::setDialogResponder([&](QDialog *d) {
            d->adjustSize();
            d->grab().save(dir + QString("/catalogs-%1-tab-layout.png").arg(tag));
            return int(QDialog::Rejected);
        });
        w->MenuTypeProperties->trigger();
        // The responder refers to the tag of this pass by reference and must be gone before the
        // pass ends.
        TestEnv::resetDialogs();
    }
}

// Every writer of the catalogs page at its column's limit and one character or byte over it, in Latin and
// Cyrillic: a text that fits is stored whole; one over is refused with the limit, the column keeps the text
// before and the editor shows it again.
TEST_F(CatalogsPageTest, ATextLongerThanItsColumnIsRefusedAndNothingIsStored)
{
    w->SetLangString();
    const QString id = "20261215000000000001";
    db().ExecSQL(SqlText::sql(u"insert into task_types (objgr,typegroup,typeid,typename,typedeleted,typesortorder,"
                              u"typevaltype,typevalformat,typevaldefaut,typevalerrmsg,typevalrowsrc) values "
                              u"(0,7,%1,'Pick',0,99,2,0,'a','E','\"a\"')",
                              {id}));
    // A value here is compared for exact equality, so unlike the editor test no mark for NULL is
    // needed.
    auto column = [&](const char *c) {
        return db().QueryString(SqlText::sql(u"select %1 from task_types where typeid=%2", {SqlText::raw(c), id}));
    };
    // Looks the row up by id on each use, because its name is one of the texts under test and
    // reloading the list replaces its items.
    auto entry = [&]() -> QTreeWidgetItem * {
        for (int i = 0; i < w->ListViewTypes->topLevelItemCount(); ++i)
            if (ItemData::data(w->ListViewTypes->topLevelItem(i)) == id)
                return w->ListViewTypes->topLevelItem(i);
        return nullptr;
    };
    // Reloads the catalog and selects the entry again, so each text starts from what is stored and
    // not from what an editor still shows.
    auto choose = [&] {
        w->TreeViewPropertiesChange(node("0-7"));
        ASSERT_NE(entry(), nullptr);
        w->SelectTypeListItem(w->ListViewTypes->indexOfTopLevelItem(entry()));
    };
    select("0-7");
    choose();
    // One way of writing a column: edit enters a text as the user would, and shown reads back what
    // that same editor displays. The name appears twice in the table below, once through its field
    // and once through the list row.
    struct Case {
        const char *column;
        bool text; // a TEXT column (65,535 bytes), else varchar(255)
        std::function<void(const QString &)> edit;
        std::function<QString()> shown;
    };
    const Case cases[] = {
        {"typename", false,
         [&](const QString &t) {
             w->EditTypeName->setText(t);
             // setText does not send textEdited, since Qt reserves that signal for the user's
             // typing, so the test sends it by hand.
             emit w->EditTypeName->textEdited(t);
         },
         [&] { return w->EditTypeName->text(); }},
        {"typename", false, [&](const QString &t) { entry()->setText(0, t); }, [&] { return entry()->text(0); }},
        {"typeexecpath", false,
         [&](const QString &t) {
             w->EditExecPath->setText(t);
             emit w->EditExecPath->textEdited(t);
         },
         [&] { return w->EditExecPath->text(); }},
        {"typevaldefaut", true,
         [&](const QString &t) {
             QTreeWidget *settings = w->lvTypeValuesList;
             settings->setCurrentItem(settings->topLevelItem(4));
             emit settings->itemActivated(settings->topLevelItem(4), 0);
             w->cbTypeValues->setEditText(t);
             key(w->cbTypeValues->lineEdit(), Qt::Key_Return);
         },
         [&] { return w->lvTypeValuesList->topLevelItem(4)->text(0); }},
    };
    // One character but two bytes in UTF-8, which is what separates a limit in characters from one
    // in bytes.
    const QChar zhe(0x0436);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // At the limit, then one over: varchar(255) counts characters, TEXT bytes (a Cyrillic letter is two).
        const std::pair<QString, QString> texts[] = {
            c.text ? std::pair{QString(65535, u'a'), QString(65536, u'a')} : std::pair{QString(255, u'a'), QString(256, u'a')},
            c.text ? std::pair{QString(32767, zhe) + u'a', QString(32768, zhe)}
                   : std::pair{QString(255, zhe), QString(256, zhe)},
        };
        for (const auto &[fits, over] : texts) {
            TestEnv::resetBoxes();
            c.edit(fits);
            // Compares with == and prints the length, so that a failure does not fill the log with
            // 65,000 characters.
            EXPECT_TRUE(column(c.column) == fits) << column(c.column).size();
            EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join('|').toStdString();
            c.edit(over);
            // The refusal in the column's unit: bytes for TEXT, characters for a varchar.
            EXPECT_EQ(shownTexts(), QStringList{c.text ? "L2787" : "L2093"});
            // The caption follows the editor, not the unit: the command line is a varchar but
            // shares the caption of the value settings, while both ways of naming an entry use the
            // other one.
            EXPECT_EQ(TestEnv::boxes().shown.value(0).caption, QString(c.text || QLatin1String(c.column) == "typeexecpath" ? "L1218" : "L2004"));
            // The longest text that fits was stored just before, so finding it again proves that
            // the longer one was neither stored nor cut to size.
            EXPECT_TRUE(column(c.column) == fits) << column(c.column).size();
            EXPECT_TRUE(c.shown() == fits) << c.shown().size();
            choose();
        }
    }
}
