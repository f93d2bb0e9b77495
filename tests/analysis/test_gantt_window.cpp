// The Gantt strip beside the task list as the window drives it: laid out by the list load, row for row with
// the list through a date change in the card, a delete, an expand and a collapse; the goto cycle of double
// clicks and goto items; the hint; the type and period menus.
#include "DatePicker.h"
#include "DateText.h"
#include "GanttStrip.h"
#include "Hintwindow.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "Win1251.h"
#include "ShellFixture.h"
#include "TestEnv.h"
#include "TskListView.h"
#include "../scheduling/TaskRows.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QFile>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace TaskRows;

namespace {

const QString kF = "D0000000000000000045";
const QString kPathF = "00001.00002.00001.";

class GanttWindow : public ::testing::Test {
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
        w->GanttDiagrammType = Gantt::gdtPlanFact;
        w->GanttDiagrammPeriod = Gantt::gdpDay;
        w->resize(1400, 900);
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { w.reset(); }

    QString task(const QString &path, const QString &set = QString())
    {
        const QString catalogs = "tsktypeid='20051101000200000001', tskpriorityid='20020707221114800004', "
                                 "tskresultid='20020707232340300001', tsknextactionid='20020707233414110001', "
                                 "tsktfpath='" + kPathF + "', tskstatusid='" + kDone + "'";
        return add(*w->Session, kF, path, set.isEmpty() ? catalogs : catalogs + ", " + set);
    }
    void load()
    {
        w->LoadTskList();
        QCoreApplication::processEvents();
    }
    // Makes the row of the object current as a click does: the card loads and the strip follows.
    void select(const QString &id)
    {
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(id));
        ASSERT_EQ(w->CurrentTskID, id);
        QCoreApplication::processEvents();
    }
    TGanttModel *strip() { return w->lvGantt->ganttModel(); }
    // The images of strip row r, "." for none.
    QString images(int r)
    {
        QStringList out;
        for (int c = 1; c <= strip()->periodCount(); ++c) {
            const QVariant v = strip()->index(r, c).data(GanttRoles::ImageRole);
            out << (v.isValid() ? QString::number(v.toInt()) : QStringLiteral("."));
        }
        return out.join(' ');
    }
    int rowOf(const QString &id) { return w->ListViewTasks->indexOfTopLevelItem(w->ListViewTasks->itemOfId(id)); }
    int scrolled() { return w->lvGantt->horizontalScrollBar()->value(); }
    void doubleClickStrip(int row)
    {
        QWidget *vp = w->lvGantt->viewport();
        const QPoint at(10, w->lvGantt->rowViewportPosition(row) + 2);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, vp->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        }
    }
    QAction *item(const char *name) { return w->findChild<QAction *>(QLatin1String(name)); }
    std::unique_ptr<TFormMain> w;
};

QString shownDay(const QDate &d) { return DateToDisplayText(TDateTime::fromDate(d)); }

} // namespace

TEST_F(GanttWindow, ListLoadLaysOutTheStripRowForRow)
{
    const QString a = task("00001.", "tskpdateb='2026-03-10', tskpdatee='2026-03-12'");
    const QString b = task("00002.", "tskfdateb='2026-03-11', tskfdatee='2026-03-11'");
    task("00003.");
    load();
    // The shown dates a day wider on each side: 9 to 13 March.
    ASSERT_EQ(strip()->rowCount(), 3);
    EXPECT_EQ(strip()->periodCount(), 5);
    EXPECT_EQ(w->GanttPeriodCount, 5);
    EXPECT_EQ(strip()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), shownDay({2026, 3, 9}));
    EXPECT_EQ(strip()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), shownDay({2026, 3, 13}));
    EXPECT_EQ(images(0), ". 9 14 19 .");
    EXPECT_EQ(images(1), ". . 0 . .");
    EXPECT_EQ(images(2), ". . . . .");
    EXPECT_EQ(strip()->index(0, strip()->gotoColumn()).data().toString(), "1 3 1 3");
    EXPECT_EQ(strip()->index(1, strip()->gotoColumn()).data().toString(), "2 2 2 2");
    EXPECT_FALSE(strip()->index(2, strip()->gotoColumn()).data().isValid());
    EXPECT_TRUE(w->lvGantt->isColumnHidden(0) && w->lvGantt->isColumnHidden(strip()->gotoColumn()));
    EXPECT_GT(w->lvGantt->width(), 0);
    // Both views scroll as one.
    EXPECT_EQ(w->lvGantt->verticalHeader()->defaultSectionSize(),
              w->ListViewTasks->visualItemRect(w->ListViewTasks->topLevelItem(0)).height());

    // The hint: the period under the mouse, then the row's name, status, result and dates.
    QString tip;
    w->lvGanttInfoTip(-1, tip);
    EXPECT_EQ(tip, "-");
    w->lvGanttInfoTip(0, tip);
    const TTskListItem *row = w->ListViewTasks->topLevelItem(0);
    EXPECT_TRUE(tip.startsWith("L344: " + row->text(0) + "\r\nL346: ")) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith("L39: " + row->text(6) + "\r\nL40: " + row->text(7) + "\r\nL41: -\r\nL42: -\r\n"));
    const QPoint at(2 * 72 + 5, w->lvGantt->rowViewportPosition(0) + 2);
    QHelpEvent help(QEvent::ToolTip, at, w->lvGantt->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w->lvGantt->viewport(), &help);
    ASSERT_TRUE(w->ListHintWindow);
    EXPECT_TRUE(w->ListHintWindow->hintText().startsWith(shownDay({2026, 3, 11}) + " - L344: "));

    // A stored period of 7 gives months; the period menu lays the columns out again.
    w->GanttDiagrammPeriod = 7;
    w->GanttRebuildColumns = true;
    load();
    EXPECT_EQ(w->GanttDiagrammPeriod, Gantt::gdpMonth);
    EXPECT_EQ(strip()->layout().captions, QStringList({"Mar 2026"}));
    item("pmDiagrammLinearPeriod3")->trigger();
    EXPECT_EQ(w->GanttDiagrammPeriod, Gantt::gdpYear);
    EXPECT_TRUE(item("pmMenuDiagrammLinearPeriod3")->isChecked());
    EXPECT_EQ(strip()->layout().captions, QStringList({"2026"}));
    EXPECT_EQ(images(rowOf(a)), "4");
    // Type "Plan": the fact-only row has no positions; "None" leaves the strip without rows and hides it.
    item("MenuDiagrammLinear1")->trigger();
    EXPECT_EQ(w->GanttDiagrammType, Gantt::gdtPlan);
    EXPECT_TRUE(item("pmDiagrammLinear1")->isChecked());
    EXPECT_EQ(images(rowOf(b)), ".");
    item("pmDiagrammLinear0")->trigger();
    EXPECT_EQ(strip()->rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->Splitter1->sizes().value(1), 0);
}

TEST_F(GanttWindow, StripFollowsDateChangeDeleteExpandAndCollapse)
{
    const QString a = task("00001.", "tskpdateb='2026-03-10', tskpdatee='2026-03-12'");
    const QString b = task("00002.", "tskfdateb='2026-03-11', tskfdatee='2026-03-11', tskhaschildren=1");
    const QString c = task("00002.00001.", "tskpdateb='2026-03-11', tskpdatee='2026-03-12'");
    task("00003.");
    load();
    ASSERT_EQ(strip()->rowCount(), 3); // the child under its collapsed parent is not listed

    // A fact end typed in the card: the fact bar borrows the plan begin, without a start cap.
    select(a);
    EXPECT_EQ(w->lvGantt->currentRow(), 0);
    w->dtpFDE->setDate(QDate(2026, 3, 12));
    EXPECT_EQ(get(*w->Session, a, "tskfdatee"), "2026-03-12");
    EXPECT_EQ(images(0), ". 12 17 23 .");
    // Cleared again by its button.
    w->SpeedButtonClearTskFDateE->click();
    EXPECT_EQ(images(0), ". 9 14 19 .");

    // The deleted object's row leaves the strip with the list's; the rows below move up.
    select(a);
    w->ToolButtonTskDelTask->setEnabled(true);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->ToolButtonTskDelTask->trigger();
    ASSERT_EQ(w->ListViewTasks->topLevelItemCount(), 2);
    ASSERT_EQ(strip()->rowCount(), 2);
    EXPECT_EQ(images(0), ". . 0 . .");
    EXPECT_EQ(images(1), ". . . . .");

    // Expanding the parent shows its child's row at the second level; collapsing takes it away again.
    select(b);
    const QPoint at = w->ListViewTasks->visualItemRect(w->ListViewTasks->itemOfId(b)).center();
    w->ListMouseX = at.x();
    w->ListMouseY = at.y();
    w->ListViewTasksDblClick();
    ASSERT_EQ(w->ListViewTasks->topLevelItemCount(), 3);
    ASSERT_EQ(strip()->rowCount(), 3);
    EXPECT_EQ(rowOf(c), 1);
    // The range is now 10 to 13 March (the deleted row is gone; the child's plan is the 11th and 12th).
    EXPECT_EQ(images(1), ". 33 43 .");
    EXPECT_EQ(images(0), ". 0 . .");
    w->ListViewTasksDblClick();
    EXPECT_EQ(w->ListViewTasks->topLevelItemCount(), 2);
    EXPECT_EQ(strip()->rowCount(), 2);
    EXPECT_EQ(images(0), ". 0 .");
    EXPECT_EQ(images(1), ". . .");

    // A row added to the list gets its strip row below.
    w->ListViewTasks->addTopLevelItem({"added"});
    EXPECT_EQ(strip()->rowCount(), 3);
    EXPECT_EQ(images(2), ". . .");
}

TEST_F(GanttWindow, GotoCycle)
{
    const QString a = task("00001.", "tskpdateb='2026-01-10', tskpdatee='2026-06-30', "
                                     "tskfdateb='2026-02-01', tskfdatee='2026-05-01'");
    const QString b = task("00002.", "tskpdateb='2026-01-20', tskpdatee='2026-10-31'");
    task("00003.", "tskpdateb='2026-01-10', tskpdatee='2026-12-31'");
    load();
    // From 9 January: the plan begin is period 1, the plan end 172, the fact begin 23, the fact end 112.
    ASSERT_EQ(strip()->index(0, strip()->gotoColumn()).data().toString(), "1 172 23 112");
    w->lvGantt->horizontalScrollBar()->setValue(3000);
    select(a);
    EXPECT_EQ(scrolled(), 0); // the card shows the plan begin as the second column
    const int visible = w->lvGantt->width() / 72;
    ASSERT_GT(visible, 2);
    const int k = 72;
    QList<int> steps;
    for (int i = 0; i < 5; ++i) {
        doubleClickStrip(0);
        steps << scrolled();
    }
    EXPECT_EQ(steps, QList<int>({(172 - visible + 2) * k, 22 * k, (112 - visible + 2) * k, 0, (172 - visible + 2) * k}));
    // The goto items choose their step.
    item("pmDiagrammLinearGoto2")->trigger();
    EXPECT_EQ(scrolled(), 22 * k);
    item("pmMenuDiagrammLinearGoto3")->trigger();
    EXPECT_EQ(scrolled(), (112 - visible + 2) * k);
    EXPECT_TRUE(w->findChild<QMenu *>("pmDiagrammLinearGoto")->menuAction()->isEnabled());
    // Another row starts the cycle again at the plan end.
    select(b);
    EXPECT_EQ(w->lvGantt->currentRow(), 1);
    EXPECT_EQ(scrolled(), 10 * k);
    doubleClickStrip(1);
    EXPECT_EQ(scrolled(), (295 - visible + 2) * k);
    // A click on a strip row selects the list's row.
    w->lvGantt->selectRow(0);
    EXPECT_EQ(w->CurrentTskID, a);
    // Outside the tasks' type the goto does nothing.
    w->GanttDiagrammType = Gantt::gdtNone;
    const int now = scrolled();
    doubleClickStrip(0);
    EXPECT_EQ(scrolled(), now);
}

TEST_F(GanttWindow, ARangeFromTheYear1900IsCutAndTheStripSaysSo)
{
    task("00001.", "tskpdateb='1900-01-01', tskpdatee='2026-03-12'");
    task("00002.", "tskpdateb='2026-03-01', tskpdatee='2026-03-02'");
    load();
    EXPECT_EQ(w->GanttPeriodCount, Gantt::kMaxPeriods);
    EXPECT_EQ(strip()->columnCount(), Gantt::kMaxPeriods + 2);
    QLabel *note = w->findChild<QLabel *>("lblGanttCapped");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), "L2515");
    // The first row runs past the last column without an end cap; the second lies after it.
    EXPECT_EQ(strip()->index(0, Gantt::kMaxPeriods).data(GanttRoles::ImageRole).toInt(), 14);
    EXPECT_EQ(strip()->index(1, strip()->gotoColumn()).data().toString(), "");
    // A shorter range takes the note away.
    w->ExecSQL("update task_tasks set tskpdateb='2026-03-01' where tskpath='00001.'");
    load();
    EXPECT_TRUE(note->isHidden());
}

TEST_F(GanttWindow, ResizingThePanelHalvesAListThatFillsItAndKeepsANarrowerOne)
{
    task("00001.", "tskpdateb='2026-03-10', tskpdatee='2026-03-12'");
    load();
    QSplitter *s = w->Splitter1;
    auto room = [&] { return w->PanelTaskView->contentsRect().width() - s->handleWidth(); };
    auto settle = [&](int width) {
        w->resize(width, 900);
        QCoreApplication::processEvents();
    };
    // The list dragged over the whole panel: the next resize gives the strip half.
    s->setSizes({room(), 0});
    QCoreApplication::processEvents();
    settle(1350);
    EXPECT_EQ(s->sizes().value(0), room() / 2);
    EXPECT_EQ(s->sizes().value(0) + s->sizes().value(1), room());
    // A narrower list keeps its width; the strip takes what the resize gives or takes.
    s->setSizes({300, room() - 300});
    QCoreApplication::processEvents();
    settle(1500);
    EXPECT_EQ(s->sizes().value(0), 300);
    settle(1200);
    EXPECT_EQ(s->sizes().value(0), 300);
    EXPECT_EQ(s->sizes().value(0) + s->sizes().value(1), room());
    // Without the strip, and in another object group, the list takes the whole width.
    item("pmDiagrammLinear0")->trigger();
    settle(1400);
    EXPECT_EQ(s->sizes(), QList<int>({room(), 0}));
    w->GanttDiagrammType = Gantt::gdtPlanFact;
    w->CurrentObjectGR = 1;
    settle(1300);
    EXPECT_EQ(s->sizes(), QList<int>({room(), 0}));
}

namespace {

// The strip as a user sees it: the captions of the period columns shown, in order, and for a row the captions
// of the shown columns that carry a bar.
QStringList shownPeriods(TGanttView *v)
{
    QStringList out;
    const QHeaderView *h = v->horizontalHeader();
    for (int c = 1; c < h->count(); ++c)
        if (!h->isSectionHidden(c) && h->sectionSize(c) > 0)
            out << v->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

QStringList barPeriods(TGanttView *v, int row)
{
    QStringList out;
    const QHeaderView *h = v->horizontalHeader();
    for (int c = 1; c < h->count(); ++c)
        if (!h->isSectionHidden(c) && h->sectionSize(c) > 0 &&
            v->model()->index(row, c).data(GanttRoles::ImageRole).isValid())
            out << v->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

struct PeriodCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> plans; // plan begin and end of each task
    int period;
    QStringList columns;
    std::vector<QStringList> bars; // per task
};

} // namespace

// One window through every case in turn, the period chosen from the menu as a user does: each layout shows all
// its periods and every task's bar, whatever the layouts before it were.
TEST_F(GanttWindow, EveryPeriodOfTheRangeShowsWithItsBarsAfterAnyLayoutBefore)
{
    const std::vector<PeriodCase> cases = {
        {"two months by month", {{"2026-12-17", "2026-12-18"}, {"2026-12-28", "2027-01-05"}}, Gantt::gdpMonth,
         {"Dec 2026", "Jan 2027"}, {{"Dec 2026"}, {"Dec 2026", "Jan 2027"}}},
        {"two months by week", {{"2026-12-17", "2026-12-18"}, {"2026-12-28", "2027-01-05"}}, Gantt::gdpWeek,
         {"14.12-20.12", "21.12-27.12", "28.12-03.01", "04.01-10.01"},
         {{"14.12-20.12"}, {"28.12-03.01", "04.01-10.01"}}},
        {"two months by day", {{"2026-12-17", "2026-12-18"}, {"2026-12-20", "2026-12-21"}}, Gantt::gdpDay,
         {"16/12/2026", "17/12/2026", "18/12/2026", "19/12/2026", "20/12/2026", "21/12/2026", "22/12/2026"},
         {{"17/12/2026", "18/12/2026"}, {"20/12/2026", "21/12/2026"}}},
        {"two years by year", {{"2026-12-17", "2026-12-18"}, {"2026-12-28", "2027-01-05"}}, Gantt::gdpYear,
         {"2026", "2027"}, {{"2026"}, {"2026", "2027"}}},
        {"inside one month", {{"2026-03-10", "2026-03-12"}}, Gantt::gdpMonth, {"Mar 2026"}, {{"Mar 2026"}}},
        {"inside one week", {{"2026-03-10", "2026-03-11"}}, Gantt::gdpWeek, {"09.03-15.03"}, {{"09.03-15.03"}}},
        {"inside one year", {{"2026-03-10", "2026-03-11"}}, Gantt::gdpYear, {"2026"}, {{"2026"}}},
        {"back to months", {{"2026-12-17", "2026-12-18"}, {"2026-12-28", "2027-01-05"}}, Gantt::gdpMonth,
         {"Dec 2026", "Jan 2027"}, {{"Dec 2026"}, {"Dec 2026", "Jan 2027"}}},
        {"a longer range by day", {{"2026-12-17", "2026-12-18"}, {"2026-12-21", "2026-12-22"}}, Gantt::gdpDay,
         {"16/12/2026", "17/12/2026", "18/12/2026", "19/12/2026", "20/12/2026", "21/12/2026", "22/12/2026",
          "23/12/2026"},
         {{"17/12/2026", "18/12/2026"}, {"21/12/2026", "22/12/2026"}}},
    };
    const char *periodItems[4] = {"pmDiagrammLinearPeriod0", "pmDiagrammLinearPeriod1", "pmDiagrammLinearPeriod2",
                                  "pmDiagrammLinearPeriod3"};
    for (const PeriodCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(w->Session->Exec("delete from task_tasks"));
        std::vector<QString> ids;
        for (size_t k = 0; k < c.plans.size(); ++k)
            ids.push_back(task(QString("%1.").arg(k + 1, 5, 10, QChar('0')),
                               QString("tskpdateb='%1', tskpdatee='%2'").arg(c.plans[k].first, c.plans[k].second)));
        item(periodItems[c.period])->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownPeriods(w->lvGantt), c.columns);
        for (size_t k = 0; k < ids.size(); ++k)
            EXPECT_EQ(barPeriods(w->lvGantt, rowOf(ids[k])), c.bars[k]) << k;
    }
}

// The period captions show whole in the header in every locale the program meets.
TEST_F(GanttWindow, PeriodCaptionsFitTheirColumns)
{
    task("00001.", "tskpdateb='2026-09-17', tskpdatee='2026-12-28'");
    for (const QLocale &l : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom),
                             QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Russian, QLocale::Russia)}) {
        LocaleProvider::setLocale(l);
        for (int period : {Gantt::gdpDay, Gantt::gdpWeek, Gantt::gdpMonth, Gantt::gdpYear}) {
            SCOPED_TRACE((l.name() + QString(" period %1").arg(period)).toStdString());
            w->GanttDiagrammPeriod = period;
            w->GanttRebuildColumns = true;
            load();
            const QHeaderView *h = w->lvGantt->horizontalHeader();
            const QStringList shown = shownPeriods(w->lvGantt);
            ASSERT_FALSE(shown.isEmpty());
            int widest = 0;
            for (const QString &caption : shown)
                widest = std::max(widest, w->lvGantt->captionWidth(caption, h->font()));
            EXPECT_LE(widest, w->GanttColumnWidth) << shown.first().toStdString();
            // Captions that fit keep the strip's own font.
            if (period == Gantt::gdpYear) {
                EXPECT_EQ(h->font().pointSizeF(), w->lvGantt->font().pointSizeF());
            }
        }
    }
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

// The real start with the strip switched on by the settings of the run before: the list keeps half of its
// panel beside the strip, with its column headers over the empty list.
TEST(GanttStart, ListKeepsHalfItsPanelWhenTheProgramStartsWithTheStrip)
{
    TestEnv::resetBoxes();
    const QString ini = ProgramDir::file("vantrel.ini");
    QStringList before;
    const bool had = Win1251::readLines(ini, before);
    QStringList lines = before;
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &l) { return l.startsWith("GanttDiagrammType="); }),
                lines.end());
    lines << "GanttDiagrammType=3";
    ASSERT_TRUE(Win1251::writeLines(ini, lines));
    {
        TFormMain w;
        w.FormCreate();
        w.ShowToolTipsOnStart = 0;
        w.ShowAtStart();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(w.GanttDiagrammType, Gantt::gdtPlanFact);
        ASSERT_EQ(w.CurrentObjectGR, 0);
        const int room = w.PanelTaskView->contentsRect().width() - w.Splitter1->handleWidth();
        ASSERT_GT(room, 400);
        EXPECT_EQ(w.Splitter1->sizes().value(0), room / 2);
        EXPECT_EQ(w.ListViewTasks->width(), room / 2);
        QHeaderView *h = w.ListViewTasks->header();
        EXPECT_TRUE(h->isVisible());
        EXPECT_GT(h->height(), 0);
        // The name column's caption is on the header.
        EXPECT_FALSE(w.ListViewTasks->headerItem()->text(0).isEmpty());
        EXPECT_GT(h->sectionSize(0), 0);
    }
    if (had)
        Win1251::writeLines(ini, before);
    else
        QFile::remove(ini);
}
