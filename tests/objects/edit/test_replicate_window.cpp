// Replicating an object through its button and dialog, interrupting a running task (break and start, break
// and continue), and the database pack through its menu, with the message and dialog layers answering.
#include "../../scheduling/TaskRows.h"
#include "FolderFixture.h"
#include "Mainunit.h"
#include "DatePicker.h"
#include "ItemData.h"
#include "MainWindowFixture.h"
#include "TskListView.h"
#include "QtPrint.h"
#include "TaskCopyForm.h"
#include "TestEnv.h"
#include "TskPack.h"

#include <QAction>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QTreeWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using namespace TaskRows;

class ReplicateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(FolderFixture::newSchemaSession());
        w->StatusExecutionID = kExecution;
        w->StatusDoneID = kDone;
        w->StatusRemittedID = kPostponed;
        w->StatusCancelledID = kCancelled;
        w->LoadModuleTypeLists();
        a = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
        w->LoadTFTree();
        w->CurrentTFID = a;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
        TestEnv::resetBoxes();
    }
    void TearDown() override { TestEnv::resetDialogs(); }
    void makeCurrent(const QString &id, const QString &path)
    {
        w->CurrentTskID = id;
        w->CurrentTskPath = path;
        w->CurrentTskTFID = a;
        w->CurrentTskTFPath = "00001.00002.00001.";
        w->LoadTskPermission();
        // The fixture's rows are not in the list, whose selection turns these commands on.
        for (QAction *c : {w->ToolButtonCopyTask, w->MenuBreakAndStartTask, w->MenuBreakAndContinueTask})
            c->setEnabled(true);
        // and the card shows the stored plan begin, set as the card load sets it (without its change handler).
        const QString begin = w->QueryString("select ifnull(tskpdateb,'') from task_tasks where tskid='" + id + "'");
        w->SelectingTsk = true;
        w->dtpPDB->setDate(QDate::fromString(begin, "yyyy-MM-dd"));
        w->dtpPDB->setFormat(begin.isEmpty() ? "-" : "");
        w->SelectingTsk = false;
    }
    // Lists the folder and selects the task's row, which loads its card and turns its commands on.
    void select(const QString &id)
    {
        w->LoadTskList();
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(id));
        ASSERT_EQ(w->CurrentTskID, id);
        TestEnv::resetBoxes();
    }
    // A task with the catalog entries the list joins, so that it is listed.
    QString listedTask(const QString &path, const QString &set = QString())
    {
        const QString catalogs = "tsktypeid='20051101000200000001', tskpriorityid='20020707221114800004', "
                                 "tskresultid='20020707232340300001', tsknextactionid='20020707233414110001'";
        return task(path, set.isEmpty() ? catalogs : catalogs + ", " + set);
    }
    // "path begin end" of every live task of the folder in path order.
    QStringList tasks()
    {
        QStringList out;
        TMySQLQuery q(w->Session->DBConnection);
        q.SQL << "select concat_ws(' ', tskpath, ifnull(tskpdateb,'-'), ifnull(tskpdatee,'-')) from task_tasks "
                 "where tskdeleted=0 order by tskpath";
        w->Session->OpenQuery(q);
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            out << q.Field.AsString();
        return out;
    }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    void replicate(const std::function<void(TFormTaskCopy &)> &act)
    {
        MsgDlg::setDialogResponder([&](QDialog *d) {
            auto *f = qobject_cast<TFormTaskCopy *>(d);
            if (!f)
                return int(QDialog::Rejected);
            act(*f);
            return f->result();
        });
        w->ToolButtonCopyTask->trigger();
        TestEnv::resetDialogs();
    }
    // A task of folder a (its folder path set, as the program writes it).
    QString task(const QString &path, const QString &set = QString())
    {
        return add(*w->Session, a, path, "tsktfpath='00001.00002.00001.'" + (set.isEmpty() ? QString() : ", " + set));
    }
    std::unique_ptr<TFormMain> w;
    QString a;
};

} // namespace

TEST_F(ReplicateWindow, SingleCopyAndWeeklySeries)
{
    const QString t = task("00001.", "tskhaschildren=1, tskpdateb='2006-01-02', tskpdatee='2006-01-04'");
    task("00001.00001.", "tskpdateb='2006-01-02', tskpdatee='2006-01-04'");
    makeCurrent(t, "00001.");
    bool startsAsSingle = false;
    replicate([&](TFormTaskCopy &f) {
        startsAsSingle = f.rbV1->isChecked() && f.rbM[0]->isChecked() && !f.rbM[0]->isEnabled() &&
                         f.dtpV1->date() == QDate::currentDate() && f.Edit1->text() == "1" && f.Edit2->text() == "0";
        f.dtpV1->setDate(QDate(2005, 12, 30));
        f.sbApply->click();
    });
    EXPECT_TRUE(startsAsSingle);
    EXPECT_EQ(tasks(), QStringList({"00001. 2006-01-02 2006-01-04", "00001.00001. 2006-01-02 2006-01-04",
                                    "00002. 2005-12-30 2006-01-01", "00002.00001. 2005-12-30 2006-01-01"}));
    // Picking the series date switches to a series; weekly up to 21 days later makes three copies.
    makeCurrent(t, "00001.");
    replicate([&](TFormTaskCopy &f) {
        f.dtpV2->setDate(QDate(2006, 1, 23));
        EXPECT_TRUE(f.rbV2->isChecked());
        EXPECT_TRUE(f.rbM[2]->isEnabled());
        EXPECT_FALSE(f.cbD[0]->isEnabled());
        f.rbM[2]->setChecked(true);
        f.sbApply->click();
    });
    const QStringList all = tasks();
    ASSERT_EQ(all.size(), 10);
    EXPECT_EQ(all.mid(4), QStringList({"00003. 2006-01-09 2006-01-11", "00003.00001. 2006-01-09 2006-01-11",
                                       "00004. 2006-01-16 2006-01-18", "00004.00001. 2006-01-16 2006-01-18",
                                       "00005. 2006-01-23 2006-01-25", "00005.00001. 2006-01-23 2006-01-25"}));
    EXPECT_EQ(w->ReplicateMode, 1);
    EXPECT_EQ(w->ReplicatePeriod, 2);
    // Cancel leaves the members as they were and copies nothing.
    makeCurrent(t, "00001.");
    replicate([&](TFormTaskCopy &f) { f.sbCancel->click(); });
    EXPECT_EQ(tasks().size(), 10);
    EXPECT_EQ(w->ReplicatePeriod, 2);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ReplicateWindow, DailySeriesWithCycleAndRefusals)
{
    const QString t = task("00001.", "tskpdateb='2006-01-02'");
    makeCurrent(t, "00001.");
    replicate([&](TFormTaskCopy &f) {
        f.dtpV2->setDate(QDate(2006, 1, 14));
        f.rbM[3]->setChecked(true);
        f.cbD[5]->setChecked(false); // Saturday
        f.cbD[6]->setChecked(false); // Sunday
        f.Edit1->setText("2");
        f.Edit2->setText("1");
        f.sbApply->click();
    });
    // Visited: 3, 4, (5), 6, 7, (8), 9, 10, (11), 12, 13: Saturday 7 is skipped.
    QStringList begins;
    for (const QString &row : tasks())
        begins << row.section(' ', 1, 1);
    EXPECT_EQ(begins, QStringList({"2006-01-02", "2006-01-03", "2006-01-04", "2006-01-06", "2006-01-09", "2006-01-10",
                                   "2006-01-12", "2006-01-13"}));
    // Not a whole number: traced, nothing copied.
    makeCurrent(t, "00001.");
    replicate([&](TFormTaskCopy &f) {
        f.dtpV2->setDate(QDate(2006, 1, 14));
        f.rbM[3]->setChecked(true);
        f.Edit1->setText("x");
        f.sbApply->click();
    });
    EXPECT_EQ(tasks().size(), 8);
    // Without a plan begin the command refuses.
    const QString none = task("00002.");
    makeCurrent(none, "00002.");
    replicate([&](TFormTaskCopy &f) { f.sbApply->click(); });
    EXPECT_EQ(shown(), QStringList({"L225/L226"}));
}

// A series long enough to show its progress keeps the main timer's jobs paused from before its first copy
// to after its last.
TEST_F(ReplicateWindow, ALongSeriesKeepsTheMainTimerPaused)
{
    const QString t = task("00001.", "tskpdateb='2006-01-02'");
    makeCurrent(t, "00001.");
    QList<int> depths;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] { depths << w->TimerPauseDepth; });
    replicate([&](TFormTaskCopy &f) {
        f.dtpV2->setDate(QDate(2006, 2, 1));
        f.rbM[3]->setChecked(true);
        f.sbApply->click();
        probe.start();
    });
    probe.stop();
    EXPECT_EQ(tasks().size(), 31);
    ASSERT_FALSE(depths.isEmpty());
    EXPECT_EQ(std::count(depths.begin(), depths.end(), 0), 0);
    EXPECT_EQ(w->TimerPauseDepth, 0);
}

// A copy whose dates would pass 31 December 9999 is refused with the working-time message and writes nothing.
TEST_F(ReplicateWindow, ACopyPastTheLastYearIsRefused)
{
    const QString t = task("00001.", "tskpdateb='2006-01-02', tskpdatee='2006-01-10'");
    makeCurrent(t, "00001.");
    replicate([&](TFormTaskCopy &f) {
        f.dtpV1->setDate(QDate(9999, 12, 30));
        f.sbApply->click();
    });
    EXPECT_EQ(shown(), QStringList({"L1442/L1501"}));
    EXPECT_EQ(tasks(), QStringList({"00001. 2006-01-02 2006-01-10"}));
}

// ---- interrupting a task ----

TEST_F(ReplicateWindow, BreakAndStartAndBreakAndContinue)
{
    struct Case {
        bool start;
        QString copyStatus, copyDates, copyFacts;
        int liveAlarms;
    } cases[] = {
        {true, kExecution, "2006-03-01 2006-03-10", "- -", 1},
        {false, kAutoBegin, "- -", "- -", 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(w->Session->Exec("delete from task_tasks"));
        ASSERT_TRUE(w->Session->Exec("delete from task_alarms"));
        const QString t = listedTask("00001.",
                              "tskpdateb='2006-03-01', tskpdatee='2006-03-10', tskfdateb='2006-03-02', "
                              "tskftimeb='09:00:00'");
        const QString after = listedTask("00002.");
        for (int event : {0, 2})
            ASSERT_TRUE(w->Session->Exec(SqlText::sql(
                u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,tastatus,tadeleted) values "
                u"(0,%1,0,0,%2,%2,'2006-03-05','08:00:00',0,0)",
                {t, event})));
        select(t);
        (c.start ? w->MenuBreakAndStartTask : w->MenuBreakAndContinueTask)->trigger();
        auto &db = *w->Session;
        // The task is done as the card's status change makes it done.
        EXPECT_EQ(get(db, t, "tskstatusid"), kDone);
        EXPECT_EQ(get(db, t, "tskresultid"), "20020707232351760002");
        EXPECT_EQ(get(db, t, "tskfdatee"), QDate::currentDate().toString("yyyy-MM-dd"));
        EXPECT_EQ(get(db, t, "tskpdatee"), "2006-03-10");
        EXPECT_EQ(db.QueryInt(SqlText::sql(u"select count(*) from task_alarms where tskid=%1 and tastatus=0", {t})), 0);
        EXPECT_EQ(get(db, after, "tskstatusid"), kExecution);
        const QString copy = db.QueryString("select tskid from task_tasks where tskpath='00003.'");
        ASSERT_FALSE(copy.isEmpty());
        ASSERT_NE(copy, t);
        EXPECT_EQ(get(db, copy, "tskstatusid"), c.copyStatus);
        EXPECT_EQ(get(db, copy, "concat(ifnull(tskpdateb,'-'),' ',ifnull(tskpdatee,'-'))"), c.copyDates);
        EXPECT_EQ(get(db, copy, "concat(ifnull(tskfdateb,'-'),' ',ifnull(tskftimeb,'-'))"), c.copyFacts);
        // Break and start keeps the copy's user alarm; break and continue keeps none.
        EXPECT_EQ(db.QueryInt(SqlText::sql(u"select count(*) from task_alarms where tskid=%1 and tadeleted=0", {copy})),
                  c.liveAlarms);
        EXPECT_TRUE(shown().isEmpty()) << qPrintable(shown().join(","));
        // The copy is the selected row, its card loaded.
        EXPECT_EQ(w->CurrentTskID, copy);
        ASSERT_NE(w->ListViewTasks->currentItem(), nullptr);
        EXPECT_EQ(ItemData::data(w->ListViewTasks->currentItem()), copy);
        EXPECT_EQ(w->cbeTskStatus->currentData().toString(), c.copyStatus);
    }
}

TEST_F(ReplicateWindow, TheParentFollowsTheInterruptedTaskAndItsCopy)
{
    const QString parent =
        listedTask("00001.", "tskhaschildren=1, tskexpanded=1, tskpdateb='2006-03-01', tskpdatee='2006-03-10'");
    const QString t = listedTask("00001.00001.", "tskpdateb='2006-03-01', tskpdatee='2006-03-10'");
    select(t);
    w->MenuBreakAndContinueTask->trigger();
    const QString copy = w->QueryString("select tskid from task_tasks where tskpath='00001.00002.'");
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(get(*w->Session, copy, "ifnull(tskpdatee,'-')"), "-");
    // A subtask without a plan end leaves its parent without one.
    EXPECT_EQ(get(*w->Session, parent, "concat(ifnull(tskpdateb,'-'),' ',ifnull(tskpdatee,'-'))"), "2006-03-01 -");
}

TEST_F(ReplicateWindow, ARefusedDoneLeavesTheTaskRunningAndTheCopyGoesOn)
{
    const QString t = listedTask("00001.", "tskpdateb='2006-03-01', tskpdatee='2006-03-10'");
    select(t);
    // The task's type allows done only after a next action the task does not have.
    w->TypeNextActionIDs = "20060101000000000001,";
    w->TypeNextActionNames = "'Report'|||";
    w->MenuBreakAndContinueTask->trigger();
    EXPECT_EQ(shown(), QStringList({"L1260/L198"}));
    auto &db = *w->Session;
    EXPECT_EQ(get(db, t, "tskstatusid"), kExecution);
    EXPECT_EQ(get(db, t, "ifnull(tskfdatee,'-')"), "-");
    const QString copy = db.QueryString("select tskid from task_tasks where tskpath='00002.'");
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(get(db, copy, "tskstatusid"), kAutoBegin);
    EXPECT_EQ(get(db, copy, "concat(ifnull(tskpdateb,'-'),' ',ifnull(tskpdatee,'-'))"), "- -");
    EXPECT_EQ(w->CurrentTskID, copy);
}

TEST_F(ReplicateWindow, ARefusedCopyChangesNoStatus)
{
    QString deep;
    for (int i = 0; i < 30; ++i)
        deep += "00001.";
    const QString t = task(deep, "tskpdateb='2006-03-01'");
    makeCurrent(t, deep);
    w->MenuBreakAndStartTask->trigger();
    EXPECT_TRUE(shown().contains("L1737/L1484")) << qPrintable(shown().join(","));
    EXPECT_EQ(get(*w->Session, t, "tskstatusid"), kExecution);
    EXPECT_EQ(w->CurrentTskID, t);
    EXPECT_EQ(w->Session->QueryInt("select count(*) from task_tasks"), 1);
}

// ---- the database pack ----

TEST_F(ReplicateWindow, PackRemovesFlaggedRowsAndKeepsLiveOnes)
{
    auto &db = *w->Session;
    w->DBName = db.DBName;
    w->HostName = db.HostName;
    w->DBUser = db.DBUser;
    w->DBPwd = db.DBPwd;
    const QString live = task("00001.");
    const QString gone = task("00002.", "tskdeleted=1");
    const QString b = FolderFixture::addFolder(db, 0, "00001.00002.00002.", 1);
    for (const QString &id : {live, gone}) {
        for (const char *pattern :
             {"insert into task_notes (objgr,tskid,tsknotes) values (0,%1,'n')",
              "insert into task_attributes (objgr,tskid,attrgroup,attrid) values (0,%1,0,'A0000000000000000001')",
              "insert into task_tupermission (objgr,tfid,tskid,grid,uid) values (0,%2,%1,0,1)",
              "insert into task_ulink (objgr,tfid,tskid,grid,uid) values (0,%2,%1,0,1)",
              "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid) values (0,%2,%1,1,'X','Y')",
              "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid) values (2,'X',%1,0,%2,%1)",
              "insert into task_alarms (objgr,tskid,grid,uid,taid) values (0,%1,0,0,1)"})
            ASSERT_TRUE(db.Exec(SqlText::sql(QString::fromLatin1(pattern), {id, a})));
    }
    ASSERT_TRUE(db.Exec(SqlText::sql(u"insert into task_fupermission (objgr,tfid,grid,uid) values (0,%1,0,1),(0,%2,0,1)",
                                     {a, b})));
    ASSERT_TRUE(db.Exec("insert into task_users (grid,uid,udeleted) values (0,7,1),(0,8,0)"));
    ASSERT_TRUE(db.Exec("update task_types set typedeleted=1 where typeid='20040608232041750009'"));
    auto count = [&](const char *table, const char *where) {
        return w->Session->QueryInt(SqlText::sql(u"select count(*) from %1 where %2",
                                                 {SqlText::raw(table), SqlText::raw(where)}));
    };
    std::map<std::string, int> liveBefore;
    for (const TskPack::Table &t : TskPack::kTables)
        liveBefore[t.name] = count(t.name, (std::string(t.deletedColumn) + "=0").c_str());

    TestEnv::boxes().answers = {MsgDlg::Yes, MsgDlg::Ok};
    w->DatabasePack->trigger();
    EXPECT_EQ(shown(), QStringList({"L202/L203", "L204/L203"}));
    ASSERT_TRUE(w->DBConnected());
    for (const TskPack::Table &t : TskPack::kTables)
        EXPECT_EQ(count(t.name, (std::string(t.deletedColumn) + "<>0").c_str()), 0) << t.name;
    // Every live row stays, except the dependents of the deleted object and folder.
    const std::map<std::string, int> dependents = {{"task_attributes", 1}, {"task_tupermission", 1}, {"task_ulink", 1},
                                                   {"task_plink", 2},      {"task_alarms", 1},      {"task_fupermission", 1}};
    for (const TskPack::Table &t : TskPack::kTables) {
        const auto d = dependents.find(t.name);
        EXPECT_EQ(count(t.name, "1"), liveBefore[t.name] - (d == dependents.end() ? 0 : d->second)) << t.name;
    }
    EXPECT_EQ(count("task_notes", "1"), 1);
    EXPECT_EQ(w->Session->QueryInt(SqlText::sql(u"select count(*) from task_plink where ptskid=%1 or tskid=%1", {gone})), 0);

    // A second pack with nothing flagged; No does nothing.
    TestEnv::resetBoxes();
    TestEnv::boxes().answers = {MsgDlg::No};
    w->DatabasePack->trigger();
    EXPECT_EQ(shown(), QStringList({"L202/L203"}));
    // Only the administrator packs.
    TestEnv::resetBoxes();
    w->CurrentUID = 3;
    w->DatabasePack->trigger();
    EXPECT_EQ(shown(), QStringList({"L163/L164"}));
}

// The background pass is held off for the pack's whole run: a pass the timer asks for between two tables (the
// next one's swap then follows) is not started, and once the pack has ended a pass starts again.
TEST_F(ReplicateWindow, TheBackgroundPassIsHeldOffWhileThePackRuns)
{
    auto &db = *w->Session;
    w->DBName = db.DBName;
    w->HostName = db.HostName;
    w->DBUser = db.DBUser;
    w->DBPwd = db.DBPwd;
    task("00002.", "tskdeleted=1");
    int steps = 0, started = 0;
    w->PackWaitStep = [&] {
        ++steps;
        w->StartAlarmScanThread(); // as the main timer does when the pass is due
        if (w->TicketShowThreadBusy || w->TicketShowThread)
            ++started;
        w->WaitBackgroundPassIdle();
    };
    TestEnv::boxes().answers = {MsgDlg::Yes, MsgDlg::Ok};
    w->DatabasePack->trigger();
    w->PackWaitStep = nullptr;
    EXPECT_EQ(shown(), QStringList({"L202/L203", "L204/L203"}));
    EXPECT_EQ(steps, int(TskPack::kTables.size()));
    EXPECT_EQ(started, 0);
    w->StartAlarmScanThread();
    EXPECT_TRUE(w->TicketShowThreadBusy || w->TicketShowThread);
    w->WaitBackgroundPassIdle();
}

TEST_F(ReplicateWindow, PackGivesUpReconnectingAndSaysSo)
{
    w->DBName = "no_such_database";
    w->PackReconnectMs = 50;
    TestEnv::boxes().answers = {MsgDlg::Yes, MsgDlg::Ok};
    w->DatabasePack->trigger();
    EXPECT_EQ(shown(), QStringList({"L202/L203", "L1487/L203"}));
    EXPECT_FALSE(w->DBConnected());
}

// Another member moved the task under another parent after the window selected it: the copies go beside it
// where it is now, and that parent's plan follows them, not the old one's.
TEST_F(ReplicateWindow, TheParentWhereTheTaskIsNowFollowsItsCopies)
{
    const QString before = task("00001.", "tskhaschildren=1, tskpdateb='2006-01-02', tskpdatee='2006-01-04'");
    const QString now = task("00002.", "tskhaschildren=1, tskpdateb='2006-01-02', tskpdatee='2006-01-04'");
    const QString t = task("00001.00001.", "tskpdateb='2006-01-02', tskpdatee='2006-01-04'");
    makeCurrent(t, "00001.00001.");
    ASSERT_TRUE(w->Session->Exec("update task_tasks set tskpath='00002.00001.' where tskid='" + t + "'"));
    replicate([&](TFormTaskCopy &f) {
        f.dtpV1->setDate(QDate(2006, 2, 6));
        f.sbApply->click();
    });
    EXPECT_EQ(w->QueryString("select tskpath from task_tasks where tskdeleted=0 and tskpdateb='2006-02-06'"),
              "00002.00002.");
    const char *plan = "concat(ifnull(tskpdateb,'-'),' ',ifnull(tskpdatee,'-'))";
    EXPECT_EQ(get(*w->Session, now, plan), "2006-01-02 2006-02-08");
    EXPECT_EQ(get(*w->Session, before, plan), "2006-01-02 2006-01-04");
}
