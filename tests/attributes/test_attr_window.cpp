// The attribute tabs of the card as the user drives them: the page switch loads a list, the tool-bar commands
// and keys add, delete and move rows, the in-place editors store values by kind, the type combo, the clipboard
// and the type's application.
#include "AppLaunch.h"
#include "AttrFixture.h"
#include "AttrListView.h"
#include "LocaleProvider.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "PageControl.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace AttrFixture;

namespace {
const QString kObjType = "20261215000000000100";
const QString kTsk = "20261215000000000001";
// Attribute types of contacts (group 1) in the main list (type group 8), by kind.
const QString tHead0 = "20261215000000000050", tHead1 = "20261215000000000051", tText = "20261215000000000052",
              tMask = "20261215000000000053", tMemo = "20261215000000000054", tList = "20261215000000000055",
              tOpen = "20261215000000000056", tHex = "20261215000000000057", tNum = "20261215000000000058",
              tDate = "20261215000000000059", tTime = "20261215000000000060", tFile = "20261215000000000061",
              tCounter = "20261215000000000062", tRun = "20261215000000000063", tGone = "20261215000000000064";

std::vector<QString> g_opened;
bool recordOpen(const QString &target)
{
    g_opened.push_back(target);
    return target != "fail";
}

class AttrWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        w->LangStrings[1224] = "hh:nn:ss";
        w->LangStrings[1225] = "hh:nn";
        DbSession &d = db();
        addType(d, {1, 8, tHead0, "Head", 12, 0, "", "", "", "", "run %s"});
        addType(d, {1, 8, tHead1, "Sub", 12, 1});
        addType(d, {1, 8, tText, "Text", 0, 0, kObjType, "it's C:\\x"});
        addType(d, {1, 8, tMask, "Date code", 0, 1, "", "", "", "!99/99/0000;0;_"});
        addType(d, {1, 8, tMemo, "Memo", 1});
        addType(d, {1, 8, tList, "Colour", 2, 1, "", "", "\"Red\";\"Green\";\"Blue\""});
        addType(d, {1, 8, tOpen, "Open", 9, 0, "", "", "\"b\";\"a\""});
        addType(d, {1, 8, tHex, "Hex", 4, 2});
        addType(d, {1, 8, tNum, "Sum", 5, 1, "", "", "", "2"});
        addType(d, {1, 8, tDate, "Date", 6, 0, "", "Now()"});
        addType(d, {1, 8, tTime, "Time", 7, 1});
        addType(d, {1, 8, tFile, "File", 11});
        addType(d, {1, 8, tCounter, "No", 3, 0, kObjType});
        addType(d, {1, 8, tRun, "Link", 0, 0, "", "", "", "", "%s"});
        addType(d, {1, 8, tGone, "Gone", 0, 0, "", "", "", "", "", 0, 1});
        // As the card makes an object current: contacts, an object of type kObjType, the user's rights.
        w->CurrentObjectGR = 1;
        w->CurrentUID = 0;
        w->CurrentTskID = kTsk;
        w->CurrentTskTypeID = kObjType;
        w->TskUserRights[0] = urAll;
        w->DefaultTypeIDs[7] = tText;
        AppLaunch::setDefaultOpener(&recordOpen);
        g_opened.clear();
    }
    void TearDown() override
    {
        AppLaunch::setDefaultOpener(nullptr);
        TestEnv::resetDialogs();
        w.reset();
    }
    DbSession &db() { return *w->Session; }
    TAttrListView *list() { return w->ListViewTskAttributes0; }
    // The user picks a card tab: a press on the tab bar, then the page change it makes.
    void pickPage(int page)
    {
        QTabBar *bar = w->PageControl1->tabBar();
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        w->PageControl1->setActivePage(page);
    }
    // The main attributes (page 4).
    void showMainPage()
    {
        pickPage(0);
        pickPage(4);
    }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < list()->rowCount(); ++r)
            out << list()->text(r, c);
        return out;
    }
    void key(QWidget *target, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(target, &e);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList shown()
    {
        QStringList out;
        for (const MsgDlg::Request &r : TestEnv::boxes().shown)
            out << r.text;
        return out;
    }
    QString stored(const QString &attrid)
    {
        return db().QueryString(SqlText::sql(u"select attrname from task_attributes where attrid=%1", {attrid}));
    }
    std::unique_ptr<TFormMain> w;
};
} // namespace

TEST_F(AttrWindowTest, PageSwitchLoadsTheListWithHeadingsIndentationAndCommandStates)
{
    DbSession &d = db();
    addAttr(d, 1, kTsk, 1, "20261201000000000001", "before", tText, 0);
    addAttr(d, 1, kTsk, 1, "20261201000000000002", "h", tHead0, 1);
    addAttr(d, 1, kTsk, 1, "20261201000000000003", "it's", tText, 2);
    addAttr(d, 1, kTsk, 1, "20261201000000000004", "x", tGone, 3);   // deleted type: still listed
    addAttr(d, 1, kTsk, 1, "20261201000000000005", "h2", tHead1, 4);
    addAttr(d, 1, kTsk, 1, "20261201000000000006", "v", tRun, 5);
    addAttr(d, 1, kTsk, 1, "20261201000000000007", "lost", "20261215000000009999", 6); // no type row
    addAttr(d, 1, kTsk, 1, "20261201000000000008", "dead", tText, 7, 1);
    addAttr(d, 1, kTsk, 0, "20261201000000000009", "extra", tText, 0); // another group
    showMainPage();
    EXPECT_EQ(column(0), QStringList({"before", "h", "it's", "x", "h2", "v"}));
    EXPECT_EQ(column(1), QStringList({"Text", "Head", "    Text", "    Gone", "Sub", "        Link"}));
    EXPECT_EQ(column(2), QStringList({"", " ", "", "", " ", "%s"}));
    EXPECT_EQ(column(3), QStringList({"6", " ", "4", "1", " ", "1"}));
    EXPECT_EQ(column(4), QStringList({"0", "12", "0", "0", "12", "0"}));
    EXPECT_EQ(column(5), QStringList({"0", "0", "0", "0", "1", "0"}));
    EXPECT_EQ(w->AttrIndentWidth, list()->fontMetrics().horizontalAdvance("    "));
    // The first row is selected: its type is known, the row commands are on, it has no application.
    EXPECT_EQ(list()->selectedRow(), 0);
    EXPECT_EQ(w->SelAttrTypeID, tText);
    EXPECT_TRUE(w->ToolButtonTskDelAttr0->isEnabled());
    EXPECT_TRUE(w->ToolButtonTskEditAttr0->isEnabled());
    EXPECT_FALSE(w->ToolButtonTskExecAttr0->isEnabled());
    EXPECT_EQ(w->cbeTskAttributes0->currentData().toString(), tText);
    // A heading with a command line keeps run disabled; an ordinary row with one enables it.
    list()->selectRow(1);
    EXPECT_FALSE(w->ToolButtonTskExecAttr0->isEnabled());
    list()->selectRow(5);
    EXPECT_TRUE(w->ToolButtonTskExecAttr0->isEnabled());
    EXPECT_EQ(w->SelAttrTypeID, tRun);
    list()->selectRow(6); // out of range: nothing
    EXPECT_EQ(list()->selectedRow(), 5);

    // Without a current object: an empty list with the commands off; the address tab's add-type button stays.
    w->CurrentTskID.clear();
    w->LoadMainAttrList();
    w->LoadAddressAttrList();
    EXPECT_EQ(list()->rowCount(), 0);
    for (QAction *a : {w->ToolButtonTskAddAttr0, w->ToolButtonTskAddGrpAttr0, w->ToolButtonTskDelAttr0,
                       w->ToolButtonTskEditAttr0, w->ToolButtonTskExecAttr0, w->ToolButtonTskAddAttr1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w->ToolButtonTskAddGrpAttr1->isEnabled());
    // The captions come from the language table.
    w->SetLangString();
    EXPECT_EQ(list()->headerItem()->text(0), "L397");
    EXPECT_EQ(w->ListViewTskAttributes1->headerItem()->text(3), "L399");
}

TEST_F(AttrWindowTest, AddDeleteAndMoveByButtonsAndKeys)
{
    showMainPage();
    EXPECT_EQ(list()->rowCount(), 0);
    w->ToolButtonTskAddAttr0->trigger();
    key(list(), Qt::Key_Insert);
    key(list(), Qt::Key_Insert, Qt::ShiftModifier); // not bound
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(list()->selectedRow(), 1);
    const QStringList rows = liveRows(db(), 1, kTsk, 1);
    EXPECT_EQ(rows, QStringList({"it's C:\\x|" + tText + "|0", "it's C:\\x|" + tText + "|1"}));
    const QStringList ids = {list()->rowId(0), list()->rowId(1)};
    EXPECT_TRUE(ids[0].endsWith("0000"));
    EXPECT_TRUE(ids[1].endsWith("0001"));
    EXPECT_EQ(db().QueryString("select attrlastmodifyed from task_attributes where attrid='" + ids[1] + "'"),
              ids[1].left(14));
    // The type's attributes: the counter and the bound text, after the rows there are.
    w->ToolButtonTskAddGrpAttr0->trigger();
    ASSERT_EQ(list()->rowCount(), 4);
    EXPECT_EQ(list()->selectedRow(), 3);
    EXPECT_EQ(column(0).mid(2), QStringList({"it's C:\\x", "1"}));

    // Ctrl+Up moves the last row up and the selection stays on it; Ctrl+Shift+Up is not bound.
    key(list(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(column(0), QStringList({"it's C:\\x", "it's C:\\x", "1", "it's C:\\x"}));
    EXPECT_EQ(list()->selectedRow(), 2);
    key(list(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(column(0)[2], "1");
    // Both rows of a move share one stamp.
    EXPECT_EQ(db().QueryInt("select count(distinct attrlastmodifyed) from task_attributes where attrid in ('" +
                            list()->rowId(2) + "','" + list()->rowId(3) + "')"),
              1);
    list()->selectRow(0);
    w->ToolButtonTskUpAttr0->trigger(); // the first row: nothing
    list()->selectRow(3);
    key(list(), Qt::Key_Down, Qt::ControlModifier); // the last row: nothing
    EXPECT_EQ(column(0), QStringList({"it's C:\\x", "it's C:\\x", "1", "it's C:\\x"}));

    // Delete asks; No keeps the row, Yes deletes the middle row and selects the one after it.
    list()->selectRow(2);
    const QString counterId = list()->rowId(2);
    TestEnv::boxes().answers = {MsgDlg::No};
    key(list(), Qt::Key_Delete);
    EXPECT_EQ(list()->rowCount(), 4);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    key(list(), Qt::Key_Delete);
    EXPECT_EQ(list()->rowCount(), 3);
    EXPECT_EQ(list()->selectedRow(), 2);
    EXPECT_EQ(db().QueryInt("select attrdeleted from task_attributes where attrid='" + counterId + "'"), 1);
    // Deleting the last row selects the new last row.
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->ToolButtonTskDelAttr0->trigger();
    EXPECT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(list()->selectedRow(), 1);

    // A missing or deleted default type refuses the add with a message and writes nothing.
    TestEnv::resetBoxes();
    w->DefaultTypeIDs[7] = tGone;
    w->ToolButtonTskAddAttr0->trigger();
    w->DefaultTypeIDs[7].clear();
    key(list(), Qt::Key_Insert);
    EXPECT_EQ(shown(), QStringList({"L1740", "L1740"}));
    EXPECT_EQ(list()->rowCount(), 2);

    // Without the edit right: the message, nothing written; F5 still reloads and selects the last row.
    TestEnv::resetBoxes();
    w->TskUserRights[0] = urView;
    list()->selectRow(0);
    w->ToolButtonTskUpAttr0->trigger();
    w->ToolButtonTskAddAttr0->trigger();
    EXPECT_EQ(shown(), QStringList({"L163", "L163"}));
    key(list(), Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(list()->selectedRow(), 1);
}

TEST_F(AttrWindowTest, EachEditorStoresItsValueByKind)
{
    DbSession &d = db();
    const QString ids[] = {"20261201000000000001", "20261201000000000002", "20261201000000000003",
                           "20261201000000000004", "20261201000000000005", "20261201000000000006",
                           "20261201000000000007", "20261201000000000008", "20261201000000000009",
                           "20261201000000000010", "20261201000000000011", "20261201000000000012"};
    const QString types[] = {tText, tMask, tMemo, tList, tOpen, tHex, tNum, tDate, tTime, tCounter, tHead0, tFile};
    for (int i = 0; i < 12; ++i)
        addAttr(d, 1, kTsk, 1, ids[i], "", types[i], i);
    addAttr(d, 1, "20261215000000000002", 1, "20261201000000000099", "zed", tOpen, 0); // a value in use elsewhere
    showMainPage();
    auto lineEditor = [&](const char *name) { return list()->findChild<QLineEdit *>(name); };
    auto edit = [&](int row) {
        list()->selectRow(row);
        key(list(), Qt::Key_F2);
    };

    // Text: the list's own editor; quotes, backslashes and line breaks are stored as typed.
    const QString typed = "it's \"q\" C:\\dir\\ line\r\nnext";
    edit(0);
    ASSERT_NE(lineEditor("AttributeCaptionEdit"), nullptr);
    lineEditor("AttributeCaptionEdit")->setText(typed);
    key(lineEditor("AttributeCaptionEdit"), Qt::Key_Return);
    EXPECT_EQ(stored(ids[0]), typed);
    EXPECT_EQ(list()->text(0, 0), typed);
    EXPECT_EQ(list()->text(0, 3), QString::number(typed.size()));
    // Esc discards.
    edit(0);
    lineEditor("AttributeCaptionEdit")->setText("other");
    key(lineEditor("AttributeCaptionEdit"), Qt::Key_Escape);
    EXPECT_EQ(stored(ids[0]), typed);

    // Masked text without its literals.
    edit(1);
    QLineEdit *mask = lineEditor("AttributeMaskEdit");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->inputMask(), "00/00/9999;_");
    mask->setText("15122026");
    key(mask, Qt::Key_Return);
    EXPECT_EQ(stored(ids[1]), "15122026");

    // Memo: Enter is a new line, Ctrl+Enter stores the lines joined by CR LF, Esc discards.
    edit(2);
    ASSERT_TRUE(!w->AttributeMemo->isHidden());
    EXPECT_EQ(w->AttributeMemo->height(), list()->viewport()->height());
    w->AttributeMemo->setPlainText("one\ntwo 'x' \\");
    key(w->AttributeMemo, Qt::Key_Return);
    EXPECT_TRUE(!w->AttributeMemo->isHidden());
    w->AttributeMemo->setPlainText("one\ntwo 'x' \\");
    key(w->AttributeMemo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(!w->AttributeMemo->isHidden());
    EXPECT_EQ(stored(ids[2]), "one\r\ntwo 'x' \\");
    EXPECT_EQ(list()->text(2, 3), "14");
    edit(2);
    w->AttributeMemo->setPlainText("gone");
    key(w->AttributeMemo, Qt::Key_Escape);
    EXPECT_EQ(stored(ids[2]), "one\r\ntwo 'x' \\");

    // A list: a typed text that is no item stores nothing, an item in other letter case stores the item.
    edit(3);
    auto *combo = list()->findChild<QComboBox *>("AttributeComboBox");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    combo->setEditText("Purple");
    key(combo, Qt::Key_Return);
    EXPECT_EQ(stored(ids[3]), "");
    edit(3);
    combo = list()->findChild<QComboBox *>("AttributeComboBox");
    combo->setEditText("green");
    key(combo, Qt::Key_Return);
    EXPECT_EQ(stored(ids[3]), "Green");
    // An open list offers its items and the values in use, sorted, and stores a typed text.
    edit(4);
    combo = list()->findChild<QComboBox *>("AttributeComboBox");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"a", "b", "zed"}));
    combo->setEditText("new 'one'");
    key(combo, Qt::Key_Return);
    EXPECT_EQ(stored(ids[4]), "new 'one'");

    // Integer of base 16: other characters are not accepted.
    edit(5);
    QLineEdit *num = lineEditor("AttributeLMDMaskEdit");
    ASSERT_NE(num, nullptr);
    num->setText("");
    for (const char *c : {"1", "f", "z"})
        num->insert(c);
    EXPECT_EQ(num->text(), "1f");
    key(num, Qt::Key_Return);
    EXPECT_EQ(stored(ids[5]), "1f");
    // Number of format 1: stored without its blanks.
    edit(6);
    num = lineEditor("AttributeLMDMaskEdit");
    num->setText("1 234,50");
    key(num, Qt::Key_Return);
    EXPECT_EQ(stored(ids[6]), "1234,50");

    // Date of format 0 in the short date form; time of format 1 by line 1225.
    edit(7);
    auto *picker = list()->findChild<QDateTimeEdit *>("AttributeDateTimePicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->date(), QDate::currentDate()); // an empty value opens on today
    picker->setDate(QDate(2026, 2, 3));
    key(picker, Qt::Key_Return);
    EXPECT_EQ(stored(ids[7]), "03.02.2026");
    edit(8);
    picker = list()->findChild<QDateTimeEdit *>("AttributeDateTimePicker");
    picker->setTime(QTime(9, 7, 5));
    key(picker, Qt::Key_Return);
    EXPECT_EQ(stored(ids[8]), "09:07");

    // Counters and headings open nothing.
    for (int row : {9, 10}) {
        edit(row);
        EXPECT_FALSE(list()->isEditing());
    }
    // A file path: the dialog's chosen file (an existing file, opened read-only); a cancelled dialog writes
    // nothing.
    QTemporaryDir dir;
    const QString file = dir.path() + "/a b's.txt";
    QFile(file).open(QIODevice::WriteOnly);
    MsgDlg::setDialogResponder([&](QDialog *dlg) {
        auto *f = qobject_cast<QFileDialog *>(dlg);
        EXPECT_EQ(f->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(f->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(f->testOption(QFileDialog::ReadOnly));
        f->selectFile(file);
        return int(QDialog::Accepted);
    });
    edit(11);
    EXPECT_EQ(stored(ids[11]), file);
    MsgDlg::setDialogResponder([](QDialog *) { return int(QDialog::Rejected); });
    list()->selectRow(11);
    w->ToolButtonTskEditAttr0->trigger();
    EXPECT_EQ(stored(ids[11]), file);

    // Without the edit right nothing opens.
    TestEnv::resetBoxes();
    w->TskUserRights[0] = urView;
    edit(0);
    EXPECT_FALSE(list()->isEditing());
    EXPECT_EQ(shown(), QStringList({"L163"}));
}

TEST_F(AttrWindowTest, AValueLongerThanItsColumnIsRefusedWithItsLimitAndNothingIsStored)
{
    const QString text = "20261201000000000001", memo = "20261201000000000002";
    addAttr(db(), 1, kTsk, 1, text, "", tText, 0);
    addAttr(db(), 1, kTsk, 1, memo, "", tMemo, 1);
    showMainPage();
    w->LangStrings[2787] = "up to %1 bytes, %2 Latin, takes %3";
    // A utf8mb4 TEXT column: 65,535 bytes; a four-byte character shows that bytes are counted.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString atLimit = QString(65531, u'a') + emoji, over = QString(65532, u'a') + emoji;
    auto lineEdit = [&](int row, const QString &value) {
        list()->selectRow(row);
        key(list(), Qt::Key_F2);
        QLineEdit *e = list()->findChild<QLineEdit *>("AttributeCaptionEdit");
        ASSERT_NE(e, nullptr);
        e->setText(value);
        key(e, Qt::Key_Return);
    };
    auto memoEdit = [&](int row, const QString &value) {
        list()->selectRow(row);
        key(list(), Qt::Key_F2);
        ASSERT_FALSE(w->AttributeMemo->isHidden());
        w->AttributeMemo->setPlainText(value);
        key(w->AttributeMemo, Qt::Key_Return, Qt::ControlModifier);
    };
    struct Case {
        QString id;
        int row;
        std::function<void(int, const QString &)> edit;
    } cases[] = {{text, 0, lineEdit}, {memo, 1, memoEdit}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        TestEnv::resetBoxes();
        c.edit(c.row, atLimit);
        EXPECT_TRUE(stored(c.id) == atLimit);
        EXPECT_TRUE(shown().isEmpty());
        c.edit(c.row, over);
        EXPECT_EQ(shown(), QStringList{"up to 65535 bytes, 65535 Latin, takes 65536"});
        EXPECT_TRUE(stored(c.id) == atLimit);
        EXPECT_TRUE(list()->text(c.row, 0) == atLimit);
    }
}

TEST_F(AttrWindowTest, AFailedUpdateShowsTheStoredValueWithOneMessage)
{
    addAttr(db(), 1, kTsk, 1, "20261201000000000001", "kept", tText, 0);
    showMainPage();
    ASSERT_TRUE(db().Exec("create trigger refuse_attr before update on task_attributes for each row "
                          "signal sqlstate '45000' set message_text='refused'"));
    TestEnv::resetBoxes();
    QGuiApplication::clipboard()->setText("new");
    w->ToolButtonTskPasteAttr0->trigger();
    EXPECT_EQ(list()->text(0, 0), "kept");
    EXPECT_EQ(shown(), QStringList({"L1742"}));
}

// A refused insert still answers true: the subtree type change asks a group again only while it has types.
TEST_F(AttrWindowTest, AnAddOperationWhoseInsertsFailStillAnswersThatTheTypeHasAttributes)
{
    ASSERT_TRUE(db().Exec("create trigger refuse_attr_insert before insert on task_attributes for each row "
                          "signal sqlstate '45000' set message_text='refused'"));
    EXPECT_TRUE(w->AddTypeMainAttrs(true, 1, kTsk, kObjType));
    EXPECT_TRUE(liveRows(db(), 1, kTsk, 1).isEmpty());
    EXPECT_FALSE(w->AddTypeExtraAttrs(true, 1, kTsk, kObjType)); // no extra type is bound to the object type
    ASSERT_TRUE(db().Exec("drop trigger refuse_attr_insert"));
    EXPECT_TRUE(w->AddTypeMainAttrs(true, 1, kTsk, kObjType));
    EXPECT_EQ(liveRows(db(), 1, kTsk, 1).size(), 2);
}

TEST_F(AttrWindowTest, TypeChangeClipboardAndTheTypesApplication)
{
    DbSession &d = db();
    addAttr(d, 1, kTsk, 1, "20261201000000000001", "h", tHead0, 0);
    addAttr(d, 1, kTsk, 1, "20261201000000000002", "/tmp/x y;$(z)", tRun, 1);
    addType(d, {1, 7, "20261215000000000070", "Extra", 0});
    addAttr(d, 1, kTsk, 0, "20261201000000000003", "extra", "20261215000000000070", 0);
    showMainPage();
    list()->selectRow(1);

    // The application: "%s" alone opens the value with the desktop's handler, as it stands.
    w->ToolButtonTskExecAttr0->trigger();
    EXPECT_EQ(g_opened, std::vector<QString>({"/tmp/x y;$(z)"}));
    // A heading does nothing visible.
    list()->selectRow(0);
    w->ListViewTskAttributes0DblClick();
    EXPECT_EQ(g_opened.size(), 1u);
    // A launch that fails is reported.
    TestEnv::resetBoxes();
    list()->selectRow(1);
    list()->setText(1, 0, "fail");
    w->ToolButtonTskExecAttr0->trigger();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith("L1744"));

    // Copy, then paste into the other list's row: the same text, with quotes, backslash and line breaks.
    const QString value = "a'b\\c\r\n\"d\"";
    QGuiApplication::clipboard()->setText(value);
    w->ToolButtonTskPasteAttr0->trigger();
    EXPECT_EQ(stored("20261201000000000002"), value);
    w->ToolButtonTskCopyAttr0->trigger();
    QGuiApplication::clipboard()->setText("");
    w->ToolButtonTskCopyAttr0->trigger();
    pickPage(7);
    ASSERT_EQ(w->ListViewTskAttributes->rowCount(), 1);
    w->ToolButtonTskPasteAttr->trigger();
    EXPECT_EQ(stored("20261201000000000003"), value);
    EXPECT_EQ(w->ListViewTskAttributes->text(0, 3), QString::number(value.size()));
    // An empty clipboard writes nothing.
    QGuiApplication::clipboard()->setText("");
    w->ToolButtonTskPasteAttr->trigger();
    EXPECT_EQ(stored("20261201000000000003"), value);

    // Type change: the new type's name and command line; value and count stay; run follows the command line.
    pickPage(4);
    list()->selectRow(1);
    EXPECT_TRUE(w->ToolButtonTskExecAttr0->isEnabled());
    const int textItem = w->cbeTskAttributes0->findData(tText);
    ASSERT_GE(textItem, 0);
    w->cbeTskAttributes0->setCurrentIndex(textItem);
    emit w->cbeTskAttributes0->activated(textItem);
    EXPECT_EQ(db().QueryString("select attrtypeid from task_attributes where attrid='20261201000000000002'"), tText);
    EXPECT_EQ(list()->text(1, 1), "    Text");
    EXPECT_EQ(list()->text(1, 2), "");
    EXPECT_EQ(list()->text(1, 0), value);
    EXPECT_FALSE(w->ToolButtonTskExecAttr0->isEnabled());
    EXPECT_EQ(w->SelAttrTypeID, tText);
}
