// The notes: their storage form and search text, loading and saving at the moments the window names, and
// the tools of the notes tab.
#include "DbSession.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "NotesFindDialog.h"
#include "NotesStore.h"
#include "QtPrint.h"
#include "RtfDocument.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include "PageControl.h"
#include <QCheckBox>
#include <QPushButton>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {
// Twenty digits kept as text: the id goes into the statements and is compared with query results
// as a string, never as a number.
const QString kTsk = QStringLiteral("20261202000000000001");
// The ten characters the stored form may not contain. They match the ten rows of the table in the
// first test; the order does not matter, since the string is only looped over.
const QString kSubstituted = QStringLiteral("\n\r\"';<>\\{}");

// Returns the count as text, so callers compare with "0" or "1". Only rows with objgr 0 count, so
// a note saved under another module would not show up here. A second insert for the same object
// would give "2".
QString rowCount(DbSession &db, const QString &tskid = kTsk)
{
    return db.QueryString(SqlText::sql(u"select count(*) from task_notes where objgr=0 and tskid=%1", {tskid}));
}
} // namespace

TEST(NotesStore, SubstitutionRoundTripOverEveryByte)
{
    // Each byte sits at the index equal to its own value, so the index serves as the expected
    // value in the checks below.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // One character per byte, hence 256 on both sides. That keeps positions aligned: stored[10] is
    // what became of the line feed.
    const QString stored = NotesStore::toStored(all);
    ASSERT_EQ(stored.size(), 256);
    for (QChar c : kSubstituted)
        EXPECT_FALSE(stored.contains(c)) << int(c.unicode());
    const std::pair<char, int> table[] = {{'\n', 0xFC}, {'\r', 0xFA}, {'"', 0xF6}, {'\'', 0xFF}, {';', 0xFE},
                                          {'<', 0xF7},  {'>', 0xF8},  {'\\', 0xFD}, {'{', 0xF5}, {'}', 0xF9}};
    // The cast keeps the index non-negative where char is signed. For ';' the lookup is
    // stored[59], which must be U+00FE.
    for (const auto &[ch, code] : table)
        EXPECT_EQ(stored[static_cast<unsigned char>(ch)].unicode(), code) << ch;
    // Back: every byte the editor's RTF can hold returns as it was; the stored bytes F5 to FF (FB aside) are
    // the substitution's own and return as their characters.
    const QByteArray back = NotesStore::fromStored(stored);
    ASSERT_EQ(back.size(), 256);
    // Values 0 to 244 and 0xFB are compared, 246 in all. The ten left out are the substitution
    // codes: byte 0xFC, for example, passes toStored unchanged and comes back as a line feed.
    for (int b = 0; b < 256; ++b)
        if (b < 0xF5 || b == 0xFB)
            EXPECT_EQ(static_cast<unsigned char>(back[b]), b) << b;
    EXPECT_EQ(NotesStore::fromStored(QString(QChar(0xFB))), QByteArray("\xfb"));
    // Each quote, apostrophe, backslash, CR and LF turns into one blank and runs of blanks are not
    // merged. After q come the closing quote, CR and LF, which makes three blanks.
    EXPECT_EQ(NotesStore::searchText("it's \"q\"\r\nC:\\x"), "it s  q   C: x");
}

TEST(NotesStore, SavedTwiceGivesOneRowWithoutSubstitutedCharacters)
{
    auto db = ShellFixture::schemaSession();
    QTextDocument doc;
    QTextCursor(&doc).insertText("it's\nC:\\x {y} <a>;\"b\"");
    const QByteArray rtf = Rtf::writeDocument(doc);
    // toPlainText separates paragraphs with a bare LF. Widening it to CR LF gives two blanks per
    // break in the search text, the same as the window produces on its own saves.
    const QString search = NotesStore::searchText(doc.toPlainText().replace("\n", "\r\n"));
    ASSERT_TRUE(NotesStore::save(*db, 0, kTsk, rtf, search, "20261215100000"));
    // Same module and object with a later stamp: the second save must overwrite the row, which the
    // count of 1 and the stamp ending in 01 show together.
    ASSERT_TRUE(NotesStore::save(*db, 0, kTsk, rtf, search, "20261215100001"));
    EXPECT_EQ(rowCount(*db), "1");
    const QString stored = db->QueryString(SqlText::sql(u"select tsknotes from task_notes where tskid=%1", {kTsk}));
    ASSERT_FALSE(stored.isEmpty());
    for (QChar c : kSubstituted)
        EXPECT_FALSE(stored.contains(c)) << int(c.unicode());
    const QString text = db->QueryString(SqlText::sql(u"select tsknotetext from task_notes where tskid=%1", {kTsk}));
    // Unlike the stored RTF, the search text keeps braces, angle brackets and semicolons. The
    // apostrophe, the backslash and both quotes give one blank each, so the text ends in a blank.
    EXPECT_EQ(text, "it s  C: x {y} <a>; b ");
    EXPECT_FALSE(text.contains("rtf") || text.contains("fonttbl")) << "no control words";
    EXPECT_EQ(db->QueryString(SqlText::sql(u"select tsknotelastmodifyed from task_notes where tskid=%1", {kTsk})),
              "20261215100001");
    // The text search finds the words.
    EXPECT_EQ(db->QueryString("select tskid from task_notes where tsknotetext like '%C: x {y}%'"), kTsk);

    QByteArray loaded;
    ASSERT_TRUE(NotesStore::load(*db, 0, kTsk, loaded));
    // Compared byte for byte, not just as text. This can hold only while the RTF has none of the
    // ten reserved byte values, because those would come back as other characters.
    EXPECT_EQ(loaded, rtf);
    QTextDocument back;
    ASSERT_TRUE(Rtf::readDocument(loaded, back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());

    // No row: an empty text; a failed statement: false.
    ASSERT_TRUE(NotesStore::load(*db, 1, kTsk, loaded));
    // The variable still held the RTF from the read above, so an empty result shows that load
    // clears its output, and that the module number is part of the key.
    EXPECT_TRUE(loaded.isEmpty());
    // Without the table every statement on it fails. The caller can thus tell "no notes yet" (true
    // and empty) from "could not read" (false).
    db->ExecSQL("drop table task_notes");
    EXPECT_FALSE(NotesStore::load(*db, 0, kTsk, loaded));
    EXPECT_FALSE(NotesStore::save(*db, 0, kTsk, rtf, search, "20261215100002"));
}

namespace {
// Runs the notes tab in a real main window over a test database. The tests change the window's
// public state, call its handlers directly, and then look at the editor, the table and the
// recorded message boxes.
class NotesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Boxes and dialog answers are kept outside the window, so they are cleared here; the
        // tests count the boxes shown from zero.
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        // Every user starts with the same full value, so a test takes a right away by overwriting
        // a single entry.
        w->TskUserRights.fill(31);
        w->CurrentTskID = kTsk;
        // While this flag is set the window does not save notes, so it has to be off for the
        // saving tests to store anything.
        w->SelectingTsk = false;
        ed = w->RichEditTskNotes;
    }
    void TearDown() override
    {
        // The responder outlives the test that set it. It is removed so that it cannot answer a
        // dialog opened in a later test.
        MsgDlg::setDialogResponder(nullptr);
        TestEnv::resetDialogs();
        w.reset();
    }
    DbSession &db() { return *w->Session; }
    // The user picks a card tab: a press on the tab bar, then the page change it makes.
    void pickTab(QWidget *page)
    {
        // The press lands on the same corner whichever page is wanted, so it only stands for the
        // user's click. The change to the requested page is made by setActivePage afterwards.
        QTabBar *bar = w->PageControl1->tabBar();
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        w->PageControl1->setActivePage(w->PageControl1->pageIndex(page));
    }
    // Inserts at the editor's cursor without key events. After a load the cursor is at the start,
    // so the text goes in front of what was loaded.
    void type(const QString &text) { ed->textCursor().insertText(text); }
    // The anchor is at from and the cursor at to, with to exclusive: 6 and 10 select four
    // characters. Equal values select nothing and just move the cursor.
    void select(int from, int to)
    {
        QTextCursor c(ed->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        // textCursor and QTextCursor objects are separate from the editor's own cursor, so the
        // selection takes effect only once it is set back.
        ed->setTextCursor(c);
    }
    // The file dialogs answer with path.
    void answerFile(const QString &path)
    {
        // The path is captured by value because the responder is called after this method has
        // returned. It stays in force for later dialogs until replaced or reset.
        MsgDlg::setDialogResponder([path](QDialog *d) {
            auto *f = qobject_cast<QFileDialog *>(d);
            if (!f)
                return int(QDialog::Rejected);
            f->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    std::unique_ptr<TFormMain> w;
    // Points into the window, which owns the editor, so it is valid only until TearDown resets w.
    QTextEdit *ed = nullptr;
};
} // namespace

TEST_F(NotesWindowTest, TabChangeStoresAndTheNotesTabShowsTheStoredDocument)
{
    pickTab(w->TabSheetTskNotes);
    EXPECT_FALSE(ed->isReadOnly());
    // Nothing has been typed since the load, so there is nothing to store yet.
    EXPECT_FALSE(w->ToolButtonTskNotesStoreChanges->isEnabled());
    type("first line\nit's C:\\x {y}");
    EXPECT_TRUE(ed->document()->isModified());
    EXPECT_TRUE(w->ToolButtonTskNotesStoreChanges->isEnabled());

    // Another tab: stored first. The notes stamp only, the search text with two blanks for the break.
    pickTab(w->TabSheetTskProperties);
    EXPECT_EQ(rowCount(db()), "1");
    EXPECT_FALSE(ed->document()->isModified());
    EXPECT_EQ(db().QueryString("select tsknotetext from task_notes"), "first line  it s C: x {y}");
    // Fourteen characters fit a stamp of date and time without separators, like 20261215100001.
    EXPECT_EQ(db().QueryString("select length(tsknotelastmodifyed) from task_notes"), "14");

    // Empties the editor so that the text seen after the return to the tab can only have come from
    // the table.
    ed->clear();
    pickTab(w->TabSheetTskNotes);
    EXPECT_EQ(ed->toPlainText(), "first line\nit's C:\\x {y}");
    EXPECT_FALSE(ed->document()->isModified());

    // The store button saves again, into the same row.
    type("more ");
    w->ToolButtonTskNotesStoreChanges->trigger();
    EXPECT_EQ(rowCount(db()), "1");
    EXPECT_EQ(db().QueryString("select tsknotetext from task_notes"), "more first line  it s C: x {y}");
}

// A document whose plain text passes 65,535 bytes is found by its last word: the search text is stored whole.
TEST_F(NotesWindowTest, ALongDocumentIsFoundByItsLastWord)
{
    pickTab(w->TabSheetTskNotes);
    // 40,000 two-byte letters plus the two words come to 40,014 characters but 80,019 bytes in
    // UTF-8. Text cut at 65,535 bytes would lose the last word.
    type(QString(20000, QChar(0x044F)) + QStringLiteral(" middle ") + QString(20000, QChar(0x044F)) +
         QStringLiteral(" финиш"));
    w->ToolButtonTskNotesStoreChanges->trigger();
    ASSERT_EQ(rowCount(db()), "1");
    // The length must be in bytes to pass: counted in characters, even the whole text would stay
    // below 65,535.
    EXPECT_GT(db().QueryInt("select length(tsknotetext) from task_notes"), 65535);
    w->QuickSearchMaskStart = true;
    w->QuickSearchMaskEnd = true;
    // The whole condition is compared as text, including the '-' entry that follows the found id.
    EXPECT_EQ(w->MakeTskIDInList("task_notes", w->MakeTextSearchWhere(QStringLiteral("финиш"), "tsknotetext")),
              "tskid IN ('" + kTsk + "','-')");
}

TEST_F(NotesWindowTest, SavesOnlyWhenDueAndReadOnlyWithoutTheEditRight)
{
    w->LoadTskNotes();
    type("x");
    // The text is modified all along, so only the module number holds the save back in these two
    // passes, and only the selecting flag in the one after. The zero count covers all three
    // attempts.
    for (int module : {100, 101}) {
        w->CurrentObjectGR = module;
        w->RichEditTskNotesChange();
    }
    w->CurrentObjectGR = 0;
    w->SelectingTsk = true;
    w->RichEditTskNotesChange();
    w->SelectingTsk = false;
    EXPECT_EQ(rowCount(db()), "0");

    // The module switch stores first.
    w->LeaveCurrentModule();
    // The skipped saves left the text marked as modified, so leaving the module still finds
    // something to store.
    EXPECT_EQ(rowCount(db()), "1");

    // Without a current object the editor is read-only and the tools that write change nothing.
    w->CurrentTskID.clear();
    w->LoadTskNotes();
    EXPECT_TRUE(ed->isReadOnly());
    // With an object loaded this inserts a divider line; here the editor must stay empty.
    w->N65Click();
    EXPECT_EQ(ed->toPlainText(), "");

    // Without the edit right: read-only, and a format tool is refused with lines 163/164.
    w->CurrentTskID = kTsk;
    w->CurrentUID = 3;
    // Rights are indexed by user id, so this affects user 3 alone, who is now the current one.
    w->TskUserRights[3] = urView;
    w->LoadTskNotes();
    EXPECT_TRUE(ed->isReadOnly());
    // Read-only does not mean hidden: the row stored by the module switch is still displayed.
    EXPECT_EQ(ed->toPlainText(), "x");
    ed->selectAll();
    // A real click flips a checkable button before its handler runs. setChecked does not run the
    // click handler, so the test sets the state and then calls the handler itself.
    w->ToolButtonTskNotesBold->setChecked(true);
    w->ToolButtonTskNotesBoldClick();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L163");
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L164");
    EXPECT_FALSE(w->ToolButtonTskNotesBold->isChecked()) << "the button follows the text again";
    EXPECT_FALSE(ed->document()->isModified());
}

TEST_F(NotesWindowTest, AFailedSaveKeepsTheChangesAndSaysSoOnce)
{
    w->LoadTskNotes();
    type("typed");
    // Renaming makes the save fail but keeps the table, so it can be put back for the retry.
    db().ExecSQL("rename table task_notes to task_notes_away");
    w->RichEditTskNotesChange();
    // The second attempt fails as well, yet only one box may appear; otherwise each further
    // attempt would interrupt the user again.
    w->RichEditTskNotesChange();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L1428");
    // The modified mark has to survive the failure, since it is what lets the next attempt save
    // the text.
    EXPECT_TRUE(ed->document()->isModified());
    EXPECT_TRUE(w->ToolButtonTskNotesStoreChanges->isEnabled());
    db().ExecSQL("rename table task_notes_away to task_notes");
    w->RichEditTskNotesChange();
    EXPECT_EQ(rowCount(db()), "1");
    EXPECT_FALSE(ed->document()->isModified());

    // A failed read leaves the editor read-only, so nothing typed replaces notes it could not show.
    db().ExecSQL("rename table task_notes to task_notes_away");
    w->LoadTskNotes();
    EXPECT_TRUE(ed->isReadOnly());
    // The flag separates a failed read from an object that simply has no notes, which loads as
    // empty text.
    EXPECT_FALSE(w->TskNotesLoaded);
    db().ExecSQL("rename table task_notes_away to task_notes");
}

TEST_F(NotesWindowTest, ToolBarFollowsTheSelection)
{
    w->LoadTskNotes();
    type("plain ");
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    ed->textCursor().insertText("both", f);
    EXPECT_FALSE(w->ToolButtonTskNotesCut->isEnabled());
    EXPECT_FALSE(w->PopMenuTskNotesCopy->isEnabled());
    // "plain " takes positions 0 to 5, so 6 to 10 covers exactly the bold italic word.
    select(6, 10);
    EXPECT_TRUE(w->ToolButtonTskNotesBold->isChecked());
    EXPECT_TRUE(w->ToolButtonTskNotesItalic->isChecked());
    EXPECT_FALSE(w->ToolButtonTskNotesUnder->isChecked());
    EXPECT_TRUE(w->ToolButtonTskNotesCut->isEnabled() && w->PopMenuTskNotesCopy->isEnabled());
    EXPECT_TRUE(w->ToolButtonTskNotesLeftAlign->isChecked());

    // A font chosen while the bar is synchronised changes nothing.
    const QString before = QString::fromLatin1(Rtf::writeDocument(*ed->document()));
    // The bar is itself set from the selection. Without this flag, showing the font of the text
    // under the cursor would apply that font to the text again.
    w->SyncingNotesToolbar = true;
    w->LMDFontComboBoxTskNotes->setCurrentFont(QFont("Courier New"));
    w->LMDFontComboBoxTskNotesSelect();
    w->SyncingNotesToolbar = false;
    // The RTF carries formats as well as text, so equal output means that no format changed
    // either. fromLatin1 maps each byte to one character and loses nothing.
    EXPECT_EQ(QString::fromLatin1(Rtf::writeDocument(*ed->document())), before);

    // Underline, centre and bullets from their buttons; the size from its combo.
    w->ToolButtonTskNotesUnder->trigger();
    EXPECT_TRUE(ed->textCursor().charFormat().fontUnderline());
    w->ToolButtonTskNotesCenterAlign->trigger();
    EXPECT_TRUE(w->ToolButtonTskNotesCenterAlign->isChecked());
    EXPECT_FALSE(w->ToolButtonTskNotesLeftAlign->isChecked());
    w->ToolButtonTskNotesBullets->trigger();
    // currentList returns null outside a list, so the pointer itself is the check.
    EXPECT_TRUE(ed->textCursor().currentList());
    w->LMDFontSizeComboBoxTskNotes->setCurrentText("14");
    w->LMDFontSizeComboBoxTskNotesSelect();
    EXPECT_EQ(ed->textCursor().charFormat().fontPointSize(), 14);
    // A colour from its dialog.
    MsgDlg::setDialogResponder([](QDialog *d) {
        static_cast<QColorDialog *>(d)->setCurrentColor(QColor(0, 128, 0));
        return int(QDialog::Accepted);
    });
    w->PopupMenuTextColorPopup();
    EXPECT_EQ(w->TskNotesTextColor, QColor(0, 128, 0));
    EXPECT_EQ(ed->textCursor().charFormat().foreground().color(), QColor(0, 128, 0));
    // All of it survives the store and the next load.
    const QString made = QString::fromLatin1(Rtf::writeDocument(*ed->document()));
    w->RichEditTskNotesChange();
    // Loading replaces the document with the stored one, so the comparison covers the whole way
    // through RTF, substitution and table.
    w->LoadTskNotes();
    EXPECT_EQ(QString::fromLatin1(Rtf::writeDocument(*ed->document())), made);
    w->ToolButtonTskNotesBullets->setChecked(false);
    w->ToolButtonTskNotesBulletsClick();
    EXPECT_FALSE(ed->textCursor().currentList());
}

// Ctrl+B, Ctrl+I and Ctrl+U in the editor set the styles as their buttons do, and set them back.
TEST_F(NotesWindowTest, TheDesktopsStyleKeysRunTheStyleButtons)
{
    w->LoadTskNotes();
    type("word");
    select(0, 4);
    auto press = [&](int key) {
        // A key press with Ctrl held and no text, handed straight to the editor and handled before
        // sendEvent returns, so the format can be read right after.
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(ed, &e);
    };
    press(Qt::Key_B);
    press(Qt::Key_I);
    press(Qt::Key_U);
    QTextCharFormat f = ed->textCursor().charFormat();
    EXPECT_GE(f.fontWeight(), int(QFont::Bold));
    EXPECT_TRUE(f.fontItalic());
    EXPECT_TRUE(f.fontUnderline());
    EXPECT_TRUE(w->ToolButtonTskNotesBold->isChecked() && w->ToolButtonTskNotesItalic->isChecked() &&
                w->ToolButtonTskNotesUnder->isChecked());
    // The second press takes bold off alone; italic stays, which shows that the keys act
    // independently.
    press(Qt::Key_B);
    f = ed->textCursor().charFormat();
    EXPECT_LT(f.fontWeight(), int(QFont::DemiBold));
    EXPECT_TRUE(f.fontItalic());
    EXPECT_EQ(ed->toPlainText(), "word") << "the keys type nothing";
}

TEST_F(NotesWindowTest, FindAndReplace)
{
    w->LoadTskNotes();
    type("a x b x c x");
    w->PopMenuTskNotesReplaceClick();
    // The dialog is a member of the window and stays reachable after the menu handler returns, so
    // the test can fill in its fields.
    TNotesFindDialog *d = w->ReplaceDialogTskNotes;
    ASSERT_TRUE(d);
    EXPECT_GE(d->y(), 0);
    d->EditFind->setText("x");
    d->EditReplace->setText("yy");
    // This selects the "a", which is why the result begins with "yy" although only the three x
    // were searched for.
    select(0, 1); // a selection that is no match is still replaced first
    d->ButtonReplaceAll->click();
    EXPECT_EQ(ed->toPlainText(), "yy yy b yy c yy");
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L298");
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L300");

    TestEnv::resetBoxes();
    w->PopMenuTskNotesSearchClick();
    w->FindDialogTskNotes->EditFind->setText("YY");
    // With case respected "YY" does not occur in the text, so the search ends in a box with
    // caption L299.
    w->FindDialogTskNotes->CheckMatchCase->setChecked(true);
    w->FindDialogTskNotes->ButtonFind->click();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L299");
    w->FindDialogTskNotes->CheckMatchCase->setChecked(false);
    // The search runs on from the cursor, so it is put back at the start to make the first match
    // the one at 0. The next search goes on from position 2 and finds the match at 3.
    select(0, 0);
    w->FindDialogTskNotes->ButtonFind->click();
    EXPECT_EQ(ed->textCursor().selectionStart(), 0);
    w->FindDialogTskNotes->ButtonFind->click();
    EXPECT_EQ(ed->textCursor().selectionStart(), 3) << "the next find starts after the match";
}

TEST_F(NotesWindowTest, InsertsAndIndents)
{
    EXPECT_EQ(w->NotesDividedText("2026-12-15 11:40:00"), "\n--- 2026-12-15 11:40:00 " + QString(56, '-') + "\n");
    // Three dividers, a blank, 19 characters of time and another blank make 24. With 56 trailing
    // dividers the line is 80 long, and the two line breaks bring it to 82.
    EXPECT_EQ(w->NotesDividedText("2026-12-15 11:40:00").size(), 82);
    w->TskNotesDividerLen = 24; // at or below n = 19 + 3 + 2: no trailing dividers
    EXPECT_EQ(w->NotesDividedText("2026-12-15 11:40:00"), "\n--- 2026-12-15 11:40:00 \n");
    // With both at 0 the line breaks before and after disappear, for the divider as well as for
    // plainly inserted text.
    w->TskNotesDividerPrevLine = 0;
    w->TskNotesDividerNextLine = 0;
    w->TskNotesDividerChar = "=";
    EXPECT_EQ(w->NotesDividerText(), QString(24, '='));
    EXPECT_EQ(w->NotesPlainInsertText("v"), "v");

    w->LoadTskNotes();
    w->N65Click();
    EXPECT_EQ(ed->toPlainText(), QString(24, '='));
    w->PopMenuTskNotesLeftIncClick();
    w->PopMenuTskNotes1lineIncClick();
    w->PopMenuTskNotesRightIncClick();
    w->PopMenuTskNotesRightIncClick();
    QTextBlockFormat bf = ed->textCursor().blockFormat();
    // One step adds 400, counted in fifteenths of the document's margin unit: 400 / 15 is about
    // 26.67, and multiplying back needs rounding. The right margin was raised twice, hence 800.
    EXPECT_EQ(qRound(bf.leftMargin() * 15), 400);
    EXPECT_EQ(qRound(bf.textIndent() * 15), 400);
    EXPECT_EQ(qRound(bf.rightMargin() * 15), 800);
    w->PopMenuTskNotesLeftDecClick();
    // One increase was made, so the second decrease starts from 0 and must leave it there.
    w->PopMenuTskNotesLeftDecClick();
    EXPECT_EQ(ed->textCursor().blockFormat().leftMargin(), 0) << "not below 0";
}

TEST_F(NotesWindowTest, NotesFilesInEachFormat)
{
    QTemporaryDir dir;
    w->LoadTskNotes();
    type("Строка one\nline two");
    // The names cover both spellings of the RTF extension, a text extension and none at all. The
    // format follows the extension regardless of case, and a name without one is written as text.
    for (const QString name : {"a.rtf", "b.RTF", "c.txt", "d"}) {
        const QString path = dir.filePath(name);
        answerFile(path);
        w->ToolButtonTskNotesSaveFileClick();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        // Text files are written in Windows-1251, one byte per Cyrillic letter, with CR LF between
        // lines; D1 F2 F0 EE EA E0 is the first word.
        if (name.endsWith("rtf", Qt::CaseInsensitive))
            EXPECT_TRUE(bytes.startsWith("{\\rtf1")) << name.toStdString();
        else
            EXPECT_EQ(bytes, QByteArray("\xd1\xf2\xf0\xee\xea\xe0 one\r\nline two")) << name.toStdString();
    }
    // Loading: RTF as rich text, anything else as text; the document then counts as modified.
    for (const QString name : {"b.RTF", "c.txt"}) {
        ed->clear();
        // The mark is cleared first so that finding it set afterwards is the work of the load.
        ed->document()->setModified(false);
        answerFile(dir.filePath(name));
        w->ToolButtonTskNotesLoadFileClick();
        EXPECT_EQ(ed->toPlainText(), "Строка one\nline two") << name.toStdString();
        EXPECT_TRUE(ed->document()->isModified());
        EXPECT_TRUE(w->ToolButtonTskNotesStoreChanges->isEnabled());
    }
    // A file beyond the limit is refused with a message.
    {
        QFile big(dir.filePath("big.txt"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte over the limit. The enclosing block closes the file before the window opens it.
        big.resize(TFormMain::kMaxNotesFileBytes + 1);
    }
    answerFile(dir.filePath("big.txt"));
    w->ToolButtonTskNotesLoadFileClick();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    // Only the start is compared, because the message may go on after the text number.
    EXPECT_TRUE(TestEnv::boxes().shown[0].text.startsWith("L1430"));
    EXPECT_EQ(ed->toPlainText(), "Строка one\nline two");
    // Cancel changes nothing.
    TestEnv::resetDialogs();
    w->ToolButtonTskNotesLoadFileClick();
    EXPECT_EQ(ed->toPlainText(), "Строка one\nline two");
}

TEST_F(NotesWindowTest, PrintsUnderTheJobTitle)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("notes.pdf");
    {
        // Blocks the field's signals so that setting the name does not set off the window's
        // reaction to an edited field.
        const QSignalBlocker quiet(w->eTFName);
        w->eTFName->setText("Folder");
    }
    w->CurrentTskPath = "00001.00012.";
    // Each part of the path loses its leading zeros: 00001.00012. becomes 1.12. and keeps its last
    // dot, followed by a blank.
    EXPECT_EQ(w->NotesPrintJobTitle(), "Folder / 1.12. ");
    w->LoadTskNotes();
    type("print me");
    TestEnv::resetDialogs(); // cancel prints nothing
    w->ToolButtonTskNotesPrintClick();
    EXPECT_FALSE(QFile::exists(pdf));
    MsgDlg::setDialogResponder([pdf](QDialog *d) {
        auto *p = qobject_cast<QPrintDialog *>(d);
        if (!p)
            return int(QDialog::Rejected);
        // The dialog works on the printer the job will use, so switching it to PDF here sends the
        // output to a file that can be checked.
        p->printer()->setOutputFormat(QPrinter::PdfFormat);
        p->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    w->ToolButtonTskNotesPrintClick();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    // The title is read back from the printer of the window's own dialog, which is still there
    // after the job.
    EXPECT_EQ(w->PrintDialogTskNotes->printer()->docName(), "Folder / 1.12. ");
}
