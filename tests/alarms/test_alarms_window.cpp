// The card's alarm tab and the alarms page driven through their buttons, lists and menus, with the add-alarm
// dialog and the message boxes answering, on a real database and a fixed clock.
#include "AlarmAddForm.h"
#include "AlarmListView.h"
#include "DatePicker.h"
#include "ItemData.h"
#include "ListFixture.h"
#include "LocaleProvider.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QLabel>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace ListFixture;
using SqlText::sql;

namespace {

// Each "due" or "later" in these tests is measured from this moment: an alarm at 11:00 on 20
// December is due, one at 09:00 on the 21st is later. Moving it would change which list an alarm
// falls in and the snooze results.
const QDateTime kNow(QDate(2026, 12, 20), QTime(12, 0, 0));

// Gives each test its own main window on a real database session. Tests seed rows with
// insertAlarm, choose a task with makeCurrent or open the alarms page, script the dialog with
// answer, trigger actions, then compare the stored rows from alarms and the message boxes from
// shown. Rows written by SQL bypass the window, so a load has to follow before its lists show
// them.
class AlarmsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts, such as 24/12/2026, and the dialog's day-before-month check depend
        // on this locale.
        LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        w = MainWindowFixture::make(ListFixture::session());
        // Replaced once the window exists and before a test loads any alarms, so due and later are
        // judged by kNow and not by the real time.
        w->AlarmClock = [] { return kNow; };
        // One live and one deleted user are added; the dialog must offer the first and leave out
        // the second.
        ASSERT_TRUE(db().Exec("insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) values "
                              "(0,5,'Petrov','petrov','x','20250101000000',0),"
                              "(0,6,'Gone','gone','x','20250101000000',1)"));
        // Has to come after the insert, because the window keeps the names in UserNames and would
        // not know Petrov otherwise.
        w->LoadUserNames();
    }
    // The responder captures this fixture, so it is removed before the window and the fixture are
    // destroyed.
    void TearDown() override
    {
        MsgDlg::setDialogResponder(nullptr);
        TestEnv::resetDialogs();
        w.reset();
    }
    // The window's own session, so tests read exactly what its commands wrote. The reference is
    // valid only while w exists.
    DbSession &db() { return *w->Session; }
    // Puts a task on the card without going through the tree: sets the ids, looks up both paths
    // from them, then loads the permission and the alarm list. The task must already be in the
    // database, and CurrentUID must be set beforehand when a test is about another user's rights.
    void makeCurrent(int objgr, const QString &tfid, const QString &tskid)
    {
        w->CurrentObjectGR = objgr;
        w->CurrentTskTFID = tfid;
        w->CurrentTskTFPath = w->QueryString(sql(u"select tfpath from task_folders where objgr=%1 and tfid=%2", {objgr, tfid}));
        w->CurrentTskID = tskid;
        w->CurrentTskPath = w->QueryString(sql(u"select tskpath from task_tasks where objgr=%1 and tskid=%2", {objgr, tskid}));
        w->LoadTskPermission();
        w->LoadTskAlarms();
    }
    // Returns one string per alarm, deleted ones included, with columns joined by '|'. Tests pick
    // columns by position from 0: 6 is tastatus, 7 tamsg, 9 tadeleted, 10 taviewed. The
    // modification stamp varies from run to run, so only its length is read, 14 once the window
    // has written it.
    QStringList alarms(const QString &tskid)
    {
        return SchemaFixture::rows(db(), sql(u"select uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
                                             u"length(talastmodifyed),tadeleted,taviewed from task_alarms where "
                                             u"tskid=%1 order by taid",
                                             {tskid}));
    }
    // Boxes gather here until TestEnv::resetBoxes, so a test with several steps either resets
    // between them or expects the running total.
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    // Null when there is no such row. Ask for the item again after a command that reloads the list
    // instead of keeping the pointer.
    QTreeWidgetItem *cardRow(int i) { return w->ListViewTskAlarms->topLevelItem(i); }
    static int image(QTreeWidgetItem *item, int column) { return item->data(column, ItemData::ImageIndexRole).toInt(); }
    // Goes through the current item, as a click would, and the window's SelTskAlarmTAID follows
    // it. A load clears that selection, so tests select again before the next command.
    void selectCardRow(int i) { w->ListViewTskAlarms->setCurrentItem(cardRow(i)); }
    // The dialog answered by fill (it clicks a button itself).
    void answer(std::function<void(TAlarmAddForm &)> fill)
    {
        // The responder stays installed until it is replaced, so one call can answer several
        // dialogs. The fill function is captured by value because it runs long after answer has
        // returned.
        MsgDlg::setDialogResponder([this, fill](QDialog *d) {
            auto *dlg = qobject_cast<TAlarmAddForm *>(d);
            // A dialog of another class is rejected and not counted, so dialogs counts alarm
            // dialogs only.
            if (!dlg)
                return int(QDialog::Rejected);
            ++dialogs;
            fill(*dlg);
            // The outcome is whatever the clicked button left in the dialog. An OK that the dialog
            // refuses, for example without an addressee, therefore counts as a cancel.
            return dlg->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    // Writes a row directly, with the message "m" plus the alarm number, so taid 3 reads "m3". The
    // viewed argument goes in as raw SQL, not as a quoted value. A failed insert ends only this
    // helper, not the calling test, as ASSERT does in any function it is used in.
    void insertAlarm(const QString &tskid, int uid, int taid, int event, const QString &date, const QString &time,
                     int status, const QString &viewed, int objgr = 0)
    {
        ASSERT_TRUE(db().Exec(sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                                  u"tastatus,tamsg,talastmodifyed,tadeleted,taviewed) values (%1,%2,0,%3,%4,%5,%6,%7,0,"
                                  u"%8,%9,'20200101000000',0,%10)",
                                  {objgr, tskid, uid, taid, event, date, time, status, QString("m%1").arg(taid),
                                   SqlText::raw(viewed)})));
    }
    std::unique_ptr<TFormMain> w;
    // Counts over the whole test and is not reset by a new answer call.
    int dialogs = 0;
};

} // namespace

TEST_F(AlarmsWindowTest, CardTabAddsEditsSwitchesRenamesAndDeletes)
{
    // Because the deleted alarm still holds number 1, the alarm added below must get number 2:
    // numbers of deleted alarms are not reused.
    makeCurrent(0, kA, tsk(1)); // the fixture holds a deleted alarm 1 of this task
    EXPECT_TRUE(w->ToolButtonTskAlarmsAdd->isEnabled());
    // Nothing is selected yet, so there is nothing to delete, while adding needs only a task.
    EXPECT_FALSE(w->ToolButtonTskAlarmsDel->isEnabled());
    answer([](TAlarmAddForm &d) {
        EXPECT_EQ(d.windowTitle(), "L675");
        EXPECT_EQ(d.GroupBox1->title(), "L675");
        ASSERT_EQ(d.cbUsers->count(), 2); // live users only
        EXPECT_EQ(d.cbUsers->currentIndex(), 0);
        EXPECT_EQ(d.Edit1->text(), "L257");
        EXPECT_EQ(d.dtDate->date(), kNow.date());
        d.cbUsers->setCurrentIndex(1);
        d.dtDate->setDate(QDate(2026, 12, 24));
        d.dtTime->setTime(QTime(18, 30));
        // The quote and the backslash would break or alter the SQL if the message were not escaped
        // on its way to the database.
        d.Edit1->setText("it's a C:\\dir");
        d.SpeedButton1->click();
    });
    w->ToolButtonTskAlarmsAdd->trigger();
    EXPECT_EQ(alarms(tsk(1)), QStringList({"0|1|0|<null>|<null>|0|0|kiwi alarm|<null>|1|<null>",
                                           "5|2|0|2026-12-24|18:30:00|0|0|it's a C:\\dir|14|0|<null>"}));
    ASSERT_EQ(w->ListViewTskAlarms->topLevelItemCount(), 1);
    QTreeWidgetItem *r = cardRow(0);
    EXPECT_EQ(r->text(0), "it's a C:\\dir");
    EXPECT_EQ(r->text(1), "24/12/2026, 18:30");
    EXPECT_EQ(r->text(2), "L254");
    EXPECT_EQ(r->text(3), "L255");
    EXPECT_EQ(r->text(4), "Petrov");
    EXPECT_EQ(image(r, 0), 12);
    // This picture follows the seen mark: 384 while the alarm is unseen, 387 once taviewed is 1,
    // as after the edit below.
    EXPECT_EQ(image(r, 1), 384);
    EXPECT_EQ(image(r, 2), 133);
    // This picture follows the state: 153 for an alarm still to come, 152 for a due one, 154 for
    // one switched off.
    EXPECT_EQ(image(r, 3), 153);
    EXPECT_EQ(image(r, 4), 24);

    // Edit: the dialog shows the stored alarm; the seen mark and the on state stay.
    ASSERT_TRUE(db().Exec("update task_alarms set taviewed=1 where taid=2"));
    selectCardRow(0);
    EXPECT_EQ(w->SelTskAlarmTAID, 2);
    EXPECT_TRUE(w->ToolButtonTskAlarmsEdit->isEnabled());
    answer([](TAlarmAddForm &d) {
        EXPECT_EQ(d.windowTitle(), "L942");
        EXPECT_EQ(d.cbUsers->currentData().toString(), "5");
        EXPECT_EQ(d.dtDate->date(), QDate(2026, 12, 24));
        EXPECT_EQ(d.dtTime->time(), QTime(18, 30));
        EXPECT_EQ(d.Edit1->text(), "it's a C:\\dir");
        d.cbUsers->setCurrentIndex(0);
        // The day before kNow, so the edit also turns a later alarm into a due one and its state
        // picture must change to 152.
        d.dtDate->setDate(QDate(2026, 12, 19));
        d.dtTime->setTime(QTime(8, 0));
        d.Edit1->setText("edited");
        d.SpeedButton1->click();
    });
    w->ToolButtonTskAlarmsEdit->trigger();
    // Index 1 is alarm 2, since the deleted alarm 1 still comes first. The edit keeps the number
    // and changes the row in place, the owner going from 5 to 0.
    EXPECT_EQ(alarms(tsk(1)).value(1), "0|2|0|2026-12-19|08:00:00|0|0|edited|14|0|1");
    r = cardRow(0);
    EXPECT_EQ(image(r, 1), 387);
    EXPECT_EQ(image(r, 3), 152);
    EXPECT_EQ(r->text(4), w->UserNames[0]);
    EXPECT_EQ(w->SelTskAlarmTAID, -1); // every load clears the selection

    // Off and on again: the seen mark stays; an alarm switched off follows the ones that are on.
    insertAlarm(tsk(1), 0, 3, 0, "2026-12-30", "10:00:00", 0, "0");
    // Alarm 3 was inserted past the window, so the card shows it only after this load. Alarm 2 is
    // due and stays first.
    w->LoadTskAlarms();
    selectCardRow(0);
    w->ToolButtonTskAlarmsDone->trigger();
    EXPECT_EQ(alarms(tsk(1)).value(1), "0|2|0|2026-12-19|08:00:00|0|1|edited|14|0|1");
    ASSERT_EQ(w->ListViewTskAlarms->topLevelItemCount(), 2);
    EXPECT_EQ(cardRow(0)->text(0), "m3");
    EXPECT_EQ(cardRow(1)->text(3), "L256");
    EXPECT_EQ(image(cardRow(1), 3), 154);
    selectCardRow(1);
    w->ToolButtonTskAlarmsExec->trigger();
    EXPECT_EQ(alarms(tsk(1)).value(1), "0|2|0|2026-12-19|08:00:00|0|0|edited|14|0|1");

    // Renamed in place; then deleted.
    selectCardRow(0); // 2, due, comes first again
    ASSERT_EQ(w->SelTskAlarmTAID, 2);
    // Setting the item's text reaches the window as an in-place edit does, so it saves the message
    // at once.
    cardRow(0)->setText(0, "new 'name' \\");
    EXPECT_EQ(alarms(tsk(1)).value(1).section('|', 7, 7), "new 'name' \\");
    // No new selection is made, so this also checks that a rename leaves its alarm selected.
    w->ToolButtonTskAlarmsDel->trigger();
    // Deleting only sets the mark; the row stays in the table and keeps its number taken.
    EXPECT_EQ(alarms(tsk(1)).value(1).section('|', 9, 9), "1");
    ASSERT_EQ(w->ListViewTskAlarms->topLevelItemCount(), 1);

    // Cancel, and OK without an addressee, write nothing.
    const QStringList before = alarms(tsk(1));
    answer([](TAlarmAddForm &d) { d.SpeedButton2->click(); });
    w->ToolButtonTskAlarmsAdd->trigger();
    answer([](TAlarmAddForm &d) {
        d.cbUsers->setCurrentIndex(-1);
        d.SpeedButton1->click();
    });
    w->ToolButtonTskAlarmsAdd->trigger();
    // One add, one edit, one cancelled add and one add without an addressee.
    EXPECT_EQ(dialogs, 4);
    EXPECT_EQ(alarms(tsk(1)), before);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(AlarmsWindowTest, CardCommandsAreRefusedWithoutTheEditRight)
{
    insertAlarm(tsk(3), 0, 0, 0, "2026-12-19", "09:00:00", 0, "0");
    // Set before makeCurrent, which loads the permission; set afterwards, the card would still
    // hold the rights of the previous user.
    w->CurrentUID = 5; // no rights rows
    makeCurrent(0, kA, tsk(3));
    ASSERT_EQ(w->ListViewTskAlarms->topLevelItemCount(), 1);
    // Edit, delete and the two switches need a selected alarm. A disabled action ignores trigger,
    // and the refusal would then not be tested at all.
    selectCardRow(0);
    const QStringList before = alarms(tsk(3));
    answer([](TAlarmAddForm &d) { d.SpeedButton1->click(); });
    for (QAction *a : {w->ToolButtonTskAlarmsAdd, w->ToolButtonTskAlarmsEdit, w->ToolButtonTskAlarmsDel,
                       w->ToolButtonTskAlarmsDone, w->ToolButtonTskAlarmsExec})
        a->trigger();
    cardRow(0)->setText(0, "renamed");
    EXPECT_EQ(cardRow(0)->text(0), "m0");
    // Five actions and the rename, each refused with the same box.
    EXPECT_EQ(shown(), QStringList(6, "L163/L164"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(alarms(tsk(3)), before);
}

TEST_F(AlarmsWindowTest, WithoutAnObjectTheTabIsEmptyAndTheShortcutDoesNothing)
{
    insertAlarm(tsk(3), 0, 0, 0, "2026-12-19", "09:00:00", 0, "0");
    makeCurrent(0, kA, tsk(3));
    EXPECT_EQ(w->ListViewTskAlarms->topLevelItemCount(), 1);
    w->CurrentTskID.clear();
    w->LoadTskAlarms();
    EXPECT_EQ(w->ListViewTskAlarms->topLevelItemCount(), 0);
    EXPECT_FALSE(w->ToolButtonTskAlarmsAdd->isEnabled());
    // The responder would accept, so the zero count below proves that no dialog was opened, not
    // that one was cancelled.
    answer([](TAlarmAddForm &d) { d.SpeedButton1->click(); });
    w->ActionAddEvent->trigger();
    EXPECT_EQ(dialogs, 0);
}

TEST_F(AlarmsWindowTest, DialogQuickFillsAndTypedValuesThatCannotBeRead)
{
    makeCurrent(0, kA, tsk(1));
    ASSERT_TRUE(w->dtpPDB && w->dtpPTB && w->dtpPDE && w->dtpPTE && w->eTskName);
    // The card splits the plan begin over two pickers: the dialog must take the date from dtpPDB
    // and the time from dtpPTB, giving 1 December 07:45 here.
    w->dtpPDB->setValueQuietly(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    w->dtpPDB->setFormat(QString());
    w->dtpPTB->setValueQuietly(QDateTime(QDate(2026, 12, 1), QTime(7, 45)));
    w->dtpPTB->setFormat("HH:mm");
    w->dtpPDE->setEmpty();
    w->dtpPTE->setEmpty();
    w->eTskName->setText("alpha report");
    w->TskStatusText = "1 alpha report (tasks)";
    // Marker values that the cancelled dialog must leave alone, checked at the end.
    w->SelectedUID = 9;
    w->AlarmMsg = "kept";
    answer([](TAlarmAddForm &d) {
        d.Button2->click(); // TB
        EXPECT_EQ(d.dtDate->date(), QDate(2026, 12, 1));
        EXPECT_EQ(d.dtTime->time(), QTime(7, 45));
        // With both end pickers empty the dialog falls back to today at 00:00; the 1 December
        // 07:45 filled in just before must not remain.
        d.Button1->click(); // TE: the card shows no plan end
        EXPECT_EQ(d.dtDate->date(), kNow.date());
        EXPECT_EQ(d.dtTime->time(), QTime(0, 0));
        d.Button3->click();
        EXPECT_EQ(d.Edit1->text(), "alpha report");
        d.Button4->click();
        EXPECT_EQ(d.Edit1->text(), "1 alpha report (tasks)");
        // Texts that make no date or time are refused as they are typed.
        QAbstractSpinBox *date = d.dtDate, *time = d.dtTime;
        int pos = 0;
        // Month 13 does not exist in day-before-month order. The check only asks for "not
        // acceptable", since Qt may call such a text invalid or merely intermediate.
        for (QString s : {QString("12/13/2026"), QString("ab/01/2026")})
            EXPECT_NE(date->validate(s, pos), QValidator::Acceptable) << s.toStdString();
        QString good = "24/12/2026";
        EXPECT_EQ(date->validate(good, pos), QValidator::Acceptable);
        for (QString s : {QString("25:00"), QString("10:61")})
            EXPECT_NE(time->validate(s, pos), QValidator::Acceptable) << s.toStdString();
        d.SpeedButton2->click();
    });
    w->ToolButtonTskAlarmsAdd->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(w->SelectedUID, 9);
    EXPECT_EQ(w->AlarmMsg, "kept");
}

TEST_F(AlarmsWindowTest, AlarmsPageListsCommandsAndStatus)
{
    const QString unitFolder = "20051101030000000003", unit1 = "20261203000000000001";
    // Seven alarms, of which user 0 has four due, one later and one off; the one of user 5 must
    // appear in none of his lists.
    insertAlarm(tsk(1), 0, 2, 0, "2026-12-20", "11:00:00", 0, "0"); // due, unseen
    insertAlarm(tsk(1), 0, 3, 2, "2026-12-19", "10:00:00", 0, "1"); // due, seen, plan end
    insertAlarm(tsk(1), 0, 4, 1, "2026-12-18", "10:00:00", 0, "1"); // due, seen, plan begin
    insertAlarm(tsk(3), 0, 0, 0, "2026-12-21", "09:00:00", 0, "0"); // later
    insertAlarm(tsk(3), 0, 1, 0, "2026-12-01", "09:00:00", 1, "1"); // off
    insertAlarm(tsk(3), 5, 2, 0, "2026-12-01", "09:00:00", 0, "0"); // another user's
    insertAlarm(unit1, 0, 0, 0, "2026-12-20", "06:00:00", 0, "1", 3); // a unit's, due
    w->MenuMainGotoAlarms->trigger();
    ASSERT_EQ(w->CurrentObjectGR, 101);
    TAlarmListView *l = w->ListViewAlarms;
    ASSERT_EQ(l->rowCount(), 4);
    // A row's key is folder id, task id, object group, a dash and the alarm number: here group 0,
    // alarm 2. The unit's alarm ends in "3-0", group 3, alarm 0.
    const QString keyDue = kA + tsk(1) + "0-2";
    EXPECT_EQ(l->key(0), keyDue);
    EXPECT_EQ(l->key(1), unitFolder + unit1 + "3-0");
    EXPECT_EQ(l->key(2), kA + tsk(1) + "0-3");
    EXPECT_EQ(l->text(0, 0), "20/12/2026, 11:00");
    EXPECT_EQ(l->text(0, 1), "m2");
    EXPECT_EQ(l->text(0, 2), "L255");
    EXPECT_EQ(l->text(0, 3), "1. alpha report (L8 :: " + w->QueryString(sql(u"select tfname from task_folders where tfid=%1", {kA})) + ")");
    EXPECT_EQ(l->text(0, 5), "01/12/2026");
    EXPECT_EQ(l->text(0, 6), "10/12/2026");
    EXPECT_EQ(l->image(0, 0), 384);
    EXPECT_EQ(l->image(0, 2), 152);
    EXPECT_EQ(l->image(2, 0), 387);
    EXPECT_TRUE(l->text(1, 3).contains("(L32 :: "));
    // The first row is selected, its key current, the commands on, the status menu holds the task statuses.
    EXPECT_EQ(l->selectedRow(), 0);
    EXPECT_EQ(w->SelAlarmKey, keyDue);
    EXPECT_TRUE(w->MenuAlarmsObjectsGoto->isEnabled());
    EXPECT_TRUE(w->TimerDelay->isActive());
    const QList<QAction *> statuses = w->MenuAlarmsSetStatusMenu->actions();
    // The menu has one action per status line in the same order, which lets the code below use a
    // line's index as the action's index.
    ASSERT_EQ(statuses.size(), w->StatusLists[0].size());
    // The status bar counts the alarms listed.
    EXPECT_EQ(w->RzStatusPane2->text(), "4 / 4");

    // The other lists through the tree.
    w->TreeViewAlarms->setCurrentItem(w->TreeViewAlarms->topLevelItem(1));
    ASSERT_EQ(l->rowCount(), 1);
    EXPECT_EQ(w->RzStatusPane2->text(), "1 / 1");
    EXPECT_EQ(l->key(0), kA + tsk(3) + "0-0");
    EXPECT_EQ(l->image(0, 2), 153);
    EXPECT_FALSE(w->TimerDelay->isActive());
    w->TreeViewAlarms->setCurrentItem(w->TreeViewAlarms->topLevelItem(2));
    ASSERT_EQ(l->rowCount(), 1);
    EXPECT_EQ(l->image(0, 2), 154);
    EXPECT_EQ(l->text(0, 2), "L256");
    // Switched on from the third list: on and unseen.
    w->MenuAlarmsObjectsOn->trigger();
    EXPECT_EQ(l->rowCount(), 0);
    // State and seen mark joined: "00" means on and unseen, although the alarm was stored as off
    // and seen.
    EXPECT_EQ(alarms(tsk(3)).value(1).section('|', 6, 6) + alarms(tsk(3)).value(1).section('|', 10, 10), "00");
    EXPECT_FALSE(w->MenuAlarmsObjectsOn->isEnabled());

    // Due list: switched off, then deleted.
    w->TreeViewAlarms->setCurrentItem(w->TreeViewAlarms->topLevelItem(0));
    ASSERT_EQ(l->rowCount(), 5);
    // Unseen alarms come before seen ones, and within each group the latest comes first. That puts
    // this one, of 1 December, above the seen alarm of 20 December.
    l->selectRow(1); // tsk(3) 1, due now and unseen
    ASSERT_EQ(w->SelAlarmKey, kA + tsk(3) + "0-1");
    w->MenuAlarmsObjectsOff->trigger();
    EXPECT_EQ(alarms(tsk(3)).value(1).section('|', 6, 6), "1");
    EXPECT_EQ(l->rowCount(), 4);
    l->selectRow(1);
    ASSERT_EQ(w->SelAlarmKey, unitFolder + unit1 + "3-0");
    w->MenuAlarmsObjectsDel->trigger();
    EXPECT_EQ(db().QueryInt(sql(u"select tadeleted from task_alarms where tskid=%1", {unit1})), 1);
    EXPECT_EQ(l->rowCount(), 3);

    // Status done from the sub-menu: every alarm of the task, of every user, switched off.
    ASSERT_EQ(w->SelAlarmKey, keyDue);
    // Finds the line of the done status. The -1 for "not found" is stopped by the assertion before
    // it can serve as an index.
    const int done = [&] {
        for (int i = 0; i < w->StatusLists[0].size(); ++i)
            if (w->StatusLists[0][i].contains(kDone))
                return i;
        return -1;
    }();
    ASSERT_GE(done, 0);
    w->MenuAlarmsSetStatusMenu->actions().value(done)->trigger();
    EXPECT_EQ(db().QueryString(sql(u"select tskstatusid from task_tasks where tskid=%1", {tsk(1)})), kDone);
    // Four values: alarms 2, 3 and 4 and also the fixture's deleted alarm 1, which was on before.
    EXPECT_EQ(db().QueryString(sql(u"select group_concat(tastatus order by taid) from task_alarms where tskid=%1",
                                   {tsk(1)})),
              "1,1,1,1");
    EXPECT_EQ(l->rowCount(), 0);

    // Go to: on the due list the alarm is switched off and its object opened.
    insertAlarm(tsk(3), 0, 5, 0, "2026-12-20", "08:00:00", 0, "0");
    // The load selects the first row by itself, so the new alarm is current without a selectRow
    // call.
    w->LoadAlarms();
    ASSERT_EQ(w->SelAlarmKey, kA + tsk(3) + "0-5");
    w->MenuAlarmsObjectsGoto->trigger();
    EXPECT_EQ(db().QueryInt(sql(u"select tastatus from task_alarms where tskid=%1 and taid=5", {tsk(3)})), 1);
    // Leaves the page's own group 101 for group 0, that of the opened task.
    EXPECT_EQ(w->CurrentObjectGR, 0);
    EXPECT_EQ(w->LastTskID[0], tsk(3));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(AlarmsWindowTest, StatusFromThePageNeedsTheEditRightAndActsByTheRules)
{
    insertAlarm(tsk(1), 5, 0, 0, "2026-12-20", "11:00:00", 0, "1"); // user alarm, seen
    insertAlarm(tsk(1), 5, 1, 1, "2026-12-19", "11:00:00", 0, "1"); // plan begin
    insertAlarm(tsk(1), 5, 2, 2, "2026-12-18", "11:00:00", 0, "1"); // plan end
    // Must precede opening the page, which lists the alarms of the current user only.
    w->CurrentUID = 5;
    w->MenuMainGotoAlarms->trigger();
    ASSERT_EQ(w->ListViewAlarms->rowCount(), 3);
    // Looks up the action by the index of its status line, null if no line holds the id. Tests
    // call it afresh for each use, so no action pointer is kept across a reload.
    const auto statusItem = [&](const QString &id) {
        const QStringList &lines = w->StatusLists[0];
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(id))
                return w->MenuAlarmsSetStatusMenu->actions().value(i);
        return static_cast<QAction *>(nullptr);
    };
    // Without rights: refused, nothing written.
    ASSERT_TRUE(statusItem(kAutoBegin));
    statusItem(kAutoBegin)->trigger();
    EXPECT_EQ(shown(), QStringList({"L163/L164"}));
    EXPECT_EQ(db().QueryString(sql(u"select tskstatusid from task_tasks where tskid=%1", {tsk(1)})), kExec);

    // With the edit right on the folder: auto start deletes the automatic alarms and re-arms the user's.
    ShellFixture::addRights(db(), 0, kA, 5, 8 | 1);
    w->LoadAlarms();
    statusItem(kAutoBegin)->trigger();
    // Still the single box from the refused attempt, so the second attempt was accepted silently.
    EXPECT_EQ(shown().size(), 1);
    EXPECT_EQ(db().QueryString(sql(u"select tskstatusid from task_tasks where tskid=%1", {tsk(1)})), kAutoBegin);
    // Alarm 0, the user's, stays on and loses its seen mark; alarms 1 and 2, for plan begin and
    // plan end, are marked deleted and otherwise unchanged.
    EXPECT_EQ(SchemaFixture::rows(db(), sql(u"select concat(taid,':',tastatus,':',tadeleted,':',taviewed) from "
                                            u"task_alarms where tskid=%1 and uid=5 order by taid",
                                            {tsk(1)})),
              QStringList({"0:0:0:0", "1:0:1:1", "2:0:1:1"}));
    EXPECT_EQ(db().QueryInt(sql(u"select tsklmuid from task_tasks where tskid=%1", {tsk(1)})), 5);
}

TEST_F(AlarmsWindowTest, SnoozeOneAndAllListedAlarms)
{
    insertAlarm(tsk(1), 0, 2, 0, "2026-12-19", "09:00:00", 0, "1");
    insertAlarm(tsk(1), 0, 3, 0, "2026-12-20", "11:00:00", 0, "0");
    insertAlarm(tsk(3), 0, 0, 0, "2026-12-20", "23:50:10", 0, "0"); // later
    w->MenuMainGotoAlarms->trigger();
    ASSERT_EQ(w->ListViewAlarms->rowCount(), 2);
    // All listed due alarms, seen ones included, go to now plus the step.
    w->N15min4->trigger();
    // Both move to 12:00 plus 15 minutes, not to 09:15 and 11:15, and become unseen. The condition
    // taid>1 skips the fixture's deleted alarm.
    EXPECT_EQ(SchemaFixture::rows(db(), sql(u"select concat(taid,' ',tadate,' ',tatime,' ',taviewed) from task_alarms "
                                            u"where tskid=%1 and taid>1 order by taid",
                                            {tsk(1)})),
              QStringList({"2 2026-12-20 12:15:00 0", "3 2026-12-20 12:15:00 0"}));
    // 12:15 lies after the fixed clock, so both have left the due list for the later one.
    EXPECT_EQ(w->ListViewAlarms->rowCount(), 0);
    // One later alarm, from its own moment, across midnight.
    w->TreeViewAlarms->setCurrentItem(w->TreeViewAlarms->topLevelItem(1));
    ASSERT_EQ(w->ListViewAlarms->rowCount(), 3);
    w->ListViewAlarms->selectRow(2);
    ASSERT_EQ(w->SelAlarmKey, kA + tsk(3) + "0-0");
    // Counted from the alarm's own 23:50:10, not from now: 30 minutes on is 00:20:10 the next day,
    // stored without the seconds as 00:20:00.
    w->N30min3->trigger();
    EXPECT_EQ(SchemaFixture::rows(db(), sql(u"select concat(tadate,' ',tatime) from task_alarms where tskid=%1", {tsk(3)})),
              QStringList({"2026-12-21 00:20:00"}));
    EXPECT_EQ(w->ListViewAlarms->key(2), kA + tsk(3) + "0-0");
}

TEST_F(AlarmsWindowTest, AnAlarmWhoseNumberCannotBeReadIsNotWrittenAndTheUserIsTold)
{
    makeCurrent(0, kA, tsk(3));
    // Renaming the column makes the query for the next alarm number fail. It is done after
    // makeCurrent, so the card still loads normally.
    ASSERT_TRUE(db().Exec("alter table task_alarms change taid tanumber int not null"));
    answer([](TAlarmAddForm &d) { d.SpeedButton1->click(); });
    w->ToolButtonTskAlarmsAdd->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(shown(), QStringList({"L2205/L675"}));
    EXPECT_EQ(db().QueryInt(sql(u"select count(*) from task_alarms where tskid=%1", {tsk(3)})), 0);
}

// The messages of the add and edit dialogs and of the card list's rename at the column's limit and one character
// or byte over it, in Latin and Cyrillic: a message that fits is stored whole, one over is refused with the
// limit and nothing is written; neither editor cuts it first.
TEST_F(AlarmsWindowTest, AMessageLongerThanItsColumnIsRefusedAndNothingIsWritten)
{
    makeCurrent(0, kA, tsk(1));
    const QChar zhe(0x0436);
    // The limit is 65535 bytes in UTF-8, where this Cyrillic letter takes two: 32767 × 2 + 1 =
    // 65535 fits, 32768 × 2 = 65536 does not. Both Cyrillic texts have 32768 characters, so
    // counting characters would miss the difference.
    const std::pair<QString, QString> texts[] = {{QString(65535, u'a'), QString(65536, u'a')},
                                                 {QString(32767, zhe) + u'a', QString(32768, zhe)}};
    // The text is captured by value because the responder uses it only when the dialog opens.
    auto typed = [this](const QString &t) {
        answer([t](TAlarmAddForm &d) {
            d.Edit1->setText(t);
            d.SpeedButton1->click();
        });
    };
    auto messages = [this] {
        return SchemaFixture::rows(db(), sql(u"select tamsg from task_alarms where tskid=%1 and tadeleted=0", {tsk(1)}));
    };
    // Opens the list's real editor and commits through its delegate, because setting the item's
    // text directly would skip any length limit of the editor.
    auto rename = [this](const QString &t) {
        w->ListViewTskAlarms->editItem(cardRow(0), 0);
        auto *editor = w->ListViewTskAlarms->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        // A QLineEdit cuts text at 32767 characters by default, so the long messages arrive whole
        // only if the list has raised that limit.
        editor->setText(t);
        emit w->ListViewTskAlarms->itemDelegate()->commitData(editor);
        emit w->ListViewTskAlarms->itemDelegate()->closeEditor(editor);
        // The view deletes a closed editor later, through the event loop. Without this call the
        // next rename could find the old editor still under the viewport.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const auto &[fits, over] : texts) {
        SCOPED_TRACE(fits.size());
        // Marks the alarms of the previous round deleted, so messages() sees only what this round
        // stores.
        ASSERT_TRUE(db().Exec(sql(u"update task_alarms set tadeleted=1 where tskid=%1", {tsk(1)})));
        w->LoadTskAlarms();
        TestEnv::resetBoxes();
        typed(over);
        w->ToolButtonTskAlarmsAdd->trigger();
        EXPECT_EQ(shown(), QStringList{"L2787/L675"});
        EXPECT_TRUE(messages().isEmpty()) << "the refused alarm is not added";
        typed(fits);
        w->ToolButtonTskAlarmsAdd->trigger();
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both 65535-byte texts on
        // failure.
        EXPECT_TRUE(messages() == QStringList{fits});

        // The edit dialog, then the rename in place, of that alarm.
        ASSERT_EQ(w->ListViewTskAlarms->topLevelItemCount(), 1);
        selectCardRow(0);
        TestEnv::resetBoxes();
        typed(over);
        w->ToolButtonTskAlarmsEdit->trigger();
        EXPECT_EQ(shown(), QStringList{"L2787/L942"});
        EXPECT_TRUE(messages() == QStringList{fits});
        selectCardRow(0);
        TestEnv::resetBoxes();
        rename(over);
        EXPECT_EQ(shown(), QStringList{"L2787/L942"});
        EXPECT_TRUE(messages() == QStringList{fits});
        EXPECT_TRUE(cardRow(0)->text(0) == fits) << "the row shows the stored message again";
        // Same length as the text that fits but with another last letter, so it is still exactly
        // at the limit and can be told from the old message.
        const QString renamed = fits.left(fits.size() - 1) + u'b';
        rename(renamed);
        EXPECT_TRUE(messages() == QStringList{renamed}) << "a rename that fits is stored whole";
    }
}
