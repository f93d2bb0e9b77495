// The object card as the user reaches it: a module switch, a folder, a row of the list chosen; the editors
// filled from the row, each editor's single write with its stamp and user mirrored in the list row, the
// refusals, and the type and priority changes over a subtree.
#include "DatePicker.h"
#include "DbSession.h"
#include "NotesStore.h"
#include "RtfDocument.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "ShellFixture.h"
#include "ResourceCalendarForm.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TskListColumns.h"
#include "PageControl.h"

#include <QAction>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>
#include "TskListView.h"
#include <gtest/gtest.h>

#include <functional>

using namespace TskListColumns;
using SqlText::sql;

namespace {

// addObject writes this id and the path below it into the object's row, and openModule creates the
// folder from the same pair. The two must agree for the objects to appear in the folder's list,
// whichever is inserted first.
const QString kFolder = QStringLiteral("20261210000000000001");
const QString kPath = QStringLiteral("00001.00002.00001.");

// Drives a whole main window over a database session of its own. A test adds its objects first,
// because openModule fills the list from what is stored by then; choose makes a row current, which
// loads the card. After an edit, column reads the stored value past the window, row gives the
// list's view of it and shown gives the message boxes, so the three can be compared.
class CardWindowTest : public ::testing::Test {
protected:
    // Some tests call TearDown and SetUp themselves in a loop to get a fresh window for each pass,
    // so everything a pass depends on has to be set here and not in the constructor.
    void SetUp() override
    {
        TestEnv::resetBoxes();
        // The expected texts hold a decimal point, as in 120.25, so the locale is pinned and not
        // taken from the machine. A test that needs another locale sets it after SetUp.
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        // The tests open all five groups, so the switch of every module is turned on, and below it
        // every flag of the card's tabs.
        for (auto &g : w->SectionSwitches)
            g = true;
        for (auto &tabs : w->CardTabFlags)
            tabs.fill(true);
        // Without a remembered folder or object, what is current in a test comes from its own
        // openModule and choose.
        w->LastTFID.fill(QString());
        w->LastTskID.fill(QString());
    }
    void TearDown() override
    {
        // The window goes first, while the locale it ran under still holds; then the locale is put
        // back for tests that switched to another. Calling this twice is harmless, since resetting
        // an empty pointer does nothing.
        w.reset();
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    // The session belongs to the window, so the reference ends with it. Ask again after TearDown
    // and SetUp instead of keeping it.
    DbSession &db() { return *w->Session; }
    // The live catalog entry at position n (sort order) of a type group of group g.
    QString entry(int g, int typegroup, int n = 0)
    {
        // "limit n, 1" skips n live entries and takes one: n = 0 gives the first, n = 1 the
        // second. When there are too few entries the result is empty, which addObject tests for.
        // The groups used here are 2 for type, 3 for priority, 4 for status, 5 for result and 6
        // for next action.
        return db().QueryString(sql(u"select typeid from task_types where objgr=%1 and typegroup=%2 and typedeleted=0 "
                                    u"order by typesortorder limit %3, 1",
                                    {g, typegroup, n}));
    }
    // An object of group g at path in the folder, with the second entry of each catalog where there is one.
    QString addObject(int g, const QString &path, const QString &name = QStringLiteral("obj"))
    {
        // Static, so ids stay unique over all tests of one run. The number is padded to four
        // digits: the first object gets 20261211000000000001.
        static int counter = 0;
        const QString id = QStringLiteral("2026121100000000%1").arg(++counter, 4, 10, QLatin1Char('0'));
        // The second entry is taken so that a test which then picks index 0 in a combo makes a
        // real change. A catalog with a single entry falls back to that one.
        auto pick = [&](int typegroup) {
            const QString second = entry(g, typegroup, 1);
            return second.isEmpty() ? entry(g, typegroup) : second;
        };
        // The stamp 20050101000000 and user 9 are markers: any write through the card replaces
        // them. The plan end is NULL and the fact begin a zero date, to tell the two kinds of
        // empty date apart. The level comes from the path, six characters a step, so
        // "00001.00001." gives 12 / 6 = 2. tskhaschildren is 0 even for a parent; a test that
        // builds a tree has to set it itself.
        EXPECT_TRUE(db().Exec(sql(
            u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
            u"tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskptimeb,tskpdatee,tskfdateb,"
            u"tskpduration,tskfduration,tskpcost,tskfcost,tskhaschildren,tskexpanded,tsklastmodifyed,tskdeleted,"
            u"tsklevel,tsklmuid,tskpdurunitsid,tskpdurunitsmul,tskfdurunitsid,tskfdurunitsmul) values (%1,%2,%3,%4,%5,"
            u"%6,%7,%8,%9,'a comment',%10,'the result',%11,'call back','2026-03-02','09:30:00',NULL,"
            u"'0000-00-00',16,2.5,120.25,7,0,1,'20050101000000',0,%12,9,1,1,2,8)",
            {g, kFolder, id, path, kPath, pick(2), pick(3), pick(4), name, pick(5), pick(6), int(path.size() / 6)})));
        return id;
    }
    void openModule(int g)
    {
        // The position in the array is the group number, so the order of the buttons matters.
        QToolButton *buttons[] = {w->btnSelectTask, w->btnSelectContacts, w->btnSelectInformation,
                                  w->btnSelectCompany, w->btnSelectMail};
        // The folder has to be stored before the click, because the click loads the module and its
        // folders.
        ShellFixture::addFolder(db(), g, kFolder, kPath);
        buttons[g]->click();
        // An ASSERT in a helper leaves the helper and not the test, so a failure here shows up
        // again in the checks that follow.
        ASSERT_EQ(w->CurrentObjectGR, g);
        // The folder is made current by id, then the tree is moved to it, which fills the list
        // with its objects.
        w->CurrentTFID = kFolder;
        w->SelectCurrentTFNode();
    }
    // Look the item up again after each change: some edits build the list anew, and a pointer kept
    // from before would not outlive that. The result is null when the object is not listed.
    TTskListItem *row(const QString &id) { return w->ListViewTasks->itemOfId(id); }
    void choose(const QString &id)
    {
        TTskListItem *r = row(id);
        ASSERT_NE(r, nullptr);
        // Setting the current item goes through the list's own selection handling, so the card
        // loads as it does for a user; the check below proves that it did.
        w->ListViewTasks->setCurrentItem(r);
        ASSERT_EQ(w->CurrentTskID, id);
    }
    QString column(const QString &id, const QString &col)
    {
        // The column name goes in raw because a quoted value would be selected as a text; the id
        // is passed as an ordinary value.
        return db().QueryString(sql(u"select %1 from task_tasks where tskid=%2", {SqlText::raw(col), id}));
    }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    std::unique_ptr<TFormMain> w;
};

} // namespace

TEST_F(CardWindowTest, EveryGroupLoadsItsRowIntoTheEditorsWithoutWriting)
{
    for (int g = 0; g <= 4; ++g) {
        SCOPED_TRACE(g);
        // A new window for each group keeps the list, the remembered ids and the recorded boxes of
        // one group out of the next.
        TearDown();
        SetUp();
        const QString a = addObject(g, "00001.", "first");
        // The quote, the backslash and the double quotes would break or change the name if it were
        // not escaped on its way into the SQL.
        const QString b = addObject(g, "00002.", "It's \\ \"x\"");
        openModule(g);
        // Choosing the first object before the second shows that the editors are filled again on a
        // change of row and keep nothing of the first.
        choose(a);
        choose(b);
        EXPECT_EQ(w->eTskName->text(), "It's \\ \"x\"");
        EXPECT_EQ(w->eTskComment->toPlainText(), "a comment");
        EXPECT_EQ(w->eTskResult->toPlainText(), "the result");
        EXPECT_EQ(w->eTskNextaction->text(), "call back");
        // The combos carry the catalog id as item data, so the stored id is compared and not the
        // translated name.
        EXPECT_EQ(w->cbeTskType->currentData().toString(), column(b, "tsktypeid"));
        EXPECT_EQ(w->cbeTskPriority->currentData().toString(), column(b, "tskpriorityid"));
        EXPECT_EQ(w->cbeTskStatus->currentData().toString(), column(b, "tskstatusid"));
        EXPECT_EQ(w->cbeTskResult->currentData().toString(), column(b, "tskresultid"));
        EXPECT_EQ(w->cbeTskNextaction->currentData().toString(), column(b, "tsknextactionid"));
        // Set dates and times show them; NULL shows "-", the stored zero date the zero date.
        EXPECT_TRUE(w->dtpPDB->isSet());
        EXPECT_EQ(w->dtpPDB->date(), QDate(2026, 3, 2));
        EXPECT_EQ(w->dtpPTB->format(), "HH:mm");
        EXPECT_EQ(w->dtpPTB->time(), QTime(9, 30));
        EXPECT_EQ(w->dtpPDE->format(), "-");
        EXPECT_EQ(w->dtpPDE->text(), "-");
        EXPECT_EQ(w->dtpPDE->date(), QDate(2026, 3, 2)); // offered: the plan begin
        EXPECT_TRUE(w->dtpFDB->isSet());
        // The stored value is a zero date and not NULL, so the field counts as set. QDate has no
        // year 0, and the picker shows 30 December 1899 in its place.
        EXPECT_EQ(w->dtpFDB->date(), QDate(1899, 12, 30));
        EXPECT_FALSE(w->dtpFDE->isSet());
        // Durations: plain numbers outside tasks, in their unit for a task; costs with two decimals.
        EXPECT_EQ(w->ePDuration->text(), g == 0 ? "16.00 час" : "16.00");
        // The number is kept in its own unit and is not converted: 2.5 with unit 2 and multiplier
        // 8 shows as 2.50 days and not as 20 hours.
        EXPECT_EQ(w->eFDuration->text(), g == 0 ? "2.50 дн " : "2.50");
        EXPECT_EQ(w->ePCost->text(), "120.25");
        EXPECT_EQ(w->eFCost->text(), "7.00");
        EXPECT_EQ(w->CurrentTskPath, "00002.");
        EXPECT_EQ(w->CurrentTskTFID, kFolder);
        EXPECT_EQ(w->CurrentTskTypeID, column(b, "tsktypeid"));
        EXPECT_EQ(w->LastTskID[size_t(g)], b);
        EXPECT_TRUE(w->ToolButtonTskDelTask->isEnabled());
        // Nothing has been cut or copied in this window, so there is nothing to paste.
        EXPECT_FALSE(w->ToolButtonTskPasteTask->isEnabled());
        // The second top-level object has the first as its previous sibling, and no parent.
        EXPECT_TRUE(w->ToolButtonTskDnLevelTask->isEnabled());
        EXPECT_FALSE(w->ToolButtonTskUpLevelTask->isEnabled());
        // Item column 0 holds the numbered caption, so the tlc constants are shifted by one to
        // reach their cell.
        EXPECT_EQ(w->RzStatusPane1->text(), row(b)->text(0) + " (" + row(b)->text(1 + tlcFolder) + ")");
        // Filling the card wrote nothing.
        EXPECT_EQ(db().QueryInt("select count(*) from task_tasks where tsklastmodifyed<>'20050101000000'"), 0);
        EXPECT_TRUE(shown().isEmpty());
    }
}

TEST_F(CardWindowTest, ARowWithoutAnObjectEmptiesTheCard)
{
    const QString a = addObject(1, "00001.");
    openModule(1);
    choose(a);
    // The handler is called directly with no item, as when the selection lands on a row that
    // stands for no object. The list itself keeps its current row.
    w->ListViewTasksSelectItem(nullptr, true);
    EXPECT_EQ(w->CurrentTskID, "");
    EXPECT_EQ(w->eTskName->text(), "");
    EXPECT_EQ(w->cbeTskType->currentIndex(), -1);
    EXPECT_FALSE(w->dtpPDB->isSet());
    EXPECT_FALSE(w->ToolButtonTskDelTask->isEnabled());
    // Adding depends on the folder, which is still current, so its button follows the folder's
    // right and does not go dark with the object.
    EXPECT_EQ(w->ToolButtonTskAddTaskTask->isEnabled(), w->AddInFolderEnabled);
}

// The empty card of an empty folder: typing into it writes nothing and says nothing, whatever the rights held
// for "no object".
TEST_F(CardWindowTest, TheEmptyCardOfAnEmptyFolderIsSilent)
{
    openModule(0);
    ASSERT_EQ(w->CurrentTskID, "");
    // With all rights at 0, a write that got as far as the rights check would end in a refusal
    // box. An empty list of boxes therefore shows that the editors stop earlier, on the empty
    // object id.
    w->TskUserRights.fill(0);
    w->TskCurrentUserRights = 0;
    // Qt gives keyboard focus to a widget of the active window, and the plan duration below is
    // edited with focus.
    QApplication::setActiveWindow(w.get());
    w->eTskName->setText("typed");
    w->eTskComment->setPlainText("typed");
    w->eTskNextaction->setText("typed");
    w->ePCost->setText("5");
    w->ePDuration->setFocus();
    w->ePDuration->setText("3");
    // In the tasks module a duration or cost is written when its field is left, so the commit is
    // called here to reach that path at once.
    w->CommitDurationCostEdit();
    for (QComboBox *c : {w->cbeTskPriority, w->cbeTskStatus, w->cbeTskType})
        if (c->count() > 0) {
            // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so
            // the tests emit it by hand after it. An empty combo is passed over because it has no
            // index 0.
            c->setCurrentIndex(0);
            emit c->activated(0);
        }
    w->dtpPDBChange();
    w->dtpFDEChange();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(db().QueryInt("select count(*) from task_tasks"), 0);
}

TEST_F(CardWindowTest, AnEmptyPlanBeginOffersTheDayAfterThePlanEndAbove)
{
    // Short dates with two-digit years (United States) and with four (Russia) are read back as the same day.
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Russian, QLocale::Russia)}) {
        SCOPED_TRACE(locale.name().toStdString());
        TearDown();
        SetUp();
        // This has to follow SetUp, which sets the British locale again.
        LocaleProvider::setLocale(locale);
        const QString a = addObject(0, "00001.");
        const QString b = addObject(0, "00002.");
        // Both dates are changed before openModule, so the list and the card load them. With the
        // upper row ending on 10 March, the lower row, which has no begin, is offered 11 March
        // while still counting as unset.
        db().ExecSQL(sql(u"update task_tasks set tskpdatee='2026-03-10' where tskid=%1", {a}));
        db().ExecSQL(sql(u"update task_tasks set tskpdateb=NULL where tskid=%1", {b}));
        openModule(0);
        choose(a);
        choose(b);
        EXPECT_FALSE(w->dtpPDB->isSet());
        EXPECT_EQ(w->dtpPDB->date(), QDate(2026, 3, 11));
    }
}

TEST_F(CardWindowTest, EachEditorWritesItsColumnWithTheStampAndUserAndItsListCell)
{
    // User 4 gets the mask 31, which is 1, 2, 4, 8 and 16 together. The next test gives 1, 2 and 4
    // alone and is refused.
    ShellFixture::addRights(db(), 1, kFolder, 4, 31);
    const QString a = addObject(1, "00001.");
    openModule(1);
    // The rights above were given to user 4, and 4 is what the writes must leave in tsklmuid,
    // where addObject put 9.
    w->CurrentUID = 4;
    choose(a);
    // The same fixed-width form as the stamp column, so comparing the strings compares the times.
    const QString before = QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
    struct Case {
        const char *column;
        std::function<void()> edit;
        int cell; // -1: the caption
        QString stored, cellText;
    };
    // The names at index 0 are taken now because the cases below select index 0 and expect that
    // name in the list cell.
    const QString resultName = w->cbeTskResult->itemText(0), nextName = w->cbeTskNextaction->itemText(0);
    // The order of the cases matters. The array is built before any edit, so currentText still
    // gives the entry the object was created with, while the later catalog cases expect the text
    // typed earlier: the result cell goes from the old name with "half" to the first entry's name
    // with "half".
    const Case cases[] = {
        {"tskname", [&] { w->eTskName->setText("Renamed"); }, -1, "Renamed", "1. Renamed"},
        {"tskcomment", [&] { w->eTskComment->setPlainText("two\nlines"); }, tlcComment, "two\r\nlines", "two\r\nlines"},
        {"tskresult", [&] { w->eTskResult->setPlainText("half"); }, tlcResult, "half",
         w->cbeTskResult->currentText() + ": half"},
        {"tsknextaction", [&] { w->eTskNextaction->setText("mail"); }, tlcNextAction, "mail",
         w->cbeTskNextaction->currentText() + ": mail"},
        {"tskresultid",
         [&] {
             w->cbeTskResult->setCurrentIndex(0);
             emit w->cbeTskResult->activated(0);
         },
         tlcResult, w->cbeTskResult->itemData(0).toString(), resultName + ": half"},
        {"tsknextactionid",
         [&] {
             w->cbeTskNextaction->setCurrentIndex(0);
             emit w->cbeTskNextaction->activated(0);
         },
         tlcNextAction, w->cbeTskNextaction->itemData(0).toString(), nextName + ": mail"},
        {"tskpriorityid",
         [&] {
             w->cbeTskPriority->setCurrentIndex(0);
             emit w->cbeTskPriority->activated(0);
         },
         tlcPriority, w->cbeTskPriority->itemData(0).toString(), w->cbeTskPriority->itemText(0)},
        {"tskpcost", [&] { w->ePCost->setText("12.5"); }, tlcPCost, "12.5", "12.50"},
        {"tskfduration", [&] { w->eFDuration->setText("3"); }, tlcFDuration, "3", "3.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // The stamp and user are put back before each case, so that a write is proved for this
        // edit and not carried over from the one before.
        db().ExecSQL("update task_tasks set tsklastmodifyed='20050101000000', tsklmuid=9");
        c.edit();
        // What is stored can differ from what is shown: the comment typed with a bare line feed is
        // kept with CR LF, and the cost 12.5 is stored as typed but listed as 12.50.
        EXPECT_EQ(column(a, c.column), c.stored);
        // Greater or equal, because the edit can fall in the same second in which the time was
        // taken.
        EXPECT_GE(column(a, "tsklastmodifyed"), before);
        EXPECT_EQ(column(a, "tsklmuid"), "4");
        EXPECT_EQ(row(a)->text(c.cell < 0 ? 0 : 1 + c.cell), c.cellText);
    }
    // The status text follows the rename, although the row was not chosen again.
    EXPECT_EQ(w->TskStatusText, "1. Renamed (" + row(a)->text(1 + tlcFolder) + ")");
    EXPECT_TRUE(shown().isEmpty());
    // A number that does not read writes nothing.
    db().ExecSQL("update task_tasks set tsklastmodifyed='20050101000000'");
    // The empty text comes first, so two unreadable values are tried: nothing at all and a number
    // with a letter behind it. Both leave 12.5 and the old stamp.
    w->ePCost->setText("");
    w->ePCost->setText("12.5x");
    EXPECT_EQ(column(a, "tskpcost"), "12.5");
    EXPECT_EQ(column(a, "tsklastmodifyed"), "20050101000000");
}

TEST_F(CardWindowTest, WithoutTheEditRightNothingIsWrittenAndTheCardShowsTheStoredValues)
{
    // The mask is 7, without the bits 8 and 16 that the test before this one also grants.
    ShellFixture::addRights(db(), 2, kFolder, 4, 1 | 2 | 4);
    const QString a = addObject(2, "00001.", "kept");
    openModule(2);
    w->CurrentUID = 4;
    choose(a);
    // QLineEdit::setText emits textChanged, so the name is offered for writing at once, without
    // the field being left.
    w->eTskName->setText("changed");
    w->cbeTskPriority->setCurrentIndex(0);
    emit w->cbeTskPriority->activated(0);
    // One box for the name and one for the priority, each refused on its own. After a refusal the
    // card goes back to the stored values, which the lines below check.
    EXPECT_EQ(shown(), QStringList({"L163/L164", "L163/L164"}));
    EXPECT_EQ(column(a, "tskname"), "kept");
    EXPECT_EQ(column(a, "tsklastmodifyed"), "20050101000000");
    EXPECT_EQ(w->eTskName->text(), "kept");
    EXPECT_EQ(w->cbeTskPriority->currentData().toString(), column(a, "tskpriorityid"));
    EXPECT_EQ(row(a)->text(0), "1. kept");
}

TEST_F(CardWindowTest, NamesRoundTripThroughTheCardAndTheListRename)
{
    const QString a = addObject(0, "00001.");
    openModule(0);
    choose(a);
    // The names try what can get lost on the way: quotes and backslashes against SQL escaping, CR
    // LF against line-end handling, characters of four UTF-8 bytes against the column's character
    // set, and "%1" against a later placeholder substitution.
    const QString names[] = {"O'Brien \\ 'x'", "line\r\nbreak", "\\'\\\\", "Emoji 😀 and 𝄞", "%1 %s _"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        w->eTskName->setText(name);
        EXPECT_EQ(column(a, "tskname"), name);
        // The reload reads the name back from the database; without it the editor would only show
        // what was just typed.
        w->ReloadTskCard();
        EXPECT_EQ(w->eTskName->text(), name);
    }
    // The list's in-place rename: the typed name is stored, the row shows its numbered caption.
    w->ListViewTasks->editItem(row(a), 0);
    // The view creates its in-place editor as a child of the viewport, so it is found there.
    auto *editor = w->ListViewTasks->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "%1 %s _"); // the name without its number
    editor->setText("From the list");
    // The delegate's signal is what Enter would cause; setting the text of the editor alone stores
    // nothing.
    emit w->ListViewTasks->itemDelegate()->commitData(editor);
    EXPECT_EQ(row(a)->text(0), "1. From the list");
    EXPECT_EQ(column(a, "tskname"), "From the list");
    EXPECT_EQ(w->eTskName->text(), "From the list");
}

TEST_F(CardWindowTest, ATextLongerThanItsColumnIsRefusedWithItsLimitAndNothingIsStored)
{
    const QString a = addObject(0, "00001.");
    openModule(0);
    choose(a);
    // The language string is replaced by one with placeholders, so the box shows the numbers
    // behind the refusal and they can be compared.
    w->LangStrings[2787] = "up to %1 bytes, %2 Latin, takes %3";
    // The columns are utf8mb4 TEXT: 65,535 bytes. Two-byte letters show that bytes are counted, not characters.
    const QString atLimit = QString(32767, QChar(0x044F)) + "a";
    // The letter takes two bytes in UTF-8. The text before has 32767 of them and one "a", 2 *
    // 32767 + 1 = 65535 bytes, just allowed; this one has 2 * 32768 = 65536, one too many, though
    // it is just as many characters long.
    const QString over = QString(32768, QChar(0x044F));
    const QString refusal = "up to 65535 bytes, 65535 Latin, takes 65536/L1399";
    auto listRename = [&](const QString &text) {
        w->ListViewTasks->editItem(row(a), 0);
        auto *editor = w->ListViewTasks->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        emit w->ListViewTasks->itemDelegate()->commitData(editor);
        emit w->ListViewTasks->itemDelegate()->closeEditor(editor);
        // A closed editor is deleted later through the event queue. Flushing that now keeps the
        // next findChild from returning the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    struct Case {
        const char *column;
        std::function<void(const QString &)> edit;
        std::function<QString()> shownText;
    };
    // The name appears twice because the card and the list rename are two ways to the same column.
    // The list's text is read from position 3, behind the "1. " of the caption.
    const Case cases[] = {
        {"tskname", [&](const QString &t) { w->eTskName->setText(t); }, [&] { return w->eTskName->text(); }},
        {"tskname", listRename, [&] { return row(a)->text(0).mid(3); }},
        {"tskcomment", [&](const QString &t) { w->eTskComment->setPlainText(t); },
         [&] { return w->eTskComment->toPlainText(); }},
        {"tskresult", [&](const QString &t) { w->eTskResult->setPlainText(t); },
         [&] { return w->eTskResult->toPlainText(); }},
        {"tsknextaction", [&](const QString &t) { w->eTskNextaction->setText(t); },
         [&] { return w->eTskNextaction->text(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        db().ExecSQL(sql(u"update task_tasks set %1='short' where tskid=%2", {SqlText::raw(c.column), a}));
        // The update above went past the window, so the list and card are loaded again; otherwise
        // the editors would still hold the text of the previous case.
        w->RefreshTskListAndCard();
        TestEnv::resetBoxes();
        c.edit(atLimit);
        // Compared inside EXPECT_TRUE, so that a failure does not print two texts of 64 KB.
        EXPECT_TRUE(column(a, c.column) == atLimit);
        EXPECT_TRUE(shown().isEmpty());
        c.edit(over);
        EXPECT_EQ(shown(), QStringList{refusal});
        EXPECT_TRUE(column(a, c.column) == atLimit);
        // After the refusal the editor too is back at the last stored text, so the card does not
        // show something the database lacks.
        EXPECT_TRUE(c.shownText() == atLimit);
    }
}

TEST_F(CardWindowTest, NotesTypedOnTheCardAreStoredBeforeTheListIsBuiltAgain)
{
    const QString a = addObject(0, "00001.");
    const QString b = addObject(0, "00002.");
    const QString otherFolder = QStringLiteral("20261210000000000002"), emptyFolder = QStringLiteral("20261210000000000003");
    ShellFixture::addFolder(db(), 0, otherFolder, "00001.00002.00002.");
    ShellFixture::addFolder(db(), 0, emptyFolder, "00001.00002.00003.");
    // addObject puts everything into kFolder, so the second object is moved by hand, with folder
    // id and folder path together.
    db().ExecSQL(sql(u"update task_tasks set tfid=%1, tsktfpath='00001.00002.00002.' where tskid=%2", {otherFolder, b}));
    openModule(0);
    choose(a);
    // The user picks the notes tab and types.
    QTabBar *bar = w->PageControl1->tabBar();
    // The press reaches the tab bar as a click would; the page is then set by code, so it does not
    // matter which tab lies under the point (2, 2).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), bar->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    w->PageControl1->setActivePage(w->PageControl1->pageIndex(w->TabSheetTskNotes));
    ASSERT_TRUE(w->TskNotesLoaded);
    QTextEdit *ed = w->RichEditTskNotes;
    auto notesOf = [&](const QString &id) {
        return db().QueryString(sql(u"select tsknotetext from task_notes where objgr=0 and tskid=%1", {id}));
    };

    // A change that builds the list again selects the object again, and its card shows what was typed.
    ed->textCursor().insertText("typed on a");
    // The refresh fills the notes editor again from the database, so typed text survives only if
    // it is stored before that.
    w->RefreshTskListAndCard();
    EXPECT_EQ(w->CurrentTskID, a);
    EXPECT_EQ(notesOf(a), "typed on a");
    EXPECT_EQ(ed->toPlainText(), "typed on a");

    // Another folder (its first object becomes current), then an empty one: each time the notes of the object
    // left are stored under that object.
    ed->moveCursor(QTextCursor::End);
    // The reload has filled the editor anew, so the cursor was first moved to the end; the
    // addition must follow the text typed earlier.
    ed->textCursor().insertText(", more");
    w->CurrentTFID = otherFolder;
    w->SelectCurrentTFNode();
    ASSERT_EQ(w->CurrentTskID, b);
    EXPECT_EQ(notesOf(a), "typed on a, more");
    ed->textCursor().insertText("typed on b");
    w->CurrentTFID = emptyFolder;
    w->SelectCurrentTFNode();
    EXPECT_EQ(w->CurrentTskID, "");
    EXPECT_EQ(notesOf(b), "typed on b");
    EXPECT_EQ(notesOf(a), "typed on a, more");
    // One row for each object: the second store for the first object changed its row and did not
    // add another.
    EXPECT_EQ(db().QueryInt("select count(*) from task_notes"), 2);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(CardWindowTest, ADocumentLongerThanItsColumnIsRefusedWithItsLimitAndNothingIsStored)
{
    // A smaller column than the 16 MB one keeps the document small: the limit is read from the column.
    ASSERT_TRUE(db().Exec("alter table task_notes modify tsknotes text"));
    const QString a = addObject(0, "00001.");
    openModule(0);
    choose(a);
    w->LangStrings[2788] = "up to %1 bytes, takes %3";
    QTabBar *bar = w->PageControl1->tabBar();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), bar->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    w->PageControl1->setActivePage(w->PageControl1->pageIndex(w->TabSheetTskNotes));
    ASSERT_TRUE(w->TskNotesLoaded);
    QTextEdit *ed = w->RichEditTskNotes;
    // Measures the document in the form in which it is stored, RTF passed through toStored and
    // counted in UTF-8 bytes. That is more than the length of the visible text.
    auto storedBytes = [&] { return NotesStore::toStored(Rtf::writeDocument(*ed->document())).toUtf8().size(); };
    auto stored = [&] {
        return db().QueryString(sql(u"select length(tsknotes) from task_notes where objgr=0 and tskid=%1", {a}));
    };
    // Replaces the whole text, so the length passed is the length the document then has.
    auto type = [&](const QString &text) {
        ed->selectAll();
        ed->textCursor().insertText(text);
    };
    type(QString(60000, u'a'));
    // The first text measures the overhead of the RTF, and this one uses up what is left. If 60000
    // letters took 60200 bytes, the new length would be 60000 + 65535 - 60200 = 65335 letters. The
    // argument is worked out before the old text is replaced.
    type(QString(60000 + 65535 - storedBytes(), u'a'));
    // Holds only if each letter costs one byte and the overhead does not depend on the length; if
    // not, the test stops here.
    ASSERT_EQ(storedBytes(), 65535);
    const QString atLimit = ed->toPlainText();
    w->ToolButtonTskNotesStoreChanges->trigger();
    EXPECT_EQ(stored(), "65535");
    EXPECT_TRUE(shown().isEmpty());

    ed->moveCursor(QTextCursor::End);
    ed->textCursor().insertText("b");
    w->ToolButtonTskNotesStoreChanges->trigger();
    EXPECT_EQ(shown(), QStringList{"up to 65535 bytes, takes 65536/L361"});
    EXPECT_EQ(stored(), "65535");
    // The changes stay in the editor to be shortened; leaving the object does not store them either.
    EXPECT_TRUE(ed->toPlainText() == atLimit + "b");
    TestEnv::resetBoxes();
    // The reload tries to store the typed notes first, hence the same box again, and then fills
    // the editor from the stored row, so the extra letter is gone afterwards.
    w->ReloadTskCard();
    EXPECT_EQ(shown(), QStringList{"up to 65535 bytes, takes 65536/L361"});
    EXPECT_EQ(stored(), "65535");
    EXPECT_TRUE(ed->toPlainText() == atLimit);
}

TEST_F(CardWindowTest, AnEditOfAnObjectDeletedMeanwhileIsRefused)
{
    const QString a = addObject(3, "00001.", "before");
    openModule(3);
    choose(a);
    // The object is marked deleted behind the window's back, as another user could do; the card
    // still shows it.
    db().ExecSQL(sql(u"update task_tasks set tskdeleted=1 where tskid=%1", {a}));
    w->eTskName->setText("after");
    // The edit is answered with a box of its own, and then the object leaves the list. It was the
    // single one in the folder, so the card ends up empty.
    EXPECT_EQ(shown(), QStringList({"L1397/L1399"}));
    EXPECT_EQ(column(a, "tskname"), "before");
    EXPECT_EQ(w->CurrentTskID, "");
    EXPECT_EQ(row(a), nullptr);
}

TEST_F(CardWindowTest, TaskDurationsAndCostsWaitForTheFieldToBeLeft)
{
    const QString a = addObject(0, "00001.");
    const QString b = addObject(0, "00002.");
    openModule(0);
    // Commits on leaving a field depend on real focus changes, which Qt delivers in a window that
    // is shown and active.
    w->show();
    QApplication::setActiveWindow(w.get());
    choose(a);
    w->ePCost->setFocus();
    w->ePCost->setText("99.5");
    // The typed value is only marked as pending; the database still has the old cost until the
    // focus moves on.
    EXPECT_TRUE(w->PCostChanged);
    EXPECT_EQ(column(a, "tskpcost"), "120.25");
    // Leaving the field for another row commits to the object that was current.
    w->ePDuration->setFocus();
    EXPECT_EQ(column(a, "tskpcost"), "99.5");
    // A unit behind the number is read too: days are unit 2, so the stored unit changes from 1 to
    // 2 along with the value.
    w->ePDuration->setText("3 дн");
    // Choosing another row has to commit the pending duration before the current object changes,
    // or the 3 would land on the second task.
    choose(b);
    EXPECT_EQ(column(a, "tskpduration"), "3");
    EXPECT_EQ(column(a, "tskpdurunitsid"), "2");
    EXPECT_EQ(column(b, "tskpduration"), "16");
    EXPECT_EQ(row(a)->text(1 + tlcPDuration), "3.00 дн ");
    // A duration that does not read is said once and writes nothing.
    w->ePDuration->setFocus();
    w->ePDuration->setText("three");
    w->CommitDurationCostEdit();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith("L1268"));
    // The failed commit has dropped the pending edit, so a second one finds nothing to do and does
    // not repeat the box.
    w->CommitDurationCostEdit();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_EQ(column(b, "tskpduration"), "16");
}

// Enter on a typed plan duration, with a Down key already queued for the list: the commit writes the task that
// was current when Enter was pressed, and the queued key does not move the list under it.
TEST_F(CardWindowTest, AQueuedKeyDoesNotMoveADurationCommitToAnotherTask)
{
    const QString a = addObject(0, "00001.");
    const QString b = addObject(0, "00002.");
    openModule(0);
    // The scenario is built on this way of recalculating; the test stops if the window starts with
    // another.
    ASSERT_EQ(w->CalendarHolder().RecalcMethod, srmAutoDays);
    QApplication::setActiveWindow(w.get());
    choose(a);
    w->ePDuration->setFocus();
    w->ePDuration->setText("5");
    // Posted, so it waits in the queue, while the Enter below is sent and handled at once. The key
    // would be delivered in the middle if the commit let events through. Qt deletes the posted
    // event, which is why it is created with new.
    QCoreApplication::postEvent(w->ListViewTasks, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->ePDuration, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(a, "tskpduration"), "5");
    EXPECT_EQ(column(b, "tskpduration"), "16");
    EXPECT_EQ(w->CurrentTskID, a);
}

TEST_F(CardWindowTest, ContactCostUnderACommaSeparatorAndItsRollUp)
{
    // Set before the module opens, so the list and the card are built with the decimal comma.
    LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    w->RollUpEnabled[1] = true;
    const QString parent = addObject(1, "00001.");
    const QString child = addObject(1, "00001.00001.");
    db().ExecSQL(sql(u"update task_tasks set tskhaschildren=1, tskexpanded=1 where tskid=%1", {parent}));
    openModule(1);
    choose(child);
    w->ePCost->setText("12,5");
    EXPECT_EQ(column(child, "tskpcost"), "12.5");
    EXPECT_EQ(row(child)->text(1 + tlcPCost), "12,50");
    // The parent started at 120.25 like every object from addObject; with a single child its
    // rolled-up cost becomes the child's 12.5.
    EXPECT_EQ(column(parent, "tskpcost"), "12.5");
    EXPECT_EQ(w->CurrentTskID, child); // the list was rebuilt and the object chosen again
    w->ePCost->setText("");
    EXPECT_EQ(column(child, "tskpcost"), "12.5");
}

TEST_F(CardWindowTest, SubtreeTypeChangeOverThreeLevels)
{
    const QString top = addObject(0, "00001.");
    const QString mid = addObject(0, "00001.00001.");
    const QString low = addObject(0, "00001.00001.00001.");
    const QString other = addObject(0, "00002.");
    db().ExecSQL("update task_tasks set tskhaschildren=1, tskexpanded=1 where tskpath in ('00001.','00001.00001.')");
    openModule(0);
    choose(top);
    const QString nextAction = column(mid, "tsknextactionid");
    // The index found in the combo is also used for the menu, whose actions stand in the same
    // order as the combo's entries.
    const int target = w->cbeTskType->findData(entry(0, 2, 0));
    ASSERT_GE(target, 0);
    const QList<QAction *> items = w->MenuTskTypeChangeWSO->actions();
    ASSERT_GT(items.size(), target);
    // Declined first: the lowest object must keep its type, which shows that the question comes
    // before the change.
    TestEnv::boxes().answers = {MsgDlg::No};
    items[target]->trigger();
    EXPECT_NE(column(low, "tsktypeid"), entry(0, 2, 0));
    TestEnv::boxes().answers = {MsgDlg::Yes};
    items[target]->trigger();
    EXPECT_EQ(shown(), QStringList({"L1303/L1293", "L1303/L1293"}));
    for (const QString &id : {top, mid, low}) {
        EXPECT_EQ(column(id, "tsktypeid"), entry(0, 2, 0));
        // The next action stays as it was here, while a change of type on a single task can
        // replace it, as the test after this one shows.
        EXPECT_EQ(column(id, "tsknextactionid"), nextAction);
        EXPECT_NE(column(id, "tsklastmodifyed"), "20050101000000");
    }
    // A neighbour outside the subtree keeps the second catalog entry it was created with.
    EXPECT_NE(column(other, "tsktypeid"), entry(0, 2, 0));
    EXPECT_EQ(w->CurrentTskID, top);
    EXPECT_EQ(w->CurrentTskTypeID, entry(0, 2, 0));
}

TEST_F(CardWindowTest, TaskTypeChangeTakesTheBuiltInNextActionOnlyWhereItLives)
{
    const QString a = addObject(0, "00001.");
    openModule(0);
    choose(a);
    const QString kept = column(a, "tsknextactionid");
    // Whether the catalog has this entry live decides what the first change must leave in the next
    // action, so it is looked up and not assumed.
    const bool seeded = db().QueryInt("select count(*) from task_types where objgr=0 and typegroup=6 and "
                                      "typeid='20020707233414110001' and typedeleted=0") > 0;
    auto change = [&](int index) {
        w->cbeTskType->setCurrentIndex(index);
        emit w->cbeTskType->activated(index);
    };
    change(0);
    EXPECT_EQ(column(a, "tsktypeid"), w->cbeTskType->itemData(0).toString());
    EXPECT_EQ(column(a, "tsknextactionid"), seeded ? "20020707233414110001" : kept);
    // With the entry marked deleted, the next change must leave the next action alone. The old
    // value is put back first, since the first change may have replaced it.
    db().ExecSQL("update task_types set typedeleted=1 where typeid='20020707233414110001'");
    db().ExecSQL(sql(u"update task_tasks set tsknextactionid=%1 where tskid=%2", {kept, a}));
    // The set-type menu takes the same way.
    ASSERT_NE(w->MenuChangeObjectType->menu(), nullptr);
    // The type is the first entry by now, so the second one is a real change again.
    w->MenuChangeObjectType->menu()->actions().at(1)->trigger();
    EXPECT_EQ(column(a, "tsktypeid"), w->cbeTskType->itemData(1).toString());
    EXPECT_EQ(column(a, "tsknextactionid"), kept);
    EXPECT_EQ(w->CurrentTskTypeID, w->cbeTskType->itemData(1).toString());
}

// A type change whose update fails keeps the old type and the attributes the old type brought, on the card
// and over a subtree; once the update goes through, those attributes go.
TEST_F(CardWindowTest, AFailedTypeChangeLosesNoAttributes)
{
    const QString a = addObject(0, "00001.");
    const QString top = addObject(0, "00002.");
    const QString low = addObject(0, "00002.00001.");
    db().ExecSQL("update task_tasks set tskhaschildren=1, tskexpanded=1 where tskpath='00002.'");
    const QString oldType = column(a, "tsktypeid");
    // An attribute type in group 8, tied to the old type through pottypeid. Attributes of this
    // kind are the ones that go when an object gets another type.
    ASSERT_TRUE(db().Exec(sql(u"insert into task_types (objgr,typegroup,typeid,typename,typedeleted,typesortorder,"
                              u"pottypeid) values (0,8,'20261211000000009901','bound',0,99,%1)",
                              {oldType})));
    // One such attribute on each of the three objects, so the live count starts at 3.
    for (const QString &id : {a, top, low})
        ASSERT_TRUE(db().Exec(sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                                  u"attrdeleted,attrsortorder) values (0,%1,1,'20261211000000009902','kept',"
                                  u"'20261211000000009901',0,1)",
                                  {id})));
    auto liveAttrs = [&] {
        return db().QueryInt("select count(*) from task_attributes where attrdeleted=0 and attrname='kept'");
    };
    // Makes the database reject just the updates that alter the type; other writes to the table
    // still pass. SQLSTATE 45000 is the general code for an error raised by a trigger.
    ASSERT_TRUE(db().Exec("CREATE TRIGGER keep_type BEFORE UPDATE ON task_tasks FOR EACH ROW BEGIN "
                          "IF NEW.tsktypeid <> OLD.tsktypeid THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='no'; "
                          "END IF; END"));
    openModule(0);
    choose(a);
    const int target = w->cbeTskType->findData(entry(0, 2, 0));
    ASSERT_GE(target, 0);
    ASSERT_NE(entry(0, 2, 0), oldType);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->cbeTskType->setCurrentIndex(target);
    emit w->cbeTskType->activated(target);
    EXPECT_EQ(column(a, "tsktypeid"), oldType);
    // The combo had already moved to the new entry, so it has to be set back when the write fails.
    EXPECT_EQ(w->cbeTskType->currentData().toString(), oldType);
    EXPECT_EQ(w->CurrentTskTypeID, oldType);
    EXPECT_EQ(liveAttrs(), 3);

    choose(top);
    // Drops the boxes of the change on the single task, so the next comparison sees those of the
    // subtree change alone.
    TestEnv::boxes().shown.clear();
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->MenuTskTypeChangeWSO->actions().at(target)->trigger();
    // The question is followed by the failure box, and neither the top nor the lower object has
    // changed.
    EXPECT_EQ(shown(), QStringList({"L1303/L1293", "L1398/L1399"}));
    EXPECT_EQ(column(top, "tsktypeid"), oldType);
    EXPECT_EQ(column(low, "tsktypeid"), oldType);
    EXPECT_EQ(liveAttrs(), 3);

    db().ExecSQL("DROP TRIGGER keep_type");
    choose(top);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->MenuTskTypeChangeWSO->actions().at(target)->trigger();
    EXPECT_EQ(column(low, "tsktypeid"), entry(0, 2, 0));
    // The two objects of the subtree lose their attribute and the separate task keeps its own: 3 -
    // 2 = 1.
    EXPECT_EQ(liveAttrs(), 1);
}

TEST_F(CardWindowTest, PriorityReachesTheActiveSubtasks)
{
    const QString exec = entry(0, 4, 0);
    w->FlatTaskPriorityEnabled = true;
    const QString top = addObject(0, "00001.");
    const QString active = addObject(0, "00001.00001.");
    const QString done = addObject(0, "00001.00002.");
    db().ExecSQL("update task_tasks set tskhaschildren=1, tskexpanded=1 where tskpath='00001.'");
    openModule(0);
    // The status ids are read from the window after the module is open, so the statuses are set
    // this late and the list is loaded again below. The first update covers all tasks and the
    // second then takes one out as done; the order cannot be swapped.
    db().ExecSQL(sql(u"update task_tasks set tskstatusid=%1", {w->StatusExecutionID}));
    db().ExecSQL(sql(u"update task_tasks set tskstatusid=%1 where tskid=%2", {w->StatusDoneID, done}));
    w->LoadTskList();
    choose(top);
    // A parent's rolled-up fields are read-only on the card and look it: the window's colour behind the text,
    // where an editable field shows the field colour.
    std::vector<QLineEdit *> readOnly{w->ePDuration, w->eFDuration};
    // Durations roll up for a parent task in any case, costs only when the switch for this group
    // is on.
    if (w->RollUpEnabled[0])
        readOnly.insert(readOnly.end(), {w->ePCost, w->eFCost});
    for (QLineEdit *f : readOnly) {
        EXPECT_TRUE(f->isReadOnly()) << f->objectName().toStdString();
        EXPECT_EQ(f->palette().color(QPalette::Base), w->palette().color(QPalette::Window)) << f->objectName().toStdString();
        EXPECT_NE(f->palette().color(QPalette::Base), w->eTskName->palette().color(QPalette::Base));
    }
    EXPECT_FALSE(w->cbeTskResult->isEnabled());
    EXPECT_FALSE(w->eTskName->isReadOnly());
    // A leaf's fields are editable again, with the field colour.
    choose(active);
    // Choosing a parent and then a leaf shows that the read-only state is set anew for each object
    // and does not stick.
    EXPECT_FALSE(w->ePDuration->isReadOnly());
    EXPECT_EQ(w->ePDuration->palette().color(QPalette::Base), w->eTskName->palette().color(QPalette::Base));
    choose(top);
    const QString oldDone = column(done, "tskpriorityid");
    // Takes a priority that differs from the one the finished subtask has, or its staying the same
    // would prove nothing: the first entry normally, the third when the first is not offered or
    // equals the old value.
    const int p = w->cbeTskPriority->findData(entry(0, 3, 0)) >= 0 && entry(0, 3, 0) != oldDone ? w->cbeTskPriority->findData(entry(0, 3, 0))
                                                                                                : w->cbeTskPriority->findData(entry(0, 3, 2));
    ASSERT_GE(p, 0);
    const QString priority = w->cbeTskPriority->itemData(p).toString();
    w->cbeTskPriority->setCurrentIndex(p);
    emit w->cbeTskPriority->activated(p);
    EXPECT_EQ(column(top, "tskpriorityid"), priority);
    EXPECT_EQ(column(active, "tskpriorityid"), priority);
    // The finished subtask is passed over, and its priority stays as it was.
    EXPECT_EQ(column(done, "tskpriorityid"), oldDone);
    EXPECT_EQ(w->CurrentTskID, top);
    (void)exec;
}

// Pictures of the card of each module in both languages for scripts/shots.sh, which runs it; not a test.
TEST_F(CardWindowTest, DISABLED_PicturesOfTheCardOfEachModuleInBothLanguages)
{
    const QString dir = qEnvironmentVariable("VANTREL_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VANTREL_SHOT_DIR not set";
    for (int g = 0; g <= 4; ++g)
        for (int lang : {1, 0}) {
            TearDown();
            SetUp();
            if (lang == 0)
                LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
            // The language id comes before LoadLangFile, which loads the texts for it, and
            // SetLangString then puts them on the window.
            w->SystemLangID = lang;
            w->LoadLangFile();
            w->SetLangString();
            addObject(g, "00001.", "Prepare the quarterly report");
            const QString b = addObject(g, "00002.", "Call the supplier about the delivery");
            w->resize(1280, 860);
            w->show();
            openModule(g);
            w->ApplyModuleTexts();
            choose(b);
            // Lets pending layout and paint events run, so the picture shows the finished card.
            // The first file is card_0_eng.png.
            QApplication::processEvents();
            EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/card_%1_%2.png").arg(g).arg(lang ? "eng" : "rus")));
        }
}
