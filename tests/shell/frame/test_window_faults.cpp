// Faults seen in the running window, each driven as a user meets it: the commands of the menus and bars,
// Exit, the card's tab bar, renamed and deleted folders in the status pane and the history, the help
// commands without their file or a browser, paths shown to the user, Qt's own texts, and the layout.
#include "AppExit.h"
#include "AttrListView.h"
#include "../bars/CommandWiring.h"
#include "../bars/LaterCommands.h"
#include "DbSession.h"
#include "ItemData.h"
#include "LoginForm.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "QtPrint.h"
#include "ShellFixture.h"
#include "PageControl.h"
#include "TestEnv.h"
#include "TraceLog.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QDebug>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <QTreeWidget>

#include "TskListView.h"
#include <QTreeWidgetItemIterator>
#include <array>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Base of the window tests. Message boxes and dialogs are answered by responders that outlive a
// single test, so both are put back before each one, and the boxes once more after it.
class WindowFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
    }
    void TearDown() override { TestEnv::resetBoxes(); }
};

} // namespace

TEST_F(WindowFaultsTest, EveryCommandRunsItsHandlerOrAwaitsItsSubsystem)
{
    TFormMain w;
    w.FormCreate();
    w.OpenObjectModule(0);
    // The two lists are compared both ways. A command without a handler that is not in
    // LaterCommands is a gap; a name in LaterCommands that has a handler by now is stale. Adding a
    // handler therefore means removing the name from that list as well.
    const QStringList open = CommandWiring::unconnected(&w);
    QStringList gaps;
    for (const QString &name : open)
        if (!LaterCommands::names().contains(name))
            gaps << name;
    EXPECT_TRUE(gaps.isEmpty()) << gaps.join(' ').toStdString();
    // The list holds only commands that still wait: one that runs its handler leaves the list.
    QStringList stale;
    for (const QString &name : LaterCommands::names())
        if (!open.contains(name))
            stale << name;
    EXPECT_TRUE(stale.isEmpty()) << stale.join(' ').toStdString();
}

TEST_F(WindowFaultsTest, FileExitEndsTheProgramWithoutATray)
{
    TFormMain w;
    w.FormCreate();
    w.show();
    // The expectations below hold for a desktop without a tray, so the test stops here if there is
    // one.
    ASSERT_FALSE(w.TrayAvailable());
    // Exit leaves by an exception that passes out of trigger(), so the line after it is reached
    // only when the command returned without ending the program.
    try {
        w.MenuExit->trigger();
        FAIL() << "Exit did not end the program";
    } catch (const AppExit::Requested &r) {
        EXPECT_EQ(r.code, 0);
    }
    EXPECT_TRUE(w.TraceLines->lines().last().endsWith(" Exit..."));
}

namespace {

// Sends the press and the release straight to the widget, at a point in its own coordinates. The
// release carries no pressed buttons, as the left one is up by then. The events are processed
// before returning, so callers can check the result at once.
void click(QWidget *w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// The arrows are children of QTabBar, found by the object names Qt gives them. The answer is null
// when there is no such child.
QToolButton *scrollButton(QTabBar *bar, const char *name)
{
    return bar->findChild<QToolButton *>(QLatin1String(name));
}

// Clicks every tab of the control at the place it is drawn, scrolling with the bar's right arrow to reach the
// ones beyond the edge; each click must show the page whose caption was drawn there, and the bar must stay whole.
void clickEveryTab(TPageControl *pages)
{
    QTabBar *bar = pages->tabBar();
    QToolButton *right = scrollButton(bar, "ScrollRightButton");
    // The captions are gathered before the first click and serve as the keys from then on. They
    // have to be distinct: the search for the page stops at the first match, the search for the
    // tab keeps the last one, and a hidden page of the same caption would be found as well.
    QStringList shown;
    for (int n = 0; n < pages->pageCount(); ++n)
        if (pages->isPageVisible(n))
            shown << pages->pageText(n);
    ASSERT_EQ(bar->count(), shown.size()) << "every tab of the bar is a shown page";
    for (const QString &caption : shown) {
        const int n = [&] {
            for (int k = 0; k < pages->pageCount(); ++k)
                if (pages->pageText(k) == caption)
                    return k;
            return -1;
        }();
        // Within the part of the bar that the arrows leave free.
        const int free = right && right->isVisible() ? right->geometry().left() - 1 : bar->width();
        // One step of the arrow for each round, until the tab's right edge is in the free part.
        // The limit of 40 ends the loop if the bar stops moving; the check of the click point
        // below then reports the tab.
        for (int guard = 0; guard < 40; ++guard) {
            int tab = -1;
            for (int t = 0; t < bar->count(); ++t)
                if (bar->tabText(t) == caption)
                    tab = t;
            ASSERT_GE(tab, 0);
            if (bar->tabRect(tab).right() < free)
                break;
            ASSERT_TRUE(right && right->isEnabled()) << caption.toStdString() << " is beyond the edge, no arrow";
            right->click();
            QApplication::processEvents();
        }
        int tab = -1;
        for (int t = 0; t < bar->count(); ++t)
            if (bar->tabText(t) == caption)
                tab = t;
        const QPoint at = bar->tabRect(tab).center();
        // A failed ASSERT leaves this helper but not the test that called it, so the remaining
        // tabs of this control are skipped while the test goes on.
        ASSERT_LT(at.x(), free) << caption.toStdString();
        click(bar, at);
        // The page is compared by its number among all pages, hidden ones included, which is not
        // the position of its tab. With page 1 hidden, the tab at position 1 belongs to a later
        // page.
        EXPECT_EQ(pages->activePage(), n) << "a click on " << caption.toStdString();
        EXPECT_EQ(pages->currentWidget(), pages->page(n));
        // The bar never scrolls past its first tab, and the tab clicked is where it was drawn.
        EXPECT_LE(bar->tabRect(0).left(), 0) << "after " << caption.toStdString();
        EXPECT_EQ(bar->tabAt(bar->tabRect(tab).center()), tab);
        for (int t = 0; t < bar->count(); ++t)
            EXPECT_FALSE(bar->tabRect(t).isEmpty()) << "tab " << t << " after " << caption.toStdString();
    }
}

} // namespace

TEST_F(WindowFaultsTest, TabsHiddenByTheGroupLayoutLeaveTheBarsWhole)
{
    TFormMain w;
    w.FormCreate();
    w.resize(1000, 650);
    w.show();
    // The numbers of the card pages to hide, and one flag for each of the three folder pages.
    // Pages not named in hiddenCard are left on.
    struct Case {
        std::vector<int> hiddenCard;
        std::array<bool, 3> folderTabs;
    };
    for (const Case &c : {Case{{1, 4, 5, 6, 7, 13, 18}, {true, true, false}}, Case{{2, 3, 9, 16}, {true, false, true}},
                          Case{{}, {false, true, true}}}) {
        // All flags are set first, since the same window goes through the three cases and would
        // otherwise keep what the case before had hidden.
        w.CardTabFlags[0].fill(true);
        for (int j : c.hiddenCard)
            w.CardTabFlags[0][size_t(j)] = false;
        w.FolderTabFlags[0] = c.folderTabs;
        // The flags are plain data; selecting the module is what applies them to the two tab
        // controls.
        w.btnSelectTaskClick();
        QApplication::processEvents();
        // A tab the group does not have stays hidden whatever its flag.
        for (int j = 0; j < kCardTabs; ++j)
            EXPECT_EQ(w.PageControl1->isPageVisible(j), w.CardTabFlags[0][size_t(j)] && w.CardTabAllowed[0][size_t(j)])
                << j;
        clickEveryTab(w.PageControl1);
        clickEveryTab(w.PageControl2);
        // The pages keep their numbers: the card page of the module is remembered by number.
        click(w.PageControl1->tabBar(), w.PageControl1->tabBar()->tabRect(0).center());
        EXPECT_EQ(w.LastCardPage[0], w.PageControl1->activePage());
    }
}

// ---- renamed and deleted folders ----

namespace {

// The number is padded to four digits, so every ID has the same length: folderID(2) is
// "20070101000000000002".
QString folderID(int n) { return QString("2007010100000000%1").arg(n, 4, 10, QChar('0')); }

// A window on a database with three folders, opened in module 0 with an empty folder history. The
// helpers look folders up by ID and choose them by a real click, so that selection, status pane
// and history all follow the path a user starts.
class FolderNamesTest : public WindowFaultsTest {
protected:
    void SetUp() override
    {
        WindowFaultsTest::SetUp();
        QFile::remove(ProgramDir::file("vantrel.sfg"));
        w = std::make_unique<TFormMain>();
        TestEnv::resetBoxes();
        // The session, the user and the folders have to be in place before FormCreate() and
        // OpenObjectModule(), which work with them.
        w->Session = ShellFixture::schemaSession();
        w->CurrentUID = 0;
        for (int n = 1; n <= 3; ++n)
            ShellFixture::addFolder(*w->Session, 0, folderID(n), QString("00001.00002.%1.").arg(n, 5, 10, QChar('0')));
        for (auto &id : w->LastTFID)
            id.clear();
        w->FormCreate();
        w->OpenObjectModule(0);
        // Cleared after the module is opened, so that nothing recorded on the way is counted. The
        // menus are built from the history and have to be rebuilt after a direct change of its
        // fields.
        w->FolderHistoryCount = 0;
        w->FolderHistoryPos = 0;
        w->RebuildFolderHistoryMenus();
    }
    void TearDown() override
    {
        // The window goes first, so the base class also clears the boxes that its closing may have
        // brought up.
        w.reset();
        WindowFaultsTest::TearDown();
    }
    // Walks the whole tree at each call and answers null for an ID it does not hold, which is how
    // the tests see that a folder is deleted. Pointers are not kept across steps that may rebuild
    // the tree.
    QTreeWidgetItem *node(const QString &id)
    {
        for (QTreeWidgetItemIterator it(w->TreeViewTaskFolders); *it; ++it)
            if (ItemData::data(*it) == id)
                return *it;
        return nullptr;
    }
    // A click on the folder's node.
    void choose(const QString &id)
    {
        QTreeWidgetItem *n = node(id);
        ASSERT_NE(n, nullptr) << id.toStdString();
        QTreeWidget *tree = w->TreeViewTaskFolders;
        // The rectangle of an item is relative to the viewport, so an item scrolled out of sight
        // would put the click outside it.
        tree->scrollToItem(n);
        click(tree->viewport(), tree->visualItemRect(n).center());
        ASSERT_EQ(w->CurrentTFID, id);
    }
    QStringList menuTexts(QMenu *m)
    {
        QStringList out;
        for (QAction *a : m->actions())
            out << a->text();
        return out;
    }
    std::unique_ptr<TFormMain> w;
};

// Ctrl+A selects the old text, so the first character typed replaces it. The characters are sent
// with key code 0 and their text, since an editor inserts the event's text; this also serves
// letters that have no key code of their own, such as the Cyrillic ones used here.
void typeInto(QWidget *editor, const QString &text)
{
    editor->setFocus();
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(editor, &all);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    QApplication::processEvents();
}

} // namespace

TEST_F(FolderNamesTest, ARenamedFolderShowsItsNewNameInTheStatusPaneAndTheHistory)
{
    w->resize(1000, 650);
    w->show();
    QApplication::processEvents();
    const QString second = QString::fromUtf8("Второй"), third = QString::fromUtf8("Третий");
    choose(folderID(1));
    choose(folderID(2));
    // Typed into the name editor of the folder's properties.
    typeInto(w->findChild<QLineEdit *>("eTFName"), second);
    EXPECT_EQ(node(folderID(2))->text(0), second);
    // The pane shows a number before the name, and the rename must leave it as it was: "2. " for
    // the second folder.
    EXPECT_EQ(w->RzStatusPane1->text(), "2. " + second);
    EXPECT_EQ(w->RzStatusPane1->toolTip(), "2. " + second);
    // Leaving the second folder puts it on the back menu. The latest folder left stands first, so
    // the menu reads second, first, and the button's hint names the same folder as the top entry.
    choose(folderID(3));
    const QString tasks = w->Lang(48) + " :: ";
    EXPECT_EQ(menuTexts(w->pmFolderBack), (QStringList{tasks + second, tasks + node(folderID(1))->text(0)}));
    EXPECT_EQ(w->tbFolderBack->toolTip(), tasks + second);

    // Renamed in place with F2 in the tree.
    QTreeWidget *tree = w->TreeViewTaskFolders;
    tree->setFocus();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(tree, &f2);
    QApplication::processEvents();
    // The editor is a child of the viewport for as long as the editing lasts, so finding one
    // proves that F2 opened it.
    auto *editor = tree->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    typeInto(editor, third);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    // The rename has to travel the other way too: typed in the tree, it must reach the name editor
    // of the properties.
    EXPECT_EQ(w->findChild<QLineEdit *>("eTFName")->text(), third);
    EXPECT_EQ(w->RzStatusPane1->text(), "3. " + third);
    // Going back moves the third folder to the forward menu, where its new name has to appear as
    // well.
    w->tbFolderBack->trigger();
    ASSERT_EQ(w->CurrentTFID, folderID(2));
    EXPECT_EQ(menuTexts(w->pmFolderForward), QStringList{tasks + third});
    EXPECT_EQ(w->tbFolderForward->toolTip(), tasks + third);
}

TEST_F(FolderNamesTest, TheEntryOfADeletedFolderOpensItsModuleWithoutAFolder)
{
    w->show();
    choose(folderID(1));
    choose(folderID(2));
    choose(folderID(3));
    // The entry's text is composed while the folder still exists, because its name is read from
    // the node that the deletion removes.
    const QString entry = w->Lang(48) + " :: " + node(folderID(2))->text(0);
    choose(folderID(2));
    TestEnv::resetBoxes();
    w->ToolButtonTFDelFolder->trigger(); // the question is answered Yes
    ASSERT_EQ(node(folderID(2)), nullptr);
    // Another folder is chosen after the deletion, so that the entry lies behind the current place
    // and the back menu is the one to look in.
    choose(folderID(1));
    QAction *item = nullptr;
    // There is no break here: should the menu hold the text more than once, the last such entry is
    // the one triggered.
    for (QAction *a : w->pmFolderBack->actions())
        if (a->text() == entry)
            item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(w->CurrentObjectGR, 0);
    EXPECT_EQ(w->TreeViewTaskFolders->currentItem(), nullptr);
    EXPECT_TRUE(w->CurrentTFID.isEmpty());
    EXPECT_TRUE(w->RzStatusPane1->text().isEmpty());
    EXPECT_TRUE(w->findChild<QLineEdit *>("eTFName")->text().isEmpty());
    EXPECT_FALSE(w->ToolButtonTFDelFolder->isEnabled());
    // The flag must be down again although the entry led to no folder. The count below shows the
    // effect: the next folder chosen adds one entry to the history.
    EXPECT_FALSE(w->FolderHistoryNavigating);
    // The next folder chosen is recorded.
    const int count = w->FolderHistoryCount;
    choose(folderID(3));
    EXPECT_EQ(w->FolderHistoryCount, count + 1);
}

// ---- help commands ----

TEST_F(WindowFaultsTest, HelpCommandsTellWhatCouldNotBeOpened)
{
    TFormMain w;
    w.FormCreate();
    const QString guide = ProgramDir::file("vantrel.html"), changes = ProgramDir::file("WhatsNew.txt");
    QFile::remove(guide);
    QFile::remove(changes);
    struct Case {
        QAction *command;
        QString text;
        int caption;
    };
    // Triggers one command and checks the single box it brings up. The boxes are cleared at the
    // start, so a size of 1 means one box for this command and none left from the one before. The
    // caption is the text of the menu item without its mnemonic mark.
    auto shown = [&](const Case &c) {
        TestEnv::resetBoxes();
        c.command->trigger();
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1) << c.text.toStdString();
        const MsgDlg::Request &r = TestEnv::boxes().shown[0];
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.caption, w.Lang(c.caption).remove('&'));
        EXPECT_EQ(r.buttons, MsgDlg::Ok);
    };
    // Missing beside the program.
    shown({w.MenuUserGuide, w.Lang(1390).replace("%1", guide), 631});
    shown({w.N28, w.Lang(1390).replace("%1", changes), 633});
    // Without the placeholder replace() would change nothing, and the comparisons above would pass
    // with a message that names no file.
    EXPECT_TRUE(w.Lang(1390).contains("%1"));
    // Present, but the desktop here starts nothing: no viewer, no browser, no mail program.
    QFile(changes).open(QIODevice::WriteOnly);
    shown({w.N28, w.Lang(1391).replace("%1", changes), 633});
    // With language 1 the command takes the English address, so that field is the one filled in.
    w.SystemLangID = 1;
    w.SupportSiteEnglish = "https://en.example/support";
    shown({w.MenuSupportSite, w.Lang(1392).replace("%1", "https://en.example/support"), 634});
    w.SupportEMail = "help@vantrel.example";
    shown({w.MenuSupportEMail, w.Lang(1393).replace("%1", "help@vantrel.example"), 635});
    QFile::remove(changes);
}

// ---- pictures ----

TEST_F(WindowFaultsTest, CommandsShowPicturesOfTheirMeaningInOneStyle)
{
    TFormMain w;
    w.FormCreate();
    // The quick search: find, the all-texts toggle, and the universal search, which edits an expression as the
    // folder's expression button does.
    struct Case {
        QAction *command;
        const char *picture;
    };
    for (const Case &c : {Case{w.ToolButton63, "edit-find-symbolic"}, Case{w.tbTextSearchType, "text-x-generic-symbolic"},
                          Case{w.tbUniversalSearch, "edit-find-replace-symbolic"},
                          Case{w.ToolButtonMakeFolderQuery, "edit-find-replace-symbolic"},
                          Case{w.dxBarButtonSearchSwichAllFolder, "folder-symbolic"}})
        EXPECT_EQ(c.command->icon().name(), c.picture) << c.command->objectName().toStdString();
    // One style everywhere, and on one bar no two commands look alike.
    for (QToolBar *bar : w.findChildren<QToolBar *>()) {
        // A new map for each bar: the same picture may stand on two bars, but not twice on one.
        // The value is the name of the command that had the picture first, for the message.
        QMap<QString, QString> seen;
        for (QAction *a : bar->actions()) {
            const QString name = a->icon().name();
            if (a->icon().isNull() || a->isSeparator())
                continue;
            EXPECT_TRUE(name.endsWith("-symbolic")) << a->objectName().toStdString() << " " << name.toStdString();
            EXPECT_FALSE(seen.contains(name)) << bar->objectName().toStdString() << ": " << a->objectName().toStdString()
                                              << " looks like " << seen.value(name).toStdString();
            seen.insert(name, a->objectName());
        }
    }
    for (QMenu *menu : w.findChildren<QMenu *>())
        for (QAction *a : menu->actions())
            // Commands only: the entries made for catalog entries show the entries' own pictures.
            if (!a->icon().isNull() && !a->objectName().isEmpty())
                EXPECT_TRUE(a->icon().name().endsWith("-symbolic")) << a->objectName().toStdString();
}

// ---- texts of the windows ----

namespace {

// Every text a window shows in its controls.
QStringList shownTexts(QWidget *window)
{
    QStringList out{window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Buttons, labels and group boxes exclude one another, hence the else branches. Tab bars
        // and combo boxes give a list of texts each and are looked at apart. Hidden controls are
        // included, since findChildren() does not ask about visibility.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            out << b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            out << g->title();
        if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                out << t->tabText(i);
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        out << w->toolTip();
    }
    for (QAction *a : window->findChildren<QAction *>())
        out << a->text() << a->toolTip();
    // Controls without a text or a hint add empty strings, which are dropped so that an empty
    // list, or one blank window title, is not taken for shown text.
    out.removeAll(QString());
    return out;
}

// Runs a command that opens a modal dialog and answers the texts the dialog showed.
QStringList dialogTexts(QAction *command, QString *name = nullptr)
{
    QStringList texts;
    // The responder runs inside trigger(), while the dialog is open, and writes to locals of this
    // function. It is therefore replaced before the function returns. If no dialog opens, the list
    // stays empty, and if several do, the last one's texts remain.
    MsgDlg::setDialogResponder([&](QDialog *d) {
        texts = shownTexts(d);
        if (name)
            *name = d->objectName();
        return 0;
    });
    command->trigger();
    TestEnv::resetDialogs();
    return texts;
}

} // namespace

TEST_F(WindowFaultsTest, PathsShownToTheUserUseSlashes)
{
    for (int lang : {0, 1}) {
        TFormMain w;
        // The order matters: the language number chooses the file that LoadLangFile() reads, and
        // FormCreate() comes after both so that the captions are in that language.
        w.SystemLangID = lang;
        w.LoadLangFile();
        w.FormCreate();
        QStringList all = shownTexts(&w);
        const QStringList personal = dialogTexts(w.MenuPersonalSettings);
        // An empty list would pass the search for backslashes without having checked anything.
        ASSERT_FALSE(personal.isEmpty());
        EXPECT_TRUE(personal.contains(w.Lang(1210))) << lang;
        EXPECT_TRUE(w.Lang(1210).contains("icons/main"));
        EXPECT_TRUE(w.Lang(1211).contains("icons/qbuilder"));
        all << personal << dialogTexts(w.MenuAdminSettings) << dialogTexts(w.PageSetup);
        for (const QString &t : all)
            EXPECT_FALSE(t.contains('\\')) << lang << " " << t.toStdString();
    }
}

// ---- Qt's own texts ----

namespace {

// Shows a real message box through the message layer; the box is read and answered by a timer.
QStringList realBoxButtons(int buttons)
{
    QStringList texts;
    // Without a responder the message layer shows a real QMessageBox, whose buttons have the texts
    // Qt gives them. resetBoxes() below puts the test's own answer back.
    MsgDlg::setBoxResponder(nullptr);
    // Queued before the box is shown, because show() does not return until the box is answered.
    // The timer fires in the box's own event loop, reads the buttons and clicks the first to end
    // it.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton *b : box->buttons())
            texts << b->text().remove('&');
        box->buttons().first()->click();
    });
    MsgDlg::show("text", "caption", buttons);
    TestEnv::resetBoxes();
    // The order of the buttons depends on the platform's style, so the texts are sorted and
    // compared with sorted lists.
    texts.sort();
    return texts;
}

// Check boxes are buttons to Qt as well and are left out, so that the list holds the push buttons
// alone. Mnemonic marks are removed and the texts sorted, as for the message boxes.
QStringList buttonTexts(QWidget *w)
{
    QStringList out;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (!qobject_cast<QCheckBox *>(b) && !b->text().isEmpty())
            out << b->text().remove('&');
    out.sort();
    return out;
}

} // namespace

TEST_F(WindowFaultsTest, QtTextsFollowTheLanguageAndTheGivenCaptionsStay)
{
    struct Case {
        int lang;
        QStringList yesNo, okCancel;
        QString close;
        QStringList tabSetup;
    };
    // Each list is written in sorted order, as the helpers return them. Latin letters sort before
    // Cyrillic ones, so "OK" stands before "Отмена".
    const Case cases[] = {
        {0, {"Да", "Нет"}, {"OK", "Отмена"}, "Закрыть", {"Ok", "Отмена"}},
        {1, {"No", "Yes"}, {"Cancel", "OK"}, "Close", {"Cancel", "OK"}},
    };
    for (const Case &c : cases) {
        TFormMain w;
        w.SystemLangID = c.lang;
        w.LoadLangFile();
        w.FormCreate();
        EXPECT_EQ(realBoxButtons(MsgDlg::Yes | MsgDlg::No), c.yesNo) << c.lang;
        EXPECT_EQ(realBoxButtons(MsgDlg::Ok | MsgDlg::Cancel), c.okCancel) << c.lang;

        // The tip of the day: the dialog's own button in the language, its box captioned.
        QStringList tipButtons;
        QString tipBox;
        MsgDlg::setDialogResponder([&](QDialog *d) {
            tipButtons = buttonTexts(d);
            tipBox = d->findChild<QCheckBox *>()->text();
            return 0;
        });
        w.MenuToolTips->trigger();
        EXPECT_EQ(tipButtons, QStringList{c.close}) << c.lang;
        EXPECT_EQ(tipBox, w.Lang(1394));
        EXPECT_FALSE(tipBox.isEmpty());

        // The tab setup window, opened from the administrator settings, keeps the captions it is given.
        QStringList setupButtons;
        // This responder is entered twice. The first dialog is the administrator settings, where
        // it clicks Button7; that opens the tab setup window and calls the responder again before
        // the first call has returned. The inner call collects the captions, then both dialogs
        // close with 0.
        MsgDlg::setDialogResponder([&](QDialog *d) {
            if (d->objectName() == "FormSetupTypeProperties") {
                setupButtons = buttonTexts(d);
                return 0;
            }
            if (auto *rename = d->findChild<QPushButton *>("Button7"))
                rename->click();
            return 0;
        });
        w.MenuAdminSettings->trigger();
        EXPECT_EQ(setupButtons, c.tabSetup) << c.lang;
        // The responders above hold references to locals of this round, so they are taken away
        // before the round ends.
        TestEnv::resetDialogs();
        // The login window's captions are the ones given, in both languages.
        TLoginForm login(&w, w.LoginFormInfo());
        EXPECT_EQ(buttonTexts(&login), (QStringList{"Cancel", "Ok"}));
    }
}

// ---- layout at other sizes and fonts ----

TEST_F(WindowFaultsTest, ListCaptionsFitTheirDefaultWidthsAndDraggedWidthsStay)
{
    for (int lang : {0, 1}) {
        // Each language from a new installation's widths: a window stores the list's widths when it closes.
        QFile::remove(ProgramDir::file(QStringLiteral("vantrel.adm")));
        TFormMain w;
        w.SystemLangID = lang;
        w.LoadLangFile();
        w.FormCreate();
        w.show();
        TTskListView *list = w.ListViewTasks;
        const QFontMetrics fm = list->header()->fontMetrics();
        // A header keeps its margin on both sides of the text, so the width needed is the text
        // plus two margins: a caption 50 pixels wide with a margin of 4 needs 58.
        const int margins = 2 * list->header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list->header());
        // Each module's own captions, reached from another module.
        for (int g : {1, 2, 0}) {
            w.OpenObjectModule(g);
            for (int c = 0; c < kListColumns; ++c) {
                const QString caption = list->headerItem()->text(c);
                if (list->isColumnHidden(c) || caption.isEmpty())
                    continue;
                EXPECT_GE(list->columnWidth(c), fm.horizontalAdvance(caption) + margins)
                    << lang << " group " << g << " column " << c << " " << caption.toStdString();
            }
        }
        // A width the user dragged is kept, narrower than its caption or not.
        list->header()->resizeSection(6, 30);
        w.OpenObjectModule(1);
        w.OpenObjectModule(0);
        EXPECT_EQ(list->columnWidth(6), 30);
        EXPECT_EQ(w.ColumnWidths[0][6], 30);
    }
}

TEST_F(WindowFaultsTest, AtTheSmallerSizeTheWindowFitsAndTheFolderTreeKeepsTheSpace)
{
    TFormMain w;
    w.FormCreate();
    w.OpenObjectModule(0);
    w.show();
    for (QSize size : {QSize(1280, 860), QSize(1000, 650)}) {
        w.resize(size);
        QApplication::processEvents();
        // Qt does not make a window smaller than its contents' minimum size, so a size other than
        // the one asked for means that the parts need more room.
        EXPECT_EQ(w.size(), size) << "the window's parts need more than " << size.height();
        EXPECT_GE(w.TreeViewTaskFolders->height(), w.PageControl2->height()) << size.height();
        EXPECT_GE(w.TreeViewTaskFolders->height(), 6 * w.TreeViewTaskFolders->fontMetrics().height());
        // The folder's editors are whole in the larger window, and still there to reach in the smaller one.
        auto *comment = w.findChild<QWidget *>("eTFComment");
        auto *area = w.findChild<QScrollArea *>("TabSheetTFPropertiesScroll");
        ASSERT_NE(area, nullptr);
        // At the height of 860 the editors must fit without scrolling; at 650 a scroll bar is
        // allowed.
        if (size.height() == 860)
            EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        area->ensureWidgetVisible(comment);
        QApplication::processEvents();
        // The editor's rectangle is brought into the viewport's coordinates before the two are
        // compared. Overlapping is enough: the check is that the editor can be reached, not that
        // all of it is in view.
        EXPECT_TRUE(area->viewport()->rect().intersects(
            QRect(comment->mapTo(area->viewport(), QPoint(0, 0)), comment->size())));
    }
}

TEST_F(WindowFaultsTest, TheCustomisingWindowShowsItsItemsWhole)
{
    for (int lang : {0, 1}) {
        TFormMain w;
        w.SystemLangID = lang;
        w.LoadLangFile();
        w.FormCreate();
        w.resize(1000, 650);
        w.show();
        // Stays -1 if the dialog never opens, so the comparison with 0 below fails in that case
        // too.
        int cut = -1;
        MsgDlg::setDialogResponder([&](QDialog *d) {
            // The dialog has to be shown and laid out before the rectangles and the viewport's
            // width mean anything.
            d->show();
            QApplication::processEvents();
            auto *tree = d->findChild<QTreeWidget *>("TreeButtons");
            cut = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                const QRect r = tree->visualItemRect(*it);
                // An item needs its indent, its icon and its text side by side. With a left edge
                // at 20, an icon of 16 and a text of 100 pixels, that is 136, and in a viewport
                // 130 wide the item counts as cut.
                const int need = r.left() + tree->iconSize().width() + tree->fontMetrics().horizontalAdvance((*it)->text(0));
                if (need > tree->viewport()->width())
                    ++cut;
            }
            return 0;
        });
        w.dxBarButtonCustomize->trigger();
        TestEnv::resetDialogs();
        EXPECT_EQ(cut, 0) << lang;
    }
}

namespace {
// The in-place editor open in a view, or null.
QWidget *openEditor(QAbstractItemView *view)
{
    QApplication::processEvents();
    return view->indexWidget(view->currentIndex());
}
} // namespace

TEST_F(WindowFaultsTest, WhatIsTypedInAnOpenInPlaceEditorIsKeptAcrossAModuleSwitch)
{
    TFormMain w;
    w.FormCreate();
    w.show();
    QApplication::setActiveWindow(&w);
    w.btnSelectContacts->click();
    // A new folder's name is being typed when the user clicks another module.
    w.ToolButtonTFAddSubfolderClick();
    // The ID is kept now, because the current folder changes with the module.
    const QString folder = w.CurrentTFID;
    auto *name = qobject_cast<QLineEdit *>(openEditor(w.TreeViewTaskFolders));
    ASSERT_NE(name, nullptr);
    // No Enter follows and the editor is not closed: the text has to be stored by the switch of
    // the module alone.
    name->setText("Suppliers");
    w.btnSelectInformation->click();
    // Read from the database and not from the tree, so that a name merely shown does not pass.
    EXPECT_EQ(w.QueryString("select tfname from task_folders where tfid='" + folder + "'"), "Suppliers");

    // An address value being typed, the same.
    w.btnSelectContacts->click();
    w.ToolButtonTskAddTaskTaskClick();
    const QString contact = w.CurrentTskID;
    w.ToolButtonTskAddAttr1Click();
    // Editing works on the current row, and openEditor() looks there too, so the new first row is
    // made current before the command.
    w.ListViewTskAttributes1->setCurrentIndex(w.ListViewTskAttributes1->model()->index(0, 0));
    w.ToolButtonTskEditAttr1Click();
    auto *value = qobject_cast<QLineEdit *>(openEditor(w.ListViewTskAttributes1));
    ASSERT_NE(value, nullptr);
    value->setText("12 High Street");
    w.btnSelectInformation->click();
    EXPECT_EQ(w.QueryString("select attrname from task_attributes where attrgroup=2 and tskid='" + contact + "'"),
              "12 High Street");
    // Back in the module: the folder tree shows the name, the card the value.
    w.btnSelectContacts->click();
    EXPECT_EQ(w.eTFName->text(), "Suppliers");
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
}

TEST_F(WindowFaultsTest, TheGoToHintsOfTheCardsTabsReadInTheLanguage)
{
    TFormMain w;
    w.SystemLangID = 0;
    w.LoadLangFile();
    w.FormCreate();
    // Language 0 is Russian, so a Latin letter in a hint means that some of it was left in another
    // language.
    static const QRegularExpression latin("[A-Za-z]");
    for (QAction *go : {w.ToolButtonTskContactsGoto, w.ToolButtonTskResourcesGoto, w.ToolButtonTskTasksGoto,
                        w.ToolButtonTskContactHistoryGoto})
        EXPECT_FALSE(go->toolTip().contains(latin)) << go->toolTip().toStdString();
}

TEST_F(WindowFaultsTest, EveryItemOfTheStatusFilterMenuIsCaptionedInTheLanguage)
{
    for (int lang : {0, 1}) {
        TFormMain w;
        w.SystemLangID = lang;
        w.LoadLangFile();
        w.Session = ShellFixture::schemaSession();
        w.FormCreate();
        // Back to group 0 at the end, to see that the two items hidden for group 1 return with
        // their captions.
        for (int g : {0, 1, 0}) {
            w.OpenObjectModule(g);
            for (QAction *a : w.MenuTskStatus->actions())
                if (a->isVisible())
                    EXPECT_FALSE(a->text().isEmpty()) << lang << " group " << g << " " << a->objectName().toStdString();
            // Both start statuses belong to the tasks, group 0, and are hidden in the other group
            // tried here.
            EXPECT_EQ(w.MenuTskStatus5->isVisible(), g == 0);
            EXPECT_EQ(w.MenuTskStatus6->isVisible(), g == 0);
        }
        // The two start statuses of the tasks, named in their hints too.
        const QString autoStart = lang == 0 ? "Автозапуск" : "Auto start";
        const QString manualStart = lang == 0 ? "Ручной запуск" : "Manual start";
        EXPECT_EQ(w.MenuTskStatus5->text(), autoStart);
        EXPECT_EQ(w.MenuTskStatus6->text(), manualStart);
        // The hint is put together from a common phrase and the item's caption in quotes, so it
        // has to change along with the language of both.
        EXPECT_EQ(w.MenuTskStatus5->toolTip(), w.Lang(503) + " '" + autoStart + "'");
        EXPECT_EQ(w.MenuTskStatus6->toolTip(), w.Lang(503) + " '" + manualStart + "'");
    }
}
