// The card pop-up: its items and values read from the database, the cutting of captions, the messages of its
// hot keys, and the delivery of a chosen value (typed, or pasted with the clipboard given back) through a
// recording stand-in of the desktop input.
#include "CardPopup.h"
#include "DbSession.h"
#include "DesktopInput.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

// The attribute rows below repeat this id as a literal, because their struct holds plain char
// pointers, so the two must be changed together.
const QString kContact = "C0000000000000000001";

// Attributes of contact kContact: two main values (one 61 characters long, sorted after the other), none
// additional, one address, one channel, one deleted channel; and one main value of another object.
void addAttributes(DbSession &db, const QString &longValue)
{
    // One row of task_attributes; tsk is the object that owns it, and sort goes into
    // attrsortorder.
    struct A {
        int group;
        const char *id, *type;
        QString value;
        int sort, deleted;
        const char *tsk;
    };
    // A1 is inserted before A2 but has the higher sort number, so a menu that merely followed
    // insertion order would show the two main values the wrong way round. A5 is flagged deleted
    // and A6 has another owner, so neither may appear for kContact.
    const A rows[] = {
        {1, "A1", "20051101010800000001", longValue, 2, 0, "C0000000000000000001"},
        {1, "A2", "20051101010800000001", "Director", 1, 0, "C0000000000000000001"},
        {2, "A3", "20051101010900000001", "Main street 1", 0, 0, "C0000000000000000001"},
        {3, "A4", "20051101011000000002", "a@b.example", 0, 0, "C0000000000000000001"},
        {3, "A5", "20051101011000000001", "+1 555", 1, 1, "C0000000000000000001"},
        {1, "A6", "20051101010800000001", "Someone else", 0, 0, "C0000000000000000002"},
    };
    // Each arg call fills the lowest placeholders still open: owner and group take %1 and %2, the
    // three strings together %3 to %5, then come the deleted flag and the sort number. The calls
    // must keep that order. A failed assertion leaves this helper only; the calling test goes on.
    for (const A &a : rows)
        ASSERT_TRUE(db.Exec(QString("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,"
                                    "attrlastmodifyed,attrdeleted,attrsortorder) values (1,%1,%2,%3,%4,%5,"
                                    "'20050101000000',%6,%7)")
                                .arg(SqlText::quoted(a.tsk))
                                .arg(a.group)
                                .arg(SqlText::quoted(a.id), SqlText::quoted(a.value), SqlText::quoted(a.type))
                                .arg(a.deleted)
                                .arg(a.sort)));
}

// Path and folder are the same for each object added, so only the id and the name tell two of them
// apart.
void addContact(DbSession &db, const QString &id, const QString &name)
{
    ASSERT_TRUE(db.Exec(QString("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,"
                                "tskdeleted,tsklastmodifyed) values (1,'20051101010000000003',%1,'00001.',"
                                "'00001.00002.',%2,1,0,'20050101000000')")
                            .arg(SqlText::quoted(id), SqlText::quoted(name))));
}

// The headings stand in the order of the attribute groups 1 to 4, which is the order the expected
// lists rely on.
CardPopup::Texts texts() { return CardPopup::Texts{"hint", {"H-main", "H-extra", "H-address", "H-channels"}}; }

// "V:caption:tag", "H:caption" or "-" per item.
QStringList shape(const CardPopup::Menu &m)
{
    QStringList out;
    // Headings carry their tag as well, so the expected lists also prove that a heading has -1 and
    // cannot be taken for an index into the values.
    for (const CardPopup::Item &it : m.items) {
        if (it.kind == CardPopup::Item::Separator)
            out << "-";
        else if (it.kind == CardPopup::Item::Heading)
            out << "H:" + it.caption + ":" + QString::number(it.tag);
        else
            out << "V:" + it.caption + ":" + QString::number(it.tag);
    }
    return out;
}

// Records what the pop-up asks of the desktop.
struct FakeInput : TDesktopInput {
    // Zero stands for no focused window; the fixture sets 77 for the normal case.
    WindowId focused = 0;
    bool usable = true;
    QString windowClassName;
    QStringList calls;
    QString typed;
    QString clipboardAtPaste;
    WindowId focusedWindow() override { return focused; }
    // Window 0 is refused even while usable is true, so a test can take the target away by setting
    // its handle to zero.
    bool windowUsable(WindowId w) override { return usable && w != 0; }
    QString windowClass(WindowId) override { return windowClassName; }
    void focusWindow(WindowId w) override { calls << QString("focus %1").arg(w); }
    bool typeText(const QString &text, int pauseMs) override
    {
        // Only the pause goes into calls. The text is collected in typed, which grows over all
        // calls until the test ends.
        calls << QString("type %1").arg(pauseMs);
        typed += text;
        return true;
    }
    bool sendPaste() override
    {
        calls << "paste";
        // The clipboard has to be read at this moment, because the former content may be back on
        // it by the time the test looks.
        clipboardAtPaste = QGuiApplication::clipboard()->text();
        return true;
    }
};

// Gives each test a main window whose desktop input is the recorder, on a database that holds one
// contact with its attributes.
class CardPopupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        input = std::make_shared<FakeInput>();
        input->focused = 77;
        w->CardPopupInput = input;
        w->CardPopupInputOpened = true;
        // With no delay a single processEvents call in a test is enough to run the restoring of
        // the clipboard.
        w->CardPopupClipboardRestoreMs = 0;
        addContact(*w->Session, kContact, "Ann Smith");
        addAttributes(*w->Session, QString(61, QChar('x')));
        // Drops whatever boxes the window showed while it was set up, so that boxes() lists only
        // those the test itself causes.
        TestEnv::resetBoxes();
    }
    // Gives each box as text/caption/icon, in the order shown, for example "L296/L295/0".
    QStringList boxes()
    {
        QStringList out;
        for (const MsgDlg::Request &r : TestEnv::boxes().shown)
            out << QString("%1/%2/%3").arg(r.text, r.caption).arg(r.icon);
        return out;
    }
    QAction *item(int tag)
    {
        // A separator without data reads as 0, which is the tag of the object's name, so
        // separators are skipped before the tags are compared. For -1 the first heading is
        // returned.
        for (QAction *a : w->CardPopupMenu->actions())
            if (!a->isSeparator() && a->data().toInt() == tag)
                return a;
        return nullptr;
    }
    std::unique_ptr<TFormMain> w;
    // Shared with the window, so a test can change the focused window or the class name after the
    // menu has been built.
    std::shared_ptr<FakeInput> input;
};

} // namespace

TEST(CardPopupCore, CaptionsAreCutToTheLimit)
{
    struct Case {
        QString text;
        int max;
        QString expected;
    };
    const QString sixty(60, QChar('a'));
    // A text of exactly the limit stays whole. One character more makes the dots count towards the
    // limit: 61 characters become 57 plus three dots, and with a limit of 3 nothing but the dots
    // is left.
    const Case cases[] = {
        {"", 60, ""},
        {sixty, 60, sixty},
        {sixty + "b", 60, QString(57, QChar('a')) + "..."},
        {"abc", 3, "abc"},
        {"abcd", 3, "..."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardPopup::shortenCaption(c.text, c.max), c.expected) << c.text.toStdString();
}

TEST(CardPopupCore, ObjectWithoutAttributesGivesNameAndFourHeadings)
{
    auto db = ShellFixture::schemaSession();
    addContact(*db, "C0000000000000000009", "Bob");
    const CardPopup::Menu m = CardPopup::build(*db, 1, "C0000000000000000009", texts());
    // Empty groups keep their headings. One name, four headings and five separators make ten
    // items, and no two separators stand next to each other.
    EXPECT_EQ(shape(m), QStringList({"V:Bob:0", "-", "H:H-main:-1", "-", "H:H-extra:-1", "-", "H:H-address:-1", "-",
                                     "H:H-channels:-1", "-"}));
    EXPECT_EQ(m.values, QStringList({"Bob"}));
    EXPECT_TRUE(m.items[0].isDefault);
    EXPECT_EQ(m.items[0].hint, "hint");
}

TEST(CardPopupCore, AttributesGroupByGroupWithFullValuesBehindCutCaptions)
{
    auto db = ShellFixture::schemaSession();
    addContact(*db, kContact, "Ann Smith");
    const QString longValue = QString(60, QChar('y')) + "z";
    addAttributes(*db, longValue);
    const CardPopup::Menu m = CardPopup::build(*db, 1, kContact, texts());
    const QString cut = QString(57, QChar('y')) + "...";
    // The tags run on across the groups: 1 and 2 are main values, 3 the address, 4 the channel.
    // Each is the index of its full value in m.values, so the cut caption with tag 2 still leads
    // to all 61 characters.
    EXPECT_EQ(shape(m), QStringList({"V:Ann Smith:0", "-", "H:H-main:-1", "-", "V:Director:1", "V:" + cut + ":2", "-",
                                     "H:H-extra:-1", "-", "H:H-address:-1", "-", "V:Main street 1:3", "-",
                                     "H:H-channels:-1", "-", "V:a@b.example:4"}));
    EXPECT_EQ(m.values, QStringList({"Ann Smith", "Director", longValue, "Main street 1", "a@b.example"}));
    // Hint and image come from the attribute's type.
    const CardPopup::Item &director = m.items[4];
    EXPECT_EQ(director.image, 9);
    // The expected hint is read from the type table, so the test does not depend on the wording
    // stored there.
    EXPECT_EQ(director.hint, db->QueryString("select typename from task_types where objgr=1 and typeid='20051101010800000001'"));
    QString v;
    // With five values the valid indexes are 0 to 4. The tag of a heading, -1, and the first index
    // past the end are both refused.
    EXPECT_TRUE(CardPopup::valueOf(m.values, 2, v));
    EXPECT_EQ(v, longValue);
    EXPECT_FALSE(CardPopup::valueOf(m.values, -1, v));
    EXPECT_FALSE(CardPopup::valueOf(m.values, 5, v));
}

TEST(CardPopupCore, MissingObjectAndAHostileIdReadNothing)
{
    auto db = ShellFixture::schemaSession();
    // Cleared so that the check at the end sees only the lines traced while the two menus are
    // built.
    TestEnv::trace().clear();
    // The second id contains quotes; put into a statement unescaped, it would turn the condition
    // into one that is true for every row.
    for (const QString id : {QString("C0000000000000000404"), QString("x' or '1'='1")}) {
        const CardPopup::Menu m = CardPopup::build(*db, 1, id, texts());
        // The name keeps its place as an empty string, so index 0 belongs to the object even when
        // it was not found.
        EXPECT_EQ(m.values, QStringList({""}));
        EXPECT_EQ(m.items.size(), 10);
    }
    for (const QString &t : TestEnv::trace())
        EXPECT_FALSE(t.contains("error", Qt::CaseInsensitive)) << t.toStdString();
}

TEST(CardPopupCore, PasteOnlyForTheEditFieldClass)
{
    using CardPopup::Delivery;
    EXPECT_EQ(CardPopup::deliveryFor("TFieldInEdit"), Delivery::Paste);
    // The class must match in full and in case: neither another spelling nor a longer name that
    // starts the same way is enough. An unknown, empty class is typed into as well.
    for (const char *c : {"tfieldinedit", "TFieldInEdit2", "TMemo", "TRichEdit", "", "firefox"})
        EXPECT_EQ(CardPopup::deliveryFor(c), Delivery::Type) << c;
}

TEST_F(CardPopupWindowTest, HotKeysWithoutObjectOrWindowShowTheirMessage)
{
    struct Case {
        const char *what;
        int module;
        QString current;
        int markedGroup;
        QString marked;
        bool marker; // the marked-object hot key
        TDesktopInput::WindowId focused;
        QString expected;
    };
    // Hot key 2 looks at the current object, hot key 3 at the marked one, and each has its own
    // message: L296 and L297. The focused window is 77 except in the row for L294, where the
    // object is valid, so each row fails for one reason only.
    const Case cases[] = {
        {"no current object", 1, "", 1, kContact, false, 77, "L296/L295/0"},
        {"catalogs module", 100, kContact, 1, kContact, false, 77, "L296/L295/0"},
        {"nothing marked", 1, kContact, 1, "", true, 77, "L297/L295/0"},
        {"marked in the catalogs", 1, kContact, 100, kContact, true, 77, "L297/L295/0"},
        {"no focused window", 1, kContact, 1, kContact, false, 0, "L294/L295/0"},
        // The catalogs page with a catalog of the contacts chosen: CurrentObjectGR holds the catalog's group.
        {"catalog of a group", 1, kContact, 1, kContact, false, 77, "L296/L295/0"},
    };
    for (const Case &c : cases) {
        TestEnv::resetBoxes();
        // The page is chosen by the description of the case, so renaming the last row without
        // changing this comparison would test the wrong page.
        w->NotebookMain->setCurrentWidget(QString(c.what) == "catalog of a group" ? w->NotebookPageProperties
                                                                                 : w->NotebookPageBusiness);
        w->CurrentObjectGR = c.module;
        w->CurrentTskID = c.current;
        w->CardPopupSelectedObjectGR = c.markedGroup;
        w->CardPopupSelectedObjectID = c.marked;
        // A value left from an earlier menu; a refused hot key must return before it touches the
        // list.
        w->CardPopupValues = QStringList({"stale"});
        input->focused = c.focused;
        if (c.marker)
            w->LMDGlobalHotKey3KeyDown();
        else
            w->LMDGlobalHotKey2KeyDown();
        EXPECT_EQ(boxes(), QStringList({c.expected})) << c.what;
        EXPECT_EQ(w->CardPopupValues, QStringList({"stale"})) << c.what;
    }
}

TEST_F(CardPopupWindowTest, MarkingStoresTheModuleAndTheObjectInTheSettings)
{
    // The catalogs module can be marked and is stored like any other; it is the hot key that
    // refuses it later, with L297.
    w->CurrentObjectGR = 100;
    w->CurrentTskID = kContact;
    w->MenuTskSelectForCardClick();
    // Read straight after the click, so the settings must be written by the click itself and not
    // when the window closes.
    QFile f(ProgramDir::file("vantrel.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString ini = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(ini.contains("CardPopupSelectedObjectGR=100"));
    EXPECT_TRUE(ini.contains("CardPopupSelectedObjectID=" + kContact));
    w->LMDGlobalHotKey3KeyDown();
    EXPECT_EQ(boxes(), QStringList({"L297/L295/0"}));

    // Boxes pile up until they are reset; the L297 from above would otherwise make the isEmpty
    // check fail.
    TestEnv::resetBoxes();
    w->CurrentObjectGR = 1;
    w->MenuTskSelectForCardClick();
    w->LMDGlobalHotKey3KeyDown();
    EXPECT_TRUE(boxes().isEmpty());
    ASSERT_TRUE(w->CardPopupMenu);
    EXPECT_EQ(w->CardPopupValues.value(0), "Ann Smith");

    // On the catalogs page with a catalog of the contacts chosen the catalogs module is marked.
    TestEnv::resetBoxes();
    // CurrentObjectGR is still 1 here, yet 100 must be stored: the page shown outweighs the group.
    w->NotebookMain->setCurrentWidget(w->NotebookPageProperties);
    w->MenuTskSelectForCardClick();
    EXPECT_EQ(w->CardPopupSelectedObjectGR, 100);
    w->LMDGlobalHotKey3KeyDown();
    EXPECT_EQ(boxes(), QStringList({"L297/L295/0"}));
}

TEST_F(CardPopupWindowTest, MenuShowsTheObjectAndTypesTheFullValue)
{
    w->CurrentObjectGR = 1;
    w->CurrentTskID = kContact;
    w->LMDGlobalHotKey2KeyDown();
    ASSERT_TRUE(w->CardPopupMenu);
    // The target is taken when the hot key is pressed, since the pop-up itself may take the focus
    // afterwards.
    EXPECT_EQ(w->CardPopupTargetWindow, 77u);
    QMenu *m = w->CardPopupMenu;
    EXPECT_EQ(m->defaultAction(), item(0));
    EXPECT_EQ(item(0)->text(), "Ann Smith");
    EXPECT_EQ(item(0)->toolTip(), "L293");
    int headings = 0;
    for (QAction *a : m->actions())
        if (!a->isSeparator() && a->data().toInt() == -1) {
            ++headings;
            // Disabled headings cannot be triggered from the menu; the handler's own check for
            // them is tested further down.
            EXPECT_FALSE(a->isEnabled());
        }
    EXPECT_EQ(headings, 4);
    EXPECT_EQ(item(2)->text(), QString(57, QChar('x')) + "...");

    // The choice is delivered from the event loop, after the menu is gone.
    item(2)->trigger();
    EXPECT_TRUE(input->typed.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(input->typed, QString(61, QChar('x')));
    // The target gets the focus before the first key, the text goes out with a pause of 1, and the
    // focus is set once more at the end.
    EXPECT_EQ(input->calls, QStringList({"focus 77", "type 1", "focus 77"}));

    // A heading or a missing target delivers nothing.
    input->calls.clear();
    // The handler is called directly because triggering a disabled action does nothing and would
    // never reach its check.
    for (QAction *a : m->actions())
        if (a->data().toInt() == -1 && !a->isSeparator())
            w->CardPopupItemClick(a);
    w->CardPopupTargetWindow = 0;
    w->CardPopupItemClick(item(0));
    EXPECT_TRUE(input->calls.isEmpty());
}

// A value too long to type key by key without holding the window's thread is pasted, whatever the class.
TEST_F(CardPopupWindowTest, LongValueIsPastedInsteadOfTyped)
{
    // The limit itself is still typed; one character more is pasted, even for a class that would
    // otherwise be typed into.
    EXPECT_EQ(CardPopup::deliveryFor("Other", CardPopup::kTypeLimit), CardPopup::Delivery::Type);
    EXPECT_EQ(CardPopup::deliveryFor("Other", CardPopup::kTypeLimit + 1), CardPopup::Delivery::Paste);
    w->CurrentObjectGR = 1;
    w->CurrentTskID = kContact;
    w->LMDGlobalHotKey2KeyDown();
    ASSERT_TRUE(w->CardPopupMenu);
    input->windowClassName = "Other";
    const QString longValue(100000, QChar('y'));
    // Replacing the value behind tag 2 avoids storing 100000 characters in the database. It works
    // because delivery looks the value up by tag and ignores the caption.
    w->CardPopupValues[2] = longValue;
    w->CardPopupItemClick(item(2));
    EXPECT_TRUE(input->typed.isEmpty());
    EXPECT_EQ(input->calls, QStringList({"focus 77", "paste", "focus 77"}));
    EXPECT_EQ(input->clipboardAtPaste, longValue);
    // Runs the pending restore of the clipboard while the window still exists, so that it cannot
    // reach into the next test.
    QCoreApplication::processEvents();
}

TEST_F(CardPopupWindowTest, PasteGivesTheClipboardBackAndCopyKeepsTheValue)
{
    QClipboard *clip = QGuiApplication::clipboard();
    w->CurrentObjectGR = 1;
    w->CurrentTskID = kContact;
    w->LMDGlobalHotKey2KeyDown();
    ASSERT_TRUE(w->CardPopupMenu);

    // Paste into the edit-field class: the value for the paste, the former content afterwards.
    input->windowClassName = "TFieldInEdit";
    clip->setText("former");
    // Called directly, the handler delivers before it returns; only the restoring of the clipboard
    // waits for the event loop.
    w->CardPopupItemClick(item(1));
    EXPECT_EQ(input->clipboardAtPaste, "Director");
    EXPECT_TRUE(input->typed.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(clip->text(), "former");

    // Something else copied meanwhile stays.
    w->CardPopupItemClick(item(1));
    // The copy falls between the paste and the restore, so the restore has to notice that the
    // clipboard no longer holds the pasted value and leave it alone.
    clip->setText("copied by the user");
    QCoreApplication::processEvents();
    EXPECT_EQ(clip->text(), "copied by the user");

    // With the copy option the value stays on the clipboard whatever the class.
    w->CardPopupCopyToBuffer = 1;
    for (const char *cls : {"TFieldInEdit", "Other"}) {
        input->windowClassName = cls;
        clip->setText("former");
        w->CardPopupItemClick(item(3));
        QCoreApplication::processEvents();
        EXPECT_EQ(clip->text(), "Main street 1") << cls;
    }
    // Typed once, in the pass for "Other"; the pass for the edit-field class and the earlier
    // pastes added nothing.
    EXPECT_EQ(input->typed, "Main street 1");
}
