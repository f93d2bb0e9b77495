// The operational-analysis window over a 100,000-object database, offscreen (or on the display that
// VANTREL_BENCH_QPA names): an analysis opened in file mode with the built-in file set, and with a set of one
// group that lists every task, up to the list drawn; one page scrolled at 100,000 rows; that list printed "as
// is" to a PDF file, with its page count.
#include "BenchWindow.h"
#include "BenchSchema.h"
#include "DbSession.h"
#include "FilterSetFile.h"
#include "Mainunit.h"
#include "SummuryForm.h"
#include "SummuryList.h"
#include "Tmysqlqueryunit.h"
#include "Win1251.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Their product is the 100,000 in the benchmark names. kPerFolder has to stay a multiple of 1000,
// because fill sends its rows only in full batches of that size.
constexpr int kFolders = 10, kPerFolder = 10000;
// Both stay null until setUp makes them, live across all benchmarks and are deleted by the
// function main hands to BenchWindow::run.
TFormMain *g_w = nullptr;
QTemporaryDir *g_dir = nullptr;

// Folder 3 gets the 20-character id F0000000000000000003 and the path 00001.00002.00003., whose
// three segments match the level 3 written in fill.
QString folderId(int f) { return QString("F%1").arg(f, 19, 10, QChar('0')); }
QString folderPath(int f) { return QString("00001.00002.%1.").arg(f, 5, 10, QChar('0')); }

// Ten folders of 10,000 tasks around today: every tenth a work package with nine operations below it, one
// in fifty a project; statuses, priorities and planned dates vary by the number.
bool fill(DbSession &db)
{
    // Picked by o % 5, while the packages are the tasks with o % 10 == 0: every package therefore
    // has the first status and, by o % 2, the first priority. Only the operations vary.
    static const char *const statuses[] = {"20020707232105570001", "19970525020707191997", "20040608231957330007",
                                           "20020707232106980002", "20020707232107600003"};
    static const char *const priorities[] = {"20020707221114800004", "20051101000300000004"};
    QStringList folders;
    for (int f = 1; f <= kFolders; ++f)
        folders << QString("(0,'%1','%2','20051101000100000001','folder %3','-','-',0,0,'20050101000000',0,3)")
                       .arg(folderId(f), folderPath(f))
                       .arg(f);
    if (!db.Exec("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,tfprotected,"
                 "tfexpanded,tflastmodifyed,tfdeleted,tflevel) values " + folders.join(',')))
        return false;
    const QDate today = QDate::currentDate();
    for (int f = 1; f <= kFolders; ++f) {
        QStringList rows;
        for (int o = 0; o < kPerFolder; ++o) {
            // Folder number and task number keep the id unique over all folders: task 37 of folder
            // 2 is 20261201000200000037.
            const QString id = QString("20261201%1%2").arg(f, 4, 10, QChar('0')).arg(o, 8, 10, QChar('0'));
            const bool parent = o % 10 == 0;
            // Task 37 is operation 7 below the fourth package, with the path 00004.00007.; its
            // package is task 30, with the path 00004. Paths start again in each folder.
            const QString path = parent ? QString("%1.").arg(o / 10 + 1, 5, 10, QChar('0'))
                                        : QString("%1.%2.").arg(o / 10 + 1, 5, 10, QChar('0')).arg(o % 10, 5, 10, QChar('0'));
            // The start lies from 20 days before today to 20 days after, the end 0 to 16 days
            // after the start. Task 37 starts in 17 days and ends three days later.
            const QDate pb = today.addDays(o % 41 - 20), pe = pb.addDays(o % 17);
            // Every seventh task has neither date. The lambda adds the quotes itself, so that NULL
            // goes into the statement bare; the date places in the template must stay unquoted.
            const bool dated = o % 7 != 0;
            auto date = [&](const QDate &d) { return dated ? "'" + d.toString(Qt::ISODate) + "'" : QString("NULL"); };
            // Each arg call fills the lowest places still open, so the order of the calls has to
            // follow the numbers: seven strings, the task number, three strings, then the numeric
            // columns. The level is the path length over 6, as a segment is five digits and a dot:
            // 12 characters give level 2.
            rows << QString("(0,'%1','%2','%3','%4','%5','%6','%7','task %8','comment','%9','20020707233414110001',%10,"
                            "%11,%12,%13,%14,1,0,'20250101000000',%15,%16)")
                        .arg(folderId(f), id, path, folderPath(f),
                             o % 50 == 0 ? "20020811140543850004" : "20051101000200000001", priorities[o % 2],
                             statuses[o % 5])
                        .arg(o)
                        .arg(o % 3 == 0 ? "20020707232758700010" : "20020707232340300001", date(pb), date(pe))
                        .arg(o % 24 + 1)
                        .arg(parent ? 1 : 0)
                        .arg(path.size() / 6)
                        .arg(o % 5 * 100)
                        .arg(o % 3 * 50);
            // A thousand rows go in one insert, which saves a round of statement handling per
            // task.
            if (rows.size() == 1000) {
                if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,"
                             "tskstatusid,tskname,tskcomment,tskresultid,tsknextactionid,tskpdateb,tskpdatee,"
                             "tskpduration,tskhaschildren,tsklevel,tskpdurunitsid,tskdeleted,tsklastmodifyed,"
                             "tskpcost,tskfcost) values " + rows.join(',')))
                    return false;
                rows.clear();
            }
        }
    }
    return true;
}

// Both paths need g_dir, so they may be asked for only once setUp has made it.
QString allSet() { return g_dir->filePath("all.oadf"); }
QString fileSet() { return g_dir->filePath("built-in.oadf"); }

bool setUp()
{
    // 0 is not tried, -1 failed, 1 ready. It is set to -1 before the work, so any early return
    // leaves the failure remembered and later benchmarks skip at once instead of filling the
    // database again.
    static int state = 0;
    if (state)
        return state > 0;
    state = -1;
    {
        // Starting from an empty database keeps the fixed ids of fill from meeting rows of an
        // earlier run.
        TMySQLDB db(QString(), "root", QString(), QString());
        db.ConnectServer();
        db.ExecSQL("DROP DATABASE IF EXISTS bench_summury");
        db.ExecSQL("CREATE DATABASE bench_summury DEFAULT CHARACTER SET utf8mb4");
    }
    auto session = std::make_unique<DbSession>();
    session->DBUser = "root";
    session->DBName = "bench_summury";
    if (!session->Open() || !BenchSchema::load(*session) || !fill(*session))
        return false;
    g_dir = new QTemporaryDir;
    if (!Win1251::writeLines(allSet(), {"1|All tasks|1|1|1|1|0||"}))
        return false;
    g_w = new TFormMain;
    // The window takes over the session that loaded the data; the local pointer is empty from here
    // on.
    g_w->Session = std::move(session);
    g_w->HostName.clear();
    g_w->DBUser = "root";
    g_w->DBPwd.clear();
    g_w->DBName = "bench_summury";
    g_w->CurrentUID = 0;
    g_w->CurrentObjectGR = 0;
    g_w->resize(1280, 1000);
    TFormSummury &f = SummuryForm(*g_w);
    f.resize(1280, 1000);
    f.show();
    // Lets the pending show and layout events run now, outside any timing.
    QApplication::processEvents();
    state = 1;
    return true;
}

int openAndDraw(const QString &set)
{
    TFormSummury &f = SummuryForm(*g_w);
    f.OpenAnalysis(set);
    // repaint draws before it returns, whereas update would only queue the drawing and leave it
    // out of the measured time.
    f.ListViewTasks->viewport()->repaint();
    return int(f.ListRows().size());
}

// Takes a function and not a path, because the path can be formed only after setUp has succeeded.
void open(benchmark::State &state, QString (*setFile)())
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    const QString set = setFile();
    int rows = 0;
    for (auto _ : state) {
        rows = openAndDraw(set);
        // Closing is needed so that the next iteration opens from the same state, but it is not
        // part of the figure.
        state.PauseTiming();
        g_w->SummuryCloseAnalysis();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

// The built-in file set of an analysis report: its groups' statements, rows and indicators, the list drawn.
void BM_OpenBuiltInFileSet(benchmark::State &state) { open(state, fileSet); }
BENCHMARK(BM_OpenBuiltInFileSet)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// One group of every task: 100,000 rows in the list, drawn.
void BM_OpenAllRows100000(benchmark::State &state) { open(state, allSet); }
BENCHMARK(BM_OpenAllRows100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// One page down in a list of 100,000 rows, painted: the time of one frame.
void BM_ScrollFrame100000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TFormSummury &f = SummuryForm(*g_w);
    openAndDraw(allSet());
    QScrollBar *bar = f.ListViewTasks->verticalScrollBar();
    bar->setValue(0);
    for (auto _ : state) {
        // At the end the list jumps back to the top, so that the bar keeps moving: setting an
        // unchanged value would scroll nothing. That jump is timed as a frame like the others.
        int next = bar->value() + bar->pageStep();
        if (next >= bar->maximum())
            next = 0;
        bar->setValue(next);
        f.ListViewTasks->viewport()->repaint();
    }
    state.counters["rows"] = double(f.ListRows().size());
    g_w->SummuryCloseAnalysis();
}
BENCHMARK(BM_ScrollFrame100000)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(5);

// The list of 100,000 rows printed as is to a PDF file on A4 at 300 dpi, margins 25 mm.
void BM_PrintAsIs100000(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    TFormSummury &f = SummuryForm(*g_w);
    openAndDraw(allSet());
    QPrinter &printer = g_w->MainPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    printer.setOutputFileName(g_dir->filePath("asis.pdf"));
    // Answers the dialogs in place of a user: the one named PrintDialogTskNotes is accepted, any
    // other rejected, so the run does not wait for input.
    MsgDlg::setDialogResponder([](QDialog *d) {
        return int(d->objectName() == QLatin1String("PrintDialogTskNotes") ? QDialog::Accepted : QDialog::Rejected);
    });
    for (auto _ : state)
        f.ToolButton2Click();
    // The responder is global to the program, so it is taken out before other benchmarks run.
    MsgDlg::setDialogResponder(nullptr);
    // The counters describe the last print; the file size is read from disk once the loop is over.
    state.counters["pages"] = f.LastPrintedPages;
    state.counters["picture_height"] = f.LastPictureSize.height();
    state.counters["pdf_MB"] = double(QFile(g_dir->filePath("asis.pdf")).size()) / (1024.0 * 1024.0);
    g_w->SummuryCloseAnalysis();
}
BENCHMARK(BM_PrintAsIs100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

} // namespace

int main(int argc, char **argv)
{
    return BenchWindow::run(argc, argv, false, [] {
        // The window goes before the folder, whose removal deletes the set file and the PDF. If
        // setUp never ran, both are null and the deletes do nothing.
        delete g_w;
        delete g_dir;
    });
}
