// The object list as the program fills it: every cell of a small folder against the row contract, the
// deadline analysis on a fixed day, the Gantt range, the drawing rules, the mouse, and the view options that
// each toggle stores and a module switch reads back.
#include "DatePicker.h"
#include "DbSession.h"
#include "DeadlineAnalysis.h"
#include "ItemData.h"
#include "ListFixture.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "ResourceCalendarForm.h"
#include "SelectWPForm.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TskListColumns.h"
#include "TskListFill.h"
#include "Tmysqlqueryunit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include "TskListView.h"
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace ListFixture;
using namespace TskListColumns;
using SqlText::raw;
using SqlText::sql;

namespace {

QString id(int n) { return QStringLiteral("2026030100000000010") + QString::number(n); }

// A folder of three levels in folder C beside its one cancelled task: a parent with a collapsed child that
// hides a grandchild, a leaf of a deleted type with a time but no date, NULL and unreadable numbers.
void addRows(DbSession &db)
{
    struct R {
        int n;
        const char *path;
        QString type, status;
        const char *pdb, *ptb, *pde, *pte; // nullptr: NULL
        const char *pcost, *pduration;     // nullptr: NULL
        int unit, hasChildren, expanded;
    };
    const R rows[] = {
        {1, "00002.", kTypeTask, kExec, "2026-03-01", "09:30:00", "2026-03-20", nullptr, "12.5", "16", 1, 1, 1},
        {2, "00002.00001.", kTypeTask, kAutoBegin, nullptr, nullptr, "2026-03-05", "18:00:00", nullptr, "2", 2, 1, 0},
        {3, "00002.00001.00001.", kTypeTask, kExec, nullptr, nullptr, nullptr, nullptr, "1", "1", 1, 0, 1},
        {4, "00002.00002.", kTypeProject, kDone, nullptr, "08:15:00", nullptr, nullptr, "x", "abc", 1, 0, 0},
    };
    auto v = [](const char *t) { return t ? SqlText::quoted(QString::fromLatin1(t)) : QStringLiteral("NULL"); };
    // The unreadable numbers are those a database written under the old lenient mode holds: this session
    // stores them leniently, and is strict again afterwards.
    ASSERT_TRUE(db.Exec("set session sql_mode=''"));
    for (const R &r : rows)
        ASSERT_TRUE(db.Exec(sql(
            u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
            u"tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskptimeb,tskpdatee,tskptimee,"
            u"tskpcost,tskfcost,tskpduration,tskfduration,tskpdurunitsid,tskfdurunitsid,tskhaschildren,tskexpanded,"
            u"tskdeleted,tsklmuid,tsklastmodifyed,tsklevel) values (0,%1,%2,%3,%4,%5,'20020707221114800004',%6,%7,"
            u"%8,'20020707232340300001','half','20020707233414110001','call',%9,%10,%11,%12,%13,NULL,%14,NULL,%15,1,"
            u"%16,%17,0,3,'20250101000000',%18)",
            {kC, id(r.n), QString::fromLatin1(r.path), kPathC, r.type, r.status, QStringLiteral("task %1").arg(r.n),
             QStringLiteral("note %1").arg(r.n), raw(v(r.pdb)), raw(v(r.ptb)), raw(v(r.pde)), raw(v(r.pte)),
             raw(v(r.pcost)), raw(v(r.pduration)), r.unit, r.hasChildren, r.expanded,
             int(qstrlen(r.path) / 6)})));
    ASSERT_TRUE(db.Exec("set session sql_mode='STRICT_ALL_TABLES'"));
    ASSERT_TRUE(db.Exec("update task_types set typename='50%' where objgr=0 and typeid='20020707232340300001'"));
}

class ListFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        LocaleProvider::setLocale(QLocale(QLocale::German, QLocale::Germany));
        w = std::make_unique<TFormMain>();
        w->Session = ListFixture::session();
        addRows(*w->Session);
        w->LangStrings = TestEnv::numberedTexts();
        w->CurrentUID = 0;
        w->CurrentObjectGR = 0;
        w->StatusExecutionID = kExec;
        w->StatusDoneID = kDone;
        w->StatusRemittedID = kRemitted;
        w->StatusCancelledID = kCancelled;
        w->CurrentTFID = kC;
        w->CurrentTFPath = kPathC;
        w->TskTreeShowSubfolders = 0;
    }
    void TearDown() override
    {
        w.reset();
        LocaleProvider::setLocale(QLocale::system());
    }
    DbSession &db() { return *w->Session; }
    TTskListItem *row(const QString &tskid) { return w->ListViewTasks->itemOfId(tskid); }
    QString name(const QString &typeid_) { return db().QueryString(sql(u"select typename from task_types where objgr=0 and typeid=%1", {typeid_})); }
    std::unique_ptr<TFormMain> w;
};

QString day(int y, int m, int d) { return LocaleProvider::formatShortDate(QDate(y, m, d)); }

} // namespace

TEST_F(ListFillTest, FolderRowsCellByCell)
{
    w->LoadTskList();
    TTskListView *list = w->ListViewTasks;
    // Task 5 (cancelled), task 1, its collapsed child 2 (hiding 3), and 4.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(w->RzStatusPane2->text(), "4 / 5");
    EXPECT_EQ(w->TskListStamp.size(), 14);
    EXPECT_EQ(row(id(3)), nullptr);

    const QString folder = "2. f " + kPathC;
    struct Expect {
        QString id;
        int image0, indent;
        QStringList cells; // columns 0 to 22
        std::array<int, 12> images;
    };
    const QString prio = name("20020707221114800004"), action = name("20020707233414110001");
    const int tfIcon = db().QueryInt(sql(u"select typeiconc from task_types t, task_folders f where f.tfid=%1 and t.typeid=f.tftypeid and t.objgr=0", {kC}));
    auto icon = [&](const QString &t) { return db().QueryInt(sql(u"select typeiconc from task_types where objgr=0 and typeid=%1", {t})); };
    const int pIcon = icon("20020707221114800004"), rIcon = icon("20020707232340300001"), aIcon = icon("20020707233414110001");
    const Expect rows[] = {
        // a parent: 16 hours show as 2 days
        {id(1), icon(kTypeTask), 0,
         {"2. task 1", " ", folder, "00002.", prio, name(kExec), day(2026, 3, 1) + ", 09:30", day(2026, 3, 20), "-", "-",
          "50%: half", action + ": call", "12,50", "0,00", "2,00 дн ", "0,00 дн ", "note 1", kC, kPathC, kExec, "-", "-", " "},
         {icon(kTypeTask), kExpandedImage, tfIcon, -1, pIcon, icon(kExec), -1, -1, -1, -1, rIcon, aIcon}},
        {id(2), icon(kTypeTask), 1,
         // a parent shows its durations in days (2 days stay 2 days), a NULL cost 0,00
         {"2.1. task 2", " ", folder, "00002.00001.", prio, name(kAutoBegin), "-", day(2026, 3, 5) + ", 18:00", "-", "-",
          "50%: half", action + ": call", "0,00", "0,00", "2,00 дн ", "0,00 дн ", "note 2", kC, kPathC, kAutoBegin, "-", "-", " "},
         {icon(kTypeTask), kCollapsedImage, tfIcon, -1, pIcon, icon(kAutoBegin), -1, -1, -1, -1, rIcon, aIcon}},
        {id(4), icon(kTypeProject), 1,
         // a time without a date; unreadable numbers read as 0; a deleted type keeps its name and icon
         {"2.2. task 4", " ", folder, "00002.00002.", prio, name(kDone), "-, 08:15", "-", "-", "-", "50%: half",
          action + ": call", "0,00", "0,00", "0,00 час", "0,00 час", "note 4", kC, kPathC, kDone, "-", "-", " "},
         {icon(kTypeProject), -1, tfIcon, -1, pIcon, icon(kDone), -1, -1, -1, -1, rIcon, aIcon}},
    };
    for (const Expect &e : rows) {
        TTskListItem *item = row(e.id);
        ASSERT_TRUE(item) << e.id.toStdString();
        EXPECT_EQ(item->columnCount(), kColumns);
        for (int c = 0; c < e.cells.size(); ++c)
            EXPECT_EQ(item->text(c), e.cells[c]) << e.id.toStdString() << " column " << c;
        for (int c = 0; c < 12; ++c) {
            const QVariant v = item->data(c, ItemData::ImageIndexRole);
            EXPECT_EQ(v.isValid() ? v.toInt() : -1, e.images[size_t(c)]) << e.id.toStdString() << " image " << c;
        }
        EXPECT_EQ(item->data(0, Qt::UserRole + 3).toInt(), e.indent);
        EXPECT_EQ(item->text(1 + tlcObjGr), "0");
        EXPECT_EQ(item->text(1 + tlcIndicator), "");
    }
    // The execution row carries both bars, the waiting one the term bar alone, the done one none.
    EXPECT_FALSE(row(id(1))->text(1 + tlcTermAnalysis).isEmpty());
    EXPECT_FALSE(row(id(1))->text(1 + tlcDoneAnalysis).isEmpty());
    EXPECT_FALSE(row(id(2))->text(1 + tlcTermAnalysis).isEmpty());
    EXPECT_TRUE(row(id(2))->text(1 + tlcDoneAnalysis).isEmpty());
    EXPECT_TRUE(row(id(4))->text(1 + tlcTermAnalysis).isEmpty());
    EXPECT_TRUE(row(id(4))->text(1 + tlcAnalysisText).isEmpty());

    // Blanks in place of the numbered style: (level - 1) x 4 blanks, no indent.
    w->ObjTreeAlignMethod = 0;
    w->LoadTskList();
    EXPECT_EQ(row(id(4))->text(0), "    2.2. task 4");
    EXPECT_EQ(row(id(4))->data(0, Qt::UserRole + 3).toInt(), 0);

    // Contacts rows get empty analysis groups and their group number.
    w->CurrentObjectGR = 1;
    w->CurrentTFID.clear();
    w->LoadTskList();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(w->RzStatusPane2->text(), "");
}

// The list reads its catalog and folder names beside its rows at every fill: an edit made after a fill shows
// at the next one, and a row the joined statement leaves out (an id without its entry of the right catalog, a
// folder of no folder type) is left out of the rows and of the total, as the joined statement's count says.
TEST_F(ListFillTest, NamesFollowEditsAndRowsWithoutTheirCatalogEntriesStayOut)
{
    const QString prio = QStringLiteral("20020707221114800004");
    w->LoadTskList();
    ASSERT_EQ(w->RzStatusPane2->text(), "4 / 5");
    ASSERT_TRUE(db().Exec(sql(u"update task_types set typename='renamed status', typeiconc=7 where objgr=0 and typegroup=4 and typeid=%1", {kExec})));
    ASSERT_TRUE(db().Exec(sql(u"update task_types set typename='renamed priority' where objgr=0 and typegroup=3 and typeid=%1", {prio})));
    ASSERT_TRUE(db().Exec("update task_types set typename='75%' where objgr=0 and typegroup=5 and typeid='20020707232340300001'"));
    ASSERT_TRUE(db().Exec(sql(u"update task_types set typeiconc=9 where objgr=0 and typegroup=2 and typeid=%1", {kTypeTask})));
    ASSERT_TRUE(db().Exec(sql(u"update task_folders set tfname='g' where objgr=0 and tfid=%1", {kC})));
    w->LoadTskList();
    TTskListItem *r1 = row(id(1));
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->text(1 + tlcStatus), "renamed status");
    EXPECT_EQ(r1->data(1 + tlcStatus, ItemData::ImageIndexRole).toInt(), 7);
    EXPECT_EQ(r1->text(1 + tlcPriority), "renamed priority");
    EXPECT_EQ(r1->text(1 + tlcResult), "75%: half");
    EXPECT_EQ(r1->data(0, ItemData::ImageIndexRole).toInt(), 9);
    EXPECT_EQ(r1->text(1 + tlcFolder), "2. g");
    EXPECT_EQ(row(id(2))->text(1 + tlcStatus), name(kAutoBegin)); // only the edited entry changes

    auto joinedCount = [&] {
        TMySQLQuery q(db().DBConnection);
        q.SQL << w->BuildTskListSQL(QString(), false, false, QString());
        db().OpenQuery(q);
        return q.RecordCount;
    };
    struct Case {
        const char *what, *set, *restore;
        bool listed;
    };
    const Case cases[] = {
        {"a priority without its entry", "tskpriorityid='29990101000000000001'", "tskpriorityid='20020707221114800004'", false},
        {"no next action", "tsknextactionid=NULL", "tsknextactionid='20020707233414110001'", false},
        {"a result id of the status catalog", "tskresultid='20020707232105570001'", "tskresultid='20020707232340300001'", false},
        {"no type", "tsktypeid=NULL", "tsktypeid='20020811140543850004'", false},
        {"a folder id of another folder", "tfid='20261201000000000001'", "tfid='20261201000000000003'", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db().Exec(QStringLiteral("update task_tasks set ") + QLatin1String(c.set) + sql(u" where objgr=0 and tskid=%1", {id(4)})));
        w->LoadTskList();
        EXPECT_EQ(row(id(4)) != nullptr, c.listed);
        const int total = joinedCount();
        EXPECT_EQ(total, c.listed ? 5 : 4);
        EXPECT_EQ(w->RzStatusPane2->text(), QString::number(c.listed ? 4 : 3) + " / " + QString::number(total));
        if (c.listed) // the row shows the folder its id names
            EXPECT_TRUE(row(id(4))->text(1 + tlcFolder).endsWith(db().QueryString(sql(u"select tfname from task_folders where objgr=0 and tfid=%1", {kA}))));
        ASSERT_TRUE(db().Exec(QStringLiteral("update task_tasks set ") + QLatin1String(c.restore) + sql(u" where objgr=0 and tskid=%1", {id(4)})));
    }

    // A folder whose type is no folder type: the joined statement lists none of its rows, nor does the list.
    ASSERT_TRUE(db().Exec(sql(u"update task_folders set tftypeid=%1 where objgr=0 and tfid=%2", {kTypeTask, kC})));
    w->LoadTskList();
    EXPECT_EQ(joinedCount(), 0);
    EXPECT_EQ(w->ListViewTasks->topLevelItemCount(), 0);
}

TEST_F(ListFillTest, ParentRowsShowDurationsInTheCalendarsParentUnit)
{
    // Task 1 (a parent, 16 hours) and task 4 (a leaf in hours) under a calendar whose parents count in hours.
    w->CalendarHolder().ParentEffortUnit = duHours;
    w->LoadTskList();
    ASSERT_TRUE(row(id(1)));
    EXPECT_EQ(row(id(1))->text(1 + tlcPDuration), "16,00 час");
    EXPECT_EQ(row(id(4))->text(1 + tlcPDuration), "0,00 час");
}

TEST_F(ListFillTest, CardRefreshOfTheAnalysisReadsThePlannedHoursAsTheListDoes)
{
    // Task 4 in execution, due tomorrow, 100 planned hours and half done: the rest does not fit (yellow).
    const QDate tomorrow = QDate::currentDate().addDays(1);
    ASSERT_TRUE(db().Exec(sql(u"update task_tasks set tskstatusid=%1, tskpdatee=%2, tskpduration=100, tskpdurunitsid=1 "
                              u"where objgr=0 and tskid=%3",
                              {kExec, tomorrow.toString("yyyy-MM-dd"), id(4)})));
    w->LoadTskList();
    TTskListItem *item = row(id(4));
    ASSERT_TRUE(item);
    const QString frame = item->text(1 + tlcDoneAnalysis + afFrameColor);
    const QString explanation = item->text(1 + tlcAnalysisText);
    ASSERT_EQ(frame, QString::number(DeadlineAnalysis::clOlive));

    // The card shows the same values; an edit recomputes the row from it.
    w->CurrentTskID = id(4);
    w->CurrentTskTFID = kC;
    w->TskPDurUnitsID = 1;
    w->TskPDuration = 100;
    w->cbeTskStatus->clear();
    w->cbeTskStatus->addItem("exec", kExec);
    w->cbeTskStatus->setCurrentIndex(0);
    w->cbeTskResult->clear();
    w->cbeTskResult->addItem("50%", "20020707232340300001");
    w->cbeTskResult->setCurrentIndex(0);
    w->dtpPDB->setEmpty();
    w->dtpPDE->setDateQuietly(tomorrow);
    w->dtpPDE->restoreFormat();
    w->RefreshTskAnalysis(item);
    EXPECT_EQ(item->text(1 + tlcDoneAnalysis + afFrameColor), frame);
    EXPECT_EQ(item->text(1 + tlcAnalysisText), explanation);
}

TEST_F(ListFillTest, RowHandlesAcrossWritesDeletesAndRebuilds)
{
    w->LoadTskList();
    TTskListView *list = w->ListViewTasks;
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // A cell written before the row was ever read keeps the row's other cells.
    TTskListItem *r4 = row(id(4));
    ASSERT_TRUE(r4);
    const int at = list->indexOfTopLevelItem(r4);
    w->SetTskListCell(r4, tlcComment, "changed");
    EXPECT_EQ(r4->text(1 + tlcComment), "changed");
    EXPECT_EQ(r4->text(1 + tlcPath), "00002.00002.");
    EXPECT_EQ(list->model()->data(list->model()->index(at, 1 + tlcComment)).toString(), "changed");

    // A row deleted by its handle leaves the list; the current row stays the same object.
    list->setCurrentItem(row(id(1)));
    delete row(id(2));
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(row(id(2)), nullptr);
    EXPECT_EQ(ItemData::data(list->currentItem()), id(1));
    EXPECT_EQ(list->indexOfTopLevelItem(r4), list->topLevelItemCount() - 1);

    // After a rebuild an old handle is no row of the list.
    TTskListItem *old = row(id(1));
    w->LoadTskList();
    EXPECT_EQ(list->indexOfTopLevelItem(old), -1);
    EXPECT_EQ(list->topLevelItemCount(), 4);
    bool allow = true;
    w->ListViewTasksEditing(old, allow);
    EXPECT_FALSE(allow);
}

TEST_F(ListFillTest, ExpandAndCollapseWriteOnlyTskexpanded)
{
    w->LoadTskList();
    TTskListView *list = w->ListViewTasks;
    w->show();
    const QString before = db().QueryString(sql(u"select concat(tsklastmodifyed,'/',tsklmuid) from task_tasks where tskid=%1", {id(2)}));
    for (int expanded : {1, 0}) {
        TTskListItem *parent = row(id(2));
        ASSERT_TRUE(parent);
        list->setCurrentItem(parent);
        ASSERT_EQ(w->CurrentTskID, id(2));
        // A click on the parent mark of the selected row.
        const QRect r = list->visualItemRect(parent);
        w->ListMouseX = list->header()->sectionViewportPosition(1) + 2;
        w->ListMouseY = r.center().y();
        w->ListViewTasksClick();
        EXPECT_EQ(db().QueryInt(sql(u"select tskexpanded from task_tasks where tskid=%1", {id(2)})), expanded);
        EXPECT_EQ(row(id(3)) != nullptr, expanded == 1);
        EXPECT_EQ(ItemData::data(list->currentItem()), id(2)); // selected again
    }
    EXPECT_EQ(db().QueryString(sql(u"select concat(tsklastmodifyed,'/',tsklmuid) from task_tasks where tskid=%1", {id(2)})), before);

    // Another column or a leaf does nothing.
    list->setCurrentItem(row(id(4)));
    w->ListViewTasksDblClick();
    EXPECT_EQ(db().QueryInt(sql(u"select tskexpanded from task_tasks where tskid=%1", {id(4)})), 0);
}

TEST_F(ListFillTest, RenameAndRightDrag)
{
    w->show();
    w->LoadTskList();
    TTskListView *list = w->ListViewTasks;
    TTskListItem *item = row(id(4));
    list->setCurrentItem(item);
    // Without the edit right: the message and no editor.
    w->TskCurrentUserRights = urView;
    w->TskUserRights[0] = urView;
    list->editItem(item, 0);
    EXPECT_EQ(list->findChild<QLineEdit *>(), nullptr);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L163");
    // With it the editor holds the bare name.
    w->TskUserRights[0] = urAll;
    w->TskCurrentUserRights = urAll;
    list->editItem(item, 0);
    QLineEdit *editor = list->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "task 4");
    // A row that a rebuild removed starts nothing.
    TTskListItem stray;
    stray.setText(0, "9. gone");
    bool allow = true;
    w->ListViewTasksEditing(&stray, allow);
    EXPECT_FALSE(allow);

    // Right press starts a drag; the context event ends it without a menu; the next one opens the menu and
    // the press that dismisses it starts no drag.
    bool handled = false;
    w->ListViewTasksMouseDown(Qt::RightButton, 5, 5);
    EXPECT_TRUE(w->RightDragActive);
    w->ListViewTasksContextPopup(QPoint(5, 5), handled);
    EXPECT_FALSE(w->RightDragActive);
    EXPECT_FALSE(w->ListPopupShown);
    w->ListViewTasksContextPopup(QPoint(5, 5), handled);
    EXPECT_TRUE(w->ListPopupShown);
    w->ListViewTasksMouseDown(Qt::RightButton, 5, 5);
    EXPECT_FALSE(w->RightDragActive);
    EXPECT_FALSE(w->ListPopupShown);
    w->ColumnPopupActive = true;
    w->ListViewTasksContextPopup(QPoint(5, 5), handled);
    EXPECT_FALSE(w->ColumnPopupActive);
    EXPECT_FALSE(w->ListPopupShown);
}

TEST_F(ListFillTest, HatchBrushByColourAndRow)
{
    QImage img(4, 4, QImage::Format_RGB32);
    QPainter p(&img);
    struct Case {
        QColor colour;
        int y, slot;
    } cases[] = {{QColor(0xC0, 0xDC, 0xC0), 17, 9}, {QColor(0xC0, 0xC0, 0xC0), 4, 0}, {QColor(0xFF, 0xFF, 0), 6, 6},
                 {QColor(0xFF, 0, 0), 3, 15}, {QColor(0xA6, 0xCA, 0xF0), -4, 16}, {Qt::white, 1, -1},
                 {QColor(0xFF, 0, 0), -3, -1}};
    for (const Case &c : cases) {
        p.setBrush(c.colour);
        w->SetHatchBrush(p, c.y);
        if (c.slot < 0)
            EXPECT_TRUE(p.brush().texture().isNull()) << c.y;
        else
            EXPECT_EQ(p.brush().texture().toImage(), w->HatchBitmaps[size_t(c.slot)].toImage()) << c.y;
    }
}

// ---- the analysis, on 10 March 2026 ----

namespace {
DeadlineAnalysis::TTexts texts()
{
    return DeadlineAnalysis::textsFrom([](int n) {
        switch (n) {
        case 1476: return QStringLiteral("Verdict:");
        case 1477: return QStringLiteral("late|no end|no dates|may be late|may be late by data");
        case 1478: return QStringLiteral("start late|no start");
        case 1479: return QStringLiteral("d");
        default: return QStringLiteral("t%1").arg(n - 1460);
        }
    }, 1460);
}
} // namespace

TEST(DeadlineAnalysis, TableOfDatesAndStatuses)
{
    const QDate T(2026, 3, 10), mar1(2026, 3, 1);
    struct Case {
        const char *what, *status;
        QDate pb, pe, created;
        double percent;
        DeadlineAnalysis::TGroup term, progress;
        QString text;
    };
    const QDate none;
    const QString v = "9373479", sky = "15780518", green = "32768", money = "12639424", maroon = "128", red = "255";
    const QString grey = "3684408", silver = "12632256", olive = "835262", yellow = "65535";
    const Case cases[] = {
        {"both dates", "x", mar1, QDate(2026, 3, 20), mar1, 50, {"0", "20d", green, money, "50%", "50"},
         {"0", "10d", green, money, "50%", "50"},
         ": - t0 20d\r\n: - t1 9d\r\n: - t2 50%\r\n: - t3 50%\r\n: - t4 10d\r\n"},
        {"late", "x", mar1, QDate(2026, 3, 5), mar1, 50, {"128", "5d", maroon, red, "200%", "50"},
         {"128", "-5d", maroon, red, "50%", "50"},
         ": - t0 5d\r\n: - t1 9d\r\n: - t5 200%\r\n: - t3 50%\r\n: - t6 5d\r\n:  \r\n Verdict:  \r\n: late\r\n"},
        {"far past", "x", QDate(2026, 3, 1), QDate(2026, 3, 1), mar1, 50, {"128", "1d", maroon, red, ">999%", "10"}, {}, {}},
        {"behind the term", "x", mar1, QDate(2026, 3, 20), mar1, 30, {"0", "20d", green, money, "50%", "50"},
         {"0", "10d", olive, yellow, "30%", "30"}, {}},
        {"no dates", "x", none, none, mar1, 25, {"0", "?10?d", grey, silver, "?100?%", "100"},
         {"0", "?", green, money, "25%", "25"},
         ": - t7 40d\r\n: - t10 9d\r\n: - t3 25%\r\n: - t8 31d\r\n Verdict:  \r\n: no dates\r\n"},
        {"no end, nothing done", "x", mar1, none, mar1, 0, {"0", "10?d", grey, silver, "100?%", "100"},
         {"0", "?", green, money, "0%", "0"}, ": - t1 9d\r\n: - t3 0%\r\n Verdict:  \r\n: no end\r\n"},
        {"begin ahead", "x", QDate(2026, 3, 15), QDate(2026, 3, 20), mar1, 0, {"0", "6d", green, money, "100%", "100"},
         {"0", "10d", v, sky, "0%", "0"}, {}},
        {"auto start ahead", "a", QDate(2026, 3, 21), none, mar1, 0, {"0", "11d", v, sky, "9d", "45"}, {},
         ": - t12 9d\r\n: - t13 11d\r\n: - t14 45%\r\n"},
        {"auto start today", "a", T, none, T, 0, {"0", "0d", v, sky, "0d", "100"}, {}, {}},
        {"start overdue", "h", QDate(2026, 3, 5), none, mar1, 0, {"128", "-5d", maroon, red, "9d", "44"}, {},
         ": - t12 9d\r\n: - t15 5d\r\n Verdict:  \r\n: start late\r\n"},
        {"no start", "h", none, none, mar1, 0, {"0", "0?d", grey, silver, "9d", "100"}, {},
         ": - t12 9d\r\n Verdict:  \r\n: no start\r\n"},
        {"done", "d", mar1, QDate(2026, 3, 20), mar1, 50, {}, {}, {}},
    };
    for (const Case &c : cases) {
        DeadlineAnalysis::TInputs in;
        in.statusId = c.status;
        in.execution = "x";
        in.autoBegin = "a";
        in.handBegin = "h";
        in.hasPlanBegin = c.pb.isValid();
        in.hasPlanEnd = c.pe.isValid();
        in.planBegin = c.pb.isValid() ? c.pb : T;
        in.planEnd = c.pe.isValid() ? c.pe : T;
        in.today = T;
        in.created = c.created;
        in.percentDone = c.percent;
        in.resultName = QString::number(c.percent) + "%";
        const DeadlineAnalysis::TResult r = DeadlineAnalysis::analyse(in, texts());
        EXPECT_EQ(r.term, c.term) << c.what;
        if (!c.progress[0].isEmpty() || QString(c.status) != "x")
            EXPECT_EQ(r.progress, c.progress) << c.what;
        if (!c.text.isEmpty() || QString(c.status) == "d")
            EXPECT_EQ(r.explanation, c.text) << c.what;
    }
    // Other groups are not analysed.
    DeadlineAnalysis::TInputs contacts;
    contacts.tasks = false;
    contacts.statusId = contacts.execution = "x";
    EXPECT_TRUE(DeadlineAnalysis::analyse(contacts, texts()).explanation.isEmpty());
    EXPECT_TRUE(DeadlineAnalysis::analyse(contacts, texts()).term[0].isEmpty());
    // A plan end still ahead but the remaining hours end after it.
    DeadlineAnalysis::TInputs late;
    late.statusId = late.execution = "x";
    late.hasPlanEnd = true;
    late.planEnd = QDate(2026, 3, 12);
    late.today = T;
    late.created = mar1;
    late.percentDone = 50;
    late.planHours = 80;
    late.addWorkHours = [](const QDate &start, double hours) { return start.addDays(int(hours / 8)); };
    const DeadlineAnalysis::TResult lr = DeadlineAnalysis::analyse(late, texts());
    EXPECT_EQ(lr.progress[2], "835262");
    EXPECT_TRUE(lr.explanation.endsWith(": may be late by data\r\n"));

    for (const auto &[n, p] : std::vector<std::pair<QString, double>>{{"75%", 75}, {"100%", 100}, {"Done", 0}, {"", 0}, {"x5%", 0}})
        EXPECT_EQ(DeadlineAnalysis::percentOfResultName(n), p) << n.toStdString();
}

TEST(TskListFill, GanttRangeByPeriod)
{
    TskListFill::TExtremes ex;
    ex.hasPlanBegin = ex.hasPlanEnd = true;
    ex.planBegin = QDate(2026, 3, 2);  // a Monday
    ex.planEnd = QDate(2026, 3, 14);   // a Saturday
    QDate b, e;
    ASSERT_TRUE(TskListFill::ganttRange(ex, 1, 1, false, {}, {}, b, e));
    EXPECT_EQ(b, QDate(2026, 2, 23)); // the Sunday before, back to its Monday
    EXPECT_EQ(e, QDate(2026, 3, 15)); // the Sunday after stays
    ex.planEnd = QDate(2026, 3, 15);   // a Sunday
    ASSERT_TRUE(TskListFill::ganttRange(ex, 1, 1, false, {}, {}, b, e));
    EXPECT_EQ(e, QDate(2026, 3, 22));
    EXPECT_FALSE(TskListFill::ganttRange(ex, 2, 0, false, {}, {}, b, e)); // no fact dates
    ASSERT_TRUE(TskListFill::ganttRange(ex, 3, 2, false, {}, {}, b, e));
    EXPECT_EQ(b, QDate(2026, 3, 1));
    EXPECT_EQ(e, QDate(2026, 3, 31));
    ASSERT_TRUE(TskListFill::ganttRange({}, 1, 3, true, QDate(2026, 5, 5), QDate(2026, 5, 6), b, e));
    EXPECT_EQ(b, QDate(2026, 1, 1));
    EXPECT_EQ(e, QDate(2026, 12, 31));
}

// The rows a result shows and the date extremes of those rows only: a collapsed parent's child is left out
// with its dates, unset dates count for nothing.
TEST(TskListFill, ShownRowsAndTheirDateExtremes)
{
    const QStringList fields = {"tfid", "tskid", "tskpath", "tskhaschildren", "tskexpanded",
                                "tskpdateb", "tskpdatee", "tskfdateb", "tskfdatee"};
    auto result = std::make_shared<TMySQLPackedResult>(int(fields.size()));
    const std::vector<std::vector<const char *>> rows = {
        {"F1", "A", "00001.", "1", "0", "2026-03-10", "2026-03-12", nullptr, nullptr},
        {"F1", "B", "00001.00001.", "0", "0", "2026-01-01", "2026-12-31", "2025-01-01", "2027-01-01"},
        {"F1", "C", "00002.", "0", "0", nullptr, "2026-03-11", "2026-02-01", "2026-02-03"},
        {"F1", "D", "00003.", "1", "1", nullptr, nullptr, nullptr, nullptr},
        {"F1", "E", "00003.00001.", "0", "0", "2026-03-09", nullptr, nullptr, "2026-02-02"},
    };
    for (const auto &r : rows) {
        std::vector<unsigned long> lengths;
        for (const char *v : r)
            lengths.push_back(v ? qstrlen(v) : 0);
        result->appendRow(r.data(), lengths.data());
    }
    const TskListFill::TSource source(fields, result, TskListFill::TInputs{});
    QStringList shown;
    for (const TskListFill::TSource::TShown &s : source.shown())
        shown << s.id;
    EXPECT_EQ(shown, QStringList({"A", "C", "D", "E"}));
    EXPECT_EQ(source.total(), 5);
    const TskListFill::TExtremes &ex = source.extremes();
    EXPECT_TRUE(ex.hasPlanBegin && ex.hasPlanEnd && ex.hasFactBegin && ex.hasFactEnd);
    EXPECT_EQ(ex.planBegin, QDate(2026, 3, 9));
    EXPECT_EQ(ex.planEnd, QDate(2026, 3, 12));
    EXPECT_EQ(ex.factBegin, QDate(2026, 2, 1));
    EXPECT_EQ(ex.factEnd, QDate(2026, 2, 3));
    EXPECT_EQ(&source.extremes(), &ex);
}

// ---- view options ----

TEST_F(ListFillTest, EachToggleIsStoredAndReadBackByTheNextModuleSwitch)
{
    w->SettingsUserID = "0007";
    w->OpenObjectModule(0);
    // The user had no row: it was made from the group's defaults.
    const QString key = " where objgr=0 and grid='0000' and userid='0007'";
    ASSERT_EQ(w->QueryInt("select count(*) from task_settings" + key), 1);
    w->CurrentTFID = kC;
    w->CurrentTFPath = kPathC;
    auto stored = [&](const char *column) { return w->QueryString(QString("select %1 from task_settings").arg(column) + key); };

    const int status1 = w->TskTreeShowStatus[1], sub = w->TskTreeShowSubfolders;
    w->MenuTskStatus1->trigger();
    EXPECT_EQ(stored("bTskTreeShowStatus1"), QString::number(status1 == 1 ? 0 : 1));
    w->MenuTskStatus6->trigger();
    w->ToolButtonTFViewSubfoldersFilter->trigger();
    EXPECT_EQ(stored("bTskTreeShowSubfoldersTask"), QString::number(sub == 1 ? 0 : 1));
    w->MenuTskWorkPeriod3->trigger();
    EXPECT_EQ(stored("bTskTreeWorkPeriodUsed"), "3");
    EXPECT_EQ(w->ToolButtonTskWorkPeriod->toolTip(), "L212");
    EXPECT_TRUE(w->ToolButtonTskWorkPeriod->isChecked());
    const bool tf = w->TFShowProperties, tsk = w->TskShowProperties;
    w->MenuTFProperties->trigger();
    w->MenuTskProperties->trigger();
    EXPECT_EQ(stored("bTFShowProperties"), tf ? "0" : "1");
    EXPECT_EQ(stored("bTskShowProperties"), tsk ? "0" : "1");

    // The custom period: cancelled changes nothing, OK stores the mode and both dates.
    MsgDlg::setDialogResponder([](QDialog *) { return int(QDialog::Rejected); });
    w->MenuTskWorkPeriod0->trigger();
    EXPECT_EQ(stored("bTskTreeWorkPeriodUsed"), "3");
    MsgDlg::setDialogResponder([](QDialog *d) {
        auto *f = static_cast<TSelectWPForm *>(d);
        f->dtpPDB->setDate(QDate(2026, 4, 1));
        f->dtpPDE->setDate(QDate(2026, 3, 1));
        f->SpeedButton1Click();
        return int(QDialog::Accepted);
    });
    w->MenuTskWorkPeriod0->trigger();
    TestEnv::resetDialogs();
    EXPECT_EQ(stored("concat(bTskTreeWorkPeriodUsed,' ',dtTskWorkPeriodBegin,' ',dtTskWorkPeriodEnd)"), "0 2026-04-01 2026-03-01");

    // Another module, then tasks again: every option comes back from the row.
    w->TskTreeShowStatus.fill(9);
    w->TskTreeShowSubfolders = 9;
    w->OpenObjectModule(1);
    w->OpenObjectModule(0);
    EXPECT_EQ(w->TskTreeShowStatus[1], status1 == 1 ? 0 : 1);
    EXPECT_EQ(w->MenuTskStatus1->isChecked(), status1 != 1);
    EXPECT_EQ(w->TskTreeShowStatus[6], 0);
    EXPECT_EQ(w->TskTreeShowSubfolders, sub == 1 ? 0 : 1);
    EXPECT_EQ(w->TskTreeWorkPeriod, 0);
    EXPECT_TRUE(w->MenuTskWorkPeriod0->isChecked());
    EXPECT_EQ(w->TskWorkPeriodBegin.date(), QDate(2026, 4, 1));
    EXPECT_EQ(w->ToolButtonTskWorkPeriod->toolTip(),
              "L215L216 (" + day(2026, 4, 1) + " - " + day(2026, 3, 1) + ")");
    EXPECT_EQ(w->TFShowProperties, !tf);
    EXPECT_EQ(w->TskShowProperties, !tsk);
    EXPECT_EQ(w->DefaultTypeIDs[3], w->StatusHandBeginID);

    // The button itself switches the period off; mode 5 leaves it flat.
    w->ToolButtonTskWorkPeriod->trigger();
    EXPECT_EQ(stored("bTskTreeWorkPeriodUsed"), "5");
    EXPECT_FALSE(w->ToolButtonTskWorkPeriod->isChecked());
    EXPECT_EQ(w->ToolButtonTskWorkPeriod->toolTip(), "L214");

    // A status toggle without a folder writes nothing.
    w->CurrentTFID.clear();
    const QString was = stored("bTskTreeShowStatus0");
    w->MenuTskStatus0->trigger();
    EXPECT_EQ(stored("bTskTreeShowStatus0"), was);
}

namespace {
// A menu's items by name, "-" for a separator, a sub-menu by the menu's own name.
QStringList itemNames(const QMenu *m)
{
    QStringList out;
    for (const QAction *a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                                 : a->menu() && a->objectName().isEmpty() ? a->menu()->objectName() : a->objectName());
    return out;
}
} // namespace

// The list's context menu opens on a right click released without a drag, and on the menu key at the current
// row; the filter buttons' menus hold the items in the order given for them.
TEST_F(ListFillTest, PopUpMenusOpenWhereTheyBelongWithTheirItems)
{
    w->resize(1000, 700);
    w->show();
    w->LoadTskList();
    TTskListView *list = w->ListViewTasks;
    ASSERT_GT(list->topLevelItemCount(), 0);
    list->setCurrentItem(list->topLevelItem(0));
    QMenu *menu = w->PopupMenuListViewTasks;
    ASSERT_TRUE(menu);
    EXPECT_EQ(itemNames(menu),
              QStringList({"tbExpandCollapse", "-", "ToolButtonTskCut", "ToolButtonTskCopy", "ToolButtonTskPasteTaskLevel",
                           "ToolButtonTskPasteTask", "ToolButtonTskPasteFolder", "-", "MenuTaskTimeIntervalSearch", "-",
                           "MenuBreakAndStartTask", "MenuBreakAndContinueTask", "-",
                           w->MenuTskStatusChange->menuAction()->objectName().isEmpty()
                               ? w->MenuTskStatusChange->objectName()
                               : w->MenuTskStatusChange->menuAction()->objectName(),
                           "MenuChangeObjectType", "-", "MenuTskRenumber",
                           w->MenuTskLevelSort->menuAction()->objectName().isEmpty()
                               ? w->MenuTskLevelSort->objectName()
                               : w->MenuTskLevelSort->menuAction()->objectName(),
                           "-", "MenuTskSelectForCard", "-", "MenuDiagrammLinear"}));

    // The right button: pressed, the desktop's menu request, released on the spot.
    QWidget *vp = list->viewport();
    const QPoint at = list->visualItemRect(list->topLevelItem(0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &request);
    EXPECT_FALSE(menu->isVisible()) << "a right-button drag may still start";
    QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(w->ListPopupShown);
    menu->hide();

    // The menu key (and Shift+F10) reach the list itself.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0));
    QApplication::sendEvent(list, &key);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // Just after a column menu the list's menu stays shut.
    w->ColumnPopupActive = true;
    QApplication::sendEvent(list, &key);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(w->ColumnPopupActive);

    // The filter buttons' drop-downs.
    auto buttonMenu = [&](QAction *a) {
        auto *b = qobject_cast<QToolButton *>(w->ToolBarTskFilter->widgetForAction(a));
        return b ? b->menu() : nullptr;
    };
    EXPECT_EQ(buttonMenu(w->ToolButtonTskWorkPeriod), w->PopupMenuTskPeriod);
    EXPECT_EQ(itemNames(w->PopupMenuTskPeriod),
              QStringList({"MenuTskWorkPeriod5", "-", "MenuTskWorkPeriod1", "MenuTskWorkPeriod2", "MenuTskWorkPeriod3",
                           "MenuTskWorkPeriod4", "-", "MenuTskWorkPeriod0"}));
    EXPECT_EQ(buttonMenu(w->ToolButtonTskPerformerFilterSelect), w->PopupMenuPerformerSelect);
    EXPECT_EQ(itemNames(w->PopupMenuPerformerSelect),
              QStringList({"MenuPerformerSelect0", "MenuPerformerSelect1", "MenuPerformerSelect2"}));
}

// In Russian at 1280 pixels every button of the filter bar is in view: the captions give way to the icons
// rather than push the work-period button behind the bar's overflow.
TEST_F(ListFillTest, TheFilterBarKeepsEveryButtonInViewInBothLanguages)
{
    for (int lang : {0, 1}) {
        const QString name = lang == 1 ? "vantrel.eng" : "vantrel.rus";
        QFile::remove(ProgramDir::file(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_BIN_DIR "/") + name, ProgramDir::file(name)));
        w->SystemLangID = lang;
        w->LoadLangFile();
        w->SetLangString();
        w->ApplyModuleTexts();
        w->resize(1280, 860);
        w->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        for (QAction *a : {w->ToolButtonTskTypeFilter, w->MenuTskStatus->menuAction(),
                           w->ToolButtonTskPerformerFilterSelect, w->ToolButtonTskWorkPeriod}) {
            if (!a->isVisible())
                continue;
            QWidget *b = w->ToolBarTskFilter->widgetForAction(a);
            ASSERT_TRUE(b) << name.toStdString();
            EXPECT_TRUE(b->isVisible()) << name.toStdString() << " " << a->objectName().toStdString();
            EXPECT_LE(b->geometry().right(), w->ToolBarTskFilter->width()) << a->objectName().toStdString();
        }
    }
}

// Pictures of a folder of 50 tasks at three levels in both languages for scripts/shots.sh; not a test.
TEST_F(ListFillTest, DISABLED_PicturesOfAFolderInBothLanguages)
{
    const QString dir = qEnvironmentVariable("VANTREL_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VANTREL_SHOT_DIR not set";
    ASSERT_TRUE(db().Exec(sql(u"delete from task_tasks where tfid=%1", {kC})));
    const QDate t = QDate::currentDate();
    const QString statuses[] = {kExec, kExec, kAutoBegin, kExec, kDone, kHandBegin, kExec};
    QStringList rows;
    int n = 0;
    auto add = [&](const QString &path, int level, bool parent) {
        ++n;
        const QString st = statuses[n % 7];
        const QDate pb = t.addDays((n * 5) % 23 - 12), pe = pb.addDays((n * 3) % 17 + (n % 4 == 0 ? -8 : 2));
        const bool noBegin = n % 11 == 0, noEnd = n % 13 == 0;
        rows << sql(u"(0,%1,%2,%3,%4,%5,'20020707221114800004',%6,%7,'','20020707232340300001','',"
                    u"'20020707233414110001','',%8,%9,'08:00:00',%10,%11,%12,1,1,0,0,'20250101000000',%13,%14)",
                    {kC, t.addDays(-20).toString("yyyyMMdd") + QStringLiteral("%1").arg(n, 12, 10, QChar('0')), path,
                     kPathC, kTypeTask, st, QStringLiteral("Task %1 of the plan").arg(n),
                     noBegin ? raw("NULL") : SqlText::Arg(pb.toString("yyyy-MM-dd")),
                     noEnd ? raw("NULL") : SqlText::Arg(pe.toString("yyyy-MM-dd")),
                     raw(n % 3 ? "NULL" : "'17:30:00'"), SqlText::Arg(QString::number(n * 1.5, 'f', 2)),
                     SqlText::Arg(QString::number(n % 9 * 4)), parent ? 1 : 0, level});
    };
    for (int a = 1; a <= 10; ++a) {
        const QString pa = QStringLiteral("%1.").arg(a, 5, 10, QChar('0'));
        add(pa, 1, true);
        for (int b = 1; b <= 2; ++b) {
            const QString pb = pa + QStringLiteral("%1.").arg(b, 5, 10, QChar('0'));
            add(pb, 2, b == 1);
            if (b == 1)
                for (int c = 1; c <= 2; ++c)
                    add(pb + QStringLiteral("%1.").arg(c, 5, 10, QChar('0')), 3, false);
        }
    }
    ASSERT_EQ(n, 50);
    ASSERT_TRUE(db().Exec(
        QStringLiteral("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
        u"tskcomment,tskresultid,tskresult,tsknextactionid,tsknextaction,tskpdateb,tskpdatee,tskptimeb,tskptimee,"
        u"tskpcost,tskpduration,tskpdurunitsid,tskexpanded,tskdeleted,tsklmuid,tsklastmodifyed,tskhaschildren,tsklevel) values ") +
        rows.join(',')));
    // One collapsed parent.
    ASSERT_TRUE(db().Exec(sql(u"update task_tasks set tskexpanded=0 where tfid=%1 and tskpath='00004.'", {kC})));
    for (int lang : {1, 0}) {
        w->SystemLangID = lang;
        w->LoadLangFile();
        w->SetLangString();
        w->ApplyModuleTexts();
        w->resize(1280, 1000);
        w->show();
        w->LoadTskList();
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->topLevelItem(3));
        QApplication::processEvents();
        EXPECT_EQ(w->ListViewTasks->topLevelItemCount(), 46); // 4 rows under the collapsed parent
        const QString file = dir + (lang ? "/list_eng.png" : "/list_rus.png");
        EXPECT_TRUE(w->grab().save(file));
    }
}
