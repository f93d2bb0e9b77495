// The card's date and time editors and status changes driven through their controls, with the message layer
// answering: the writes and list cells of the four pairs, the plan end recomputed from the plan begin over the
// folder's calendar, the plan-end alarms that move with it, and the status rules with their effects.
#include "BuiltinIds.h"
#include "DateText.h"
#include "DatePicker.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "ResourceCalendarForm.h"
#include "ShellFixture.h"
#include "StatusRules.h"
#include "TestEnv.h"
#include "TskListColumns.h"
#include "TskListView.h"
#include "WorkCalendar.h"
#include "QtPrint.h"
#include "../../scheduling/TaskRows.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace TaskRows;
using namespace TskListColumns;

namespace {

const QString kF = "D0000000000000000001";
const QString kPathF = "00001.00002.00001.";

class CardDatesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        w->StatusExecutionID = kExecution;
        w->StatusDoneID = kDone;
        w->StatusRemittedID = kPostponed;
        w->StatusCancelledID = kCancelled;
        ShellFixture::addFolder(*w->Session, 0, kF, kPathF);
        w->LoadModuleTypeLists();
        w->CurrentTFID = kF;
        w->CurrentTFPath = kPathF;
    }
    void TearDown() override { w.reset(); }

    // A task of the folder with catalog entries the list joins.
    QString task(const QString &path, const QString &set = QString())
    {
        const QString catalogs = "tsktypeid='20051101000200000001', tskpriorityid='20020707221114800004', "
                                 "tskresultid='20020707232340300001', tsknextactionid='20020707233414110001', "
                                 "tsktfpath='" + kPathF + "'";
        return add(*w->Session, kF, path, set.isEmpty() ? catalogs : catalogs + ", " + set);
    }
    // The calendar of the folder, made current as the card load makes it.
    void calendar(const QString &text)
    {
        w->ExecSQL(SqlText::sql(u"update task_folders set tfworkcalendar=%1 where tfid=%2", {text, kF}));
        w->WorkCalendarTFID.clear();
        w->MakeTFWorkCalendarCurrent(kF);
    }
    // Lists the folder and selects the task's row; the card shows status and dates as the row holds them.
    void select(const QString &id)
    {
        w->LoadTskList();
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(id));
        ASSERT_EQ(w->CurrentTskID, id);
        showRow();
        TestEnv::resetBoxes();
    }
    // The card shows status, dates and the planned duration as the row holds them.
    void showRow() { w->LoadTskCard(); }
    QString cell(int subItem) { return w->ListViewTasks->currentItem()->text(1 + subItem); }
    QString row(const QString &id, const char *columns) { return get(*w->Session, id, columns); }
    void alarm(const QString &id, int event)
    {
        static int n = 0;
        w->ExecSQL(SqlText::sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tastatus,taviewed,tadeleted,"
                                u"talastmodifyed) values (0,%1,0,0,%2,%3,0,1,0,'20050101000000')",
                                {id, ++n, event}));
    }
    int liveAlarms(const QString &id, int event)
    {
        return w->QueryInt(SqlText::sql(u"select count(*) from task_alarms where tskid=%1 and taevent=%2 and tadeleted=0",
                                        {id, event}));
    }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    QAction *statusItem(QMenu *menu, const QString &id)
    {
        const int k = w->cbeTskStatus->findData(id);
        return k >= 0 ? menu->actions().value(k) : nullptr;
    }
    std::unique_ptr<TFormMain> w;
};

// A mouse press and a key press as the editor receives them.
void press(QWidget *picker, Qt::MouseButton button)
{
    // A click on the text goes to the editor's line edit.
    QWidget *w = picker->findChild<QLineEdit *>();
    const QPointF at(3, 3);
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &r);
}
void key(QWidget *w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, k, m);
    QApplication::sendEvent(w, &e);
}

QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }
QString shownDay(const QDate &d) { return DateToDisplayText(TDateTime::fromDate(d)); }

} // namespace

TEST_F(CardDatesWindow, FactEndPairWritesClearsAndShowsItsCell)
{
    const QString id = task("00001.");
    select(id);
    // A click on the empty date writes today; on a set one nothing.
    press(w->dtpFDE, Qt::LeftButton);
    EXPECT_FALSE(w->dtpFDE->isEmpty());
    EXPECT_EQ(row(id, "concat_ws('/',tskfdatee,tskftimee,tsklmuid)"), today() + "/0");
    EXPECT_EQ(cell(tlcFDE), shownDay(QDate::currentDate()));
    const QString stamp = row(id, "tsklastmodifyed");
    EXPECT_EQ(stamp.size(), 14);
    w->ExecSQL("update task_tasks set tsklastmodifyed='20050101000000'");
    press(w->dtpFDE, Qt::LeftButton);
    EXPECT_EQ(row(id, "tsklastmodifyed"), "20050101000000");

    // A click on the empty time writes the current time with its seconds.
    press(w->dtpFTE, Qt::LeftButton);
    const QString time = row(id, "tskftimee");
    ASSERT_EQ(time.size(), 8);
    EXPECT_LE(qAbs(QTime::fromString(time, "HH:mm:ss").secsTo(QTime::currentTime())), 2);
    EXPECT_EQ(cell(tlcFDE), shownDay(QDate::currentDate()) + ", " + time.left(5));

    // Delete on the time (any modifier) clears the time alone; other keys do nothing.
    key(w->dtpFTE, Qt::Key_A);
    EXPECT_FALSE(row(id, "tskftimee").isEmpty());
    key(w->dtpFTE, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(w->dtpFTE->isEmpty());
    EXPECT_EQ(row(id, "concat_ws('/',tskfdatee,ifnull(tskftimee,'NULL'))"), today() + "/NULL");
    EXPECT_EQ(cell(tlcFDE), shownDay(QDate::currentDate()));

    // A time set while its date is empty is stored without the date.
    w->SpeedButtonClearTskFDateE->click();
    EXPECT_TRUE(w->dtpFDE->isEmpty() && w->dtpFTE->isEmpty());
    EXPECT_EQ(row(id, "concat(ifnull(tskfdatee,'NULL'),'/',ifnull(tskftimee,'NULL'))"), "NULL/NULL");
    EXPECT_EQ(cell(tlcFDE), "-");
    w->dtpFTE->setTime(QTime(9, 30, 0));
    EXPECT_EQ(row(id, "concat(ifnull(tskfdatee,'NULL'),'/',tskftimee)"), "NULL/09:30:00");
    EXPECT_EQ(cell(tlcFDE), "-, 09:30");

    // Delete on a date clears its time as well.
    key(w->dtpFDE, Qt::Key_Delete);
    EXPECT_EQ(row(id, "concat(ifnull(tskfdatee,'NULL'),'/',ifnull(tskftimee,'NULL'))"), "NULL/NULL");
    EXPECT_TRUE(shown().isEmpty());
}

// A typed date is written once its editing is complete: a section's last digit, Enter or leaving the field.
// A part of a section or the arrow keys write nothing, so no partial date reaches the task or its parent.
TEST_F(CardDatesWindow, ATypedDateIsWrittenWhenItsEditingIsComplete)
{
    const QString parent = task("00001.", "tskhaschildren=1, tskexpanded=1, tskfdateb='2026-12-01'");
    const QString id = task("00001.00001.", "tskfdateb='2026-12-01'");
    select(id);
    TDatePicker *picker = w->dtpFDB;
    ASSERT_FALSE(picker->isEmpty());
    auto typeDigit = [&](char c) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(picker, &e);
    };
    auto daySection = [&] {
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        ASSERT_EQ(picker->currentSection(), QDateTimeEdit::DaySection);
    };

    daySection();
    typeDigit('2');
    EXPECT_EQ(row(id, "tskfdateb") + "/" + row(parent, "tskfdateb"), "2026-12-01/2026-12-01")
        << "a first digit that may go on is no date yet";
    typeDigit('5');
    EXPECT_EQ(row(id, "tskfdateb"), "2026-12-25") << "the day's last digit completes it";
    const QString parentNow = row(parent, "tskfdateb");
    auto stored = [&] { return row(id, "tskfdateb") + "/" + row(parent, "tskfdateb"); };
    EXPECT_EQ(cell(tlcFDB), shownDay(QDate(2026, 12, 25)));

    // The Up arrow changes the day shown; Enter writes it.
    daySection();
    key(picker, Qt::Key_Up);
    EXPECT_EQ(picker->date(), QDate(2026, 12, 26));
    EXPECT_EQ(stored(), "2026-12-25/" + parentNow);
    key(picker, Qt::Key_Return);
    EXPECT_EQ(row(id, "tskfdateb"), "2026-12-26");

    // A part typed and then left ends the editing: the date the field shows then is the one stored.
    daySection();
    typeDigit('1');
    EXPECT_EQ(row(id, "tskfdateb"), "2026-12-26");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(picker, &out);
    EXPECT_EQ(row(id, "tskfdateb"), picker->date().toString("yyyy-MM-dd"));
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(CardDatesWindow, AnObjectDeletedMeanwhileTakesNoDate)
{
    const QString id = task("00001.");
    select(id);
    w->ExecSQL(SqlText::sql(u"update task_tasks set tskdeleted=1 where tskid=%1", {id}));
    press(w->dtpFDE, Qt::LeftButton);
    EXPECT_EQ(shown(), QStringList({"L1397/L1399"}));
    EXPECT_EQ(row(id, "concat(ifnull(tskfdatee,'NULL'),'/',tsklastmodifyed)"), "NULL/20050101000000");
}

TEST_F(CardDatesWindow, WithoutTheEditRightNothingIsWritten)
{
    const QString id = task("00001.");
    select(id);
    // The refusal reloads the card, which reads the rights again: view only before each action.
    w->TskUserRights[0] = urView;
    press(w->dtpFDB, Qt::LeftButton);
    w->TskUserRights[0] = urView;
    w->SpeedButtonClearTskPDateE->click();
    w->TskUserRights[0] = urView;
    w->MenuTskStatusChange->actions().value(1)->trigger();
    EXPECT_EQ(shown(), QStringList({"L163/L164", "L163/L164", "L163/L164"}));
    EXPECT_EQ(row(id, "concat_ws('/',ifnull(tskfdateb,'NULL'),tskstatusid,tsklastmodifyed)"),
              "NULL/" + kExecution + "/20050101000000");
    // Values the card load puts in write nothing.
    w->TskUserRights[0] = urAll;
    w->SelectingTsk = true;
    w->dtpFDB->setDate(QDate(2006, 1, 1));
    w->SelectingTsk = false;
    EXPECT_EQ(row(id, "tsklastmodifyed"), "20050101000000");
}

TEST_F(CardDatesWindow, PlanBeginGivesThePlanEndOverTheFolderCalendar)
{
    // Monday 8 May 2006, 16 hours: Wednesday 10 May (9 May is a holiday), under both recalculation methods.
    // The please-wait notice shows while the automatic recalculation runs, and only then.
    struct NoticeShows : QObject {
        int n = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && o->objectName() == QLatin1String("FormPleaseWait"))
                ++n;
            return false;
        }
    } notices;
    qApp->installEventFilter(&notices);
    for (const QString &cal : {TWorkCalendar::defaultCalendarText(), "0" + TWorkCalendar::defaultCalendarText().mid(1)}) {
        calendar(cal);
        const QString id = task("00001.", "tskpduration=2, tskpdurunitsid=2, tskpdurunitsmul=8");
        select(id);
        notices.n = 0;
        w->dtpPDB->setDate(QDate(2006, 5, 8));
        EXPECT_EQ(row(id, "concat(tskpdateb,'..',tskpdatee)"), "2006-05-08..2006-05-10") << cal.left(1).toStdString();
        EXPECT_EQ(notices.n, w->CalendarHolder().RecalcMethod == srmAutoDays ? 1 : 0) << cal.left(1).toStdString();
        EXPECT_EQ(w->TimerPauseDepth, 0);
        w->ExecSQL("update task_tasks set tskdeleted=1");
    }
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(CardDatesWindow, PlanEndAlarmsMoveWithThePlanEnd)
{
    calendar("0" + TWorkCalendar::defaultCalendarText().mid(1));
    const QString id = task("00001.", "tskpduration=8, tskpdateb='2006-05-05', tskpdatee='2006-05-05'");
    alarm(id, 2);
    alarm(id, 2);
    alarm(id, 1);
    select(id);
    // The computed plan end equals the shown one: nothing more is written, the alarms stay.
    w->ExecSQL("update task_tasks set tsklastmodifyed='20050101000000'");
    w->dtpPDB->setDate(QDate(2006, 5, 6)); // Saturday: the first working day is Monday the 8th
    EXPECT_EQ(row(id, "tskpdatee"), "2006-05-08");
    EXPECT_EQ(cell(tlcPDE), shownDay(QDate(2006, 5, 8)));
    EXPECT_EQ(liveAlarms(id, 2), 0);
    EXPECT_EQ(liveAlarms(id, 1), 1);

    alarm(id, 2);
    w->dtpPDB->setDate(QDate(2006, 5, 7)); // Sunday: the same end
    EXPECT_EQ(row(id, "concat(tskpdateb,'..',tskpdatee)"), "2006-05-07..2006-05-08");
    EXPECT_EQ(liveAlarms(id, 2), 1);

    // A plan end set by hand withdraws the plan-end alarms of a task in execution only.
    w->dtpPDE->setDate(QDate(2006, 5, 12));
    EXPECT_EQ(liveAlarms(id, 2), 0);
    alarm(id, 2);
    w->ExecSQL("update task_tasks set tskstatusid='" + kPostponed + "'");
    showRow();
    w->dtpPDE->setDate(QDate(2006, 5, 15));
    EXPECT_EQ(row(id, "tskpdatee"), "2006-05-15");
    EXPECT_EQ(liveAlarms(id, 2), 1);
    // Clearing the plan end of a task in execution withdraws them.
    w->ExecSQL("update task_tasks set tskstatusid='" + kExecution + "'");
    showRow();
    w->SpeedButtonClearTskPDateE->click();
    EXPECT_EQ(liveAlarms(id, 2), 0);
    EXPECT_EQ(row(id, "concat(ifnull(tskpdatee,'NULL'),'/',ifnull(tskptimee,'NULL'))"), "NULL/NULL");
}

TEST_F(CardDatesWindow, ManualStartTaskGoesToAutoStartWithItsAncestors)
{
    calendar("0" + TWorkCalendar::defaultCalendarText().mid(1));
    const QString parent = task("00001.", "tskhaschildren=1, tskexpanded=1, tskstatusid='" + kHandBegin + "'");
    const QString id = task("00001.00001.", "tskstatusid='" + kHandBegin + "'");
    alarm(id, 1);
    select(id);
    w->dtpPDB->setDate(QDate(2006, 5, 8));
    EXPECT_EQ(row(id, "tskstatusid"), kAutoBegin);
    EXPECT_EQ(liveAlarms(id, 1), 0);
    EXPECT_EQ(row(parent, "tskstatusid"), kAutoBegin);
    EXPECT_EQ(row(parent, "tskpdateb"), "2006-05-08");

    // Without an auto start entry in the status list the step is skipped: the status stays.
    const QString other = task("00002.", "tskstatusid='" + kHandBegin + "'");
    select(other);
    w->cbeTskStatus->removeItem(w->cbeTskStatus->findData(kAutoBegin));
    w->dtpPDB->setDate(QDate(2006, 5, 8));
    EXPECT_EQ(row(other, "concat(tskpdateb,'/',tskstatusid)"), "2006-05-08/" + kHandBegin);
}

TEST_F(CardDatesWindow, DoneIsRefusedWhileASubtaskIsActive)
{
    const QString parent = task("00001.", "tskhaschildren=1");
    task("00001.00001.", "tskstatusid='" + kAutoBegin + "'");
    task("00001.00002.", "tskstatusid='" + kExecution + "', tskdeleted=1");
    select(parent);
    statusItem(w->MenuTskStatusChange, kDone)->trigger();
    EXPECT_EQ(shown(), QStringList({"L197/L198"}));
    EXPECT_EQ(row(parent, "concat(tskstatusid,'/',tsklastmodifyed)"), kExecution + "/20050101000000");
    EXPECT_EQ(w->CurrentTskID, parent); // the same row is selected again
}

TEST_F(CardDatesWindow, AfterAStatusChangeARowIsSelectedAlsoWhenTheListLostSeveralRows)
{
    QStringList ids;
    for (const char *path : {"00001.", "00002.", "00003.", "00004.", "00005."})
        ids << task(path);
    select(ids[4]);
    // Meanwhile another user deletes two rows above: the rebuilt list has three rows.
    w->ExecSQL(SqlText::sql(u"update task_tasks set tskdeleted=1 where tskid in (%1,%2)", {ids[1], ids[2]}));
    statusItem(w->MenuTskStatusChange, kCancelled)->trigger();
    ASSERT_EQ(w->ListViewTasks->topLevelItemCount(), 3);
    EXPECT_EQ(row(ids[4], "tskstatusid"), kCancelled);
    EXPECT_EQ(w->CurrentTskID, ids[4]) << "the last row takes the place of the one beyond the list";
    ASSERT_NE(w->ListViewTasks->currentItem(), nullptr);
    EXPECT_EQ(ItemData::data(w->ListViewTasks->currentItem()), ids[4]);
    EXPECT_EQ(w->cbeTskStatus->currentData().toString(), kCancelled);
}

TEST_F(CardDatesWindow, DoneFillsTheResultAndTheEndsAndSwitchesOffTheAlarms)
{
    const QString id = task("00001.", "tskpdateb='2006-05-08'");
    alarm(id, 0);
    alarm(id, 2);
    select(id);
    statusItem(w->MenuTskStatusChange, kDone)->trigger();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(row(id, "concat_ws('/',tskstatusid,tskpdatee,tskfdatee)"), kDone + "/" + today() + "/" + today());
    EXPECT_EQ(row(id, "length(tskptimee)+length(tskftimee)"), "16");
    EXPECT_EQ(w->cbeTskResult->currentData().toString(), StatusRules::kDoneResultId);
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where tastatus=1 and talastmodifyed<>'20050101000000'"), 2);

    // A fact end already set is replaced only on Yes.
    const QString second = task("00002.", "tskfdatee='2006-01-02', tskftimee='10:00:00'");
    select(second);
    TestEnv::boxes().answers = {MsgDlg::No};
    statusItem(w->MenuTskStatusChange, kDone)->trigger();
    EXPECT_EQ(shown(), QStringList({"L199/L198"}));
    EXPECT_EQ(row(second, "concat_ws('/',tskstatusid,tskfdatee,tskftimee)"), kDone + "/2006-01-02/10:00:00");
    select(second);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    statusItem(w->MenuTskStatusChange, kExecution)->trigger();
    statusItem(w->MenuTskStatusChange, kDone)->trigger();
    EXPECT_EQ(row(second, "tskfdatee"), today());
}

TEST_F(CardDatesWindow, PostponingHandsTheStatusDownOnYes)
{
    const QString parent = task("00001.", "tskhaschildren=1");
    const QString child = task("00001.00001.", "tskstatusid='" + kHandBegin + "'");
    const QString done = task("00001.00002.", "tskstatusid='" + kDone + "'");
    alarm(child, 0);
    select(parent);
    TestEnv::boxes().answers = {MsgDlg::No};
    statusItem(w->MenuTskStatusChange, kPostponed)->trigger();
    EXPECT_EQ(shown(), QStringList({"L1261/L198"}));
    EXPECT_EQ(row(parent, "tskstatusid"), kExecution);
    EXPECT_EQ(row(child, "tskstatusid"), kHandBegin);

    select(parent);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    statusItem(w->MenuTskStatusChange, kPostponed)->trigger();
    EXPECT_EQ(row(parent, "tskstatusid"), kPostponed);
    EXPECT_EQ(row(child, "tskstatusid"), kPostponed);
    EXPECT_EQ(row(done, "tskstatusid"), kDone);
    EXPECT_EQ(w->QueryInt("select tastatus from task_alarms where tskid='" + child + "'"), 1);
}

TEST_F(CardDatesWindow, DoneNeedsANextActionOfTheType)
{
    const QString id = task("00001.");
    select(id);
    w->TypeNextActionIDs = "20060101000000000001,20060101000000000002,";
    w->TypeNextActionNames = "'Report'|||'Invoice'|||";
    statusItem(w->MenuTskStatusChange, kDone)->trigger();
    EXPECT_EQ(shown(), QStringList({"L1260/L198"}));
    EXPECT_EQ(row(id, "tskstatusid"), kExecution);
    w->LangStrings[1260] = "Allowed: %s";
    TestEnv::resetBoxes();
    select(id);
    w->TypeNextActionIDs = "20060101000000000001,";
    w->TypeNextActionNames = "'Report'|||'Invoice'|||";
    statusItem(w->MenuTskStatusChange, kDone)->trigger();
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "Allowed: 'Report', 'Invoice'");
}

TEST_F(CardDatesWindow, SubtreeCommandChangesEveryLiveObjectBelow)
{
    const QString parent = task("00001.", "tskhaschildren=1, tskstatusid='" + kDone + "'");
    const QString child = task("00001.00001.", "tskstatusid='" + kPostponed + "'");
    const QString gone = task("00001.00002.", "tskstatusid='" + kDone + "', tskdeleted=1");
    const QString beside = task("00002.", "tskstatusid='" + kDone + "'");
    alarm(child, 2);
    select(parent);
    statusItem(w->MenuTskStatusChangeWSO, kExecution)->trigger();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(row(parent, "tskstatusid"), kExecution);
    EXPECT_EQ(row(child, "tskstatusid"), kExecution);
    EXPECT_EQ(liveAlarms(child, 2), 0);
    EXPECT_EQ(row(gone, "tskstatusid"), kDone);
    EXPECT_EQ(row(beside, "tskstatusid"), kDone);
    EXPECT_EQ(w->TimerPauseDepth, 0);
    EXPECT_EQ(w->CurrentTskID, parent);
}

TEST(DatePicker, EmptyShowsADashAndKeepsItsValueAndRefusesDatesOutOfRange)
{
    QWidget top;
    TDatePicker date(TDatePicker::Date, &top), time(TDatePicker::Time, &top);
    date.setDateQuietly(QDate(2026, 3, 12));
    time.setTimeQuietly(QTime(9, 30, 15));
    date.setEmpty();
    time.setEmpty();
    EXPECT_EQ(date.format(), "-");
    EXPECT_EQ(date.text(), "-");
    EXPECT_EQ(time.text(), "-");
    date.setDateQuietly(QDate(2026, 4, 1));
    EXPECT_EQ(date.text(), "-");
    date.restoreFormat();
    time.restoreFormat();
    EXPECT_EQ(date.format(), "");
    EXPECT_EQ(time.format(), "HH:mm");
    EXPECT_EQ(date.date(), QDate(2026, 4, 1));
    EXPECT_EQ(time.text(), "09:30");
    EXPECT_EQ(time.time(), QTime(9, 30, 15));

    // Typing a year outside the dates a column holds: the key is refused and the value stays.
    top.show();
    date.setFocus();
    int changes = 0;
    QObject::connect(&date, &QDateTimeEdit::dateTimeChanged, [&](const QDateTime &d) {
        ++changes;
        EXPECT_GE(d.date(), QDate(1899, 12, 30));
    });
    date.setSelectedSection(QDateTimeEdit::YearSection);
    for (QChar c : QStringLiteral("1800")) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&date, &e);
    }
    key(&date, Qt::Key_Return);
    EXPECT_EQ(date.date(), QDate(2026, 4, 1));
    EXPECT_LE(changes, 1);
}

// The drop-down calendar, opened by a press on the picker's arrow, holds back the commit while it shows and
// tells its close.
TEST(DatePicker, TheDropDownCalendarTellsItsCloseAndCommitsItsChoiceThen)
{
    QWidget top;
    TDatePicker date(TDatePicker::Date, &top);
    date.setFormat(QString());
    date.setDateQuietly(QDate(2026, 4, 1));
    date.resize(160, date.sizeHint().height());
    top.show();
    int closed = 0, committed = 0;
    QObject::connect(&date, &TDatePicker::closedUp, [&] { ++closed; });
    QObject::connect(&date, &TDatePicker::committed, [&] { ++committed; });
    const QPoint arrow(date.width() - 4, date.height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, date.mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&date, &press);
    ASSERT_NE(date.calendarWidget(), nullptr);
    ASSERT_TRUE(date.calendarWidget()->window()->isVisible());
    EXPECT_TRUE(date.calendarOpen());
    date.setDate(QDate(2026, 4, 9));
    EXPECT_EQ(committed, 0) << "nothing is committed while the calendar shows";
    date.calendarWidget()->window()->hide();
    EXPECT_FALSE(date.calendarOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(committed, 1);
}

// A click into the text of a date selects the section under the pointer: the digits typed next replace the day,
// the month or the year clicked, and the finished value is committed.
TEST(DatePicker, AClickSelectsTheSectionUnderThePointerAndTypingReplacesIt)
{
    struct Case {
        const char *name;
        int cursor; // a text position inside the section clicked
        QString typed;
        QDate want;
    };
    const Case cases[] = {
        {"day", 1, "25", QDate(2026, 4, 25)},
        {"month", 4, "11", QDate(2026, 11, 1)},
        {"year", 8, "2031", QDate(2031, 4, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget top;
        TDatePicker date(TDatePicker::Date, &top);
        date.setFormat(QStringLiteral("dd.MM.yyyy"));
        date.setDateQuietly(QDate(2026, 4, 1));
        date.resize(200, date.sizeHint().height());
        top.show();
        QApplication::setActiveWindow(&top);
        int committed = 0;
        QObject::connect(&date, &TDatePicker::committed, [&] { ++committed; });
        QLineEdit *edit = date.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        QPoint at(0, edit->height() / 2);
        while (at.x() < edit->width() && edit->cursorPositionAt(at) != c.cursor)
            at.rx()++;
        ASSERT_LT(at.x(), edit->width());
        edit->setCursorPosition(0);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, edit->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &e);
        }
        QApplication::processEvents();
        EXPECT_TRUE(edit->hasSelectedText());
        for (QChar ch : c.typed) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_0 + (ch.unicode() - '0'), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&date, &e);
        }
        EXPECT_EQ(date.date(), c.want) << date.text().toStdString();
        EXPECT_EQ(committed, 1);
    }
}
