// The operational-analysis window as the main window runs it: calendar mode from the menu command and file
// mode from the reports menu with the missing filter-set files written from their built-in sets, the calendar
// click, tips, the double click on a task, printing to a PDF file, saving a picture, the desktop wallpaper and
// the desktop job with a connection that fails, and the pass at start.
#include "AnalysisFixture.h"
#include "DateText.h"
#include "FilterSetFile.h"
#include "LangFile.h"
#include "Mainunit.h"
#include "MonthCalendar.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "QtPrint.h"
#include "ShellFixture.h"
#include "SummuryForm.h"
#include "SummuryList.h"
#include "TestEnv.h"
#include "Win1251.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace AnalysisFixture;

namespace {

// A fixed date stands in for today: SetUp returns it from the window's Clock and the task dates
// are counted from it, so a task is past or running whatever day the tests are run on.
const QDate kToday(2026, 12, 15);

// ISO text of a day counted from kToday: day(-2) is 2026-12-13 and day(3) is 2026-12-18.
QString day(int offset) { return kToday.addDays(offset).toString(Qt::ISODate); }

// One text for each number from 0 to kLastLine inclusive, so an index in the list equals the
// text's number. The tests compare captions and messages with lang(n), which only works while the
// two stay aligned.
QStringList russianTexts()
{
    QStringList lines;
    for (int i = 0; i <= LangFile::kLastLine; ++i)
        lines << lang(i);
    return lines;
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with contents that are not empty.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts page objects by their raw marker in the file's bytes. The character after "/Page" is part
// of each pattern because a bare "/Type /Page" would also match the page tree's "/Type /Pages" and
// count too many. A missing file gives 0.
int pdfPages(const QString &path)
{
    const QByteArray pdf = bytesOf(path);
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") +
               pdf.count("/Type /Page/"));
}

// Holds a main window on a schema session and the analysis window obtained from it. The date, the
// desktop portal and the wallpaper tool are replaced, so a test decides how they answer and the
// real desktop is not touched. Dialogs are answered through the MsgDlg responder rather than by a
// user.
class SummuryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        // These files live beside the program and outlast a test. The window writes a set file
        // only when it is missing, so one left by an earlier test would be read in place of the
        // built-in set and change the captions.
        for (const char *f : {"vantrel_0.sfl", "vantrel_1.sfl", "vantrel_2.sfl", "vantrel_desktop.sfld", "desktop.bmp"})
            QFile::remove(ProgramDir::file(QLatin1String(f)));
        w = std::make_unique<TFormMain>();
        w->Session = ShellFixture::schemaSession();
        w->LangStrings = russianTexts();
        w->CurrentObjectGR = 0;
        w->CurrentUID = 0;
        w->HostName.clear();
        w->DBUser = "root";
        w->DBPwd.clear();
        w->DBName = w->Session->DBName;
        folder = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00001.");
        f = &SummuryForm(*w);
        f->Clock = [] { return kToday; };
        // The lambda captures the fixture, so portalAnswer is read at the time of the call and a
        // test can change it between two wallpapers. The recorded file names also show whether the
        // portal was asked at all.
        f->WallpaperServices.portal = [this](const QString &file) {
            portalCalls << file;
            return portalAnswer;
        };
        // Running a wallpaper tool is made to fail, which leaves the portal as the one way to
        // succeed.
        f->WallpaperServices.run = [](const DesktopWallpaper::TCommand &) { return false; };
    }
    void TearDown() override
    {
        // The responder goes before the main window does: tests install lambdas that refer to the
        // window and to their own locals.
        MsgDlg::setDialogResponder(nullptr);
        w.reset();
        TestEnv::resetDialogs();
    }
    // Runs cmd while the window is shown: inside, the window's state is checked by check, then it closes.
    void whileShown(const std::function<void()> &cmd, const std::function<void(TFormSummury &)> &check)
    {
        bool shown = false;
        MsgDlg::setDialogResponder([&](QDialog *d) {
            // Any other dialog raised by the command is rejected, so check runs for the analysis
            // window alone.
            if (d != f)
                return int(QDialog::Rejected);
            shown = true;
            // The responder takes the place of a modal run, so the window has to be shown by hand.
            // Processing events lets the layout settle before check reads widths and visibility.
            d->show();
            QCoreApplication::processEvents();
            check(*f);
            d->hide();
            return int(QDialog::Accepted);
        });
        cmd();
        // The responder refers to shown and check on this stack frame, so it must be gone before
        // the function returns.
        MsgDlg::setDialogResponder(nullptr);
        TestEnv::resetDialogs();
        // Without this a command that opened no window would pass, since the expectations in check
        // would not have run.
        EXPECT_TRUE(shown);
    }
    // Flattens the list in row order, with "# " marking a group header, so that one comparison
    // covers order, grouping and numbering.
    QStringList captions() const
    {
        QStringList out;
        for (const TAnalysisRow &r : f->ListRows())
            out << (r.header ? "# " : "") + r.caption;
        return out;
    }
    std::unique_ptr<TFormMain> w;
    TFormSummury *f = nullptr;
    QString folder;
    QStringList portalCalls;
    DesktopWallpaper::TPortalAnswer portalAnswer = DesktopWallpaper::TPortalAnswer::Set;
};

} // namespace

TEST_F(SummuryWindow, CalendarModeWritesTheMissingSetsAndFollowsTheCalendar)
{
    // The first task spans 13 to 18 December and contains today. The second ran from 25 November
    // to 5 December, so it is over today but contains 30 November, the past day chosen below.
    addTask(*w->Session, folder, {.id = "20261201000000000001", .name = "Today's work", .pdateb = day(-2), .pdatee = day(3)});
    addTask(*w->Session, folder, {.id = "20261201000000000002", .name = "Old work", .pdateb = day(-20), .pdatee = day(-10)});

    whileShown([&] { w->N157Click(); }, [&](TFormSummury &s) {
        EXPECT_FALSE(s.FileMode);
        EXPECT_FALSE(w->TimerMain && w->TimerMain->isActive());
        EXPECT_EQ(s.windowTitle(), "Оперативный анализ на " + DateToDisplayText(TDateTime::fromDate(kToday)));
        EXPECT_FALSE(s.RzGroupBox1->isHidden());
        // Today's set: its visible groups, the running operation under "today".
        EXPECT_TRUE(captions().contains("# " + lang(2605))) << captions().join('|').toStdString();
        EXPECT_TRUE(captions().contains("1. Today's work"));

        // A past day shows the first set and today's date in brackets.
        s.MonthCalendar1->setDate(kToday.addDays(-15));
        s.MonthCalendar1Click();
        EXPECT_EQ(s.windowTitle(), "Оперативный анализ на " + DateToDisplayText(TDateTime::fromDate(kToday.addDays(-15))) +
                                       " (Дата анализа " + DateToDisplayText(TDateTime::fromDate(kToday)) + ")");
        // For 30 November only "Old work" is listed: "Today's work" starts on 13 December, after
        // the chosen day.
        EXPECT_EQ(captions(), (QStringList{"# " + lang(2600), "1. Old work"}));
        EXPECT_EQ(s.AnalysisDate, kToday.addDays(-15));
    });
    // The three files were written from their built-in sets.
    QStringList lines;
    // Pairs of set number and expected line count: set 1, used for today, has 12 lines, and sets 0
    // and 2 have one each.
    for (const auto &[n, count] : std::vector<std::pair<int, int>>{{0, 1}, {1, 12}, {2, 1}}) {
        ASSERT_TRUE(Win1251::readLines(FilterSetFile::calendarSetPath(n), lines)) << n;
        EXPECT_EQ(lines.size(), count) << n;
    }
    // Closed: a calendar click changes nothing.
    EXPECT_TRUE(f->FileMode);
    const QStringList before = captions();
    f->MonthCalendar1->setDate(kToday.addDays(10));
    f->MonthCalendar1Click();
    EXPECT_EQ(captions(), before);
}

// The menu command runs the analysis through the window's steps, in their order: the folder condition once per
// run, then per visible line its header and its tasks, whose statement asks for the id lists of "alltext".
TEST_F(SummuryWindow, TheMenuCommandRunsTheWindowsSteps)
{
    addTask(*w->Session, folder, {.id = "20261201000000000005", .name = "Named work", .pdateb = day(-1), .pdatee = day(1)});
    // Three cases in one set: a visible line with a condition, a line switched off by its leading
    // 0, and a visible line whose expression is "-". The last keeps its header but lists no tasks.
    ASSERT_TRUE(Win1251::writeLines(FilterSetFile::calendarSetPath(1),
                                    {"1|Search|1|1|1|1|0||alltext like '%work%'", "0|Hidden|1|1|1|1|0||", "1|Alone|1|1|1|1|0||-"}));
    // By default the window itself carries out the steps, which is why the recorder below can
    // stand in between and pass each call on.
    EXPECT_EQ(f->Query.Steps, static_cast<TAnalysisSteps *>(f));
    // Records each step and runs the window's own.
    struct Recorder : TAnalysisSteps {
        explicit Recorder(TAnalysisSteps &w) : window(w) {}
        void LoadUserFolderPathFilter(int objgr) override
        {
            calls << QString("Folders %1").arg(objgr);
            window.LoadUserFolderPathFilter(objgr);
        }
        QString MakeTskIDInList(int objgr, const QString &table, const QString &condition) override
        {
            calls << "IdList " + table;
            return window.MakeTskIDInList(objgr, table, condition);
        }
        QString BuildAnalysisSQL(int objgr, const QString &expression, const QString &orderBy) override
        {
            calls << "SQL";
            return window.BuildAnalysisSQL(objgr, expression, orderBy);
        }
        void AddGroupHeader(const QString &title, int icon) override
        {
            calls << "Header " + title;
            window.AddGroupHeader(title, icon);
        }
        void AddGroupTasks(int keepEmpty, int objgr, const QString &orderBy, const QString &expression, int tree,
                           int subtree) override
        {
            // The call is noted before it is passed on, so steps made inside it follow it in the
            // list. "SQL" and the "IdList" entries come after "Tasks" because the window makes
            // those calls through Query.Steps too and not directly on itself.
            calls << "Tasks";
            window.AddGroupTasks(keepEmpty, objgr, orderBy, expression, tree, subtree);
        }
        TAnalysisSteps &window;
        QStringList calls;
    } steps(*f);
    f->Query.Steps = &steps;
    ASSERT_TRUE(w->N157);
    whileShown([&] { w->N157->trigger(); }, [&](TFormSummury &) {
        EXPECT_EQ(captions(), (QStringList{"# Search", "1. Named work", "# Alone"}));
    });
    // The recorder is a local of this test while the window lives until TearDown, so the pointer
    // must be set back before the recorder is destroyed.
    f->Query.Steps = f;
    // "Hidden" leaves no trace at all. "Alone" still goes through Tasks and SQL but asks for no id
    // lists, as it has no "alltext" condition.
    EXPECT_EQ(steps.calls.join(", ").toStdString(), "Folders 0, Header Search, Tasks, SQL, IdList task_attributes, "
                                                    "IdList task_notes, IdList task_alarms, Header Alone, Tasks, SQL");
}

TEST_F(SummuryWindow, FileModeFromTheReportsMenuAndBackToTheCalendar)
{
    QTemporaryDir dir;
    // The file does not exist yet, so opening it has to create it. Its base name becomes the
    // window title.
    const QString oadf = dir.filePath("Моя сводка.oadf");
    addTask(*w->Session, folder, {.id = "20261201000000000003", .name = "Now", .pdateb = day(-1), .pdatee = day(1)});
    whileShown([&] { w->OpenAnalysisReport(oadf); }, [&](TFormSummury &s) {
        EXPECT_TRUE(s.FileMode);
        EXPECT_TRUE(s.RzGroupBox1->isHidden());
        EXPECT_EQ(s.windowTitle(), "Моя сводка (" + DateToDisplayText(TDateTime::fromDate(kToday)) + ")");
        EXPECT_TRUE(captions().contains("1. Now"));
        // The calendar has no effect in file mode.
        s.MonthCalendar1->setDate(kToday.addDays(-5));
        s.MonthCalendar1Click();
        EXPECT_EQ(s.AnalysisDate, kToday);
    });
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(oadf, lines));
    // The callback supplies the group titles: title k is text 2600 + k. The file must match the
    // built-in set line for line.
    EXPECT_EQ(lines, FilterSetFile::builtins(FilterSetFile::TSet::File, [](int k) { return lang(2600 + k); }));

    // An existing file is read as it stands, never written.
    ASSERT_TRUE(Win1251::writeLines(oadf, {"1|Only|1|1|1|1|0||-"}));
    whileShown([&] { w->OpenAnalysisReport(oadf); }, [&](TFormSummury &) { EXPECT_EQ(captions(), QStringList{"# Only"}); });
    ASSERT_TRUE(Win1251::readLines(oadf, lines));
    EXPECT_EQ(lines, QStringList{"1|Only|1|1|1|1|0||-"});

    // The next calendar opening shows the calendar pane again.
    whileShown([&] { w->N157Click(); }, [&](TFormSummury &s) { EXPECT_FALSE(s.RzGroupBox1->isHidden()); });
}

TEST_F(SummuryWindow, TipsDrawingAndDoubleClick)
{
    addTask(*w->Session, folder, {.id = "20261201000000000004", .name = "Tip me", .pdateb = day(-2), .pdatee = day(2)});
    ASSERT_TRUE(Win1251::writeLines(FilterSetFile::calendarSetPath(1), {"1|Group|1|1|1|1|0||", "0|Hidden|1|1|1|1|0||"}));
    whileShown([&] { w->N157Click(); }, [&](TFormSummury &s) {
        ASSERT_EQ(captions(), (QStringList{"# Group", "1. Tip me"}));
        EXPECT_EQ(s.ListViewTasksInfoTip(0), "Группа :: Group - -");
        const QString tip = s.ListViewTasksInfoTip(1);
        EXPECT_TRUE(tip.contains("Название: 1. Tip me\r\n")) << tip.toStdString();
        EXPECT_TRUE(tip.contains("\r\n Аналитика:  \r\n"));
        // Row 1 was already asked once above. This second request still gets its text and the
        // third comes back empty, until Timer1Timer runs. A call added here would shift that
        // sequence.
        EXPECT_FALSE(s.ListViewTasksInfoTip(1).isEmpty());
        EXPECT_TRUE(s.ListViewTasksInfoTip(1).isEmpty());
        // The list has two rows, so row 7 is out of range and must give an empty tip.
        EXPECT_TRUE(s.ListViewTasksInfoTip(7).isEmpty());
        // A mouse move arms the timer; its tick allows the tip again.
        s.ListViewTasksMouseMove(10, 10);
        EXPECT_TRUE(s.Timer1->isActive());
        s.Timer1Timer();
        EXPECT_FALSE(s.Timer1->isActive());
        EXPECT_FALSE(s.ListViewTasksInfoTip(1).isEmpty());

        // The columns in their display order; the name column fills what the fixed columns leave.
        QHeaderView *h = s.ListViewTasks->header();
        // visualIndex takes the model's column and returns its place on screen: the name column is
        // 0 in the model but stands third.
        EXPECT_EQ(h->visualIndex(0), 2);
        EXPECT_LT(h->visualIndex(10), h->visualIndex(12));
        EXPECT_EQ(h->visualIndex(10), 8);
        // The fixed columns add up to 369 pixels, so in a viewport 900 pixels wide the name column
        // would get 531.
        const int fixed = 16 + 16 + 47 + 47 + 103 + 70 + 70;
        EXPECT_EQ(s.ListViewTasks->columnWidth(0), s.ListViewTasks->viewport()->width() - fixed);
        // The list's picture is as wide as its columns.
        s.ListViewTasks->grab();

        // A header row opens nothing and leaves the window open.
        s.ListViewTasks->setCurrentIndex(s.Model()->index(0, 0));
        s.ListViewTasksDblClick();
        EXPECT_TRUE(s.isVisible());
        s.ListViewTasks->setCurrentIndex(s.Model()->index(1, 0));
        s.ListViewTasksDblClick();
        // The double click on a task closes the window through its own result, before the
        // responder returns its answer.
        EXPECT_EQ(s.result(), int(QDialog::Accepted));
    });
    // Checked after the window has closed: the main window has moved to the task that was
    // double-clicked.
    EXPECT_EQ(w->CurrentTskID, "20261201000000000004");
}

TEST_F(SummuryWindow, PrintedToAPdfFileOnOnePageOrAsIs)
{
    // Ids are padded to 20 characters and paths start from 1: for i = 0 the id ends in 00000 and
    // the path is "00001.".
    for (int i = 0; i < 120; ++i)
        addTask(*w->Session, folder,
                {.id = QString("202612010000000%1").arg(i, 5, 10, QChar('0')), .path = QString("%1.").arg(i + 1, 5, 10, QChar('0')),
                 .name = QString("Task %1").arg(i), .pdateb = day(-1), .pdatee = day(1)});
    QTemporaryDir dir;
    QPrinter &printer = w->MainPrinter();
    // The printer is set up in advance because the answered dialog changes nothing on it. A4 at
    // 300 dots per inch is 2480 by 3508 pixels, the page size used in the width calculation below.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    int printDialogs = 0;
    auto print = [&](TFormSummury &s, const QString &file, bool accept) {
        printer.setOutputFileName(file);
        // Only the print dialog, recognised by its object name, gets the wanted answer and is
        // counted. The responder stays installed until the next call of print or TearDown.
        MsgDlg::setDialogResponder([&, accept](QDialog *d) {
            if (d->objectName() != "PrintDialogTskNotes")
                return int(QDialog::Rejected);
            ++printDialogs;
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        s.ToolButton2Click();
    };
    ASSERT_TRUE(Win1251::writeLines(FilterSetFile::calendarSetPath(1), {"1|All|1|1|1|1|0||"}));
    w->SummuryOpenAnalysis(QString());
    TFormSummury &s = *f;
    s.resize(900, 600);
    // One header and 120 tasks.
    ASSERT_EQ(s.ListRows().size(), 121u);

    // As is: page-sized pieces at screen scale, more than one page for 121 rows.
    print(s, dir.filePath("asis.pdf"), true);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_GT(s.LastPrintedPages, 1);
    // The window's own page count is compared with the page objects in the file, so a page that is
    // counted but not written would show.
    EXPECT_EQ(pdfPages(dir.filePath("asis.pdf")), s.LastPrintedPages);
    // The printed picture keeps every column: its width is that of its columns.
    EXPECT_EQ(s.LastPictureSize.width(), AnalysisPicture::totalWidth([&] {
                  // Repeats the expected calculation: take the list's column widths, work out the
                  // page from resolution, size and margins, then fit the columns to it. The
                  // printer values here must match those set above.
                  AnalysisPicture::TWidths fitted = AnalysisPicture::widths(s.ListWidths(), true, false);
                  const AnalysisPicture::TPage p = AnalysisPicture::page(300, 300, 2480, 3508, 25, 25, 25, 25, 96, 96);
                  AnalysisPicture::fitToPage(fitted, p.wB);
                  return fitted;
              }()));

    // One page.
    s.N3->trigger();
    EXPECT_EQ(s.PrintMode, 0);
    print(s, dir.filePath("one.pdf"), true);
    EXPECT_EQ(s.LastPrintedPages, 1);
    EXPECT_EQ(pdfPages(dir.filePath("one.pdf")), 1);

    // A cancelled dialog prints nothing; margins that leave no page print nothing and say so.
    print(s, dir.filePath("none.pdf"), false);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
    w->PrintMarginLeft = w->PrintMarginRigth = 120;
    print(s, dir.filePath("margins.pdf"), true);
    EXPECT_FALSE(QFile::exists(dir.filePath("margins.pdf")));
    // One message in all: the cancelled dialog before it must have shown none.
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, lang(2681));
    w->SummuryCloseAnalysis();
}

TEST_F(SummuryWindow, SavedAsAPictureInTheChosenFormat)
{
    addTask(*w->Session, folder, {.id = "20261201000000000005", .name = "Save me", .pdateb = day(-1), .pdatee = day(1)});
    QTemporaryDir dir;
    w->SummuryOpenAnalysis(QString());
    auto save = [&](const QString &name, int filter) {
        MsgDlg::setDialogResponder([&, name, filter](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            if (!fd)
                return int(QDialog::Rejected);
            // The filter argument counts from 1 and nameFilters() from 0, so 2 picks the second
            // filter, the JPEG one.
            fd->selectNameFilter(fd->nameFilters().value(filter - 1));
            fd->selectFile(name);
            return int(QDialog::Accepted);
        });
        f->ToolButton8Click();
        MsgDlg::setDialogResponder(nullptr);
    };
    // A name typed without an extension gets that of the filter: "pic" becomes pic.jpg and "tiff"
    // becomes tiff.tif, while pic.bmp is kept as typed.
    save(dir.filePath("pic"), 2);
    EXPECT_EQ(QImageReader(dir.filePath("pic.jpg")).format(), "jpeg");
    save(dir.filePath("pic.bmp"), 1);
    QImageReader bmp(dir.filePath("pic.bmp"));
    EXPECT_EQ(bmp.format(), "bmp");
    // The saved picture has the list's rows at screen scale; print mode is put back.
    EXPECT_EQ(bmp.read().size(), f->LastPicture.size());
    EXPECT_EQ(f->PrintMode, 1);
    EXPECT_FALSE(f->SavePictureRequested);
    save(dir.filePath("tiff"), 3);
    EXPECT_EQ(QImageReader(dir.filePath("tiff.tif")).format(), "tiff");
    EXPECT_FALSE(QFile::exists(ProgramDir::file("tartan.bmp")));
    w->SummuryCloseAnalysis();
}

TEST_F(SummuryWindow, WallpaperThroughThePortalOrTheFileKept)
{
    addTask(*w->Session, folder, {.id = "20261201000000000006", .name = "1.1. Wall", .pdateb = day(-1), .pdatee = day(1)});
    w->SummuryOpenAnalysis(FilterSetFile::desktopSetPath());
    w->SummuryMakeWallpaper();
    ASSERT_EQ(portalCalls, QStringList{TFormSummury::WallpaperFile()});
    EXPECT_EQ(f->LastWallpaperOutcome, DesktopWallpaper::TOutcome::Set);
    QImageReader r(TFormSummury::WallpaperFile());
    EXPECT_EQ(r.format(), "bmp");
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The file has the size of the screen, whereas LastPicture, checked below, is only as wide as
    // the list's columns.
    EXPECT_EQ(r.read().size(), screen);
    // The wallpaper picture: a 300-pixel name column, no cost, labour and comment columns.
    const AnalysisPicture::TWidths pw = AnalysisPicture::widths(f->ListWidths(), false, true);
    EXPECT_EQ(f->LastPicture.width(), AnalysisPicture::totalWidth(pw));
    // The wallpaper picture leaves out the comment column, yet both settings must read 1
    // afterwards, so the next print or picture is not affected.
    EXPECT_EQ(f->ShowAnalyticComment, 1);
    EXPECT_EQ(f->PrintMode, 1);

    // Neither a portal nor a tool: the shown window says so and keeps the picture file.
    portalAnswer = DesktopWallpaper::TPortalAnswer::NoPortal;
    // The first wallpaper left this file behind. Removing it makes its presence below proof that
    // the second attempt wrote it.
    QFile::remove(TFormSummury::WallpaperFile());
    f->show();
    f->ToolButton11Click();
    f->hide();
    EXPECT_EQ(f->LastWallpaperOutcome, DesktopWallpaper::TOutcome::NoService);
    EXPECT_TRUE(QFile::exists(TFormSummury::WallpaperFile()));
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_TRUE(TestEnv::boxes().shown[0].text.contains(TFormSummury::WallpaperFile()));
    w->SummuryCloseAnalysis();
}

TEST_F(SummuryWindow, DesktopJobWithAFailingConnectionKeepsTheOldWallpaper)
{
    QFile old(TFormSummury::WallpaperFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The content is not a picture, so any redraw of the wallpaper would change these bytes.
    old.write("the old wallpaper");
    old.close();
    // Only the name used for a new connection is broken; the session already open still works.
    w->DBName = "no_such_database_here";
    w->TimerDesktopUpdateTimer();
    EXPECT_EQ(bytesOf(TFormSummury::WallpaperFile()), QByteArray("the old wallpaper"));
    EXPECT_TRUE(portalCalls.isEmpty());
    EXPECT_EQ(f->LastWallpaperOutcome, DesktopWallpaper::TOutcome::Failed);
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    // A failed job must give back its pause of the timers and close the analysis, or later work
    // would stay blocked. It also shows no message, since nobody asked for the job.
    EXPECT_EQ(w->TimerPauseDepth, 0);
    EXPECT_FALSE(f->AnalysisOpen());

    // A group whose statement fails keeps it too.
    w->DBName = w->Session->DBName;
    // Here the connection works and the statement fails on an unknown column, so the failure comes
    // later, while the group is being filled.
    ASSERT_TRUE(Win1251::writeLines(FilterSetFile::desktopSetPath(), {"1|Broken|1|1|1|1|0||no_such_column=1"}));
    w->TimerDesktopUpdateTimer();
    EXPECT_EQ(bytesOf(TFormSummury::WallpaperFile()), QByteArray("the old wallpaper"));
    EXPECT_TRUE(portalCalls.isEmpty());
}

TEST_F(SummuryWindow, PassAtStartOnlyWhenTheDesktopJobIsOn)
{
    // With the job off the pass must leave no trace: neither the set file nor a wallpaper.
    w->TimerDesktopUpdateEnabled = 0;
    f->RunCreationPass();
    EXPECT_FALSE(QFile::exists(FilterSetFile::desktopSetPath()));
    EXPECT_FALSE(QFile::exists(TFormSummury::WallpaperFile()));
    w->TimerDesktopUpdateEnabled = 1;
    f->RunCreationPass();
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(FilterSetFile::desktopSetPath(), lines));
    // The pass writes the missing desktop set, 14 lines, before it draws. The wallpaper then goes
    // to the portal once and the analysis is closed again.
    EXPECT_EQ(lines.size(), 14);
    EXPECT_TRUE(QFile::exists(TFormSummury::WallpaperFile()));
    EXPECT_EQ(portalCalls.size(), 1);
    EXPECT_FALSE(f->AnalysisOpen());
    EXPECT_TRUE(w->pmMenuAnalyzeShow->isEnabled());
}
