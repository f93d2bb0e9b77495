// The recalculation and effort-conversion commands of the main window, triggered by their menu items with the
// message layer answering: a missing date or right, the recalculation from the card's plan begin and end, and
// the conversion of a subtree's durations.
#include "FolderFixture.h"
#include "Mainunit.h"
#include "QtPrint.h"
#include "ShellFixture.h"
#include "TaskRows.h"
#include "TestEnv.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QMenu>
#include <QTreeWidget>
#include "DatePicker.h"
#include "MainWindowFixture.h"
#include <gtest/gtest.h>

using namespace TaskRows;

namespace {

// Monday to Friday, 8 hours a day, 40 a week, 20 days a month.
const QString kCalendar = "0|2|1|0|0|8|40|20||00-,-,-,-,-,|01-,-,-,-,-,|02-,-,-,-,-,|03-,-,-,-,-,|04-,-,-,-,-,|25|26|";

class TaskNetCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        kFolder = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
        ASSERT_TRUE(w->Session->Exec(
            SqlText::sql(u"update task_folders set tfworkcalendar=%1 where tfid=%2", {kCalendar, kFolder})));
        // The card's plan pickers, as the card builds them.
        for (const char *name : {"dtpPDB", "dtpPDE"}) {
            QDateTimeEdit *p = nullptr;
            for (QDateTimeEdit *e : w->findChildren<QDateTimeEdit *>(QLatin1String(name)))
                if (e->window() == w.get())
                    p = e;
            if (!p) {
                p = new QDateTimeEdit(w.get());
                p->setObjectName(QLatin1String(name));
            }
            picker[name[5] == 'B' ? 0 : 1] = p;
        }
    }
    // The folder's list shown and the task made current as the card makes it, with the rights and the folder's
    // calendar loaded.
    void makeCurrent(const QString &id, const QString &path, int hasChildren = 0)
    {
        // The list shows rows with live catalog entries.
        w->Session->ExecSQL("update task_tasks set tsktfpath='00001.00002.00001.', tsktypeid='20051101000200000001', "
                            "tskpriorityid='20020707221114800004', tskresultid='20020707232340300001', "
                            "tsknextactionid='20020707233414110001'");
        w->LoadTFTree();
        w->CurrentTFID = kFolder;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
        w->CurrentTskID = id;
        w->CurrentTskPath = path;
        w->CurrentTskTFID = kFolder;
        w->CurrentTskTFPath = "00001.00002.00001.";
        w->CurrentTskHasChildren = hasChildren;
        w->LoadTskPermission();
        w->MakeTFWorkCalendarCurrent(kFolder);
        ASSERT_TRUE(w->SelectCurrentTskItem(false));
        TestEnv::resetBoxes();
    }
    // A date on the picker, or none: its special text at its minimum date.
    void show(int which, const QDate &d)
    {
        // Set as the card load sets it, without its change handler.
        w->SelectingTsk = true;
        if (auto *card = qobject_cast<TDatePicker *>(picker[which]))
            card->setFormat(d.isValid() ? QString() : QStringLiteral("-"));
        picker[which]->setSpecialValueText("-");
        picker[which]->setDate(d.isValid() ? d : picker[which]->minimumDate());
        w->SelectingTsk = false;
        w->UpdateTskPlanCommands(); // the plan commands follow the pickers, as after a date edit
    }
    QString dates(const QString &id) { return get(*w->Session, id, "tskpdateb") + ".." + get(*w->Session, id, "tskpdatee"); }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    std::unique_ptr<TFormMain> w;
    QString kFolder;
    QDateTimeEdit *picker[2] = {};
};

} // namespace

TEST_F(TaskNetCommands, RecalculationFromTheCardsBeginAndEnd)
{
    DbSession &db = *w->Session;
    const QString t = add(db, kFolder, "00001.", "tskpduration=1, tskpdurunitsid=2, tskpdurunitsmul=8", "T");
    const QString f = add(db, kFolder, "00002.", "tskpduration=16", "F");
    link(db, kFolder, f, kFolder, t);
    makeCurrent(t, "00001.");
    // The items hang in their sub-menus.
    ASSERT_TRUE(w->MenuTaskNetCalc->menu());
    EXPECT_TRUE(w->MenuTaskNetCalc->menu()->actions().contains(w->MenuTaskNetCalcDateEnd));

    // No date on the card: the message, nothing moves.
    show(0, QDate());
    EXPECT_FALSE(w->MenuTaskNetCalcDateBegin->isEnabled());
    w->MenuTaskNetCalcDateBeginClick();
    EXPECT_EQ(shown(), QStringList({"L288/L289"}));
    EXPECT_EQ(dates(t), "..");

    // From Monday 4 March 2030: T takes its day, F the two after it.
    TestEnv::resetBoxes();
    show(0, QDate(2030, 3, 4));
    w->MenuTaskNetCalcDateBegin->trigger();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(dates(t), "2030-03-04..2030-03-04");
    EXPECT_EQ(dates(f), "2030-03-05..2030-03-06");

    // From an end on Saturday: T ends on Monday, its begin stays, F follows.
    show(1, QDate(2030, 3, 9));
    w->MenuTaskNetCalcDateEnd->trigger();
    EXPECT_EQ(dates(t), "2030-03-04..2030-03-11");
    EXPECT_EQ(dates(f), "2030-03-12..2030-03-13");

    // Without the edit right: the message, nothing moves.
    w->TskUserRights[w->CurrentUID] = urView;
    w->TskCurrentUserRights = urView;
    show(1, QDate(2030, 3, 20));
    w->MenuTaskNetCalcDateEnd->trigger();
    EXPECT_EQ(shown(), QStringList({"L163/L164"}));
    EXPECT_EQ(dates(t), "2030-03-04..2030-03-11");
}

TEST_F(TaskNetCommands, ConversionOfASubtreesDurations)
{
    DbSession &db = *w->Session;
    const QString p = add(db, kFolder, "00001.", "tskhaschildren=1, tskpduration=20, tskpdurunitsid=1, tskpdurunitsmul=1");
    const QString c1 = add(db, kFolder, "00001.00001.", "tskpduration=16, tskfduration=4");
    const QString c2 = add(db, kFolder, "00001.00002.", "tskpduration=0.5, tskpdurunitsid=3, tskpdurunitsmul=40");
    const QString other = add(db, kFolder, "00002.", "tskpduration=8");
    makeCurrent(p, "00001.", 1);
    struct Case {
        QAction *item;
        const char *unit, *mul, *c1, *c1f, *c2;
    };
    const Case cases[] = {
        {w->MenuTaskDurationRecalcDay, "2", "8", "2", "0.5", "2.5"},
        {w->MenuTaskDurationRecalcWeek, "3", "40", "0.4", "0.1", "0.5"},
        {w->MenuTaskDurationRecalcMonth, "4", "160", "0.1", "0.025", "0.125"},
        {w->MenuTaskDurationRecalcHour, "1", "1", "16", "4", "20"},
    };
    for (const Case &c : cases) {
        c.item->trigger();
        const QString name = c.item->objectName();
        EXPECT_EQ(get(db, c1, "tskpdurunitsid"), c.unit) << name.toStdString();
        EXPECT_EQ(get(db, c1, "tskpdurunitsmul"), c.mul) << name.toStdString();
        EXPECT_EQ(get(db, c1, "tskpduration"), c.c1) << name.toStdString();
        EXPECT_EQ(get(db, c1, "tskfduration"), c.c1f) << name.toStdString();
        EXPECT_EQ(get(db, c2, "tskpduration"), c.c2) << name.toStdString();
    }
    // The parent and a task outside the subtree keep theirs.
    EXPECT_EQ(get(db, p, "tskpdurunitsid"), "1");
    EXPECT_EQ(get(db, p, "tskpduration"), "20");
    EXPECT_EQ(get(db, other, "tskpdurunitsmul"), "1");
    EXPECT_TRUE(shown().isEmpty());
}
