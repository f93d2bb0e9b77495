// The linear-diagram commands and windows as the program drives them: the reports menu's items, the report
// with the strip forced and restored, the links of every row, the view window's pages and buttons, the
// settings dialog's files, printing to a PDF file and saving pictures; the chart report of a definition file.
#include "ChartForm.h"
#include "DiagrammSetupForm.h"
#include "GanttStrip.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "ReportViewForm.h"
#include "ShellFixture.h"
#include "StatementLimit.h"
#include "TestEnv.h"
#include "TskListView.h"
#include "Win1251.h"
#include "../scheduling/TaskRows.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TaskRows;

namespace {

// The dialogs' answer: one responder stays installed and calls the answer of the moment, so a test may change
// the answer from inside an answered dialog.
std::function<int(QDialog *)> g_answer;
void setAnswer(std::function<int(QDialog *)> f) { g_answer = std::move(f); }
void installAnswer()
{
    g_answer = nullptr;
    MsgDlg::setDialogResponder([](QDialog *d) {
        const auto f = g_answer;
        return f ? f(d) : int(QDialog::Rejected);
    });
}

const QString kF = "D0000000000000000046";
const QString kPathF = "00001.00002.00001.";
const QString kUnits = "D0000000000000000047";

class LinearDiagramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        for (const char *f : {"gvd.val", "gvd_par.val"})
            QFile::remove(ProgramDir::file(QLatin1String(f)));
        w = MainWindowFixture::make(ShellFixture::schemaSession());
        w->StatusExecutionID = kExecution;
        w->StatusDoneID = kDone;
        w->StatusRemittedID = kPostponed;
        w->StatusCancelledID = kCancelled;
        ShellFixture::addFolder(*w->Session, 0, kF, kPathF);
        ShellFixture::addFolder(*w->Session, 3, kUnits, "00001.00003.00001.");
        w->LoadModuleTypeLists();
        w->CurrentTFID = kF;
        w->CurrentTFPath = kPathF;
        w->GanttDiagrammType = Gantt::gdtNone;
        w->GanttDiagrammPeriod = Gantt::gdpDay;
        w->resize(1400, 900);
        w->show();
        QCoreApplication::processEvents();
        installAnswer();
    }
    void TearDown() override
    {
        w.reset();
        TestEnv::resetDialogs();
    }
    QString task(const QString &path, const QString &name, const QString &set = QString())
    {
        const QString catalogs = "tsktypeid='20051101000200000001', tskpriorityid='20020707221114800004', "
                                 "tskresultid='20020707232340300001', tsknextactionid='20020707233414110001', "
                                 "tsktfpath='" + kPathF + "', tskstatusid='" + kDone + "'";
        return add(*w->Session, kF, path, set.isEmpty() ? catalogs : catalogs + ", " + set, name);
    }
    // Three top-level tasks, the second with two sub-tasks; the first links to an org unit and a task.
    void fixture()
    {
        a = task("00001.", "Alpha", "tskpdateb='2026-03-10', tskpdatee='2026-03-12'");
        b = task("00002.", "Beta", "tskhaschildren=1, tskexpanded=1, tskpdateb='2026-03-11', tskpdatee='2026-03-14'");
        task("00002.00001.", "Beta one");
        task("00002.00002.", "Beta two");
        c = task("00003.", "Gamma");
        ASSERT_TRUE(w->Session->Exec(
            "insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskdeleted,tsktypeid,"
            "tsklastmodifyed) values (3,'" + kUnits + "','U0000000000000000001','00001.','00001.00003.00001.','Sales',1,0,"
            "'20051101030200000001','20050101000000'),(3,'" + kUnits + "','U0000000000000000002','00002.',"
            "'00001.00003.00001.','Gone',1,1,'20051101030200000001','20050101000000')"));
        ASSERT_TRUE(w->Session->Exec(
            "insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values (0,'" + kF + "','" + a +
            "',3,'" + kUnits + "','U0000000000000000001',0),(0,'" + kF + "','" + a + "',3,'" + kUnits +
            "','U0000000000000000002',0)"));
        link(*w->Session, kF, a, kF, c);
        w->LoadTskList();
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(a));
        QCoreApplication::processEvents();
    }
    QAction *item(const char *name) { return w->findChild<QAction *>(QLatin1String(name)); }
    TReportViewForm &view() { return w->ReportView(); }
    // Runs a report command; the view window is answered by `inside` and closed with its close button.
    void runReport(const char *command, const std::function<void(TReportViewForm &)> &inside)
    {
        bool shown = false;
        setAnswer([&](QDialog *d) {
            if (auto *v = qobject_cast<TReportViewForm *>(d)) {
                shown = true;
                inside(*v);
                v->ToolButton1->trigger();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(item(command)->isEnabled()) << command;
        item(command)->trigger();
        setAnswer(nullptr);
        EXPECT_TRUE(shown) << command;
    }
    std::unique_ptr<TFormMain> w;
    QString a, b, c;
};

QString pageCaption(TReportViewForm &v) { return v.StatusBar->currentMessage(); }

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    return int(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "));
}

void printToPdf(const QString &pdf)
{
    setAnswer([pdf](QDialog *d) {
        auto *p = qobject_cast<QPrintDialog *>(d);
        if (!p)
            return int(QDialog::Rejected);
        p->printer()->setOutputFormat(QPrinter::PdfFormat);
        p->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
}

} // namespace

TEST_F(LinearDiagramWindow, MenuItemsFollowTheListAndTheStrip)
{
    QMenu *menu = w->MenuGanttDiagrammReports;
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 4);
    w->SetLangString();
    EXPECT_EQ(menu->actions()[0]->text(), "L2550");
    EXPECT_EQ(menu->actions()[3]->text(), "L2509");
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(item(QString("MenuGanttDiagrammReport%1").arg(k).toLatin1().constData())->isEnabled());
    fixture();
    // A list with rows: plan, fact and both; "as is" waits for a strip row.
    EXPECT_TRUE(item("MenuGanttDiagrammReport1")->isEnabled());
    EXPECT_TRUE(item("MenuGanttDiagrammReport3")->isEnabled());
    EXPECT_FALSE(item("MenuGanttDiagrammReport0")->isEnabled());
}

TEST_F(LinearDiagramWindow, PlanReportForcesTheStripAndFillsTheLinks)
{
    w->GanttDiagrammPeriod = Gantt::gdpMonth;
    fixture();
    const int paused = w->TimerPauseDepth;
    runReport("MenuGanttDiagrammReport1", [&](TReportViewForm &v) {
        // The strip shows plan bars while the window is open; the pages came from it.
        EXPECT_EQ(w->GanttDiagrammType, Gantt::gdtPlan);
        EXPECT_GT(w->GanttPeriodCount, 0);
        ASSERT_TRUE(v.Table());
        EXPECT_EQ(v.Table()->rowCount(), 5);
        EXPECT_EQ(v.Table()->width(), v.Table()->tableWidth() + w->GanttPeriodCount * 73 + 3);
        EXPECT_EQ(v.PageCount, 1);
        EXPECT_EQ(pageCaption(v), "L2587"); // numbered texts hold no %1
        EXPECT_FALSE(v.tbFirstPage->isEnabled() || v.tbPrevPage->isEnabled() || v.tbNextPage->isEnabled() ||
                     v.tbLastPage->isEnabled());
        EXPECT_EQ(v.ImageEnView->picture().size(), v.PageImage(0).size());
        EXPECT_EQ(v.ImageEnView->zoom(), 100);
    });
    EXPECT_EQ(w->GanttDiagrammType, Gantt::gdtNone);
    EXPECT_EQ(w->TimerPauseDepth, paused);
    // Performers and predecessors of every row; a deleted org unit left out; "-" where there is none.
    TTskListItem *first = w->ListViewTasks->itemOfId(a);
    ASSERT_TRUE(first);
    // The restoring reload rebuilt the list; the links are written again at the next report.
    w->FillGanttReportLinks();
    EXPECT_EQ(first->text(20), "Sales");
    EXPECT_EQ(first->text(21), "3. Gamma");
    EXPECT_EQ(w->ListViewTasks->itemOfId(c)->text(20), "-");
    EXPECT_EQ(w->ListViewTasks->itemOfId(c)->text(21), "-");
    // Nothing is left beside the program.
    EXPECT_TRUE(QDir(ProgramDir::path()).entryList({"pv*.bmp", "tartan.bmp"}).isEmpty());
}

TEST_F(LinearDiagramWindow, PagesNavigateZoomAndPrint)
{
    for (int i = 1; i <= 150; ++i)
        task(QString("%1.").arg(i, 5, 10, QChar('0')), QString("Task %1").arg(i));
    w->LoadTskList();
    QCoreApplication::processEvents();
    runReport("MenuGanttDiagrammReport3", [&](TReportViewForm &v) {
        ASSERT_GE(v.PageCount, 3);
        const int n = v.PageCount;
        EXPECT_FALSE(v.tbFirstPage->isEnabled());
        EXPECT_FALSE(v.tbPrevPage->isEnabled());
        EXPECT_TRUE(v.tbNextPage->isEnabled());
        EXPECT_TRUE(v.tbLastPage->isEnabled());
        v.tbLastPage->trigger();
        EXPECT_EQ(v.CurrentPage, n - 1);
        EXPECT_FALSE(v.tbNextPage->isEnabled() || v.tbLastPage->isEnabled());
        EXPECT_TRUE(v.tbFirstPage->isEnabled() && v.tbPrevPage->isEnabled());
        v.tbPrevPage->trigger();
        EXPECT_EQ(v.CurrentPage, n - 2);
        EXPECT_TRUE(v.tbFirstPage->isEnabled() && v.tbPrevPage->isEnabled() && v.tbNextPage->isEnabled() &&
                    v.tbLastPage->isEnabled());
        v.tbNextPage->trigger();
        v.tbNextPage->trigger(); // past the last: nothing
        EXPECT_EQ(v.CurrentPage, n - 1);
        v.tbFirstPage->trigger();
        EXPECT_EQ(v.CurrentPage, 0);
        v.tbPrevPage->trigger();
        EXPECT_EQ(v.CurrentPage, 0);
        // Zoom in twice from 100 % gives 400 %, out once 200 %.
        v.tbZoomPagePlus->trigger();
        v.tbZoomPagePlus->trigger();
        EXPECT_EQ(v.ImageEnView->zoom(), 400);
        v.tbZoomPageMinus->trigger();
        EXPECT_EQ(v.ImageEnView->zoom(), 200);
        v.tbZoomPage100->trigger();
        EXPECT_EQ(v.ImageEnView->zoom(), 100);
        v.tbFitPage->trigger();
        EXPECT_LT(v.ImageEnView->zoom(), 100);

        // Printing: a cancelled dialog prints nothing; a PDF gets every page; the shown page stays.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("diagram.pdf");
        v.tbNextPage->trigger();
        setAnswer([](QDialog *) { return int(QDialog::Rejected); });
        v.tbPrintPage->trigger();
        EXPECT_FALSE(QFile::exists(pdf));
        printToPdf(pdf);
        v.tbPrintPage->trigger();
        EXPECT_EQ(pdfPages(pdf), n);
        EXPECT_EQ(v.CurrentPage, 1);
        EXPECT_TRUE(v.tbFirstPage->isEnabled() && v.tbNextPage->isEnabled());
        // On one sheet: one printed page.
        v.Settings.ReportScaling = 0;
        QFile::remove(pdf);
        v.tbPrintPage->trigger();
        EXPECT_EQ(pdfPages(pdf), 1);
        // The preview on one sheet: one page, no navigation.
        setAnswer([](QDialog *) { return int(QDialog::Rejected); });
        v.RenderPages(0);
        EXPECT_EQ(v.PageCount, 1);
        EXPECT_FALSE(v.tbNextPage->isEnabled());
        // Margins that leave no print area: refused with a message, the page loop never runs.
        w->PrintMarginLeft = 200;
        TestEnv::boxes().shown.clear();
        EXPECT_FALSE(v.RenderPages(0));
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
        EXPECT_EQ(TestEnv::boxes().shown[0].text, "L2589");
        w->PrintMarginLeft = 25;
        // Saving as a picture: plan with the JPEG filter becomes plan.jpg, a JPEG picture of the whole report.
        const QString plan = dir.filePath("plan");
        setAnswer([plan](QDialog *d) {
            auto *f = qobject_cast<QFileDialog *>(d);
            if (!f)
                return int(QDialog::Rejected);
            f->selectNameFilter(f->nameFilters().value(1));
            f->selectFile(plan);
            return int(QDialog::Accepted);
        });
        v.tbSaveToImage->trigger();
        QImageReader r(plan + ".jpg");
        EXPECT_EQ(r.format(), "jpeg");
        EXPECT_EQ(r.size(), QSize(v.Table()->width(), v.Table()->height()));
        EXPECT_FALSE(v.SaveImagePending);
        setAnswer([](QDialog *) { return int(QDialog::Rejected); });
    });
}

TEST_F(LinearDiagramWindow, SettingsDialogWritesItsFiles)
{
    fixture();
    TDiagrammSetupForm &d = w->DiagrammSetup();
    // No files: whole list, no scaling, widths from the texts, every column not shown.
    d.LoadSettings();
    EXPECT_EQ(d.itemIndex(d.RadioGroup5), 0);
    EXPECT_EQ(d.itemIndex(d.RadioGroup1), 1);
    EXPECT_EQ(d.itemIndex(d.RadioGroup2), 1);
    EXPECT_FALSE(d.RadioGroup3->isVisibleTo(&d));
    ASSERT_EQ(d.ValueListEditor->rowCount(), 15);
    for (const auto &r : d.rows())
        EXPECT_EQ(r.value, LinearDiagram::notShown());
    // Cancel after changes: nothing written, the settings unchanged.
    d.setItemIndex(d.RadioGroup5, 1);
    d.choose(2, 1);
    d.Button2->click();
    EXPECT_FALSE(QFile::exists(ProgramDir::file("gvd.val")));
    EXPECT_EQ(view().Settings.ReportScope, 0);
    // OK: both files; "Icon" for the status column is format 1 of column 2.
    d.setItemIndex(d.RadioGroup1, 0);
    d.Button1->click();
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(ProgramDir::file("gvd_par.val"), lines));
    EXPECT_EQ(lines, QStringList({"1", "0", "1", "1"}));
    ASSERT_TRUE(Win1251::readLines(ProgramDir::file("gvd.val"), lines));
    EXPECT_EQ(lines.value(1), QStringLiteral("Статус=Иконка"));
    EXPECT_EQ(view().Settings.ReportColumns[2].Format, 1);
    EXPECT_EQ(view().Settings.ReportScope, 1);
    // A stored value the pick list does not hold shows as it stands and is not drawn.
    ASSERT_TRUE(Win1251::writeLines(ProgramDir::file("gvd.val"), {QStringLiteral("Исполнители=В строку")}));
    d.LoadSettings();
    EXPECT_EQ(view().Settings.ReportColumns[14].Format, -1);
    EXPECT_EQ(d.rows()[13].value, QStringLiteral("В строку"));
    EXPECT_EQ(view().Settings.ReportColumns[2].Format, 0);
    // The report takes the current task with its sub-tasks.
    w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(b));
    runReport("MenuGanttDiagrammReport2", [&](TReportViewForm &v) {
        ASSERT_TRUE(v.Table());
        EXPECT_EQ(v.Table()->rowCount(), 3);
        // The settings dialog from the window renders again after OK.
        setAnswer([](QDialog *dlg) {
            auto *s = qobject_cast<TDiagrammSetupForm *>(dlg);
            if (!s)
                return int(QDialog::Rejected);
            s->setItemIndex(s->RadioGroup5, 0);
            s->Button1Click();
            return int(QDialog::Accepted);
        });
        v.tbSetupDiagram->trigger();
        EXPECT_EQ(v.Table()->rowCount(), 5);
        setAnswer([](QDialog *) { return int(QDialog::Rejected); });
    });
}

TEST_F(LinearDiagramWindow, ChartReportDrawsPrintsAndSaves)
{
    fixture();
    QDir().mkpath(ProgramDir::file("reports0"));
    const QString pie = ProgramDir::file("reports0/pie.addf");
    ASSERT_TRUE(Win1251::writeLines(pie, {"0|1||Share%br%%FolderName%|0.0|0|select 30, 'A' union all",
                                          "select 10, 'B'"}));
    const QString bad = ProgramDir::file("reports0/bad.addf");
    ASSERT_TRUE(Win1251::writeLines(bad, {"9|1||x||0|select 1"}));
    const QString failing = ProgramDir::file("reports0/failing.addf");
    ASSERT_TRUE(Win1251::writeLines(failing, {"1|1||x||0|select nothing from nowhere"}));
    const QString slow = ProgramDir::file("reports0/slow.addf");
    ASSERT_TRUE(Win1251::writeLines(slow, {"1|1||x||0|select sleep(5), 'a'"}));
    const QString users = ProgramDir::file("reports0/users.addf");
    ASSERT_TRUE(Win1251::writeLines(users, {"1|1||x||0|select 1, upwd from task_users"}));
    {
        const QSignalBlocker quiet(w->eTFName);
        w->eTFName->setText("Folder");
    }
    QTemporaryDir dir;
    bool shown = false;
    setAnswer([&](QDialog *d) {
        auto *chart = qobject_cast<TChartForm *>(d);
        if (!chart)
            return int(QDialog::Rejected);
        shown = true;
        auto *series = qobject_cast<QPieSeries *>(chart->Chart->chart()->series().value(0));
        EXPECT_TRUE(series);
        if (series) {
            EXPECT_EQ(series->count(), 2);
            EXPECT_DOUBLE_EQ(series->slices()[0]->percentage(), 0.75);
            EXPECT_TRUE(series->slices()[1]->label().startsWith("B: 25"));
        }
        EXPECT_EQ(chart->Chart->chart()->title(), "Share<br>Folder");
        // Printed into a PDF inside the margins; saved as chart.PNG as typed.
        const QString pdf = dir.filePath("chart.pdf");
        printToPdf(pdf);
        chart->ToolButton4->trigger();
        EXPECT_EQ(pdfPages(pdf), 1);
        const QString png = dir.filePath("chart.PNG");
        setAnswer([png](QDialog *f) {
            auto *fd = qobject_cast<QFileDialog *>(f);
            if (!fd)
                return int(QDialog::Rejected);
            fd->selectNameFilter(fd->nameFilters().value(2));
            fd->selectFile(png);
            return int(QDialog::Accepted);
        });
        chart->ToolButton6->trigger();
        EXPECT_EQ(QImageReader(png).format(), "png");
        return int(QDialog::Accepted);
    });
    w->OpenChartReport(pie);
    EXPECT_TRUE(shown);
    // Refused, failed and stopped definitions: a message each, no window.
    StatementLimit::setSeconds(0.3);
    const std::pair<QString, const char *> refusals[] = {
        {bad, "L2593"}, {failing, "L2596"}, {slow, "L1952"}, {users, "L1953"}};
    for (const auto &[path, line] : refusals) {
        shown = false;
        TestEnv::boxes().shown.clear();
        setAnswer([&](QDialog *) {
            shown = true;
            return int(QDialog::Rejected);
        });
        w->OpenChartReport(path);
        EXPECT_FALSE(shown) << path.toStdString();
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
        EXPECT_EQ(TestEnv::boxes().shown[0].text.left(5), line);
    }
    StatementLimit::setSeconds(30);
    // A user who is not the administrator draws no chart: its statement would read every folder.
    w->CurrentUID = 5;
    shown = false;
    TestEnv::boxes().shown.clear();
    w->OpenChartReport(pie);
    w->CurrentUID = 0;
    EXPECT_FALSE(shown);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text.left(5), "L1951");
}

// The report and the strip beside the list show the same periods and, row by row, the same bars.
TEST_F(LinearDiagramWindow, StripShowsThePeriodsAndBarsOfTheReport)
{
    task("00001.", "Alpha", "tskpdateb='2026-12-17', tskpdatee='2026-12-18'");
    task("00002.", "Beta", "tskpdateb='2026-12-28', tskpdatee='2027-01-05', tskfdateb='2026-12-29'");
    task("00003.", "Gamma", "tskfdateb='2026-12-21', tskfdatee='2026-12-23'");
    const char *periods[4] = {"pmDiagrammLinearPeriod3", "pmDiagrammLinearPeriod1", "pmDiagrammLinearPeriod2",
                              "pmDiagrammLinearPeriod0"};
    for (const char *period : periods) {
        SCOPED_TRACE(period);
        item(period)->trigger();
        runReport("MenuGanttDiagrammReport3", [&](TReportViewForm &v) {
            const LinearDiagram::TReportInput &in = v.Input();
            const QHeaderView *h = w->lvGantt->horizontalHeader();
            QStringList shown;
            std::vector<std::vector<qint16>> bars(in.rows.size());
            for (int c = 1; c < h->count(); ++c) {
                if (h->isSectionHidden(c) || h->sectionSize(c) <= 0)
                    continue;
                shown << w->lvGantt->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                for (size_t r = 0; r < in.rows.size(); ++r) {
                    const QVariant image = w->lvGantt->model()->index(int(r), c).data(GanttRoles::ImageRole);
                    bars[r].push_back(qint16(image.isValid() ? image.toInt() : -1));
                }
            }
            ASSERT_FALSE(in.periodCaptions.isEmpty());
            EXPECT_EQ(shown, in.periodCaptions);
            for (size_t r = 0; r < in.rows.size(); ++r)
                EXPECT_EQ(bars[r], in.rows[r].gantt) << r;
        });
    }
}

// Analytic charts from the reports menu: the chart definitions of the group's report folder are offered, the one
// chosen opens in the chart window; a cancelled choice opens nothing.
TEST_F(LinearDiagramWindow, AnalyticChartsOpenTheChosenDefinitionInTheChartWindow)
{
    fixture();
    QDir().mkpath(ProgramDir::file("reports0"));
    const QString bars = ProgramDir::file("reports0/bars.addf");
    ASSERT_TRUE(Win1251::writeLines(bars, {"1|1||Bars||0|select 3, 'A'"}));
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "chosen" : "cancelled");
        QStringList filters;
        QString folder;
        QString title = "none";
        setAnswer([&](QDialog *d) {
            if (auto *f = qobject_cast<QFileDialog *>(d)) {
                filters = f->nameFilters();
                folder = f->directory().absolutePath();
                if (!choose)
                    return int(QDialog::Rejected);
                f->selectFile(bars);
                return int(QDialog::Accepted);
            }
            if (auto *chart = qobject_cast<TChartForm *>(d)) {
                title = chart->Chart->chart()->title();
                chart->ToolButton1->trigger();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(w->N159->isVisible());
        ASSERT_TRUE(w->MenuReportSelect->actions().contains(w->N159));
        w->N159->trigger();
        setAnswer(nullptr);
        EXPECT_EQ(filters, QStringList{"L2861 (*.addf)"});
        EXPECT_EQ(folder, QDir(ProgramDir::file("reports0")).absolutePath());
        EXPECT_EQ(title, choose ? "Bars" : "none");
    }
}
