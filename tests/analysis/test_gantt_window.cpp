// The Gantt strip beside the task list as the window drives it: laid out by the list load, row for row with
// the list through a date change in the card, a delete, an expand and a collapse; the goto cycle of double
// clicks and goto items; the hint; the type and period menus.
#include "DatePicker.h"
#include "DateText.h"
#include "GanttStrip.h"
#include "Hintwindow.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ShellFixture.h"
#include "TestEnv.h"
#include "TskListView.h"
#include "../scheduling/TaskRows.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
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
        w = std::make_unique<TFormMain>();
        w->Session = ShellFixture::schemaSession();
        w->LangStrings = TestEnv::numberedTexts();
        w->CurrentObjectGR = 0;
        w->CurrentUID = 0;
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
