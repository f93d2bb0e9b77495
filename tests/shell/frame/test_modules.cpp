// Module switching: what an object module, the alarms page and the catalogs page reload and show.
#include "AlarmListView.h"
#include "ImageList.h"
#include "DbSession.h"
#include "FolderFixture.h"
#include "ItemData.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "PageControl.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "TskListView.h"
#include <QTreeWidgetItemIterator>
#include <QComboBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {
const QString kTaskRoot = "20020714175428900002"; // ordinary folders of the tasks

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        w->SettingsUserID = "0000";
        w->SettingsGrid = "0000";
        for (auto &g : w->SectionSwitches)
            g = true;
        for (auto &tabs : w->CardTabFlags)
            tabs.fill(true);
        w->LastTFID.fill(QString());
        w->LastTskID.fill(QString());
    }
    DbSession &db() { return *w->Session; }
    // The index of a widget in the navigator column.
    int at(QWidget *panel) { return static_cast<QVBoxLayout *>(w->LeftPanel->layout())->indexOf(panel); }
    QString folderOf(int g, const QString &path)
    {
        return db().QueryString(QString("select tfid from task_folders where objgr=%1 and tfpath=%2 and tfdeleted=0")
                                    .arg(g)
                                    .arg(SqlText::quoted(path)));
    }
    std::unique_ptr<TFormMain> w;
};
} // namespace

TEST_F(ModuleTest, EachObjectModuleTakesItsOwnValues)
{
    struct Case {
        int g;
        QToolButton *TFormMain::*button;
        QFrame *TFormMain::*selector;
        const char *execution;
        int nameLine, hintLine;
    };
    const Case cases[] = {
        {0, &TFormMain::btnSelectTask, &TFormMain::PanelSelectTask, "20020707232105570001", 144, 145},
        {1, &TFormMain::btnSelectContacts, &TFormMain::PanelSelectContatcts, "20020808220313280001", 147, 148},
        {2, &TFormMain::btnSelectInformation, &TFormMain::PanelSelectInformation, "20020808221322040001", 150, 151},
        {3, &TFormMain::btnSelectCompany, &TFormMain::PanelSelectCompany, "20020823141337880001", 156, 157},
        {4, &TFormMain::btnSelectMail, &TFormMain::PanelSelectMail, "20020829135546350001", 153, 154},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.g);
        (w.get()->*c.button)->click();
        EXPECT_EQ(w->CurrentObjectGR, c.g);
        EXPECT_EQ(w->StatusExecutionID, c.execution);
        EXPECT_EQ(w->NewTskName, QString("L%1").arg(c.nameLine));
        EXPECT_EQ(w->ToolButtonTskPerformerFilterSelect->toolTip(), QString("L%1").arg(c.hintLine));
        EXPECT_EQ(w->NotebookMain->currentIndex(), 0);
        // The folder pane opens right under the module's button.
        EXPECT_EQ(at(w->PanelTaskFolders), at(w.get()->*c.selector) + 1);
        EXPECT_FALSE(w->PanelTaskFolders->isHidden());
        EXPECT_TRUE(w->PanelPropertiesAlarms->isHidden());
        // Texts of the group: card labels and list columns from lines 39 + 21 g on.
        const int b = 39 + 21 * c.g;
        EXPECT_EQ(w->LMDPanelFill13->text(), QString("L%1").arg(b));
        EXPECT_EQ(w->LMDPanelFill10->text(), QString("L%1").arg(b + 8));
        EXPECT_EQ(w->ListViewTasks->headerItem()->text(6), QString("L%1").arg(b + 10));
        EXPECT_EQ(w->ListViewTasks->headerItem()->text(4), QString("L%1").arg(b + 16));
        EXPECT_EQ(w->ListViewTasks->headerItem()->text(15), QString("L%1").arg(b + 20));
        EXPECT_EQ(w->MenuTFMarkCurrentFolder->isVisible(), c.g <= 2);
        if (c.g <= 2)
            EXPECT_EQ(w->MenuTFMarkCurrentFolder->text(), QString("L%1").arg(914 + c.g));
        EXPECT_EQ(w->MenuTskStatus5->isVisible(), c.g == 0);
        EXPECT_EQ(w->MenuTaskNetCalc->isVisible(), c.g == 0);
        // The built-in status names of the group, read from its catalog.
        const QString done = db().QueryString(
            QString("select typename from task_types where objgr=%1 and typegroup=4 and typeid=%2")
                .arg(c.g)
                .arg(SqlText::quoted(w->StatusDoneID)));
        EXPECT_FALSE(done.isEmpty());
        EXPECT_EQ(w->MenuTskStatus1->text(), done);
        EXPECT_EQ(w->MenuTskStatus1->toolTip(), "L501 '" + done + "'");
        // The stored last folder of a new user is the group's default one, and the tree is loaded.
        EXPECT_GT(w->TreeViewTaskFolders->topLevelItemCount(), 0);
        EXPECT_EQ(db().QueryInt(QString("select count(*) from task_settings where objgr=%1 and userid='0000'").arg(c.g)), 1);
    }
}

TEST_F(ModuleTest, LastFolderClipboardMarkAndCardPage)
{
    const QString sub = "20991231000000000001";
    ShellFixture::addFolder(db(), 0, sub, "00001.00002.00001.");
    db().Exec("delete from task_settings where objgr=0");
    db().Exec("update task_settings_default set aslastfolder='" + sub + "' where objgr=0");
    // First opening after the start: the stored last folder.
    w->btnSelectTaskClick();
    EXPECT_EQ(w->CurrentTFID, sub);
    EXPECT_EQ(ItemData::data(w->TreeViewTaskFolders->currentItem()), sub);
    // Later openings: the folder chosen since the start wins over the stored one.
    w->CurrentTFID = kTaskRoot;
    w->SelectCurrentTFNode();
    db().Exec("update task_settings set aslastfolder='" + sub + "' where objgr=0");
    w->TskClipMode = 2;
    w->btnSelectTaskClick();
    EXPECT_EQ(w->CurrentTFID, kTaskRoot);
    EXPECT_EQ(w->TskClipMode, 2); // same module: the mark stays
    w->btnSelectContactsClick();
    EXPECT_EQ(w->TskClipMode, 0);

    // The remembered card page, or the first switched-on one when it is off (tasks have no performers tab).
    w->LastCardPage[0] = 4;
    w->btnSelectTaskClick();
    EXPECT_EQ(w->PageControl1->activePage(), 4);
    w->CardTabFlags[0][4] = false;
    w->CardTabFlags[0][0] = false;
    w->btnSelectTaskClick();
    EXPECT_EQ(w->PageControl1->activePage(), 2);
}

TEST_F(ModuleTest, EmptyTreeLeavesNoCurrentFolder)
{
    db().Exec("delete from task_folders where objgr=3");
    w->CurrentTFID = "x";
    w->btnSelectCompanyClick();
    EXPECT_EQ(w->TreeViewTaskFolders->topLevelItemCount(), 0);
    EXPECT_TRUE(w->CurrentTFID.isEmpty());
}

TEST_F(ModuleTest, AlarmsAndCatalogsPages)
{
    w->btnSelectTaskClick();
    w->TskClipMode = 1;
    w->MenuMainGotoAlarms->trigger();
    EXPECT_EQ(w->CurrentObjectGR, 101);
    EXPECT_EQ(w->NotebookMain->currentIndex(), 1);
    EXPECT_EQ(w->TskClipMode, 1);
    EXPECT_FALSE(w->MenuObjects->menuAction()->isVisible());
    EXPECT_TRUE(w->MenuAlarmsObjects->menuAction()->isVisible());
    EXPECT_FALSE(w->tbTextSearchType->isEnabled());
    EXPECT_TRUE(w->PanelTaskFolders->isHidden());
    EXPECT_FALSE(w->PanelPropertiesAlarms->isHidden());
    EXPECT_EQ(w->ListViewAlarms->headerItem()->text(4), "L823");
    EXPECT_EQ(w->ListViewAlarms->headerItem()->text(6), "L935");

    w->TypeClipboardMode = 1;
    w->MenuMainGotoDirectories->trigger();
    EXPECT_EQ(w->CurrentObjectGR, 100);
    EXPECT_EQ(w->TypeClipboardMode, 0);
    EXPECT_EQ(w->NotebookMain->currentIndex(), 2);
    EXPECT_TRUE(w->MenuPRP->menuAction()->isVisible());
    EXPECT_FALSE(w->MenuAlarmsObjects->menuAction()->isVisible());
    EXPECT_FALSE(w->MenuPRPAdd->isEnabled());
    EXPECT_EQ(w->ListViewTypes->headerItem()->text(2), "L516");
    EXPECT_FALSE(w->PanelPropertiesFolders->isHidden());
    EXPECT_TRUE(w->PanelPropertiesAlarms->isHidden());

    // Back to an object module: its menus and the quick search again; the mark is gone.
    w->btnSelectTaskClick();
    EXPECT_TRUE(w->MenuObjects->menuAction()->isVisible());
    EXPECT_FALSE(w->MenuPRP->menuAction()->isVisible());
    EXPECT_TRUE(w->tbTextSearchType->isEnabled());
    EXPECT_EQ(w->TskClipMode, 0);
    // A catalog of the same group selected last keeps it.
    w->TskClipMode = 1;
    w->btnSelectPropertiesClick();
    w->CurrentObjectGR = 0;
    w->btnSelectTaskClick();
    EXPECT_EQ(w->TskClipMode, 1);
}

TEST_F(ModuleTest, ACatalogOfAnotherGroupLeavesThatGroupsColumnWidths)
{
    w->btnSelectTaskClick();
    w->ListViewTasks->setColumnHidden(3, false);
    w->ListViewTasks->setColumnWidth(3, 77); // dragged by the user in the tasks module
    const auto contacts = w->ColumnWidths[1];
    ASSERT_NE(contacts[3], 77);
    w->btnSelectPropertiesClick();
    EXPECT_EQ(w->ColumnWidths[0][3], 77);
    // A catalog of the contacts: the catalogs page keeps the catalog's group in CurrentObjectGR.
    QTreeWidgetItem *catalog = w->TreeViewProperties->topLevelItem(1)->child(0);
    ASSERT_NE(catalog, nullptr);
    w->TreeViewProperties->setCurrentItem(catalog);
    ASSERT_EQ(w->CurrentObjectGR, 1);
    // Hiding to the tray and opening another module store widths only for the list that was shown.
    w->TrayAvailability = 0;
    w->MinimizeToTray();
    w->RestoreFromTray();
    w->btnSelectTaskClick();
    EXPECT_EQ(w->ColumnWidths[1], contacts);
    EXPECT_EQ(w->ColumnWidths[0][3], 77);
}

TEST_F(ModuleTest, ResizeReopensTheModuleShownUnlessHidden)
{
    w->btnSelectPropertiesClick();
    w->CurrentObjectGR = 100;
    w->NotebookMain->setCurrentIndex(0);
    w->FormResize();
    EXPECT_EQ(w->NotebookMain->currentIndex(), 2);
    w->WindowHidden = true;
    w->NotebookMain->setCurrentIndex(0);
    w->FormResize();
    EXPECT_EQ(w->NotebookMain->currentIndex(), 0);
    // Any other value reopens nothing.
    w->WindowHidden = false;
    w->CurrentObjectGR = 55;
    w->FormResize();
    EXPECT_EQ(w->NotebookMain->currentIndex(), 0);
}

TEST_F(ModuleTest, FolderTypesStatusesAndTheStatusFilter)
{
    const QString open = db().QueryString(
        "select typeid from task_types where objgr=0 and typegroup=11 and typedeleted=0 order by typesortorder");
    ASSERT_FALSE(open.isEmpty());
    const QString a = "20991231000000000011", b = "20991231000000000012";
    ShellFixture::addFolder(db(), 0, a, "00001.00002.00001.", open);
    ShellFixture::addFolder(db(), 0, b, "00001.00002.00002.");
    w->TypeFilterLines = QStringList(60, QString());
    w->btnSelectTaskClick();
    EXPECT_EQ(w->cbeTFType->count(),
              db().QueryInt("select count(*) from task_types where objgr=0 and typegroup=1 and typedeleted=0"));
    EXPECT_EQ(w->cbeTFStatus->count(),
              db().QueryInt("select count(*) from task_types where objgr=0 and typegroup=11 and typedeleted=0"));
    EXPECT_EQ(w->cbeTFStatus->itemData(0).toString(), open);
    const QList<QAction *> items = w->pmTFStatusFilter->actions();
    ASSERT_EQ(items.size(), w->cbeTFStatus->count() + 1);
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[0]->text(), "L956");

    auto shownIds = [&] {
        QStringList ids;
        for (QTreeWidgetItemIterator it(w->TreeViewTaskFolders); *it; ++it)
            ids << ItemData::data(*it);
        return ids;
    };
    ASSERT_TRUE(shownIds().contains(b));
    // One status chosen: only folders of that status below the roots, stored in the type-filter line.
    items[1]->trigger();
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_EQ(w->TypeFilterLines[55], "," + open);
    EXPECT_TRUE(shownIds().contains(a));
    EXPECT_FALSE(shownIds().contains(b));
    EXPECT_TRUE(w->ToolButtonTFStatusFilter->isChecked());
    // The next opening of the module reads the choice back.
    w->btnSelectTaskClick();
    EXPECT_TRUE(w->pmTFStatusFilter->actions()[1]->isChecked());
    // Taking the last status away presses "all" again.
    w->pmTFStatusFilter->actions()[1]->trigger();
    EXPECT_TRUE(w->pmTFStatusFilter->actions()[0]->isChecked());
    EXPECT_EQ(w->TypeFilterLines[55], "");
    EXPECT_TRUE(shownIds().contains(b));
}

// A remembered folder that is not in the user's tree (the module's last folder, a quick-folder slot, a history
// entry) leaves no current folder: neither its id nor the rights and buttons of the folder shown before stay
// for the folder commands.
TEST_F(ModuleTest, FolderOutsideTheUsersTreeLeavesNoFolderAndNoRights)
{
    const int uid = 5;
    db().Exec(QString("insert into task_users values (0,%1,'user 5','u5','x','20050101000000',0)").arg(uid));
    db().Exec("delete from task_fupermission");
    ShellFixture::addRights(db(), 0, kTaskRoot, uid, 31); // every right in the tasks tree, none in the contacts
    const QString sub = "20991231000000000021";
    ShellFixture::addFolder(db(), 0, sub, "00001.00002.00001.");
    w->CurrentUID = uid;
    w->SettingsUserID = "0005";
    const QString contacts = folderOf(1, "00001.00002.");
    ASSERT_FALSE(contacts.isEmpty());
    const QString countContacts = "select count(*) from task_folders where objgr=1 and tfpath like '00001.00002.%'";
    const int contactFolders = db().QueryInt(countContacts);

    struct Route {
        const char *name;
        std::function<void()> go;
    };
    const Route routes[] = {
        {"last folder",
         [&] {
             w->LastTFID[1] = contacts;
             w->btnSelectContactsClick();
         }},
        {"quick folder",
         [&] {
             w->QuickFolderGR[3] = 1;
             w->QuickFolderTFID[3] = contacts;
             w->GotoQuickFolder(3);
         }},
        {"history",
         [&] {
             w->FolderHistoryCount = 1;
             w->FolderHistoryGR[0] = 1;
             w->FolderHistoryTFID[0] = contacts;
             w->OpenFolderHistoryEntry(1);
         }},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.name);
        w->LastTFID.fill(QString());
        w->LastTFID[0] = sub;
        w->btnSelectTaskClick();
        ASSERT_EQ(w->CurrentTFID, sub);
        ASSERT_EQ(w->CurrentTFRights(), 31);
        ASSERT_TRUE(w->ToolButtonTFDelFolder->isEnabled());

        r.go();
        EXPECT_EQ(w->CurrentObjectGR, 1);
        EXPECT_EQ(w->TreeViewTaskFolders->currentItem(), nullptr);
        EXPECT_TRUE(w->CurrentTFID.isEmpty());
        EXPECT_TRUE(w->CurrentTFPath.isEmpty());
        EXPECT_EQ(w->CurrentTFRights(), 0);
        EXPECT_FALSE(w->ToolButtonTFDelFolder->isEnabled());
        EXPECT_FALSE(w->ToolButtonTFAddSubfolder->isEnabled());
        // The commands refuse: the contacts folder stays.
        TestEnv::resetBoxes();
        w->ToolButtonTFDelFolderClick();
        w->ToolButtonTFAddFolderClick();
        EXPECT_EQ(db().QueryInt("select tfdeleted from task_folders where objgr=1 and tfid=" + SqlText::quoted(contacts)), 0);
        EXPECT_EQ(db().QueryInt(countContacts), contactFolders);
    }
}

TEST_F(ModuleTest, OutsideTheTasksOnlyTheGanttSplitterIsLockedAndTheObjectListStaysUsable)
{
    QToolButton *buttons[] = {w->btnSelectTask, w->btnSelectContacts, w->btnSelectInformation, w->btnSelectCompany,
                              w->btnSelectMail};
    for (int g : {1, 2, 0, 3, 4}) {
        buttons[g]->click();
        ASSERT_EQ(w->CurrentObjectGR, g);
        EXPECT_TRUE(w->ListViewTasks->isEnabled()) << g;
        EXPECT_EQ(w->Splitter1->handle(1)->isEnabled(), g == 0) << g;
    }
}

// The first opening of a module fills the tree, the folder's panel and its list from the remembered folder, and
// the folder commands and editors answer at once, with no show and no event loop in between.
TEST_F(ModuleTest, OpeningShowsTheRememberedFolderItsPanelAndListAndItsCommandsAnswerAtOnce)
{
    const QString sub = "20991231000000000021";
    ShellFixture::addFolder(db(), 0, sub, "00001.00002.00001.");
    const QStringList objects{FolderFixture::addObject(db(), 0, sub, "00002."),
                              FolderFixture::addObject(db(), 0, sub, "00001."),
                              FolderFixture::addObject(db(), 0, sub, "00003.")};
    // With the catalog entries a list row joins.
    ASSERT_TRUE(db().Exec("update task_tasks set tsktypeid=(select typeid from task_types where objgr=0 and typegroup=2 "
                          "and typedeleted=0 order by typesortorder limit 1), tskpriorityid='20020707221114800004', "
                          "tskstatusid='20020707232105570001', tskresultid='20020707232340300001', "
                          "tsknextactionid='20020707233414110001', tskhaschildren=0, tsklmuid=0 where tfid='" + sub + "'"));
    db().Exec("delete from task_settings where objgr=0");
    db().Exec("update task_settings_default set aslastfolder='" + sub + "' where objgr=0");
    w->btnSelectTaskClick();

    // The tree: every live folder of the group once, the remembered one current under its parent.
    QStringList shown;
    for (QTreeWidgetItemIterator it(w->TreeViewTaskFolders); *it; ++it)
        shown << ItemData::data(*it);
    EXPECT_EQ(shown.size(), db().QueryInt("select count(*) from task_folders where objgr=0 and tfdeleted=0"));
    QTreeWidgetItem *current = w->TreeViewTaskFolders->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(ItemData::data(current), sub);
    ASSERT_NE(current->parent(), nullptr);
    EXPECT_EQ(ItemData::data(current->parent()), kTaskRoot);
    // The panel shows that folder.
    EXPECT_EQ(w->eTFName->text(), "f 00001.00002.00001.");
    EXPECT_EQ(w->cbeTFType->currentData().toString(),
              db().QueryString("select tftypeid from task_folders where objgr=0 and tfid='" + sub + "'"));
    // The list: its objects in path order, the first one current.
    ASSERT_EQ(w->ListViewTasks->topLevelItemCount(), 3);
    const QStringList byPath{objects[1], objects[0], objects[2]};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w->ListViewTasks->topLevelItem(i)->data(0, ItemData::DataRole).toString(), byPath[i]) << i;
    EXPECT_EQ(w->CurrentTskID, objects[1]);

    // A type's menu glyph is the closed icon on the transparent colour, drawn when the menu needs it.
    const QList<QAction *> typeItems = w->PopupMenuTypeFilter->actions();
    ASSERT_GE(typeItems.size(), 2);
    const int icon = w->cbeTskType->itemData(0, ItemData::ImageIndexRole).toInt();
    QImage want(16, 16, QImage::Format_ARGB32_Premultiplied);
    want.fill(Qt::transparent);
    {
        QPainter p(&want);
        p.drawPixmap(0, 0, w->usrImageList->pixmap(icon));
    }
    EXPECT_FALSE(typeItems[1]->icon().isNull());
    EXPECT_EQ(typeItems[1]->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), want);

    // The folder commands and editors, right away.
    w->MenuTFMarkCurrentFolder->trigger();
    EXPECT_EQ(w->MarkedTasksFolderTFID, sub);
    w->eTFName->setFocus();
    w->eTFName->selectAll();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, "R");
    QApplication::sendEvent(w->eTFName, &press);
    EXPECT_EQ(db().QueryString("select tfname from task_folders where objgr=0 and tfid='" + sub + "'"), "R");
    EXPECT_EQ(current->text(0), "R");
    w->eTFFilter->selectAll();
    QApplication::sendEvent(w->eTFFilter, &press);
    EXPECT_EQ(db().QueryString("select tffilter from task_folders where objgr=0 and tfid='" + sub + "'"), "R");
}
