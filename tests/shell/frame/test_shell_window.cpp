// The shell's window side: tray and window states, the main timer, the folder tree, appearance, the panes and
// alarms list, the hint and progress windows.
#include "AlarmListView.h"
#include "ColorValue.h"
#include "DbSession.h"
#include "Formworkprocess.h"
#include "Hintwindow.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "ShellFixture.h"
#include "TestEnv.h"
#include "PaintCount.h"
#include "TimerPauseGuard.h"
#include "TipDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include "TskListView.h"
#include <QPushButton>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOption>
#include <QMenuBar>
#include <QImage>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>

namespace {
// Gives each test its own TFormMain, built after the recorded message boxes are cleared and
// destroyed again in TearDown. Tests mostly write the window's public fields, call its handlers
// directly instead of waiting for clicks or timers, and then read back widget state, database rows
// or the ini file. A test that needs tables calls useSchema() before the code that queries them.
class ShellWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
    }
    void TearDown() override { w.reset(); }
    // The window on a database with the schema and seed rows.
    DbSession &useSchema()
    {
        // The reference handed back is to the object behind w->Session, so a test that replaces w
        // or its Session must not go on using the old one.
        w->Session = ShellFixture::schemaSession();
        return *w->Session;
    }
    std::unique_ptr<TFormMain> w;
};

// An ini file that cannot be opened reads as an empty string, so after a remove a non-empty result
// shows that a save took place. Latin-1 is enough because the tests look only for plain ASCII keys
// and digits.
QString iniText()
{
    QFile f(ProgramDir::file("vantrel.ini"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
} // namespace

// ---- tray ----

TEST_F(ShellWindowTest, WithoutTrayHidingMinimisesAndRestoreShowsMaximised)
{
    // Setting the availability by hand makes the outcome independent of whether the desktop
    // running the tests has a tray.
    w->TrayAvailability = 0;
    w->show();
    w->MinimizeToTray();
    EXPECT_TRUE(w->WindowHidden);
    EXPECT_TRUE(w->isVisible()); // still reachable through its task-bar button
    EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
    // The in-progress mark has to be down again when the call returns, since a mark left standing
    // would look like a hide still under way.
    EXPECT_FALSE(w->WindowMinimizing);

    w->RestoreFromTray();
    EXPECT_FALSE(w->WindowHidden);
    EXPECT_TRUE(w->isVisible());
    // The window state is a set of flags, so maximised and minimised can be set together; the
    // restore has to add the one and also clear the other.
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(w->WindowRestoring);
}

// The first showing: to the tray only where there is one; otherwise the window opens, whatever the setting.
TEST_F(ShellWindowTest, StartShowsTheWindowWithoutATray)
{
    struct Case {
        int tray, minimizeOnStart;
        bool visible;
    };
    // Only tray 1 with minimise 1 may start hidden. Case {0, 1} is the telling one: the setting
    // asks for minimising, but without a tray the window has to open all the same.
    for (const Case c : {Case{0, 1, true}, Case{0, 0, true}, Case{1, 1, false}, Case{1, 0, true}}) {
        // ShowAtStart changes the window's state, so every case starts on a new window. The new
        // one is constructed before the assignment destroys the old, so two windows exist for a
        // moment.
        w = std::make_unique<TFormMain>();
        w->TrayAvailability = c.tray;
        w->MinimizeOnStart = c.minimizeOnStart;
        w->ShowAtStart();
        // The expectations do not stop the loop, so each failure has to carry the case it belongs
        // to.
        const std::string where = "tray " + std::to_string(c.tray) + ", minimise " + std::to_string(c.minimizeOnStart);
        EXPECT_EQ(w->isVisible(), c.visible) << where;
        EXPECT_EQ(w->WindowHidden, !c.visible) << where;
        if (c.visible) {
            EXPECT_FALSE(w->windowState() & Qt::WindowMinimized) << where;
            EXPECT_TRUE(w->windowState() & Qt::WindowMaximized) << where;
        }
    }
}

TEST_F(ShellWindowTest, WithTrayHidingHidesAndTheIconToggles)
{
    w->TrayAvailability = 1;
    w->show();
    // The handler is called directly, so no real icon has to be clicked. Each release of the left
    // button flips between hidden and shown, going by the window's current state.
    w->LMDTrayIcon1MouseUp(Qt::LeftButton);
    EXPECT_TRUE(w->WindowHidden);
    EXPECT_FALSE(w->isVisible());
    w->LMDTrayIcon1MouseUp(Qt::RightButton); // no toggle
    EXPECT_FALSE(w->isVisible());
    w->LMDTrayIcon1MouseUp(Qt::LeftButton);
    EXPECT_FALSE(w->WindowHidden);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);

    // A show or hide under way blocks the other.
    w->WindowRestoring = true;
    // With the restoring mark set by hand this call has to return without hiding anything.
    w->MinimizeToTray();
    EXPECT_TRUE(w->isVisible());
    // No real restore is running that would clear the mark, and left set it would block the next
    // MinimizeToTray as well.
    w->WindowRestoring = false;

    // The tray menu's show item restores the window.
    w->MinimizeToTray();
    ASSERT_TRUE(w->N11);
    // QAction::trigger does nothing on a disabled action, so without this line the window would
    // stay hidden and the checks below would fail.
    w->N11->setEnabled(true); // enabled at the end of the start-up
    w->N11->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->WindowHidden);
    EXPECT_EQ(w->LMDTrayIcon1->contextMenu(), w->PopupMenuTray);
}

// A left press disarms the calendar and starts a timer; the timer's handler arms it again and
// stops the timer. The test calls that handler itself, so it checks the 3000 ms interval without
// waiting for it.
TEST_F(ShellWindowTest, IconPressKeepsTheCalendarAwayForThreeSeconds)
{
    w->ShowTrayCalendar = 1;
    w->LMDTrayIcon1MouseDown(Qt::LeftButton);
    EXPECT_FALSE(w->TrayCalendarArmed);
    ASSERT_TRUE(w->TimerEnableCalendar);
    EXPECT_TRUE(w->TimerEnableCalendar->isActive());
    EXPECT_EQ(w->TimerEnableCalendar->interval(), 3000);
    w->TimerEnableCalendarTimer();
    EXPECT_TRUE(w->TrayCalendarArmed);
    EXPECT_FALSE(w->TimerEnableCalendar->isActive());

    // The calendar is still armed from the timer call above, so finding it armed after this press
    // shows that with the setting off a press neither disarms it nor starts the timer.
    w->ShowTrayCalendar = 0;
    w->LMDTrayIcon1MouseDown(Qt::LeftButton);
    EXPECT_TRUE(w->TrayCalendarArmed);
    EXPECT_FALSE(w->TimerEnableCalendar->isActive());
}

TEST(InstanceBadge, NumberedCornerOnTheIcon)
{
    // A plain green 16 by 16 icon makes every badge pixel stand out. The badge sits in the upper
    // right: (2, 12) lies outside it and must keep the green, while (8, 0) and (15, 5) fall on its
    // outline and shadow.
    QPixmap base(16, 16);
    base.fill(QColor(0, 200, 0));
    const QImage b = TFormMain::InstanceBadge(base, 3).toImage();
    EXPECT_EQ(b.pixelColor(2, 12), QColor(0, 200, 0));     // the icon itself
    EXPECT_EQ(b.pixelColor(8, 0), QColor(Qt::black));      // outline
    EXPECT_EQ(b.pixelColor(15, 5), QColor(128, 128, 128)); // shadow
    bool blue = false;
    // The digit's exact shape depends on the font, so one blue pixel anywhere inside the badge is
    // enough. The low red value matters because white has full blue too. && binds tighter than ||,
    // so both colour limits apply to the same pixel.
    for (int x = 9; x < 14; ++x)
        for (int y = 1; y < 8; ++y)
            blue = blue || b.pixelColor(x, y).blue() > 200 && b.pixelColor(x, y).red() < 100;
    EXPECT_TRUE(blue);
}

TEST_F(ShellWindowTest, TipsCommandStoresTheSwitchAndSaves)
{
    // Removing the file first means that whatever is read later was written by this command.
    QFile::remove(ProgramDir::file("vantrel.ini"));
    w->ShowToolTipsOnStart = 1;
    // The responder stands in for the user: it finds the box ticked, because the switch was 1, and
    // clears it. It answers 0, which is QDialog::Rejected, so the switch is stored even when the
    // dialog was not accepted.
    MsgDlg::setDialogResponder([](QDialog *d) {
        if (auto *t = qobject_cast<TTipDialog *>(d)) {
            EXPECT_TRUE(t->showAtStartBox()->isChecked());
            t->showAtStartBox()->setChecked(false);
        }
        return 0;
    });
    w->MenuToolTipsClick();
    TestEnv::resetDialogs();
    EXPECT_EQ(w->ShowToolTipsOnStart, 0);
    EXPECT_TRUE(iniText().contains("ShowToolTipsOnStart=0"));

    // Saved even when the box was left as it was.
    QFile::remove(ProgramDir::file("vantrel.ini"));
    // The switch is 0 before and after this call, so the file coming back is the only sign that
    // the command saves without a change.
    w->MenuToolTipsClick();
    EXPECT_EQ(w->ShowToolTipsOnStart, 0);
    EXPECT_FALSE(iniText().isEmpty());
}

// The tip of the day at start comes once the main window is shown and painted: run from inside the show event
// it kept the window from being painted until the tip was closed, and built before the paint it delayed it.
TEST_F(ShellWindowTest, TipAtStartComesOverTheShownWindow)
{
    w->ShowToolTipsOnStart = 1;
    w->FirstShowPending = true;
    int tips = 0, paints = 0, paintsBeforeTip = 0;
    bool showReturned = false, afterShow = false, visible = false;
    // The filter adds to paints through a reference, so the responder can read how many paints had
    // happened by the time the tip came up.
    PaintCount paintCount(paints);
    w->installEventFilter(&paintCount);
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (qobject_cast<TTipDialog *>(d)) {
            ++tips;
            // showReturned is still false while show() is running, so a tip opened from inside the
            // show event would leave afterShow false and fail the test.
            afterShow = showReturned;
            visible = w->isVisible();
            paintsBeforeTip = paints;
        }
        return 0;
    });
    w->show();
    showReturned = true;
    // The tip arrives through the event loop, so events have to be pumped. The limit of 50 rounds
    // lets the test fail instead of hanging when no tip comes.
    for (int i = 0; i < 50 && tips == 0; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The responder captures local variables by reference, so it has to be taken out before they
    // go out of scope.
    TestEnv::resetDialogs();
    w->removeEventFilter(&paintCount);
    EXPECT_EQ(tips, 1);
    EXPECT_TRUE(afterShow);
    EXPECT_TRUE(visible);
    EXPECT_GE(paintsBeforeTip, 1);
    // Shown once per run.
    w->hide();
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(tips, 1);
}

// A dialog is at least as wide as its whole title in the title bar's bold face.
TEST_F(ShellWindowTest, ADialogShowsItsWholeTitle)
{
    // The contents are kept tiny, so the width the dialog ends up with can only come from its
    // title.
    QDialog d;
    auto *lay = new QVBoxLayout(&d);
    lay->addWidget(new QLabel("x", &d));
    lay->addWidget(new QPushButton("OK", &d));
    d.setWindowTitle(QString::fromUtf8("Связывание объектов: Подготовить квартальный отчёт для поставщика"));
    // The title is measured in bold because bold text usually runs wider; a dialog fitted to the
    // regular face could still cut the title off.
    QFont bold = d.font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(d.windowTitle());
    int width = 0;
    // The responder shows the dialog itself and lets events run before measuring, since the layout
    // settles the size only when the dialog is shown. It then hides it and answers as if it had
    // been closed.
    MsgDlg::setDialogResponder([&](QDialog *x) {
        x->show();
        QApplication::processEvents();
        width = x->width();
        x->hide();
        return int(QDialog::Rejected);
    });
    MsgDlg::execDialog(&d);
    TestEnv::resetDialogs();
    EXPECT_GT(width, title);
}

// ---- main timer ----

TEST_F(ShellWindowTest, TimerRunsWhenArmedWithAJobAndPausesNest)
{
    ASSERT_TRUE(w->TimerMain);
    EXPECT_TRUE(w->TimerMain->isActive()) << "armed at the end of the start-up";
    w->ArmTimerMain();
    EXPECT_TRUE(w->TimerMain->isActive());
    EXPECT_EQ(w->TimerMain->interval(), 20000);
    // Arming also loads the countdown with the full interval, so the first network update comes a
    // whole interval later and not on the first tick.
    EXPECT_EQ(w->TimerNetworkUpdateCountdown, w->TimerNetworkUpdateInterval);

    // Pauses are counted, not switched: after two pauses the first resume leaves the timer stopped
    // and only the second starts it. Code that pauses must therefore resume exactly once.
    w->PauseTimerMain();
    w->PauseTimerMain();
    EXPECT_FALSE(w->TimerMain->isActive());
    w->ResumeTimerMain();
    EXPECT_FALSE(w->TimerMain->isActive()) << "the outer pause still holds";
    w->ResumeTimerMain();
    EXPECT_TRUE(w->TimerMain->isActive());

    // The guard pauses when built and resumes when destroyed, so the timer runs again even when
    // the guarded code is left by an exception.
    EXPECT_THROW(([this] {
                     TimerPauseGuard g(*w);
                     EXPECT_FALSE(w->TimerMain->isActive());
                     throw std::runtime_error("inside");
                 }()),
                 std::runtime_error);
    EXPECT_TRUE(w->TimerMain->isActive());

    // With all four jobs off the timer has nothing to do, and neither the last resume nor an
    // explicit arming may start it.
    w->TimerNetworkUpdateEnabled = w->TimerDesktopUpdateEnabled = w->TimerAlarmsUpdateEnabled =
        w->TimerScanAlarmsUpdateEnabled = 0;
    w->PauseTimerMain();
    w->ResumeTimerMain();
    EXPECT_FALSE(w->TimerMain->isActive());
    w->ArmTimerMain();
    EXPECT_FALSE(w->TimerMain->isActive());
}

TEST_F(ShellWindowTest, TickCountsDownAndNetworkUpdateKeepsQuietOutsideObjectModules)
{
    // 40000 ms is two ticks of 20000: the first tick takes the countdown to 20000, the second uses
    // it up, runs the update and loads 40000 again. It must be set before ArmTimerMain, which
    // copies the interval into the countdown.
    w->TimerNetworkUpdateInterval = 40000;
    w->TimerDesktopUpdateEnabled = 0;
    w->ArmTimerMain();
    w->CurrentObjectGR = mmCatalogs;
    w->CurrentTFID = "20020714175428900002";
    w->TimerMainTimer();
    EXPECT_EQ(w->TimerNetworkUpdateCountdown, 20000);
    // One tick takes off 20000 here as well, so the alarms countdown was armed at 300000.
    EXPECT_EQ(w->TimerAlarmsUpdateCountdown, 280000);
    w->TimerMainTimer(); // the network update runs and reloads its countdown
    EXPECT_EQ(w->TimerNetworkUpdateCountdown, 40000);
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    EXPECT_TRUE(w->TimerMain->isActive());

    // In an object module without a folder nothing is asked, and the pause is resumed.
    w->CurrentObjectGR = mmTasks;
    w->CurrentTFID.clear();
    w->TimerNetworkUpdateTimer();
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    EXPECT_TRUE(w->TimerMain->isActive());
    // A depth of zero shows that the update resumed as often as it paused, also on the path where
    // it finds no folder and has nothing to do.
    EXPECT_EQ(w->TimerPauseDepth, 0);

    w->TimerDesktopUpdateTimer();
    EXPECT_TRUE(w->TimerMain->isActive());
}

// ---- folder tree ----

TEST_F(ShellWindowTest, FolderTreeNodes)
{
    DbSession &db = useSchema();
    // A path has one five-digit group and a dot for each level, and a folder's parent is its path
    // without the last group. The first folder thus lies under 00001.00002., the second under the
    // first, and the third beside the first.
    ShellFixture::addFolder(db, 0, "A0000000000000000001", "00001.00002.00001.", "", 1);
    ShellFixture::addFolder(db, 0, "A0000000000000000002", "00001.00002.00001.00001.", "");
    ShellFixture::addFolder(db, 0, "A0000000000000000003", "00001.00002.00002.", "", 1); // expanded, no children
    // Group, grid and user are what the load goes by; user 0 sees the whole tree, while the user
    // tried further down has no rights rows.
    w->CurrentObjectGR = 0;
    w->CurrentGRID = 0;
    w->CurrentUID = 0;
    w->LoadTFTree();
    QTreeWidget *t = w->TreeViewTaskFolders;
    ASSERT_TRUE(t);
    ASSERT_EQ(t->topLevelItemCount(), 1);
    QTreeWidgetItem *top = t->topLevelItem(0);
    // The tree items carry folder ids as their data, so nodes are recognised by id and not by
    // their text.
    EXPECT_EQ(ItemData::data(top), "20051101000000000001");
    ASSERT_EQ(top->childCount(), 3); // filters, folders, search results
    QTreeWidgetItem *folders = top->child(1);
    EXPECT_EQ(ItemData::data(folders), "20020714175428900002");
    EXPECT_EQ(folders->text(0), "Папки");
    EXPECT_EQ(ItemData::imageIndex(folders), 643);
    EXPECT_TRUE(folders->isExpanded());
    ASSERT_EQ(folders->childCount(), 2);
    EXPECT_TRUE(folders->child(0)->isExpanded());
    // This folder is stored as expanded but has nothing beneath it, so the item does not count as
    // expanded.
    EXPECT_FALSE(folders->child(1)->isExpanded());
    EXPECT_EQ(folders->child(0)->child(0)->text(0), "f 00001.00002.00001.00001.");

    w->CurrentUID = 12; // no rights rows
    // Loading again replaces the tree instead of adding to it: one top node remains, and it is a
    // different one, because this user has no rights to the folders.
    w->LoadTFTree();
    ASSERT_EQ(t->topLevelItemCount(), 1);
    EXPECT_EQ(ItemData::data(t->topLevelItem(0)), "20010114175528901001");

    QTreeWidget picker;
    // The user has to be set back first, or the picker would be filled for the one without rights.
    w->CurrentUID = 0;
    w->LoadTFTreeForQueryBuilder(&picker);
    ASSERT_EQ(picker.topLevelItemCount(), 1);
    // Nodes in the picker carry the folder's 20-character id followed directly by its path:
    // 20020714175428900002 and then 00001.00002. The picker also starts at the folders node,
    // leaving out the top node and its other two branches.
    EXPECT_EQ(ItemData::data(picker.topLevelItem(0)), "2002071417542890000200001.00002.");
    EXPECT_EQ(picker.topLevelItem(0)->childCount(), 2);
}

// The ticks are set on the menu's entries, while the condition needs the ids kept as user data in
// the combo box. The test fills both with the same texts in the same order, with the menu's "all"
// entry placed first.
TEST_F(ShellWindowTest, FolderStatusFilterFromTheMenu)
{
    auto *statuses = w->findChild<QComboBox *>("cbeTFStatus");
    if (!statuses || !w->pmTFStatusFilter)
        GTEST_SKIP() << "no folder-status controls";
    statuses->clear();
    statuses->addItem("a", "S1");
    statuses->addItem("b", "S2");
    w->pmTFStatusFilter->clear();
    QAction *all = w->pmTFStatusFilter->addAction("all");
    QAction *s1 = w->pmTFStatusFilter->addAction("a");
    QAction *s2 = w->pmTFStatusFilter->addAction("b");
    for (QAction *a : {all, s1, s2})
        a->setCheckable(true);
    all->setChecked(true);
    // An empty condition means no restriction, so "all" adds nothing to the query.
    EXPECT_EQ(w->FolderStatusFilterCondition(), "");
    all->setChecked(false);
    s1->setChecked(true);
    s2->setChecked(true);
    // The text starts with " and " because it is appended to an existing where clause. The
    // brackets are needed since "and" binds tighter than "or": without them the second status
    // would let rows through whatever the earlier conditions say.
    EXPECT_EQ(w->FolderStatusFilterCondition(), " and (tfstatusid='S1' or tfstatusid='S2')");
}

// ---- appearance ----

TEST_F(ShellWindowTest, AppearanceDressesTheControls)
{
    w->FormObjCustomize[3] = 1;
    w->FormObjFontName[3] = "DejaVu Sans";
    w->FormObjFontSize[3] = 13;
    w->FormObjFontBold[3] = 2; // only 1 counts
    w->FormObjFontItalic[3] = 1;
    // Colours are stored with red in the lowest byte, then green, then blue. So 0x000000FF is red,
    // 0x00FFFF00 is green plus blue, and the 0x00102030 further down becomes red 0x30, green 0x20,
    // blue 0x10.
    w->FormObjFontColor[3] = 0x000000FF;
    w->FormObjBGColor[3] = 0x00FFFF00; // cyan
    // With the customise switch at 0 the stored font must not be used; Courier is put in so that
    // its replacement by the standard name can be seen.
    w->FormObjCustomize[2] = 0;
    w->FormObjFontName[2] = "Courier";
    w->FormObjCustomize[5] = 0;
    w->FormObjFontName[5] = "Courier";
    w->ObjTreeBGColor = 0x00102030;
    w->ApplyAppearance();

    ASSERT_TRUE(w->TreeViewTaskFolders);
    const QFont f = w->TreeViewTaskFolders->font();
    EXPECT_EQ(f.pointSize(), 13);
    EXPECT_FALSE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_EQ(w->TreeViewTaskFolders->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(w->TreeViewTaskFolders->palette().color(QPalette::Text), QColor(255, 0, 0));
    // The object list takes its background from ObjTreeBGColor, not from slot 3, which dresses the
    // folder tree.
    EXPECT_EQ(w->ListViewTasks->palette().color(QPalette::Base), QColor(0x30, 0x20, 0x10));
    // Slots not customised take their standard look, slot 5 as well.
    EXPECT_EQ(w->FormObjFontName[2], "MS Sans Serif");
    EXPECT_EQ(w->FormObjFontName[5], "MS Sans Serif");
    EXPECT_EQ(w->FormObjFontBold[1], 1);
    if (w->btnSelectTask)
        EXPECT_TRUE(w->btnSelectTask->font().bold());
}

// The menu style's look on every bar at once, in view or not: flat bars draw no panel and have no frame, the
// standard bars are the application's, and the Office bars are blue bands; menu bars take the band colour in the
// Office style only.
TEST_F(ShellWindowTest, EveryBarTakesTheMenuStyleAtOnce)
{
    w->show();
    QToolBar *shown = nullptr, *hidden = nullptr;
    for (QToolBar *bar : w->findChildren<QToolBar *>()) {
        if (!shown && bar->isVisibleTo(w.get()))
            shown = bar;
        // The window() check leaves out bars that belong to another top-level window; the hidden
        // bar has to be one of the main window's own.
        if (!hidden && !bar->isVisibleTo(w.get()) && bar->window() == w.get())
            hidden = bar;
    }
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    QMenuBar *menuBar = w->findChild<QMenuBar *>();
    ASSERT_NE(menuBar, nullptr);
    // No style is expected to paint this magenta, so a row that still has it was not drawn on at
    // all.
    const QRgb blank = qRgb(255, 0, 255);
    // A gradient's first and last rows lie within a step of its end colours.
    auto near = [](QRgb a, QRgb b) {
        // The tolerance holds for each channel separately: against 0xe3 a value of 0xdf still
        // passes and 0xde does not.
        return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
               std::abs(qBlue(a) - qBlue(b)) <= 4;
    };
    // The top and bottom rows of the bar's panel as its style draws it over a blank picture.
    auto panel = [&](QWidget *bar) {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(blank);
        QPainter p(&img);
        // A menu bar and a tool bar are drawn through different control elements with different
        // option types, so the helper has to choose by the widget's class.
        if (qobject_cast<QMenuBar *>(bar)) {
            QStyleOptionMenuItem o;
            o.initFrom(bar);
            o.rect = img.rect();
            o.menuItemType = QStyleOptionMenuItem::EmptyArea;
            bar->style()->drawControl(QStyle::CE_MenuBarEmptyArea, &o, &p, bar);
        } else {
            QStyleOptionToolBar o;
            o.initFrom(bar);
            o.rect = img.rect();
            bar->style()->drawControl(QStyle::CE_ToolBar, &o, &p, bar);
        }
        p.end();
        // Column 20 is the middle of the 40 pixel picture, away from any drawing at the sides;
        // rows 0 and 19 are its first and last.
        return std::pair{img.pixel(20, 0), img.pixel(20, 19)};
    };
    // Both bars go through the same steps, since a style given only to the bars in view would
    // leave the hidden one with its old look when it appears.
    for (QToolBar *bar : {shown, hidden}) {
        SCOPED_TRACE(bar == shown ? "bar in view" : "bar out of view");
        w->dxBarButtonStyleXPClick();
        // Comparing pointers is enough: a widget without a style of its own returns the
        // application's style object.
        EXPECT_EQ(bar->style(), QApplication::style());
        w->dxBarButtonStyleFlatClick();
        EXPECT_NE(bar->style(), QApplication::style());
        EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, bar), 0);
        EXPECT_EQ(panel(bar), std::pair(blank, blank));
        // The buttons on the bar keep the application's style.
        for (QWidget *b : bar->findChildren<QToolButton *>())
            EXPECT_EQ(b->style(), QApplication::style());
        w->dxBarButtonStyleOffice11Click();
        EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, bar), 0);
        const auto [top, bottom] = panel(bar);
        EXPECT_TRUE(near(top, qRgb(0xe3, 0xef, 0xff))) << std::hex << top;
        EXPECT_TRUE(near(bottom, qRgb(0xaf, 0xd2, 0xff))) << std::hex << bottom;
    }
    // The loop ends with the Office style on, which this check depends on. The menu bar's band is
    // a single colour, so top and bottom must match exactly, without the tolerance a gradient
    // needs.
    EXPECT_EQ(panel(menuBar), std::pair(qRgb(0xdb, 0xe8, 0xfb), qRgb(0xdb, 0xe8, 0xfb)));
    w->dxBarButtonStyleFlatClick();
    EXPECT_EQ(menuBar->style(), QApplication::style());
    w->dxBarButtonStyleXPClick();
    EXPECT_EQ(hidden->style(), QApplication::style());
}

TEST_F(ShellWindowTest, MenuStyleButtonSavesAtOnce)
{
    QFile::remove(ProgramDir::file("vantrel.ini"));
    w->dxBarButtonStyleOffice11Click();
    EXPECT_EQ(w->InterfaceStyleID, 2);
    EXPECT_TRUE(iniText().contains("InterfaceStyleID=2"));
    // The buttons have to follow the style in force even though the handler was called directly
    // and no button was pressed.
    if (w->dxBarButtonStyleFlat)
        EXPECT_FALSE(w->dxBarButtonStyleFlat->isChecked());
    w->dxBarButtonStyleFlatClick();
    EXPECT_TRUE(iniText().contains("InterfaceStyleID=0"));
    if (w->dxBarButtonStyleFlat)
        EXPECT_TRUE(w->dxBarButtonStyleFlat->isChecked());
}

// ---- panes and the alarms list ----

TEST_F(ShellWindowTest, CardPaneStoresItsFoldPerGroup)
{
    DbSession &db = useSchema();
    // The splitters need a real size before setSizes has any effect to read back, so the window is
    // sized and shown first.
    w->resize(800, 600);
    w->show();
    QSplitter *s = w->CardPaneSplitter();
    ASSERT_EQ(s, w->SplitterBusiness);
    auto stored = [&db](int g) {
        // The setting lives in one row per object group, under the '0000' grid and user; the
        // lambda reads the row of the given group.
        return db.QueryInt(QString("select bTskShowProperties from task_settings where objgr=%1 and grid='0000' and userid='0000'").arg(g));
    };
    w->CurrentObjectGR = 1;
    // Group 0's value is kept to show at the end that folding in group 1 touched only its own row.
    const int before0 = stored(0);
    // Qt scales these numbers to the splitter's actual size, so only their proportion counts. A
    // second size of 0 means the card pane is folded, and the handler works out the flag from
    // that.
    s->setSizes({400, 0});
    w->RzSplitter3HotSpotClick();
    EXPECT_FALSE(w->TskShowProperties);
    EXPECT_EQ(stored(1), 0);
    s->setSizes({300, 100});
    w->RzSplitter3HotSpotClick();
    EXPECT_EQ(stored(1), 1);
    s->setSizes({0, 400}); // the list folded away: nothing stored
    w->TskShowProperties = false;
    // A store writes 0 or 1, so 7 can survive only if the handler leaves the row alone.
    db.ExecSQL("update task_settings set bTskShowProperties=7 where objgr=1");
    w->RzSplitter3HotSpotClick();
    EXPECT_EQ(stored(1), 7);
    EXPECT_EQ(stored(0), before0);

    QSplitter *f = w->FolderPaneSplitter();
    ASSERT_EQ(f, w->SplitterTF);
    f->setSizes({400, 0});
    w->RzSplitter2HotSpotClick();
    EXPECT_FALSE(w->TFShowProperties);
    EXPECT_EQ(db.QueryInt("select bTFShowProperties from task_settings where objgr=1 and grid='0000' and userid='0000'"), 0);
}

// The panes under the folder tree and the list fold from their buttons and by a double click on the handle
// (their hot spot), and a folded pane stays folded when the window is resized.
TEST_F(ShellWindowTest, PropertyPanesFoldAndUnfold)
{
    DbSession &db = useSchema();
    w->CurrentObjectGR = 1;
    w->resize(900, 700);
    w->show();
    QCoreApplication::processEvents();
    // Index 1 is the pane below the handle; its size is 0 when it is folded.
    auto lower = [](QSplitter *s) { return s->sizes().value(1); };
    // Each entry pairs a splitter with the flag and the button handler that belong to it, so both
    // panes go through identical steps.
    for (auto [s, shown, click] :
         {std::tuple{w->SplitterTF, &w->TFShowProperties, &TFormMain::ToolButtonTFPropertiesClick},
          std::tuple{w->SplitterBusiness, &w->TskShowProperties, &TFormMain::ToolButtonTskPropertiesClick}}) {
        SCOPED_TRACE(s->objectName().toStdString());
        *shown = true;
        w->ApplyPropertyPanes();
        ASSERT_GT(lower(s), 0);
        (w.get()->*click)();
        EXPECT_FALSE(*shown);
        EXPECT_EQ(lower(s), 0);
        // A resize makes the splitter share out its room anew, and the folded pane must not be
        // given any of it.
        w->resize(1000, 760);
        QCoreApplication::processEvents();
        EXPECT_EQ(lower(s), 0);
        (w.get()->*click)();
        EXPECT_TRUE(*shown);
        EXPECT_GT(lower(s), 0);

        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        // Handle 1 is the one between the two panes; Qt keeps handle 0 hidden. sendEvent delivers
        // at once, so the sizes can be read on the next line.
        QCoreApplication::sendEvent(s->handle(1), &dbl);
        EXPECT_EQ(lower(s), 0);
        EXPECT_FALSE(*shown);
    }
    // The last action on either splitter was the folding double click, so both columns must hold 0
    // for group 1.
    EXPECT_EQ(db.QueryInt("select bTFShowProperties from task_settings where objgr=1 and grid='0000' and userid='0000'"), 0);
    EXPECT_EQ(db.QueryInt("select bTskShowProperties from task_settings where objgr=1 and grid='0000' and userid='0000'"), 0);
}

TEST_F(ShellWindowTest, DueAlarmSelectedForASecondIsMarkedSeen)
{
    DbSession &db = useSchema();
    ASSERT_TRUE(w->ListViewAlarms);
    ASSERT_TRUE(db.Exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg,taviewed,tadeleted) values "
                        "(2,'T0000000000000000001',0,0,3,'m',0,0)"));
    TAlarmListRow row;
    // The key joins the folder id, the task id and then the group and alarm number: the ending 2-3
    // stands for objgr 2 and taid 3, the row inserted above.
    row.key = QString("F0000000000000000001") + "T0000000000000000001" + "2-3";
    row.image[0] = 384;
    w->ListViewAlarms->Model->setRows({row});
    w->ListViewAlarms->selectRow(0);
    w->SelAlarmKey = row.key;

    w->AlarmListKind = 1; // the pending list: never marked
    w->TimerDelayTimer();
    EXPECT_EQ(db.QueryInt("select taviewed from task_alarms where taid=3"), 0);

    w->AlarmListKind = 0;
    // The timer is started only so that the check after the call can tell that the handler stopped
    // it.
    w->TimerDelay->start();
    w->TimerDelayTimer();
    EXPECT_FALSE(w->TimerDelay->isActive());
    EXPECT_EQ(db.QueryInt("select taviewed from task_alarms where taid=3"), 1);
    // Marking also stamps the row with the time of change, 14 characters long like 20050101000000.
    EXPECT_EQ(db.QueryString("select talastmodifyed from task_alarms where taid=3").size(), 14);
    EXPECT_EQ(w->ListViewAlarms->image(0), 387);

    // A key whose group or number is no number changes nothing.
    ASSERT_TRUE(db.Exec("update task_alarms set taviewed=0"));
    // The icon and the flag are both put back to unseen, so that a second marking would show.
    w->ListViewAlarms->Model->setImage(0, 0, 384);
    // The group part now reads "2 or 1=1". Placed in a query as it stands it would match every
    // alarm, so the handler has to turn the key down because that part is not a number.
    w->SelAlarmKey = QString("F0000000000000000001") + "T0000000000000000001" + "2 or 1=1-3";
    w->TimerDelayTimer();
    EXPECT_EQ(db.QueryInt("select taviewed from task_alarms where taid=3"), 0);
}

TEST_F(ShellWindowTest, AlarmsListDrawsOnButtonFaceWithTheMessageOnWhite)
{
    ASSERT_TRUE(w->ListViewAlarms);
    // The list's own drawing, on a free-standing list of the same kind.
    QTreeWidget list;
    // setItemDelegate does not take ownership, so the delegate still belongs with the window's
    // list. The local list goes out of scope before TearDown destroys the window, which keeps the
    // pointer valid.
    list.setItemDelegate(w->ListViewAlarms->itemDelegate());
    list.setColumnCount(3);
    list.setRootIsDecorated(false);
    // Two columns of 100 pixels put the sample points x = 80, 180 and 280 into columns 0, 1 and 2,
    // towards the right where neither icon nor text gets in the way.
    list.setColumnWidth(0, 100);
    list.setColumnWidth(1, 100);
    auto *row = new QTreeWidgetItem(&list);
    ItemData::setImage(row, w->usrImageList, 387);
    list.resize(400, 120);
    list.show();
    const QImage shot = list.viewport()->grab().toImage();
    const int y = list.visualItemRect(row).center().y();
    const QColor face = ColorValue::toQColor(ColorValue::system(ColorValue::BtnFace));
    EXPECT_EQ(shot.pixelColor(80, y), face);
    EXPECT_EQ(shot.pixelColor(180, y), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(280, y), face);
}

// ---- hint and info tip ----

TEST(HintWindow, LayoutOfTheCard)
{
    TMyHintWindow h;
    // The part before " - " is the title and the rest is the body, one "name: value" pair to a
    // line. The width is the 400 asked for plus 6, and short names leave the value column at 100.
    const QRect r = h.CalcHintRect(400, "Folder - A: 1\r\nB: 2\r\n");
    EXPECT_EQ(r.width(), 406);
    EXPECT_EQ(h.ValueLeft, 100);
    EXPECT_GT(h.TitleHeight, 4);
    const int line = QFontMetrics(h.font()).height();
    EXPECT_EQ(r.height(), 2 * h.TitleHeight + 2 * line + h.TitleHeight + 2);

    // A wide name moves the value column; a later narrower one that is still wide keeps it.
    const QString wide(30, QChar('W'));
    h.CalcHintRect(400, "F - " + wide + ": v\r\n");
    const int column = h.ValueLeft;
    EXPECT_GT(column, 110);
    // The second name has 20 letters against 30 in the first, so the column must follow the widest
    // name and not the last one measured.
    h.CalcHintRect(400, "F - " + wide + ": v\r\n" + wide.left(20) + ": w\r\n");
    EXPECT_EQ(h.ValueLeft, column);

    // An empty body: the title alone.
    const QRect t = h.CalcHintRect(300, "Title only");
    EXPECT_EQ(t.width(), 306);
    EXPECT_EQ(t.height(), (h.TitleHeight - 4) + h.TitleHeight + 2);

    h.ActivateHint(QPoint(10, 10), 400, "Folder - A: 1\r\n");
    EXPECT_TRUE(h.isVisible());
    EXPECT_EQ(h.width(), 406);
    // repaint() draws immediately instead of queuing a paint event, so the card's painting code
    // really runs within the test.
    h.repaint();
}

TEST_F(ShellWindowTest, InfoTipOfTheObjectList)
{
    TTskListView *list = w->ListViewTasks;
    ASSERT_TRUE(list);
    list->clear();
    // Column c of a row holds sub-item c - 1, as the list's loader fills it: 2 the folder, 5 the status.
    TTskListItem *row = list->addTopLevelItem();
    row->setText(0, "Task");
    row->setText(1, " ");
    row->setText(2, "Folder");
    row->setText(5, "Open");
    // This row has no folder text, and that is what gives it the short group form of the tip
    // instead of the list of fields.
    TTskListItem *group = list->addTopLevelItem();
    group->setText(0, "G");
    group->setText(1, " ");

    QString tip;
    w->ListViewTasksInfoTip(row, tip);
    EXPECT_TRUE(tip.startsWith("Folder - "));
    EXPECT_EQ(tip.count("\r\n"), 8);
    EXPECT_TRUE(tip.contains(w->Lang(346) + ": Open\r\n"));
    // Requests are counted per row: the first two return the text and the third returns an empty
    // one. Timer2's handler starts the count afresh, after which the same row answers again.
    w->ListViewTasksInfoTip(row, tip);
    EXPECT_FALSE(tip.isEmpty());
    w->ListViewTasksInfoTip(row, tip);
    EXPECT_TRUE(tip.isEmpty()) << "the third request of the same row";
    w->Timer2->start();
    w->Timer2Timer();
    EXPECT_FALSE(w->Timer2->isActive());
    w->ListViewTasksInfoTip(row, tip);
    EXPECT_FALSE(tip.isEmpty());

    w->ListViewTasksInfoTip(group, tip);
    EXPECT_EQ(tip, "Группа :: G - -");
    // A row outside any list, with text instead of a blank in column 1, gets no tip. The string
    // still holds the group's tip, so the handler has to clear it and not just return.
    TTskListItem stray;
    stray.setText(1, "x");
    w->ListViewTasksInfoTip(&stray, tip);
    EXPECT_TRUE(tip.isEmpty());
    w->ListViewTasksInfoTip(nullptr, tip);
    EXPECT_TRUE(tip.isEmpty());
}

TEST_F(ShellWindowTest, InfoTipShowsTheFieldsOfTheLoadedRow)
{
    DbSession &db = useSchema();
    const QString folder = "20991231000000000001";
    ShellFixture::addFolder(db, 0, folder, "00001.00002.00001.");
    ASSERT_TRUE(db.Exec("update task_folders set tfname='Plans' where objgr=0 and tfid='" + folder + "'"));
    // The type, priority, status and result ids point at seed rows, which supply the texts shown
    // in the list. The folder id and path have to agree with the current folder set below, or the
    // task would not be listed.
    ASSERT_TRUE(db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskdeleted,"
                        "tskexpanded,tsklastmodifyed,tsktypeid,tskpriorityid,tskstatusid,tskresultid,tsknextactionid,"
                        "tskpdateb) values (0,'" + folder + "','20261202000000000001','00001.','00001.00002.00001.',"
                        "'Write',1,0,1,'20050101000000','20051101000200000001','20020707221114800004',"
                        "'20020707232105570001','20020707232340300001','20020707233414110001','2026-03-04')"));
    w->CurrentUID = 0;
    w->CurrentObjectGR = 0;
    w->CurrentTFID = folder;
    w->CurrentTFPath = "00001.00002.00001.";
    w->LoadTskList();
    ASSERT_EQ(w->ListViewTasks->topLevelItemCount(), 1);
    TTskListItem *row = w->ListViewTasks->topLevelItem(0);
    // Column c of the row is sub-item c - 1: 1 folder, 3 priority, 4 status, 5 plan begin, 9 result.
    const QString folderText = row->text(2), priority = row->text(4), status = row->text(5), begin = row->text(6),
                  result = row->text(10);
    // The expected values come from the loaded row itself, so these checks come first: an empty
    // value would match a bare label and prove nothing.
    ASSERT_TRUE(folderText.endsWith("Plans"));
    ASSERT_FALSE(priority.isEmpty());
    ASSERT_FALSE(status.isEmpty());
    QString tip;
    w->ListViewTasksInfoTip(row, tip);
    EXPECT_TRUE(tip.startsWith(folderText + " - ")) << tip.toStdString();
    // The first field follows the title on the same line after " - ", while the others start a
    // line of their own, hence the two alternatives. Requiring the line break after the value
    // rules out a match on only its beginning.
    for (const auto &[line, value] : {std::pair{344, row->text(0)}, {345, priority}, {346, status}, {45, result},
                                      {39, begin}})
        EXPECT_TRUE(tip.contains("\r\n" + w->Lang(line) + ": " + value + "\r\n") ||
                    tip.contains(" - " + w->Lang(line) + ": " + value + "\r\n"))
            << line << " " << tip.toStdString();
}

// ---- progress window ----

TEST(WorkProcessForm, CaptionMaximumAndSteps)
{
    TWorkProcessForm f(nullptr, 5, "Loading icons");
    EXPECT_EQ(f.windowTitle(), "Loading icons");
    EXPECT_EQ(f.pb->maximum(), 5);
    EXPECT_EQ(f.pb->minimum(), 0);
    EXPECT_EQ(f.pb->value(), 0);
    EXPECT_EQ(f.pb->size(), QSize(513, 9));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    f.showCentred();
    for (int i = 0; i < 3; ++i)
        f.stepIt();
    // Each stepIt moves the bar by one, so three calls out of a maximum of 5 leave it at 3.
    EXPECT_EQ(f.pb->value(), 3);
}

// The caller holds only the progress object, so the test looks for the form among the
// application's top-level widgets. The inner scope ends that object's life and with it the form's.
TEST(WorkProcessForm, ProgressReportShowsStepsAndGoes)
{
    auto findForm = [] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TWorkProcessForm *>(t))
                return f;
        // The lambda's return type is deduced, so a plain nullptr would clash with the pointer
        // returned above.
        return static_cast<TWorkProcessForm *>(nullptr);
    };
    {
        auto p = TWorkProcessForm::newProgress("Images", 2);
        TWorkProcessForm *f = findForm();
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->isVisible());
        p->step();
        p->step();
        // QProgressBar ignores a value above its maximum, so without raising 2 to 3 the third step
        // would leave the bar at 2.
        p->raiseMaximum(); // a further file beyond the count
        p->step();
        EXPECT_EQ(f->pb->maximum(), 3);
        EXPECT_EQ(f->pb->value(), 3);
    }
    // The form is removed by a deferred delete, which waits for the event loop. No loop runs here,
    // so the posted event has to be delivered by hand before looking again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(findForm());
}
