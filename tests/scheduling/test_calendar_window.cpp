// The work-calendar command and dialog driven through the folder menu with the dialog layer answering:
// storing the folder's own calendar, inheriting, cancelling, the day display and pickers, range edits, a failed
// write; and the date shift of a subtree through its menu and dialog, over weekends both ways.
#include "FolderFixture.h"
#include "QtPrint.h"
#include "Mainunit.h"
#include "DatePicker.h"
#include "MainWindowFixture.h"
#include "RangeCalendar.h"
#include "ResourceCalendarForm.h"
#include "SqlText.h"
#include "TaskRows.h"
#include "TaskShiftForm.h"
#include "TestEnv.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QApplication>
#include <QTextCharFormat>
#include <QTreeWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

const QString kRootId = "20020714175428900002";
const QString kWork = "09:00-13:00,14:00-18:00,-,-,-,";
// Monday to Friday, six hours a day, no holidays.
const QString kPlain = "1|2|1|0|0|6|30|20||00-,-,-,-,-,|01-,-,-,-,-,|02-,-,-,-,-,|03-,-,-,-,-,|04-,-,-,-,-,|25|26|";

class CalendarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(FolderFixture::newSchemaSession());
        a = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
        b = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.00001.");
        w->LoadTFTree();
        select(a);
        TestEnv::resetBoxes();
    }
    void TearDown() override { TestEnv::resetDialogs(); }
    void select(const QString &id)
    {
        w->CurrentTFID = id;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
    }
    QString calendarOf(const QString &id)
    {
        return w->QueryString(SqlText::sql(u"select ifnull(tfworkcalendar,'NULL') from task_folders where tfid=%1", {id}));
    }
    void setCalendar(const QString &id, const QString &text)
    {
        ASSERT_TRUE(w->Session->Exec(SqlText::sql(u"update task_folders set tfworkcalendar=%1 where tfid=%2", {text, id})));
    }
    // Opens the dialog on the current folder; act drives it and answers as the dialog closes.
    void openDialog(const std::function<void(TResourceCalendarForm &)> &act)
    {
        MsgDlg::setDialogResponder([&](QDialog *d) {
            auto *f = qobject_cast<TResourceCalendarForm *>(d);
            if (!f)
                return int(QDialog::Rejected);
            act(*f);
            return f->result();
        });
        w->MenuFolderWorkCalendar->trigger();
        TestEnv::resetDialogs();
    }
    static void click(TResourceCalendarForm &f, const QDate &d, bool shift = false)
    {
        f.MonthCalendar->clickDay(d, shift);
    }
    static void chooseKind(TResourceCalendarForm &f, int kind) { f.rgRulesItems->button(kind)->click(); }
    static QStringList pickers(TResourceCalendarForm &f)
    {
        QStringList out;
        for (TSlotPicker *p : f.DateTimePicker)
            out << (p->isBlank() ? QString("-") : p->time().toString("HH:mm"));
        return out;
    }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    std::unique_ptr<TFormMain> w;
    QString a, b;
};

} // namespace

TEST_F(CalendarWindow, ChangeStoresTheEditedCalendarAndTheTopFolderCannotInherit)
{
    select(kRootId);
    bool inheritEnabled = true;
    openDialog([&](TResourceCalendarForm &f) {
        inheritEnabled = f.Button3->isEnabled();
        f.Button2->click();
    });
    EXPECT_FALSE(inheritEnabled);

    select(a);
    ASSERT_EQ(calendarOf(a), "NULL");
    openDialog([&](TResourceCalendarForm &f) {
        inheritEnabled = f.Button3->isEnabled();
        click(f, QDate(2006, 5, 6)); // a Saturday
        chooseKind(f, 0);
        f.seHPD->setValue(7);
        f.Button1->click();
    });
    EXPECT_TRUE(inheritEnabled);
    const QString stored = calendarOf(a);
    EXPECT_TRUE(stored.startsWith("1|2|1|0|0|7|40|20||301.01|")) << qPrintable(stored);
    EXPECT_TRUE(stored.endsWith("|04" + kWork + "|05" + kWork + "|26|")) << qPrintable(stored);
    EXPECT_EQ(w->QueryInt(SqlText::sql(u"select length(tflastmodifyed) from task_folders where tfid=%1", {a})), 14);
    // The holder and the cache hold the stored calendar at once.
    EXPECT_EQ(w->WorkCalendarTFID, a);
    EXPECT_TRUE(w->CalendarHolder().IsWorkDay(QDate(2006, 5, 13)));
    EXPECT_EQ(w->CountWorkDays(a, TDateTime::fromDate(QDate(2006, 5, 12)), TDateTime::fromDate(QDate(2006, 5, 15))), 2);
    EXPECT_TRUE(shown().isEmpty());
}

// The dialog fits the screen's available area with Change, Inherit and Cancel in view, and its rule column
// spans the rule list.
TEST_F(CalendarWindow, TheDialogFitsTheScreenWithItsButtonsInView)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LE(area.height(), 1000) << "a screen lower than the dialog's content";
    openDialog([&](TResourceCalendarForm &f) {
        f.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_LE(f.height(), area.height());
        EXPECT_LE(f.width(), area.width());
        for (QPushButton *b : {f.Button1, f.Button3, f.Button2}) {
            EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
            EXPECT_TRUE(f.rect().contains(QRect(b->mapTo(&f, QPoint(0, 0)), b->size()))) << b->objectName().toStdString();
        }
        EXPECT_EQ(f.lvRules->header()->sectionSize(0), f.lvRules->viewport()->width());
        f.hide();
        f.setResult(QDialog::Rejected);
    });
}

TEST_F(CalendarWindow, InheritWritesNullAndTakesTheParentsCalendar)
{
    setCalendar(a, kPlain);
    setCalendar(b, TWorkCalendar::defaultCalendarText());
    select(b);
    openDialog([&](TResourceCalendarForm &f) {
        EXPECT_EQ(f.seHPD->value(), 8);
        click(f, QDate(2006, 5, 6));
        chooseKind(f, 0);
        f.Button3->click();
    });
    EXPECT_EQ(calendarOf(b), "NULL");
    EXPECT_EQ(w->CalendarHolder().HoursPerDay, 6);
    EXPECT_EQ(w->CalendarHolder().CalendarText, kPlain);
    // 1 May is a working day by the parent's calendar, which has no holidays.
    EXPECT_EQ(w->CountWorkDays(b, TDateTime::fromDate(QDate(2006, 5, 1)), TDateTime::fromDate(QDate(2006, 5, 3))), 2);
}

TEST_F(CalendarWindow, CancelStoresNothingAndUndoesTheEdits)
{
    setCalendar(a, kPlain);
    openDialog([&](TResourceCalendarForm &f) {
        click(f, QDate(2006, 5, 6));
        chooseKind(f, 0);
        EXPECT_TRUE(f.IsWorkDay(QDate(2006, 5, 6)));
        f.Button2->click();
    });
    EXPECT_EQ(calendarOf(a), kPlain);
    EXPECT_FALSE(w->CalendarHolder().IsWorkDay(QDate(2006, 5, 6)));
    EXPECT_EQ(w->CalendarHolder().CalendarText, kPlain);
}

TEST_F(CalendarWindow, DayDisplayPickersBoldDaysAndRanges)
{
    openDialog([&](TResourceCalendarForm &f) {
        // Default calendar: a Saturday is a free weekday, pickers blank and disabled.
        click(f, QDate(2006, 5, 6));
        EXPECT_EQ(f.RuleKind(), 2);
        EXPECT_EQ(pickers(f), QStringList(10, "-"));
        EXPECT_FALSE(f.gbTimeInterval->isEnabled());
        // A Monday: its two intervals in rows 1 and 2.
        click(f, QDate(2006, 5, 15));
        EXPECT_EQ(f.RuleKind(), 0);
        EXPECT_TRUE(f.gbTimeInterval->isEnabled());
        EXPECT_EQ(pickers(f), QStringList({"09:00", "13:00", "14:00", "18:00", "-", "-", "-", "-", "-", "-"}));
        // Entering blank row 3 takes row 2's end; leaving it stores a third slot for every Monday.
        f.PickerEnter(4);
        EXPECT_EQ(pickers(f).mid(4, 2), QStringList({"18:00", "18:00"}));
        f.DateTimePicker[4]->setTime(QTime(19, 0));
        f.DateTimePicker[5]->setTime(QTime(20, 0));
        f.PickerExit(5);
        EXPECT_TRUE(f.RuleText.contains("|0009:00-13:00,14:00-18:00,19:00-20:00,-,-,|"));
        // Delete in row 2 blanks rows 2 to 5: one used slot is left.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(f.DateTimePicker[2], &del);
        EXPECT_TRUE(f.RuleText.contains("|0009:00-13:00,-,-,-,-,|")) << qPrintable(f.RuleText);
        EXPECT_EQ(pickers(f).mid(0, 4), QStringList({"09:00", "13:00", "-", "-"}));
        // Free days bold, working days plain, also in the next month across the year's end.
        EXPECT_EQ(f.MonthCalendar->dateTextFormat(QDate(2006, 5, 6)).fontWeight(), QFont::Bold);
        EXPECT_NE(f.MonthCalendar->dateTextFormat(QDate(2006, 5, 15)).fontWeight(), QFont::Bold);
        f.MonthCalendar->selectRange(QDate(2006, 12, 29), QDate(2006, 12, 29));
        EXPECT_EQ(f.MonthCalendar->dateTextFormat(QDate(2007, 1, 1)).fontWeight(), QFont::Bold);
        EXPECT_NE(f.MonthCalendar->dateTextFormat(QDate(2007, 1, 3)).fontWeight(), QFont::Bold);
        // Shift-click selects the week; free weekday for all seven days.
        click(f, QDate(2006, 5, 15));
        click(f, QDate(2006, 5, 21), true);
        EXPECT_EQ(f.MonthCalendar->selectedDays().size(), 7);
        chooseKind(f, 2);
        EXPECT_TRUE(f.RuleText.endsWith("|20|21|22|23|24|25|26|")) << qPrintable(f.RuleText);
        // The rule list follows: eleven holidays and seven free weekdays in caption order.
        ASSERT_EQ(f.lvRules->topLevelItemCount(), 18);
        EXPECT_EQ(f.lvRules->topLevelItem(0)->text(1), "301.01");
        EXPECT_EQ(f.lvRules->topLevelItem(17)->text(1), "26");
        EXPECT_TRUE(f.lvRules->topLevelItem(11)->text(0).startsWith("3.1. L1264 (L771)"));
        // Storing a calendar without a working day asks first; No keeps the dialog open.
        TestEnv::boxes().answers = {MsgDlg::No};
        f.Button1->click();
        EXPECT_EQ(shown(), QStringList({"L1734/L1705"}));
        EXPECT_FALSE(f.KeepOwnCalendar);
        f.Button2->click();
    });
    EXPECT_EQ(calendarOf(a), "NULL");
}

TEST_F(CalendarWindow, AFailedWriteIsReportedAndClearsTheCache)
{
    openDialog([&](TResourceCalendarForm &f) {
        // The table goes away while the dialog is open.
        EXPECT_TRUE(w->Session->Exec("rename table task_folders to task_folders_away"));
        f.Button1->click();
    });
    ASSERT_TRUE(w->Session->Exec("rename table task_folders_away to task_folders"));
    EXPECT_TRUE(shown().contains("L1733/L1705"));
    EXPECT_TRUE(w->WorkCalendarTFID.isEmpty());
    EXPECT_EQ(calendarOf(a), "NULL");
}

// ---- the date shift ----

namespace {

class DateShiftWindow : public CalendarWindow {
protected:
    void SetUp() override
    {
        CalendarWindow::SetUp();
        setCalendar(a, kPlain);
        auto &db = *w->Session;
        parent = TaskRows::add(db, a, "00001.", "tskhaschildren=1, tskpdateb='2006-05-17', tskpdatee='2006-05-20'");
        leaf = TaskRows::add(db, a, "00001.00001.", "tskpdateb='2006-05-17', tskpdatee='2006-05-19', tskptimeb='10:00:00'");
        endOnly = TaskRows::add(db, a, "00001.00002.", "tskpdatee='2006-05-20'");
        gone = TaskRows::add(db, a, "00001.00003.", "tskpdateb='2006-05-17', tskdeleted=1");
        other = TaskRows::add(db, a, "00002.", "tskpdateb='2006-05-17'");
        alarm(leaf, 1, "2006-05-18");
        alarm(leaf, 2, "2006-05-17", 1);
        alarm(endOnly, 1, "2006-05-10");
        makeCurrent();
    }
    // The parent task as the card makes it current.
    void makeCurrent()
    {
        w->CurrentTskID = parent;
        w->CurrentTskPath = "00001.";
        w->CurrentTskTFID = a;
        w->CurrentTskTFPath = "00001.00002.00001.";
        w->LoadTskPermission();
        // The fixture's rows carry no catalog entries, so the card is not loaded: its plan begin is set as it shows it.
        const QString begin = TaskRows::get(*w->Session, parent, "ifnull(tskpdateb,'')");
        w->SelectingTsk = true; // as the card load sets it, without its change handler
        w->dtpPDB->setDate(QDate::fromString(begin, "yyyy-MM-dd"));
        w->dtpPDB->setFormat(begin.isEmpty() ? "-" : "");
        w->SelectingTsk = false;
    }
    void alarm(const QString &tskid, int taid, const QString &date, int deleted = 0)
    {
        ASSERT_TRUE(w->Session->Exec(SqlText::sql(
            u"insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,tastatus,tadeleted) values "
            u"(0,%1,0,0,%2,0,%3,'08:00:00',0,%4)",
            {tskid, taid, date, deleted})));
    }
    QString alarmDate(const QString &tskid, int taid)
    {
        return w->QueryString(
            SqlText::sql(u"select tadate from task_alarms where tskid=%1 and taid=%2", {tskid, taid}));
    }
    void shiftTo(const QDate &d)
    {
        MsgDlg::setDialogResponder([&](QDialog *dlg) {
            auto *f = qobject_cast<TFormTaskShift *>(dlg);
            if (!f)
                return int(QDialog::Rejected);
            EXPECT_EQ(f->dtpV1->date(), QDate::currentDate());
            f->dtpV1->setDate(d);
            f->Button1->click();
            return f->result();
        });
        w->MenuShiftTaskClick(); // the fixture's rows are not in the list, whose selection enables the command
        TestEnv::resetDialogs();
    }
    QString dates(const QString &id)
    {
        auto &db = *w->Session;
        return TaskRows::get(db, id, "ifnull(tskpdateb,'-')") + " " + TaskRows::get(db, id, "ifnull(tskpdatee,'-')");
    }
    QString parent, leaf, endOnly, gone, other;
};

} // namespace

TEST_F(DateShiftWindow, ShiftOverWeekendsBothWays)
{
    struct Case {
        QDate chosen;
        QString leaf, endOnly, parent, alarm;
    } cases[] = {
        // Saturday after Wednesday 17 May: three working days, the begin moves to Monday 22.
        {QDate(2006, 5, 20), "2006-05-22 2006-05-24", "- 2006-05-23", "2006-05-22 2006-05-24", "2006-05-23"},
        // Back to the Saturday before the week of Monday 22: five working days earlier.
        {QDate(2006, 5, 13), "2006-05-15 2006-05-17", "- 2006-05-18", "2006-05-15 2006-05-18", "2006-05-16"},
    };
    for (const Case &c : cases) {
        makeCurrent();
        shiftTo(c.chosen);
        EXPECT_EQ(dates(leaf), c.leaf);
        EXPECT_EQ(dates(endOnly), c.endOnly); // calendar days, weekends included
        EXPECT_EQ(dates(parent), c.parent);   // by roll-up
        EXPECT_EQ(alarmDate(leaf, 1), c.alarm);
    }
    EXPECT_EQ(TaskRows::get(*w->Session, leaf, "tskptimeb"), "10:00:00");
    EXPECT_EQ(alarmDate(leaf, 2), "2006-05-17");    // deleted alarm
    EXPECT_EQ(alarmDate(endOnly, 1), "2006-05-10"); // a leaf without plan begin keeps its alarms
    EXPECT_EQ(dates(gone), "2006-05-17 -");
    EXPECT_EQ(dates(other), "2006-05-17 -");
    EXPECT_EQ(TaskRows::get(*w->Session, leaf, "length(tsklastmodifyed)"), "14");
    EXPECT_TRUE(shown().isEmpty()) << qPrintable(shown().join(","));
}

TEST_F(DateShiftWindow, ALeafThatCannotBeWrittenKeepsItsAlarms)
{
    ASSERT_TRUE(w->Session->Exec("CREATE TRIGGER keep_leaf BEFORE UPDATE ON task_tasks FOR EACH ROW BEGIN IF "
                                 "OLD.tskid='" + leaf + "' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='busy'; "
                                 "END IF; END"));
    shiftTo(QDate(2006, 5, 20));
    EXPECT_EQ(dates(leaf), "2006-05-17 2006-05-19");
    // The alarm keeps its distance from the plan begin the task still has.
    EXPECT_EQ(alarmDate(leaf, 1), "2006-05-18");
    EXPECT_EQ(dates(endOnly), "- 2006-05-23");
}

TEST_F(DateShiftWindow, WithoutPlanBeginOrRightNothingMoves)
{
    ASSERT_TRUE(w->Session->Exec(SqlText::sql(u"update task_tasks set tskpdateb=NULL where tskid=%1", {parent})));
    makeCurrent();
    shiftTo(QDate(2006, 5, 20));
    EXPECT_EQ(shown(), QStringList({"L288/L289"}));
    EXPECT_EQ(dates(leaf), "2006-05-17 2006-05-19");
}
