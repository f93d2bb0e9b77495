// The navigation aids driven through the main window: the folder history over the folder tree, the quick
// folders with vantrel.sfg, the quick search box, the work-period dialog, the tray calendar, the option menus
// and the view shortcuts.
#include "BarItems.h"
#include "CalendarForm.h"
#include "DbSession.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "MonthCalendar.h"
#include "ProgramDir.h"
#include "SelectWPForm.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "Win1251.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Folders of the tests: four task folders and one contacts folder under the ordinary roots.
QString folderID(int g, int n) { return QString("200701010000000%1%2").arg(g).arg(n, 4, 10, QChar('0')); }
// The ids have twenty digits, as the quick-folder file demands: F1 is 20070101000000000001, and C1
// differs from it in the group digit before the last four.
const QString F1 = folderID(0, 1), F2 = folderID(0, 2), F3 = folderID(0, 3), F4 = folderID(0, 4);
const QString C1 = folderID(1, 1);
// The results folder of group 0. The search tests take arriving here as the sign that a search has
// run.
const QString kTaskSearch = "20010114175528901001";

QString sfgPath() { return ProgramDir::file("vantrel.sfg"); }
// Reads the file anew at each call, so a test sees what has reached the disk and not the slots the
// window holds in memory.
QStringList sfgLines()
{
    QStringList lines;
    Win1251::readLines(sfgPath(), lines);
    return lines;
}
// Read from the disk, so that finding an option here proves it was written and not just changed in
// the window. A file that cannot be opened gives an empty text, which fails the check.
QString iniText()
{
    QFile f(ProgramDir::file("vantrel.ini"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
QStringList texts(const QMenu *m)
{
    QStringList out;
    for (const QAction *a : m->actions())
        out << a->text();
    return out;
}

// Gives each test a new main window over a session with four task folders and one contacts folder.
// The message boxes, the dialog responder and vantrel.sfg live outside the window and would carry
// over from test to test, so they are reset around it.
class NavigationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        // Gone before the window is built, so that slots stored by another test cannot be loaded.
        QFile::remove(sfgPath());
        w = std::make_unique<TFormMain>();
        // Both texts are fetched before LangStrings is replaced. Controls that got their text
        // while the window was built keep the real one, and afterwards Lang would answer with a
        // numbered text such as L809.
        workPeriodCaption = w->Lang(809);
        dueAlarmsText = w->Lang(4);
        // Drops whatever was shown during construction, so that a test counts only the messages it
        // causes.
        TestEnv::resetBoxes();
        w->Session = ShellFixture::schemaSession();
        // From here on text n reads "Ln", which lets the tests name a text by its number whatever
        // the language.
        w->LangStrings = TestEnv::numberedTexts();
        w->CurrentUID = 0;
        w->CurrentGRID = 0;
        // The folder paths have a fixed form, such as 00001.00002.00003. for n = 3. taskCaption
        // builds the same form again, so the two have to be changed together.
        for (int n = 1; n <= 4; ++n)
            ShellFixture::addFolder(*w->Session, 0, folderID(0, n), QString("00001.00002.%1.").arg(n, 5, 10, QChar('0')));
        ShellFixture::addFolder(*w->Session, 1, C1, "00001.00002.00001.");
        for (auto &id : w->LastTFID)
            id.clear();
        w->OpenObjectModule(0);
        // Opening the module may select a folder by itself, so the history is emptied after it and
        // not before.
        clearHistory();
        // Comes after the texts were replaced, because the empty slots take their caption at this
        // point: L290.
        w->LoadQuickFolders();
    }
    void TearDown() override
    {
        // The window goes first, so that nothing it does while closing can bring the file back
        // after its removal.
        w.reset();
        QFile::remove(sfgPath());
        TestEnv::resetDialogs();
    }
    // The fields are set behind the window's back, so the menus and buttons have to be rebuilt
    // here or they would still offer the old entries.
    void clearHistory()
    {
        w->FolderHistoryCount = 0;
        w->FolderHistoryPos = 0;
        w->FolderHistoryNavigating = false;
        w->RebuildFolderHistoryMenus();
    }
    // The id is set first because SelectCurrentTFNode takes the node to select from it. The ASSERT
    // leaves only this helper: a failed selection is reported, but the calling test runs on.
    void select(const QString &id)
    {
        w->CurrentTFID = id;
        w->SelectCurrentTFNode();
        ASSERT_EQ(ItemData::data(w->TreeViewTaskFolders->currentItem()), id);
    }
    // The text number depends on the place as well as on the group: the history uses 48 for tasks
    // and 69 for contacts, a quick folder of the contacts uses 18.
    static QString caption(int groupLine, const QString &path) { return QString("L%1 :: f %2").arg(groupLine).arg(path); }
    static QString taskCaption(int n) { return caption(48, QString("00001.00002.%1.").arg(n, 5, 10, QChar('0'))); }
    // Compares the whole text and gives null if no item has it. The item is looked up again for
    // each use, since the menus change with the position.
    QAction *itemWith(QMenu *m, const QString &text)
    {
        for (QAction *a : m->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    std::unique_ptr<TFormMain> w;
    QString workPeriodCaption, dueAlarmsText;
};

} // namespace

// ---- folder history ----

TEST_F(NavigationWindowTest, HistoryBackForwardAndAVisitFromTheMiddle)
{
    select(F1);
    select(F2);
    select(F3);
    EXPECT_EQ(w->FolderHistoryCount, 3);
    EXPECT_EQ(w->FolderHistoryPos, 3);
    EXPECT_TRUE(w->tbFolderBack->isEnabled());
    // The tooltip names the entry that the button would open, here entry 2 from position 3. A
    // disabled button has an empty one.
    EXPECT_EQ(w->tbFolderBack->toolTip(), taskCaption(2));
    EXPECT_FALSE(w->tbFolderForward->isEnabled());
    EXPECT_EQ(w->tbFolderForward->toolTip(), "");

    w->tbFolderBackClick();
    EXPECT_EQ(w->CurrentTFID, F2);
    EXPECT_EQ(w->FolderHistoryPos, 2);
    EXPECT_TRUE(w->tbFolderForward->isEnabled());
    EXPECT_EQ(w->tbFolderForward->toolTip(), taskCaption(3));
    w->tbFolderBackClick();
    EXPECT_EQ(w->CurrentTFID, F1);
    EXPECT_FALSE(w->tbFolderBack->isEnabled());
    EXPECT_EQ(w->tbFolderBack->toolTip(), "");
    EXPECT_EQ(w->FolderHistoryCount, 3); // moves record nothing
    // A flag still set here would outlast the move, and the choice of F4 below has to be recorded
    // again.
    EXPECT_FALSE(w->FolderHistoryNavigating);

    // A folder chosen in the middle goes after the last entry; the entries ahead stay behind it.
    select(F4);
    EXPECT_EQ(w->FolderHistoryCount, 4);
    EXPECT_EQ(w->FolderHistoryPos, 4);
    // The position went from 1 to 4, so the list runs 3, 2, 1 by entry number, although the folder
    // just left was F1.
    EXPECT_EQ(texts(w->pmFolderBack), (QStringList{taskCaption(3), taskCaption(2), taskCaption(1)}));
    EXPECT_TRUE(texts(w->pmFolderForward).isEmpty());

    // An item of the back list opens its entry; the forward list then offers the entries after it.
    itemWith(w->pmFolderBack, taskCaption(2))->trigger();
    EXPECT_EQ(w->CurrentTFID, F2);
    EXPECT_EQ(w->FolderHistoryPos, 2);
    EXPECT_EQ(texts(w->pmFolderForward), (QStringList{taskCaption(3), taskCaption(4)}));
    EXPECT_EQ(texts(w->pmFolderBack), (QStringList{taskCaption(1)}));
    // Steps from entry 2 to entry 3, the neighbour by number, and not to F4, the folder shown
    // before the jump back.
    w->tbFolderForward->trigger();
    EXPECT_EQ(w->CurrentTFID, F3);

    // Choosing the folder of the last entry adds nothing, and that entry is the one shown.
    select(F4);
    EXPECT_EQ(w->FolderHistoryCount, 4);
    EXPECT_EQ(w->FolderHistoryPos, 4);
    EXPECT_FALSE(w->tbFolderForward->isEnabled());
}

TEST_F(NavigationWindowTest, HistoryCrossesModulesAndSurvivesADeletedFolder)
{
    select(F1);
    w->OpenObjectModule(1);
    select(C1);
    // Looked up from the end of the history, because opening the contacts module may have recorded
    // a folder of its own before C1.
    EXPECT_EQ(w->FolderHistoryCaption[size_t(w->FolderHistoryCount - 1)], caption(69, "00001.00002.00001."));
    EXPECT_EQ(w->FolderHistoryGR[size_t(w->FolderHistoryCount - 1)], 1);

    // The caption alone leads back across modules: the entry carries its group, so the module has
    // to change along with the folder.
    itemWith(w->pmFolderBack, taskCaption(1))->trigger();
    EXPECT_EQ(w->CurrentObjectGR, 0);
    EXPECT_EQ(w->CurrentTFID, F1);
    itemWith(w->pmFolderForward, caption(69, "00001.00002.00001."))->trigger();
    EXPECT_EQ(w->CurrentObjectGR, 1);
    EXPECT_EQ(w->CurrentTFID, C1);

    // The folder of an entry was deleted: the module opens without it and the next choice is recorded.
    w->OpenObjectModule(0);
    select(F4);
    // Cleared after the change of module, so that F1 and F2 are entries 1 and 2 whatever was
    // recorded on the way.
    clearHistory();
    select(F1);
    select(F2);
    ASSERT_EQ(w->FolderHistoryCount, 2);
    // Only the table is changed. The history still holds the entry of F1, and the step back runs
    // into it.
    w->ExecSQL("update task_folders set tfdeleted=1 where tfid=" + SqlText::quoted(F1));
    w->tbFolderBackClick();
    EXPECT_EQ(w->CurrentObjectGR, 0);
    EXPECT_FALSE(w->FolderHistoryNavigating);
    EXPECT_NE(ItemData::data(w->TreeViewTaskFolders->currentItem()), F1);
    select(F3);
    // The entry of the deleted folder stays in the history: F1, F2 and now F3 make three, with F3
    // at index 2.
    EXPECT_EQ(w->FolderHistoryCount, 3);
    EXPECT_EQ(w->FolderHistoryTFID[2], F3);
}

// ---- quick folders ----

TEST_F(NavigationWindowTest, QuickFolderStoredInContactsOpensContactsFromAnywhere)
{
    w->OpenObjectModule(1);
    select(C1);
    w->N110->trigger(); // store in slot 0
    const QString label = "1 " + caption(18, "00001.00002.00001.");
    // The item that opens the slot, its twin in the tray menu and the item that stores it share
    // one label, so storing has to refresh the three of them.
    EXPECT_EQ(w->dxBarButtonQFG1->text(), label);
    EXPECT_EQ(w->MenuTBSF1->text(), label);
    EXPECT_EQ(w->N110->text(), label);
    QStringList lines = sfgLines();
    ASSERT_EQ(lines.size(), 10);
    // The leading 1 is the group of the contacts here, whereas in the label it is the digit key of
    // slot 0. The file keeps the caption without the key.
    EXPECT_EQ(lines[0], "1" + C1 + caption(18, "00001.00002.00001."));
    // Slots that were not filled are written too, with group 9 and the empty id, so that a line's
    // place in the file stays its slot number.
    EXPECT_EQ(lines[1], "9" + QString("00112233445566778899") + "L290");

    // The store action of digit 0 fills slot 9, the tenth line, labelled "0".
    w->ActionCtrlShift0->trigger();
    lines = sfgLines();
    EXPECT_EQ(lines[9], "1" + C1 + caption(18, "00001.00002.00001."));
    EXPECT_EQ(w->dxBarButtonQFG0->text(), "0 " + caption(18, "00001.00002.00001."));
    EXPECT_EQ(w->N01->text(), w->dxBarButtonQFG0->text());

    w->OpenObjectModule(0);
    select(F2);
    // A remembered task of the contacts module. Opening the quick folder must forget it, which the
    // last check of this block looks for.
    w->LastTskID[1] = "20070101000000009999";
    w->dxBarButtonQFG1->trigger();
    EXPECT_EQ(w->CurrentObjectGR, 1);
    EXPECT_EQ(w->CurrentTFID, C1);
    EXPECT_EQ(ItemData::data(w->TreeViewTaskFolders->currentItem()), C1);
    EXPECT_TRUE(w->LastTskID[1].isEmpty());

    // Outside the object modules storing does nothing.
    w->CurrentObjectGR = 101;
    w->StoreQuickFolder(3);
    EXPECT_EQ(sfgLines(), lines);
    EXPECT_EQ(w->dxBarButtonQFG4->text(), "4 L290");
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
}

TEST_F(NavigationWindowTest, StoringOnTheCatalogsPageLeavesTheSlots)
{
    select(F2);
    w->N110->trigger();
    const QStringList lines = sfgLines();
    const QString label = w->dxBarButtonQFG1->text();
    // The catalogs of the contacts: CurrentObjectGR takes the catalog's group, the folder is still a task folder.
    w->btnSelectPropertiesClick();
    w->TreeViewProperties->setCurrentItem(w->TreeViewProperties->topLevelItem(1)->child(0));
    // The premise of the test: if the group were still 0, storing F2 would be a proper store and
    // the checks below would say nothing about the catalogs page.
    ASSERT_EQ(w->CurrentObjectGR, 1);
    // The key action for slot 0, the same slot that N110 filled above, so a wrong store would
    // overwrite F2.
    w->ActionCtrlShift1->trigger();
    EXPECT_EQ(sfgLines(), lines);
    EXPECT_EQ(w->dxBarButtonQFG1->text(), label);
    // Had the slot taken group 1 along with the id of a task folder, it would point to a folder
    // that is not in that group.
    EXPECT_EQ(w->QuickFolderGR[0], 0);
}

TEST_F(NavigationWindowTest, DamagedFileAndDeletedFoldersGiveEmptySlots)
{
    // Five lines with one fault each after the first: garbage, a folder deleted below, an id of
    // letters and a group digit that is refused. The lines for slots 5 to 9 are missing, which
    // also has to give empty slots.
    ASSERT_TRUE(Win1251::writeLines(sfgPath(), {"0" + F1 + "Tasks :: one", "garbage", "0" + F2 + "Tasks :: two",
                                                "0ABCDEFGHIJKLMNOPQRST caption", "6" + F3 + "six"}));
    // The line of F2 is well formed, so parsing lets it through; it takes a look into the folder
    // table to empty slot 2.
    w->ExecSQL("update task_folders set tfdeleted=1 where tfid=" + SqlText::quoted(F2));
    w->LoadQuickFolders();
    const QStringList expected{"1 Tasks :: one", "2 L290", "3 L290", "4 L290", "5 L290",
                               "6 L290",         "7 L290", "8 L290", "9 L290", "0 L290"};
    EXPECT_EQ(texts(w->ToolButton25), expected);
    EXPECT_EQ(texts(w->MenuTFAddQuickFoldersNavigator), expected);
    // The action carries the slot number while its label shows the digit key: the last one has 9
    // as data and "0" as label.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(w->ToolButton25->actions()[k]->data().toInt(), k);

    // An empty slot names the user's keys; nothing is opened.
    w->LangStrings[291] = "open %1, store %2";
    // Indexes 6 to 15 belong to opening the ten slots and 21 to 30 to storing them. The message
    // names the first and last key of each range, so the test sets just these four.
    w->HotKeyValue[6] = 0x4000 | 0x31;
    w->HotKeyValue[15] = 0x4000 | 0x30;
    w->HotKeyValue[21] = 0x6000 | 0x31;
    w->HotKeyValue[30] = 0x6000 | 0x30;
    select(F3);
    w->GotoQuickFolder(2);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "open " + w->HotKeySlotText(6) + " ... " + w->HotKeySlotText(15) +
                                                  ", store " + w->HotKeySlotText(21) + " ... " + w->HotKeySlotText(30));
    // Guards the comparison above, which would also hold if the key texts were empty on both
    // sides.
    EXPECT_FALSE(w->HotKeySlotText(21).isEmpty());
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L292");
    EXPECT_EQ(w->CurrentTFID, F3);

    // The good first line is usable in spite of the damage after it.
    w->GotoQuickFolder(0);
    EXPECT_EQ(w->CurrentTFID, F1);

    // Deleted while the program runs: the slot now counts as empty.
    w->ExecSQL("update task_folders set tfdeleted=1 where tfid=" + SqlText::quoted(F1));
    select(F3);
    TestEnv::resetBoxes();
    w->GotoQuickFolder(0);
    // A second look at the folder table is made on opening: slot 0 was sound when the file was
    // loaded, and now it gives the message of an empty slot.
    EXPECT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(w->CurrentTFID, F3);
}

TEST_F(NavigationWindowTest, QuickFolderFromTheTrayAndByKeyRestoresTheWindow)
{
    select(F4);
    w->StoreQuickFolder(4);
    select(F1);
    // Set by hand, so that hiding to the tray does not depend on the desktop the test runs on.
    w->TrayAvailability = 1;
    w->show();
    w->MinimizeToTray();
    // Without a hidden window the checks after the trigger would pass even if nothing were
    // restored.
    ASSERT_TRUE(w->WindowHidden);
    w->MenuTBSF5->setEnabled(true); // the tray items wait for the end of the start-up
    w->MenuTBSF5->trigger();
    EXPECT_FALSE(w->WindowHidden);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->CurrentTFID, F4);

    select(F1);
    w->MinimizeToTray();
    ASSERT_TRUE(w->WindowHidden);
    // Called directly, without the tray item: bringing the window back is part of GotoQuickFolder,
    // so each way into it gets that.
    w->GotoQuickFolder(4); // the global hot key of slot 4
    EXPECT_FALSE(w->WindowHidden);
    EXPECT_EQ(w->CurrentTFID, F4);
}

// ---- quick search ----

TEST_F(NavigationWindowTest, SearchBoxOpensTheResultsFolderAndKeepsItsHistory)
{
    QComboBox *box = w->cbSearchQuery->combo();
    select(F1);
    w->DynamicQueryEnable = 1;
    // The expression mode and the all-folders button are switched on so that the search can be
    // seen to switch them off; left on, they would go on shaping the list.
    w->UniversalSearchMode = 1;
    w->dxBarButtonSearchSwichAllFolder->setEnabled(true);
    w->dxBarButtonSearchSwichAllFolder->setChecked(true);
    box->setEditText("abc"); // typing searches at once
    EXPECT_FALSE(w->dxBarButtonSearchSwichAllFolder->isChecked());
    EXPECT_EQ(w->UniversalSearchMode, 0);
    EXPECT_EQ(w->ActiveSearchText, "(tskname like 'abc%')"); // the list's name condition
    EXPECT_EQ(w->CurrentTFID, kTaskSearch);
    EXPECT_EQ(ItemData::data(w->TreeViewTaskFolders->currentItem()), kTaskSearch);

    // An emptied box neither reloads nor forgets the active text.
    select(F1);
    box->setEditText("");
    EXPECT_EQ(w->CurrentTFID, F1);
    EXPECT_EQ(w->ActiveSearchText, "(tskname like 'abc%')"); // the list's name condition

    // Without search-while-typing only Enter (or the search button) searches; both keep one history entry.
    w->DynamicQueryEnable = 0;
    box->setEditText("Report");
    EXPECT_EQ(w->CurrentTFID, F1);
    // Sent to the combo box itself and handled before sendEvent returns, so the folder can be
    // checked on the next line. The event stays owned by the test, which is why it may live on the
    // stack.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    EXPECT_EQ(w->CurrentTFID, kTaskSearch);
    EXPECT_EQ(w->ActiveSearchText, "(tskname like 'Report%')"); // the list's name condition
    select(F1);
    box->setEditText("REPORT");
    w->ToolButton63->trigger();
    EXPECT_EQ(w->CurrentTFID, kTaskSearch);
    EXPECT_EQ(w->ActiveSearchText, "(tskname like 'REPORT%')"); // the list's name condition
    // "Report" and "REPORT" differ only in case and share one entry, although each search used the
    // spelling typed. The "abc" that was searched while typing has left no entry.
    EXPECT_EQ(box->count(), 1);
    box->setEditText("other");
    // Leaving the box records its text as well, at the top of the list. The last check is there
    // because inserting an item must not change what stands in the edit line.
    w->cbSearchQueryExit();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "other");
    EXPECT_EQ(box->currentText(), "other");

    // The other module searches its own results folder.
    w->OpenObjectModule(1);
    // 13 is the Enter key. The box still holds "other", and the search goes to the results folder
    // of group 1, recognisable by the 02 in the middle of the id and the 002 at its end.
    w->cbSearchQueryKeyDown(13);
    EXPECT_EQ(w->CurrentTFID, "20010214175528901002");
}

// Words that cost a row more than a condition may are refused with a message that names the word and the cap,
// once for the same words; words within the cap search.
TEST_F(NavigationWindowTest, SearchWordsPastTheirCapAreRefusedWithAMessage)
{
    QComboBox *box = w->cbSearchQuery->combo();
    select(F1);
    w->DynamicQueryEnable = 0;
    // Set here because the option is saved in vantrel.ini, and its value could otherwise depend on
    // what ran before.
    w->TextSearchType = 1;
    TestEnv::resetBoxes();
    // One word of forty letters, enough to go past the cap on its own.
    box->setEditText(QString(40, 'w'));
    w->cbSearchQueryKeyDown(13);
    // The refusal does not stop the results folder from opening; it shows in the message.
    EXPECT_EQ(w->CurrentTFID, kTaskSearch);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L2086");
    // Loads the list again with the same words, as any refresh would. The count of messages must
    // stay at one.
    w->LoadTskList();
    EXPECT_EQ(TestEnv::boxes().shown.size(), 1);
    select(F1);
    // Two words joined by an operator but short enough to stay within the cap: the folder opens
    // and the count of messages does not grow.
    box->setEditText("memo&note");
    w->cbSearchQueryKeyDown(13);
    EXPECT_EQ(w->CurrentTFID, kTaskSearch);
    EXPECT_EQ(TestEnv::boxes().shown.size(), 1);
}

TEST_F(NavigationWindowTest, FolderBoxSearchStaysInTheFolderAndTheTypeToggleIsSaved)
{
    select(F2);
    w->dxBarButtonSearchSwichAllFolder->setEnabled(true);
    // Switched on as in the test of the main search box, but here it has to stay on: the folder
    // box leaves this setting alone.
    w->dxBarButtonSearchSwichAllFolder->setChecked(true);
    TBarControlItem *folderBox = w->dxBarEditFolderQuickSearch;
    ASSERT_TRUE(folderBox);
    // The bar item holds either a line edit or a combo box, and edit() is null for the latter, so
    // the text goes to the one that exists.
    if (folderBox->edit())
        folderBox->edit()->setText("memo");
    else
        folderBox->combo()->setEditText("memo");
    // With false the text is taken from the folder box, and the search narrows the list of F2
    // without leaving it.
    w->RunQuickSearch(false);
    EXPECT_EQ(w->CurrentTFID, F2);
    EXPECT_EQ(w->ActiveSearchText, "(tskname like 'memo%')"); // the list's name condition
    EXPECT_TRUE(w->dxBarButtonSearchSwichAllFolder->isChecked());

    // The type toggle is stored at once and searches again under the new type.
    w->DynamicQueryEnable = 1;
    {
        // With search-while-typing on, setting the text would search at once. The signals are
        // blocked so that arriving in the results folder below can only come from the type toggle;
        // the inner scope ends the block before that.
        const QSignalBlocker block(w->cbSearchQuery->combo());
        w->cbSearchQuery->combo()->setEditText("abc");
    }
    w->TextSearchType = 1;
    // The check mark is brought in line with the field first, because trigger flips the mark: from
    // checked, type 1, it goes to type 0, and the second trigger brings back 1.
    w->tbTextSearchType->setChecked(true);
    w->tbTextSearchType->trigger();
    EXPECT_EQ(w->TextSearchType, 0);
    EXPECT_TRUE(iniText().contains("TextSearchType=0"));
    EXPECT_EQ(w->CurrentTFID, kTaskSearch);
    w->tbTextSearchType->trigger();
    EXPECT_EQ(w->TextSearchType, 1);
    EXPECT_TRUE(iniText().contains("TextSearchType=1"));

    // The expression editor cancelled: nothing changes, and the main timer is back.
    select(F2);
    w->UniversalSearchExpr = "tskname like 'a%'";
    // Pauses are counted, so the depth is compared with its value before and not with zero. A
    // cancelled editor that skipped its resume would leave the main timer stopped.
    const int depth = w->TimerPauseDepth;
    w->tbUniversalSearch->trigger();
    w->ToolButtonMakeFolderQuery->trigger();
    EXPECT_EQ(w->UniversalSearchMode, 0);
    EXPECT_EQ(w->UniversalSearchExpr, "tskname like 'a%'");
    EXPECT_EQ(w->CurrentTFID, F2);
    EXPECT_EQ(w->TimerPauseDepth, depth);
}

// ---- work-period dialog ----

TEST_F(NavigationWindowTest, WorkPeriodDialogHandsOverItsDatesOnOkOnly)
{
    ASSERT_TRUE(SelectWPForm);
    // The dialog got its caption while the window was built, so it is compared with the text saved
    // in SetUp. The check after it rules out that two empty texts match.
    EXPECT_EQ(SelectWPForm->windowTitle(), workPeriodCaption);
    EXPECT_FALSE(workPeriodCaption.isEmpty());
    EXPECT_FALSE(SelectWPForm->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(SelectWPForm->dtpPDB->calendarPopup());
    EXPECT_TRUE(SelectWPForm->SpeedButton1->isDefault());

    const TDateTime jan1 = TDateTime::fromDate(QDate(2024, 1, 1)), dec31 = TDateTime::fromDate(QDate(2024, 12, 31));
    // The second case ends before it begins: the dates are handed over as entered, neither swapped
    // nor refused. In the third the dates of 2030 are dropped and the period set beforehand stays.
    struct Case {
        const char *what;
        const char *button;
        QDate begin, end;
        bool ok;
        TDateTime expectBegin, expectEnd;
    } cases[] = {
        {"ok", "SpeedButton1", QDate(2024, 3, 1), QDate(2024, 3, 31), true, TDateTime::fromDate(QDate(2024, 3, 1)),
         TDateTime::fromDate(QDate(2024, 3, 31))},
        {"end before begin", "SpeedButton1", QDate(2024, 5, 20), QDate(2024, 5, 2), true,
         TDateTime::fromDate(QDate(2024, 5, 20)), TDateTime::fromDate(QDate(2024, 5, 2))},
        {"cancel", "SpeedButton2", QDate(2030, 1, 1), QDate(2030, 2, 1), false, jan1, dec31},
    };
    for (const Case &c : cases) {
        // Set back for each case, so that a period accepted by one case cannot pass for the result
        // of the next.
        w->TskWorkPeriodBegin = jan1;
        w->TskWorkPeriodEnd = dec31;
        SelectWPForm->SetPeriod(w->TskWorkPeriodBegin, w->TskWorkPeriodEnd);
        EXPECT_EQ(SelectWPForm->dtpPDB->date(), QDate(2024, 1, 1)) << c.what;
        // Runs in the user's place while Execute has the dialog open. It finds the fields by
        // object name and clicks a real button, so that the result comes from the button's own
        // handler.
        MsgDlg::setDialogResponder([&c](QDialog *d) {
            d->findChild<QDateEdit *>("dtpPDB")->setDate(c.begin);
            d->findChild<QDateEdit *>("dtpPDE")->setDate(c.end);
            d->findChild<QPushButton *>(c.button)->click();
            return d->result();
        });
        EXPECT_EQ(SelectWPForm->Execute(), c.ok) << c.what;
        // Read from the window and not from the dialog, whose fields hold the new dates even after
        // a cancel.
        EXPECT_EQ(w->TskWorkPeriodBegin.date(), c.expectBegin.date()) << c.what;
        EXPECT_EQ(w->TskWorkPeriodEnd.date(), c.expectEnd.date()) << c.what;
    }
}

// ---- tray calendar ----

TEST_F(NavigationWindowTest, TrayCalendarShowsTodayHidesAfterItsTimeAndSitsAtTheCorner)
{
    TCalendarForm *c = w->TrayCalendarForm;
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(c->windowFlags() & Qt::WindowStaysOnTopHint);
    // The mask is needed because Qt::Tool consists of several bits that other window types share;
    // a plain test for the flag would accept a dialog as well.
    EXPECT_EQ(c->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    const QSize month = c->MonthCalendar->monthMinimumSize();
    // Four months across and three down, plus a fixed margin: months of 200 by 150 pixels would
    // give 820 by 480.
    EXPECT_EQ(c->size(), QSize(4 * month.width() + 20, 3 * month.height() + 30));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Measured against the available area, which leaves out task bars: ten pixels clear of the
    // right edge and flush with the bottom.
    EXPECT_EQ(c->geometry().right(), work.right() - 10);
    EXPECT_EQ(c->geometry().bottom(), work.bottom());
    // In milliseconds, so the calendar stays for five seconds unless a click restarts the count.
    EXPECT_EQ(c->Timer1->interval(), 5000);

    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    w->ShowTrayCalendar = 1;
    // Set by hand: the option alone does not bring the calendar up, as the press on the icon
    // further down shows.
    w->TrayCalendarArmed = true;
    w->LMDTrayIcon1MouseMove();
    ASSERT_TRUE(w->TrayCalendarShown());
    EXPECT_TRUE(c->Timer1->isActive());
    EXPECT_EQ(c->MonthCalendar->firstMonth(), thisMonth);
    EXPECT_TRUE(c->MonthCalendar->todayMarked());
    EXPECT_TRUE(c->MonthCalendar->todayCircled());

    // A click on a date selects it there and restarts the count; the count running out hides the calendar.
    c->Timer1->stop();
    QPoint onDate;
    // Where the dates lie depends on font and style, so the widget is probed in steps of four
    // pixels until a point hits one. The point 0,0 counts as null for QPoint; a hit there just
    // lets the search go on to the next.
    for (int y = 0; y < c->MonthCalendar->height() && onDate.isNull(); y += 4)
        for (int x = 0; x < c->MonthCalendar->width() && onDate.isNull(); x += 4)
            if (c->MonthCalendar->dateAt({x, y}).isValid())
                onDate = {x, y};
    ASSERT_FALSE(onDate.isNull());
    const QDate clicked = c->MonthCalendar->dateAt(onDate);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(onDate), c->MonthCalendar->mapToGlobal(QPointF(onDate)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c->MonthCalendar, &press);
    EXPECT_EQ(c->MonthCalendar->date(), clicked);
    EXPECT_TRUE(c->Timer1->isActive());
    EXPECT_TRUE(w->TrayCalendarShown());

    // Browsing away and letting the time run out; the next showing is today's month again.
    c->MonthCalendar->browse(5);
    EXPECT_EQ(c->MonthCalendar->firstMonth(), thisMonth.addMonths(5));
    // Called directly in place of waiting out the interval. It has to stop the timer as well as
    // hide the window, or it would keep firing on a hidden calendar.
    c->Timer1Timer();
    EXPECT_FALSE(w->TrayCalendarShown());
    EXPECT_FALSE(c->Timer1->isActive());
    w->LMDTrayIcon1MouseMove();
    EXPECT_EQ(c->MonthCalendar->firstMonth(), thisMonth);

    // A press on the tray icon hides it and keeps it away; switched off it never shows.
    w->LMDTrayIcon1MouseDown(Qt::LeftButton);
    EXPECT_FALSE(w->TrayCalendarShown());
    w->LMDTrayIcon1MouseMove();
    EXPECT_FALSE(w->TrayCalendarShown());
    // Run before the option is switched off, so that the option and not the pause after the press
    // is what keeps the calendar away.
    w->TimerEnableCalendarTimer();
    w->ShowTrayCalendar = 0;
    w->LMDTrayIcon1MouseMove();
    EXPECT_FALSE(w->TrayCalendarShown());
}

// ---- option menus and view shortcuts ----

TEST_F(NavigationWindowTest, ReportOptionsAreSavedAtOnceAndAnalysisResumesTheTimer)
{
    // An action reports its own visibility, so these checks hold although the menu is not open.
    EXPECT_FALSE(w->MenuGenerateReportOptions1->isVisible());
    EXPECT_FALSE(w->MenuGenerateReportOptions2->isVisible());
    EXPECT_TRUE(w->MenuGenerateReportOptions3->isVisible());
    EXPECT_TRUE(w->MenuReportSelect->actions().contains(w->MenuGenerateReportOptions3));
    w->MenuGenerateReportOptions3->trigger();
    // The field and the file are checked after each trigger with no saving step between them: the
    // option has to be on disk as soon as it is switched, in both directions.
    EXPECT_TRUE(w->GenerateReportsOption3);
    EXPECT_TRUE(iniText().contains("GenerateReportsOption3=1"));
    w->MenuGenerateReportOptions3->trigger();
    EXPECT_FALSE(w->GenerateReportsOption3);
    EXPECT_TRUE(iniText().contains("GenerateReportsOption3=0"));

    const int depth = w->TimerPauseDepth;
    // Enabled by hand, because trigger is ignored on an action that has been disabled.
    w->pmMenuAnalyzeShow->setEnabled(true);
    w->pmMenuAnalyzeShow->trigger();
    w->N157->trigger();
    // Each of the two items may pause the main timer while it works; the depth from before shows
    // that every pause was taken back.
    EXPECT_EQ(w->TimerPauseDepth, depth);
}

TEST_F(NavigationWindowTest, ShortcutsSelectTheirNodesWithoutChangingTheModule)
{
    QTreeWidget *alarms = w->TreeViewAlarms;
    ASSERT_TRUE(alarms);
    // The tree is filled by hand, so that the test depends on the data of the nodes and not on
    // which alarms the window has built.
    alarms->clear();
    for (const char *data : {"0-0", "1-0", "2-0"}) {
        auto *n = new QTreeWidgetItem(alarms, {QString(data)});
        // The shortcuts find their node by this data; the visible text is the same just to make a
        // failure readable.
        n->setData(0, ItemData::DataRole, QString(data));
    }
    // Starts on the last node, so that the first shortcut has to move the selection. The order 0,
    // 2, 1 afterwards rules out a mere step up or down.
    alarms->setCurrentItem(alarms->topLevelItem(2));
    w->N170->trigger();
    EXPECT_EQ(ItemData::data(alarms->currentItem()), "0-0");
    w->N172->trigger();
    EXPECT_EQ(ItemData::data(alarms->currentItem()), "2-0");
    w->N171->trigger();
    EXPECT_EQ(ItemData::data(alarms->currentItem()), "1-0");
    EXPECT_EQ(w->CurrentObjectGR, 0);
    // Compared with the text saved in SetUp, as the item got it before the numbered texts came in.
    EXPECT_EQ(w->N170->text(), dueAlarmsText);

    // Catalogs: the item's tag is the node's absolute index, collapsed branches counted.
    QTreeWidget *catalogs = w->TreeViewProperties;
    ASSERT_TRUE(catalogs);
    // Each branch takes three places, the top node and its two children, so the top nodes have the
    // indexes 0, 3 and 6. The nodes belong to the tree, and clear deletes them.
    auto rebuild = [catalogs](const QStringList &tops) {
        catalogs->clear();
        for (const QString &t : tops) {
            auto *top = new QTreeWidgetItem(catalogs, {t});
            new QTreeWidgetItem(top, {t + " types"});
            new QTreeWidgetItem(top, {t + " statuses"});
        }
    };
    rebuild({"Tasks", "Contacts"});
    EXPECT_FALSE(w->N166->isVisible());
    w->N165->setData(0);
    // Tasks is 0 and its children are 1 and 2, which makes Contacts 3. Counting top nodes alone
    // would give 1 and select a child instead.
    w->N166->setData(3);
    w->N166->trigger();
    EXPECT_EQ(catalogs->currentItem()->text(0), "Contacts");
    w->N165->trigger();
    EXPECT_EQ(catalogs->currentItem()->text(0), "Tasks");
    w->N167->trigger(); // no top node stored: nothing
    EXPECT_EQ(catalogs->currentItem()->text(0), "Tasks");
    rebuild({"Objects", "Contacts", "Tasks"});
    // A stored index is good only for the tree it was taken from: after the rebuild 0 would be
    // Objects, and Tasks has moved to 6, behind two branches of three.
    w->N165->setData(6);
    w->N165->trigger();
    EXPECT_EQ(catalogs->currentItem()->text(0), "Tasks");
    // Moving about in the catalogs and alarms through the shortcuts must leave the group of the
    // open module as it was.
    EXPECT_EQ(w->CurrentObjectGR, 0);
}
