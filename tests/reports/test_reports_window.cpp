// The reports menu and the report window driven through the main window, with the message layer and the
// dialogs answering: the menus of the group's report folder and usage file as the module switch builds them, a
// report run from the menu and shown (scripts off, edited in place and saved), publishing, old reports, the style
// list and the page margins; the web view module loaded on first use, and a module that will not load.
#include "ChildSignal.h"
#include "HTMLReportForm.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "PageSetupForm.h"
#include "ProgramDir.h"
#include "QtPrint.h"
#include "ReportFixture.h"
#include "ReportViewModule.h"
#include "TestEnv.h"
#include "TskListView.h"
#include "ZipArchive.h"

#include <QLabel>
#include <QActionGroup>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsView>
#include <QScrollBar>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>
#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <numeric>

namespace {

QString prog(const QString &name) { return ProgramDir::file(name); }

void put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "caption" per item, "-" per separator, sub-menus in brackets.
QString shape(const QMenu *m)
{
    QStringList out;
    for (const QAction *a : m->actions()) {
        if (a->isSeparator())
            out << "-";
        else if (a->menu())
            out << a->text() + " [" + shape(a->menu()) + "]";
        else
            out << a->text();
    }
    return out.join(" ");
}

QAction *item(const QMenu *m, const QString &caption)
{
    for (QAction *a : m->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

const QByteArray kTemplate = "<html><head><meta charset=windows-1251><title>T</title>"
                             "<script>document.title = 'ran';</script>"
                             "<link rel=stylesheet href='[CSS_FILE]'></head>\r\n"
                             "<body><p id=n>[VANTREL_OBJECTS_CURRENT_NAME]</p>"
                             "<img src='[IMAGEBASE_PATH]12.gif'></body></html>\r\n";

class ReportsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        for (const char *d : {"reports0", "documents", "repstylus", "images"})
            QDir(prog(d)).removeRecursively();
        QFile::remove(ReportMenuUsage());
        put(prog("reports0/2. B.html"), kTemplate);
        put(prog("reports0/10. J.html"), kTemplate);
        put(prog("reports0/3. Plans/a.addf"), "");
        put(prog("reports0/3. Plans.html"), kTemplate);
        put(prog("reports0/notes.txt"), "");
        put(prog("images/12.gif"), "GIF");
        put(prog("repstylus/st.css"), "p{color:red}");
        w = MainWindowFixture::make(ReportFixture::session());
        w->CurrentGRID = 0;
        w->DefaultReportCSSFile = prog("repstylus/st.css");
        w->LoadReportStyleList();
        w->OpenObjectModule(0);
        TestEnv::resetBoxes();
    }
    void TearDown() override
    {
        MsgDlg::setDialogResponder(nullptr);
        TestEnv::resetDialogs();
        w.reset();
    }
    static QString ReportMenuUsage() { return ProgramDir::file("vantrel_0.trl"); }
    // The fixture's folder listed and task 1 chosen, as a click in the list chooses it.
    void chooseTask()
    {
        w->CurrentTFID = ReportFixture::kFolder;
        w->CurrentTFPath = ReportFixture::kFolderPath;
        w->LoadTskList();
        ASSERT_GT(w->ListViewTasks->topLevelItemCount(), 0);
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(ReportFixture::task(1)));
        ASSERT_EQ(w->CurrentTskID, ReportFixture::task(1));
        w->LoadTskCard();
        TestEnv::resetBoxes();
    }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    std::unique_ptr<TFormMain> w;
};

} // namespace

TEST_F(ReportsWindowTest, TheModuleSwitchBuildsBothReportMenusFromTheFolderAndTheUsageFile)
{
    EXPECT_EQ(shape(w->MenuRepList), "- 10. J - 2. B - 3. Plans [a] 3. Plans");
    const QAction *b = item(w->MenuRepList, "2. B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->toolTip(), prog("reports0/2. B.html"));
    EXPECT_EQ(b->data().toInt(), 1);
    EXPECT_EQ(item(w->MenuRepList, "3. Plans")->menu()->actions().value(0)->data().toInt(), 3);
    EXPECT_TRUE(shape(w->MenuTopRepList).isEmpty());
    // The reports menu: analysis first, the style menu last; both report menus also end the main tool bar.
    const QList<QAction *> top = w->MenuReportSelect->actions();
    EXPECT_EQ(top.first(), w->N157);
    EXPECT_EQ(top.last(), w->dxBarSubItemRepStylusList->menuAction());
    const QList<QAction *> bar = w->BarMainTools->actions();
    EXPECT_EQ(bar.mid(bar.size() - 2), QList<QAction *>({w->MenuRepList->menuAction(), w->MenuTopRepList->menuAction()}));

    // A usage file of eight lines, one of them damaged: the most-used menu is cut before its fifth entry.
    QByteArray usage;
    for (int i = 0; i < 8; ++i)
        usage += (i == 2 ? QByteArray("9999x999") : QByteArray::number(99999990 + i)) + "_/r/U" + QByteArray::number(i) + ".html\r\n";
    put(ReportMenuUsage(), usage);
    w->OpenObjectModule(1);
    EXPECT_TRUE(shape(w->MenuRepList).isEmpty());
    w->OpenObjectModule(0);
    EXPECT_EQ(shape(w->MenuTopRepList), "U0 U1 U2 U3 - U4 U5 U6 U7");

    // A run refused for its preconditions counts nothing: the folder listed, no object chosen.
    w->CurrentTFID = ReportFixture::kFolder;
    w->CurrentTFPath = ReportFixture::kFolderPath;
    w->LoadTskList();
    w->CurrentTskID.clear();
    TestEnv::resetBoxes();
    w->RunReportMenuItem(item(w->MenuTopRepList, "U2"));
    EXPECT_EQ(shown(), QStringList{"L270/L268"});
    EXPECT_EQ(bytes(ReportMenuUsage()), usage);
}

TEST_F(ReportsWindowTest, AMenuReportIsCountedMadeShownWithoutScriptsAndEditedInPlace)
{
    chooseTask();
    // The damaged line of the report is repaired and counts as its first use.
    put(ReportMenuUsage(), "0000?000_" + prog("reports0/2. B.html").toUtf8() + "\r\n");
    w->HTMLReportForm().Clock = [] { return QDateTime(QDate(2026, 12, 15), QTime(23, 5, 1)); };
    const QString out = prog("documents/2. B_2026_12_15__23_05_01.html");
    bool loaded = false;
    QString title, edited;
    QByteArray saved;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *f = qobject_cast<TFormHTMLReport *>(d);
        if (!f)
            return int(QDialog::Rejected);
        EXPECT_EQ(f->RepOutputPath, out);
        f->show(); // as the modal run shows it
        loaded = f->WaitLoaded(60000);
        if (!loaded)
            return int(QDialog::Accepted);
        title = f->RunScript("document.title").toString();
        f->ToolButton7->trigger(); // edit on
        edited = f->RunScript(QString::fromUtf8("document.getElementById('n').textContent = 'Жук & ū'; "
                                                "document.designMode")).toString();
        f->ToolButton7->trigger(); // edit off: saved
        saved = bytes(out);
        f->ToolButton1->trigger();
        f->hide();
        return f->result();
    });
    w->RunReportMenuItem(item(w->MenuRepList, "2. B"));
    EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
    EXPECT_EQ(bytes(ReportMenuUsage()), "99999999_" + prog("reports0/2. B.html").toUtf8() + "\r\n");
    EXPECT_EQ(shape(w->MenuTopRepList), "2. B");
    ASSERT_TRUE(QFileInfo::exists(out));
    if (!loaded)
        GTEST_SKIP() << "Qt WebEngine did not load the report here (no working offscreen renderer)";
    EXPECT_EQ(title, "T") << "the page's own script must not run";
    EXPECT_EQ(edited, "on");
    EXPECT_TRUE(saved.contains("<p id=\"n\">\xC6\xF3\xEA &amp; &#363;</p>")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("windows-1251"));
    EXPECT_FALSE(w->HTMLReportForm().ToolButton7->isChecked());
}

// A long report, once it has loaded, is shown whole. It comes after another report in the same window, which
// gives it a page of its own with the same rules (scripts off).
TEST_F(ReportsWindowTest, EveryPartOfALongReportIsShownOnceItHasLoaded)
{
    chooseTask();
    QByteArray rows;
    for (int n = 1; n <= 1500; ++n)
        rows += "<tr><td>" + QByteArray::number(n) + "</td></tr>\r\n";
    put(prog("reports0/4. Long.html"), "<html><head><meta charset=windows-1251><title>L</title>"
                                       "<script>document.title = 'ran';</script></head><body>\r\n<table>" +
                                           rows + "</table><p>end</p></body></html>\r\n");
    w->LoadReportMenus(0);
    QStringList seen;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *f = qobject_cast<TFormHTMLReport *>(d);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        // Boxes that are laid out have client rectangles; those left out of layout have none.
        if (f->WaitLoaded(60000))
            seen << f->RunScript("[document.title].concat(['tr:nth-child(1)', 'tr:last-child', 'p'].map(function (s) {"
                                 "  var e = document.querySelector(s);"
                                 "  return e && e.getClientRects().length > 0 ? e.textContent : '-';"
                                 "})).join(' ')")
                        .toString();
        f->hide();
        return int(QDialog::Accepted);
    });
    w->RunReportMenuItem(item(w->MenuRepList, "2. B"));
    w->RunReportMenuItem(item(w->MenuRepList, "4. Long"));
    if (seen.size() < 2)
        GTEST_SKIP() << "Qt WebEngine did not load the report here (no working offscreen renderer)";
    EXPECT_EQ(seen, (QStringList{"T - - Alpha <b>bold</b>", "L 1 1500 end"}));
}

// A 20 MB report (200,000 rows under the shipped style sheet) is shown whole in the window's view: it loads, its
// last row is laid out, the renderer lives on and nothing is told.
TEST_F(ReportsWindowTest, A20MBReportIsShownWhole)
{
    chooseTask();
    QFile::remove(prog("repstylus/st.css"));
    ASSERT_TRUE(QFile::copy(VANTREL_BIN_DIR "/repstylus/st.css", prog("repstylus/st.css")));
    QByteArray page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                      "<link rel=\"stylesheet\" type=\"text/css\" href=\"[CSS_FILE]\"></head><body>"
                      "<table class=\"objects\">\r\n";
    for (int n = 0; n < 200000; ++n)
        page += "<tr><td>" + QByteArray::number(n).rightJustified(8, '0') +
                "</td><td>[VANTREL_FOLDERS_CURRENT_NAME]</td><td>\xF1\xF2\xF0\xEE\xEA\xE0 \xEE\xF2\xF7\xE5\xF2\xE0</td>"
                "<td>some more text of the row</td></tr>\r\n";
    page += "</table><p id=end>end</p></body></html>\r\n";
    put(prog("reports0/8. Twenty.html"), page);
    w->LoadReportMenus(0);
    QString seen;
    qint64 renderer = 0;
    bool loaded = false;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *f = qobject_cast<TFormHTMLReport *>(d);
        if (!f)
            return int(QDialog::Rejected);
        // The size of the window at a 1280 x 1024 screen, as the bench has it.
        f->resize(1200, 800);
        f->show();
        loaded = f->WaitLoaded(600000);
        if (loaded)
            seen = f->RunScript("[document.querySelectorAll('tr').length].concat(['tr:last-child td', '#end'].map("
                                "function (s) { var e = document.querySelector(s);"
                                "  return e && e.getClientRects().length > 0 ? e.textContent : '-'; })).join(' ')",
                                600000)
                       .toString();
        QApplication::processEvents();
        renderer = f->RendererPid();
        f->hide();
        return int(QDialog::Accepted);
    });
    w->RunReportMenuItem(item(w->MenuRepList, "8. Twenty"));
    EXPECT_GT(QFileInfo(w->HTMLReportForm().RepOutputPath).size(), 19'000'000);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(seen, "200000 00199999 end");
    EXPECT_GT(renderer, 0) << "the renderer did not live on";
    EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
}

// A long report's first rows are on the screen while it loads, and once it has loaded the live page is shown (the
// view holds the renderer's frames back meanwhile, so its picture stands in front).
TEST_F(ReportsWindowTest, ALongReportsFirstScreenIsShownWhileItLoadsAndTheLivePageAfter)
{
    chooseTask();
    QByteArray page = "<html><head><meta charset=windows-1251><title>S</title></head><body><table>\r\n";
    for (int n = 0; n < 60000; ++n)
        page += "<tr><td>" + QByteArray::number(n).rightJustified(8, '0') + "</td><td>row of the report</td>"
                "<td>some more text of the row</td></tr>\r\n";
    page += "</table></body></html>\r\n";
    put(prog("reports0/9. Slow.html"), page);
    w->LoadReportMenus(0);
    // Whether the view's place in the window shows anything but one colour.
    auto drawn = [](TFormHTMLReport *f) {
        const QImage im = f->wbDocument->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < im.height(); y += 2)
            for (int x = 0; x < im.width(); x += 2)
                if (im.pixel(x, y) != im.pixel(0, 0))
                    return true;
        return false;
    };
    bool loaded = false, drawnDuring = false, drawnAfter = false, heldDuring = false, pictureAfter = true;
    QString noteDuring;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *f = qobject_cast<TFormHTMLReport *>(d);
        if (!f)
            return int(QDialog::Rejected);
        f->resize(1200, 800);
        f->show();
        // Once the first screen is painted the view holds it, however long the painting took on a busy machine;
        // the load runs on meanwhile.
        while (!f->findChild<QWidget *>("loadingPicture") && !f->WaitLoaded(0))
            QTest::qWait(50);
        EXPECT_FALSE(f->WaitLoaded(0)) << "the load is too short to show the hold";
        heldDuring = f->findChild<QWidget *>("loadingPicture") != nullptr;
        // The still picture says that the report is still loading, in the window's lower part, in view.
        if (auto *note = f->findChild<QLabel *>("loadingNote"); note && note->isVisible() &&
                                                               f->wbDocument->rect().contains(note->geometry()))
            noteDuring = note->text();
        drawnDuring = drawn(f);
        loaded = f->WaitLoaded(300000);
        QTest::qWait(2000);
        pictureAfter = f->findChild<QWidget *>("loadingPicture") != nullptr;
        drawnAfter = drawn(f);
        f->hide();
        return int(QDialog::Accepted);
    });
    w->RunReportMenuItem(item(w->MenuRepList, "9. Slow"));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(heldDuring);
    EXPECT_EQ(noteDuring, w->Lang(2116));
    EXPECT_TRUE(drawnDuring) << "nothing on the screen while the report loads";
    EXPECT_FALSE(pictureAfter);
    EXPECT_TRUE(drawnAfter) << "nothing on the screen once the report has loaded";
    EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
}

// The program starts without the web engine: its view comes from the module beside it.
TEST(ReportViewModule, TheProgramLinksNoWebEngineAndTheModuleBesideItDoes)
{
    auto libs = [](const QString &file) {
        QProcess ldd;
        ldd.start("ldd", {file});
        EXPECT_TRUE(ldd.waitForFinished(30000)) << file.toStdString();
        return QString::fromLocal8Bit(ldd.readAllStandardOutput());
    };
    for (const char *program : {VANTREL_BIN_DIR "/vantrel", VANTREL_TEST_BIN_DIR "/vantrel_test"}) {
        const QString out = libs(QString::fromUtf8(program));
        ASSERT_TRUE(out.contains("libQt6Widgets")) << out.toStdString();
        for (const char *lib : {"libQt6WebEngine", "libQt6Quick", "libQt6Qml", "libQt6WebChannel", "libQt6Positioning"})
            EXPECT_FALSE(out.contains(lib)) << program << " links " << lib;
    }
    EXPECT_EQ(QFileInfo(ReportViewModule::fileName()).path(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(libs(QStringLiteral(VANTREL_BIN_DIR "/vantrel_webview.so")).contains("libQt6WebEngineWidgets"));
}

// A module that is missing, is no library or has no entry: the report is made, the window says why it cannot
// show it and stays closed, and the next run with the module in place shows it.
TEST_F(ReportsWindowTest, AWebViewModuleThatWillNotLoadIsReportedAndTheWindowStaysClosed)
{
    chooseTask();
    put(prog("not-a-library.so"), "text");
    int windows = 0;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (qobject_cast<TFormHTMLReport *>(d))
            ++windows;
        return int(QDialog::Accepted);
    });
    for (const QString &module : {prog("missing.so"), prog("not-a-library.so"), QStringLiteral("libz.so.1")}) {
        SCOPED_TRACE(module.toStdString());
        TestEnv::resetBoxes();
        ReportViewModule::setFileName(module);
        w->RunReportMenuItem(item(w->MenuRepList, "2. B"));
        ReportViewModule::setFileName(QString());
        ASSERT_EQ(shown().size(), 1);
        EXPECT_TRUE(shown().first().startsWith("L2702\n")) << shown().first().toStdString();
        EXPECT_TRUE(shown().first().endsWith("/L268"));
        EXPECT_EQ(windows, 0);
        EXPECT_EQ(w->HTMLReportForm().wbDocument, nullptr);
        EXPECT_FALSE(w->HTMLReportForm().WaitLoaded(10));
        EXPECT_TRUE(w->HTMLReportForm().RunScript("1").isNull());
        EXPECT_FALSE(w->HTMLReportForm().RepOutputPath.isEmpty());
    }
    TestEnv::resetBoxes();
    w->RunReportMenuItem(item(w->MenuRepList, "2. B"));
    EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
    EXPECT_EQ(windows, 1);
    ASSERT_NE(w->HTMLReportForm().wbDocument, nullptr);
    EXPECT_EQ(w->HTMLReportForm().wbDocument->parent(), &w->HTMLReportForm());
}

TEST_F(ReportsWindowTest, TheShownReportPrintsPreviewsAndSetsUpThePageOnTheMainPrinter)
{
    chooseTask();
    const QString pdf = prog("out/report.pdf");
    QDir().mkpath(prog("out"));
    QFile::remove(pdf);
    QPrinter &printer = w->MainPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    bool loaded = false, cancelPrint = false, fitsWidth = false, noticeShown = false, closedByEscape = false;
    int printDialogs = 0, setupDialogs = 0, previewPages = -1;
    QRect previewPlace;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (auto *p = qobject_cast<QPrintDialog *>(d)) {
            ++printDialogs;
            EXPECT_EQ(p->printer(), &printer);
            return int(cancelPrint ? QDialog::Rejected : QDialog::Accepted);
        }
        if (auto *p = qobject_cast<QPageSetupDialog *>(d)) {
            ++setupDialogs;
            EXPECT_EQ(p->printer(), &printer);
            return int(QDialog::Accepted);
        }
        if (auto *p = qobject_cast<QPrintPreviewDialog *>(d)) {
            previewPlace = QRect(p->pos(), p->size());
            auto *view = p->findChild<QPrintPreviewWidget *>();
            if (view) {
                fitsWidth = view->zoomMode() == QPrintPreviewWidget::FitToWidth;
                // The notice stands while the pages are made.
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    for (QWidget *t : QApplication::topLevelWidgets())
                        noticeShown = noticeShown || (t->objectName() == "FormPleaseWait" && t->isVisible());
                });
                watch.start(1);
                view->updatePreview();
                previewPages = view->pageCount();
            }
            return int(QDialog::Rejected);
        }
        auto *f = qobject_cast<TFormHTMLReport *>(d);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        loaded = f->WaitLoaded(60000);
        if (loaded) {
            cancelPrint = true; // a cancelled print dialog prints nothing
            f->ToolButton2->trigger();
            EXPECT_FALSE(QFileInfo::exists(pdf));
            cancelPrint = false;
            f->ToolButton2->trigger();
            f->ToolButton4->trigger();
            f->ToolButton5->trigger();
            // Escape closes the window while the page has the focus.
            f->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(f, 10000));
            f->wbDocument->setFocus();
            QTest::keyClick(f->wbDocument->focusProxy() ? f->wbDocument->focusProxy() : f->wbDocument, Qt::Key_Escape);
            closedByEscape = !f->isVisible() && f->result() == QDialog::Accepted;
        }
        f->hide();
        return int(QDialog::Accepted);
    });
    w->RunReportMenuItem(item(w->MenuRepList, "2. B"));
    if (!loaded)
        GTEST_SKIP() << "Qt WebEngine did not load the report here (no working offscreen renderer)";
    EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
    EXPECT_EQ(printDialogs, 2);
    EXPECT_EQ(setupDialogs, 1);
    EXPECT_EQ(bytes(pdf).left(5), "%PDF-");
    EXPECT_GT(bytes(pdf).size(), 1000);
    EXPECT_GE(previewPages, 1);
    // The preview opens at a readable size that fits the screen, the page width fitted, after the notice.
    const QRect room = w->HTMLReportForm().screen()->availableGeometry();
    EXPECT_TRUE(room.contains(previewPlace)) << previewPlace.width() << "x" << previewPlace.height();
    EXPECT_LE(previewPlace.width(), 1024);
    EXPECT_LE(previewPlace.height(), 768 - 40);
    EXPECT_GE(previewPlace.width(), std::min(900, room.width() - 40));
    EXPECT_GE(previewPlace.height(), std::min(600, room.height() - 80));
    EXPECT_TRUE(fitsWidth);
    EXPECT_TRUE(noticeShown);
    EXPECT_TRUE(closedByEscape);
}

// Print preview and print fit the report's width to the paper: a report wider than the printable width (a
// table of 2400 pixels, a red block in its last column) is scaled down so that its last column is on the page,
// and one that flows keeps its size.
TEST_F(ReportsWindowTest, PrintPreviewFitsAWideReportToThePaperWidth)
{
    chooseTask();
    put(prog("reports0/5. Wide.html"),
        "<html><head><meta charset=windows-1251><title>W</title></head><body>"
        "<table style='width:2400px;border-collapse:collapse'><tr><td style='width:2200px'></td>"
        "<td><div style='border-left:200px solid rgb(255,0,0);height:200px;print-color-adjust:exact;"
        "-webkit-print-color-adjust:exact'></div></td></tr></table></body></html>\r\n");
    put(prog("reports0/6. Narrow.html"), "<html><head><meta charset=windows-1251><title>N</title></head><body>"
                                         "<p>" + QByteArray(3000, 'w').replace("ww", "w ") + "</p></body></html>\r\n");
    w->LoadReportMenus(0);
    QPrinter &printer = w->MainPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(prog("out/fit.pdf"));
    const double paper = printer.pageLayout().paintRectPoints().width() * 96.0 / 72.0;
    double wideZoom = 0, narrowZoom = 0;
    int redOnPage = -1;
    bool loaded = true;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (auto *p = qobject_cast<QPrintPreviewDialog *>(d)) {
            if (auto *view = p->findChild<QPrintPreviewWidget *>()) {
                // Shown, so that the page is drawn at the size the user sees.
                p->show();
                view->updatePreview();
                QApplication::processEvents();
                const QImage page = view->grab().toImage();
                redOnPage = 0;
                for (int y = 0; y < page.height(); ++y)
                    for (int x = 0; x < page.width(); ++x) {
                        const QColor c = page.pixelColor(x, y);
                        redOnPage += c.red() > 200 && c.green() < 80 && c.blue() < 80;
                    }
            }
            return int(QDialog::Rejected);
        }
        auto *f = qobject_cast<TFormHTMLReport *>(d);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        if (!f->WaitLoaded(60000)) {
            loaded = false;
            return int(QDialog::Accepted);
        }
        const bool wide = f->RunScript("document.title").toString() == "W";
        (wide ? wideZoom : narrowZoom) = f->FitToPaper(&printer);
        f->UnfitFromPaper();
        if (wide)
            f->ToolButton5->trigger();
        f->hide();
        return int(QDialog::Accepted);
    });
    w->RunReportMenuItem(item(w->MenuRepList, "5. Wide"));
    w->RunReportMenuItem(item(w->MenuRepList, "6. Narrow"));
    if (!loaded)
        GTEST_SKIP() << "Qt WebEngine did not load the report here (no working offscreen renderer)";
    EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
    ASSERT_GT(paper, 300);
    EXPECT_LE(2400 * wideZoom, paper + 2) << wideZoom;
    EXPECT_GE(2400 * wideZoom, paper * 0.9) << wideZoom;
    EXPECT_EQ(narrowZoom, 1.0);
    EXPECT_GT(redOnPage, 500) << "the last column is not on the previewed page";
}

namespace {
// The right border of the table on a printed page: the rightmost column with anything drawn on it is a line of
// dark pixels running down the table (the table's right border), and the page is white right of it. A table cut
// at the page's edge ends in text or in nothing.
bool tableEndsWithItsRightBorder(const QImage &page, const QRect &within, QString &why)
{
    const auto inked = [&](int x, int y) { return qGray(page.pixel(x, y)) < 250; };
    const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 245; };
    int right = -1, top = within.bottom(), bottom = within.top();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (inked(x, y)) {
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) {
        why = "nothing drawn";
        return false;
    }
    if (right >= within.right() - 1) {
        why = QString("drawn up to the page's edge (x %1 of %2)").arg(right).arg(within.right());
        return false;
    }
    // The border is a line a pixel or two wide: the longest run of dark pixels down the last two columns.
    int longest = 0;
    for (int x = std::max(within.left(), right - 2); x <= right; ++x)
        for (int y = top, run = 0; y <= bottom; ++y) {
            run = dark(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    if (longest < (bottom - top) * 0.6) {
        why = QString("the last column drawn (x %1) is no border: %2 of %3 pixels down")
                  .arg(right).arg(longest).arg(bottom - top);
        return false;
    }
    return true;
}

// Whatever is drawn on a printed page lies within its printable area (a pixel's blur aside).
bool drawnWithin(const QImage &page, const QRect &area, QString &why)
{
    const QRect allowed = area.adjusted(-1, -1, 1, 1);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (!allowed.contains(x, y) && qGray(page.pixel(x, y)) < 250) {
                why = QString("drawn at %1,%2 outside the printable area %3,%4 %5x%6")
                          .arg(x).arg(y).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
                return false;
            }
    return true;
}

// The numbered rows' codes: each row begins with a line of ten slots, a black start slot, eight bits of the row's
// number (black for 1) and a black end slot, each slot 8 pixels wide and 12 high.
QByteArray rowCode(int n)
{
    const auto slot = [](bool black) {
        return QByteArray("<i style='display:inline-block;width:0;height:12px;border-left:8px solid ") +
               (black ? "#000" : "#fff") + "'></i>";
    };
    QByteArray code = slot(true);
    for (int bit = 7; bit >= 0; --bit)
        code += slot(n >> bit & 1);
    return "<div style='line-height:0;white-space:nowrap'>" + code + slot(true) + "</div>";
}

// The codes read off a printed page: for each, the number and its height in pixels. A code's lines each hold a
// dark run at least 8 pixels long that starts at the codes' left edge: the leftmost such run on the first page
// (text, borders and their blur make none there), found when codesLeft is below 0.
struct ReadCode {
    int number, height;
};
std::vector<ReadCode> readCodes(const QImage &page, int &codesLeft)
{
    const auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    // Each line's dark runs 8 to 160 pixels long (a border is longer), as start and end.
    std::vector<std::vector<std::pair<int, int>>> runs(page.height());
    const bool firstPage = codesLeft < 0;
    if (firstPage)
        codesLeft = page.width();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width();) {
            int end = x;
            while (end < page.width() && dark(end, y))
                ++end;
            if (end - x >= 8 && end - x <= 160) {
                runs[y].push_back({x, end});
                if (firstPage)
                    codesLeft = std::min(codesLeft, x);
            }
            x = std::max(end, x + 1);
        }
    const auto inCode = [&](int y) {
        return !runs[y].empty() && std::abs(runs[y].front().first - codesLeft) <= 2;
    };
    std::vector<ReadCode> codes;
    for (int y = 0; y < page.height();) {
        if (!inCode(y)) {
            ++y;
            continue;
        }
        int end = y;
        while (end < page.height() && inCode(end))
            ++end;
        // The start slot's left edge to the end slot's right edge, 80 pixels of the page at 150 dpi: ten slots.
        const int middle = (y + end) / 2;
        int right = codesLeft;
        for (const auto &[from, to] : runs[middle])
            if (from < codesLeft + 150)
                right = to;
        const double slot = (right - codesLeft) / 10.0;
        int number = 0;
        for (int bit = 0; bit < 8; ++bit)
            number = number * 2 + dark(int(codesLeft + (bit + 1.5) * slot), middle);
        codes.push_back({number, end - y});
        y = end;
    }
    return codes;
}

// The page layouts the report window's page set-up offers that are tried: the printer's own (A4 upright), A4
// across, and Letter with margins of 25 mm.
QPageLayout pageLayoutOf(const QString &name, const QPageLayout &standard)
{
    QPageLayout layout = standard;
    if (name == "A4 across")
        layout.setOrientation(QPageLayout::Landscape);
    if (name == "Letter, 25 mm") {
        layout.setPageSize(QPageSize(QPageSize::Letter));
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMargins(QMarginsF(25, 25, 25, 25));
    }
    return layout;
}
} // namespace

// The shipped report of each module over objects with long texts, and a report of numbered rows, some over long
// texts, print and preview within the paper's printable area on each page layout tried: nothing drawn outside it,
// every printed page's table ends with its right border inside it, and so does the preview's first page, the text
// kept whole (no column broken into letters: the page count stays small); every numbered row is printed once,
// none cut at a page's foot.
TEST_F(ReportsWindowTest, TheShippedReportsPrintAndPreviewWithinThePaperWidth)
{
    chooseTask();
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed (scripts/setup.sh installs it)";
    QDir(prog("reports0")).removeRecursively();
    QFile::remove(prog("repstylus/st.css"));
    ASSERT_TRUE(QFile::copy(VANTREL_BIN_DIR "/repstylus/st.css", prog("repstylus/st.css")));
    QString words;
    for (int n = 0; words.size() < 300; ++n)
        words += QString("wordy").left(2 + n % 4) + QString::number(n) + " ";
    ASSERT_TRUE(w->Session->Exec("update task_tasks set tskcomment='" + words + "'"));
    // Short rows and rows over long texts, so that rows meet each page's foot in either form.
    const int numbered = 60;
    QByteArray rowsPage = "<html><head><meta charset=windows-1251><title>R</title></head><body>"
                          "<table style='border-collapse:collapse;width:100%'>";
    for (int n = 1; n <= numbered; ++n)
        rowsPage += "<tr><td style='border:1px solid #000'>" + rowCode(n) + "</td><td style='border:1px solid #000'>" +
                    (n % 4 == 0 ? words.toLatin1() + words.toLatin1() : QByteArray("row")) + "</td></tr>";
    rowsPage += "</table></body></html>\r\n";
    QPrinter &printer = w->MainPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QPageLayout standard = printer.pageLayout();
    const QString pdf = prog("out/shipped.pdf");
    QDir().mkpath(prog("out"));
    struct Case {
        int group;
        bool numberedRows;
        const char *layout;
    };
    const Case cases[] = {{0, false, "A4"},         {1, false, "A4"},           {2, false, "A4"},
                          {3, false, "A4"},         {4, false, "A4"},           {0, true, "A4"},
                          {0, true, "A4 across"},   {0, true, "Letter, 25 mm"}, {0, false, "A4 across"},
                          {0, false, "Letter, 25 mm"}};
    int run = 0;
    for (const Case &c : cases) {
        const int g = c.group;
        SCOPED_TRACE(QString("group %1, %2, %3").arg(g).arg(c.numberedRows ? "numbered rows" : "shipped")
                         .arg(c.layout).toStdString());
        ++run;
        printer.setPageLayout(pageLayoutOf(c.layout, standard));
        ASSERT_EQ(printer.pageLayout().orientation() == QPageLayout::Landscape, QString(c.layout) == "A4 across");
        const QString folder = QString("reports%1").arg(g);
        QDir(prog(folder)).removeRecursively();
        QDir().mkpath(prog(folder));
        if (c.numberedRows) {
            put(prog(folder + "/1. Numbered rows.html"), rowsPage);
        } else {
            const QStringList shipped = QDir(VANTREL_BIN_DIR "/" + folder).entryList({"*.html"}, QDir::Files);
            ASSERT_EQ(shipped.size(), 1);
            ASSERT_TRUE(QFile::copy(VANTREL_BIN_DIR "/" + folder + "/" + shipped[0], prog(folder + "/" + shipped[0])));
        }
        w->OpenObjectModule(g);
        w->CurrentTFID = ReportFixture::folderOf(g);
        w->CurrentTFPath = g == 0 ? ReportFixture::kFolderPath : QString("00001.00002.00001.");
        w->LoadReportMenus(g);
        QAction *report = nullptr;
        for (QAction *a : w->MenuRepList->actions())
            report = a->text().startsWith("1. ") ? a : report;
        ASSERT_TRUE(report) << shape(w->MenuRepList).toStdString();
        QFile::remove(pdf);
        printer.setOutputFileName(pdf);
        QImage preview;
        bool loaded = true;
        int rows = 0;
        MsgDlg::setDialogResponder([&](QDialog *d) {
            if (qobject_cast<QPrintDialog *>(d))
                return int(QDialog::Accepted);
            if (auto *p = qobject_cast<QPrintPreviewDialog *>(d)) {
                if (auto *view = p->findChild<QPrintPreviewWidget *>()) {
                    // Large enough that the page's lines are drawn a pixel or more wide.
                    p->resize(1100, 900);
                    p->show();
                    view->setViewMode(QPrintPreviewWidget::SinglePageView);
                    view->updatePreview();
                    view->setCurrentPage(1);
                    view->fitToWidth();
                    QApplication::processEvents();
                    auto *pages = view->findChild<QGraphicsView *>();
                    // A page across fitted to the width draws its lines too thin to see: it is shown at its size,
                    // scrolled to its right edge.
                    if (printer.pageLayout().orientation() == QPageLayout::Landscape && pages) {
                        view->setZoomFactor(1.0);
                        QApplication::processEvents();
                        pages->horizontalScrollBar()->setValue(pages->horizontalScrollBar()->maximum());
                        QApplication::processEvents();
                    }
                    // The sheet without the view's scroll bars.
                    preview = (pages ? pages->viewport()->grab() : view->grab()).toImage();
                }
                return int(QDialog::Rejected);
            }
            auto *f = qobject_cast<TFormHTMLReport *>(d);
            if (!f)
                return int(QDialog::Rejected);
            f->show();
            if (!f->WaitLoaded(60000)) {
                loaded = false;
                return int(QDialog::Accepted);
            }
            rows = f->RunScript("document.querySelectorAll('tr').length").toInt();
            f->ToolButton2->trigger();
            // The numbered rows are printed only: their preview is the shipped reports' one.
            if (!c.numberedRows)
                f->ToolButton5->trigger();
            f->hide();
            return int(QDialog::Accepted);
        });
        w->RunReportMenuItem(report);
        if (!loaded)
            GTEST_SKIP() << "Qt WebEngine did not load the report here (no working offscreen renderer)";
        EXPECT_TRUE(shown().isEmpty()) << shown().join("\n").toStdString();
        EXPECT_GT(rows, 1);
        // The printed pages, rasterised at 150 dpi; the printable area in their pixels.
        const QString stem = prog(QString("out/page%1").arg(run));
        ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "150", "-png", pdf, stem}), 0);
        const QStringList pages =
            QDir(prog("out")).entryList({QString("page%1-*.png").arg(run)}, QDir::Files, QDir::Name);
        ASSERT_GE(pages.size(), 1);
        // Six A4 pages at most, as many more as a lower page needs and a quarter more where the columns are
        // narrower than A4's.
        const QRectF points = printer.pageLayout().paintRectPoints();
        const QRectF a4 = standard.paintRectPoints();
        const double most = points == a4 ? 6 : 6 * a4.height() / points.height() * 1.25;
        if (!c.numberedRows) {
            EXPECT_LE(pages.size(), most) << "the columns are broken up";
        }
        const QRect area((points.topLeft() * 150 / 72).toPoint(), (points.size() * 150 / 72).toSize());
        std::vector<int> seen;
        int tallest = 0;
        std::vector<std::pair<QString, ReadCode>> read;
        int codesLeft = -1;
        for (const QString &name : pages) {
            const QImage page(prog("out/" + name));
            ASSERT_FALSE(page.isNull());
            QString why;
            EXPECT_TRUE(drawnWithin(page, area, why)) << name.toStdString() << ": " << why.toStdString();
            EXPECT_TRUE(tableEndsWithItsRightBorder(page, area, why))
                << name.toStdString() << ": " << why.toStdString();
            if (c.numberedRows)
                for (const ReadCode &code : readCodes(page, codesLeft)) {
                    read.push_back({name, code});
                    tallest = std::max(tallest, code.height);
                }
        }
        if (c.numberedRows) {
            // Each row's code once, whole: one cut at a page's foot is lower than the others.
            for (const auto &[name, code] : read) {
                seen.push_back(code.number);
                EXPECT_GE(code.height, tallest - 2) << name.toStdString() << ": row " << code.number << " cut";
            }
            std::sort(seen.begin(), seen.end());
            std::vector<int> all(numbered);
            std::iota(all.begin(), all.end(), 1);
            EXPECT_EQ(seen, all) << "rows printed: " << seen.size();
            EXPECT_EQ(rows, numbered);
            continue;
        }
        // The preview's first page: the white sheet on the grey of the view, down to the grey before the next.
        ASSERT_FALSE(preview.isNull());
        QRect sheet;
        for (int y = 0; y < preview.height(); ++y) {
            QRect line;
            for (int x = 0; x < preview.width(); ++x)
                if (qGray(preview.pixel(x, y)) > 250)
                    line |= QRect(x, y, 1, 1);
            if (line.isNull() && !sheet.isNull())
                break;
            sheet |= line;
        }
        ASSERT_GT(sheet.width(), 100);
        QString why;
        EXPECT_TRUE(tableEndsWithItsRightBorder(preview, sheet, why)) << "preview: " << why.toStdString();
    }
}

namespace {
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};
} // namespace

// A report the window cannot show says so, naming the file, and Yes hands the file to the system's browser:
// the renderer killed while a long report loads, and a page whose file is not there (answered No).
TEST_F(ReportsWindowTest, AReportThatIsNotShownIsToldWithItsFileForTheSystemsBrowser)
{
    chooseTask();
    QByteArray rows;
    for (int n = 1; n <= 200000; ++n)
        rows += "<tr><td>" + QByteArray::number(n) + "</td><td>row of the long report</td></tr>\r\n";
    put(prog("reports0/7. Huge.html"), "<html><head><meta charset=windows-1251><title>H</title></head><body><table>" +
                                           rows + "</table></body></html>\r\n");
    w->LoadReportMenus(0);
    w->LangStrings[2026] = "not shown: %s";
    UrlRecorder rec;
    QDesktopServices::setUrlHandler("file", &rec, "open");
    const QString missing = prog("documents/gone.html");
    QFile::remove(missing);
    struct Seen {
        bool pid = false, killed = false, loaded = true, missingLoaded = true;
        QStringList boxes;
    } seen;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        auto *f = qobject_cast<TFormHTMLReport *>(d);
        if (!f)
            return int(QDialog::Rejected);
        f->show();
        // Killed as soon as the page has a renderer, while the report still loads.
        QElapsedTimer t;
        t.start();
        while (f->RendererPid() <= 0 && t.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        seen.pid = f->RendererPid() > 0;
        if (seen.pid)
            seen.killed = ChildSignal::send(f->RendererPid(), SIGKILL);
        seen.loaded = f->WaitLoaded(60000);
        for (int i = 0; i < 100 && TestEnv::boxes().shown.isEmpty(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        seen.boxes = shown();
        // A page whose file is not there, in the same window; No leaves the browser alone.
        TestEnv::resetBoxes();
        TestEnv::boxes().answers.push_back(MsgDlg::No);
        f->ShowFile(missing);
        seen.missingLoaded = f->WaitLoaded(60000);
        for (int i = 0; i < 100 && TestEnv::boxes().shown.isEmpty(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        seen.boxes << shown();
        f->hide();
        return int(QDialog::Accepted);
    });
    w->RunReportMenuItem(item(w->MenuRepList, "7. Huge"));
    QDesktopServices::unsetUrlHandler("file");
    const QString out = w->HTMLReportForm().RepOutputPath;
    ASSERT_TRUE(seen.pid) << "the page got no renderer";
    ASSERT_TRUE(seen.killed);
    EXPECT_FALSE(seen.loaded);
    EXPECT_FALSE(seen.missingLoaded);
    EXPECT_EQ(seen.boxes, (QStringList{"L2028\nnot shown: " + out + "/L268", "L2027\nnot shown: " + missing + "/L268"}));
    EXPECT_EQ(rec.urls, QList<QUrl>{QUrl::fromLocalFile(out)});
}

TEST_F(ReportsWindowTest, PublishingWritesTheArchiveAndACancelledPublishLeavesShowingMode)
{
    chooseTask();
    const QString zip = prog("out/pub.zip");
    QDir().mkpath(prog("out"));
    int shows = 0;
    bool cancelTemplate = false;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (qobject_cast<TFormHTMLReport *>(d)) {
            ++shows;
            return int(QDialog::Accepted);
        }
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd)
            return int(QDialog::Rejected);
        if (fd->objectName() == "OpenDialogReports") {
            if (cancelTemplate)
                return int(QDialog::Rejected);
            EXPECT_EQ(QDir(fd->directory()).absolutePath() + "/", prog("reports0/"));
            EXPECT_EQ(fd->fileMode(), QFileDialog::ExistingFile);
            EXPECT_TRUE(fd->testOption(QFileDialog::DontUseNativeDialog));
            fd->selectFile(prog("reports0/10. J.html"));
        } else {
            EXPECT_EQ(fd->selectedFiles().value(0).section('/', -1).left(8), "10. J_20");
            fd->selectFile(zip);
        }
        return int(QDialog::Accepted);
    });
    w->LangStrings[2769] = "published to %s";
    w->MenuReportPublishPortal->trigger();
    // The user is told where the archive went.
    EXPECT_EQ(shown(), QStringList{"published to " + zip + "/L268"});
    EXPECT_EQ(shows, 0);
    ZipArchive z;
    ASSERT_TRUE(z.open(zip, ZipArchive::ReadOnly));
    EXPECT_EQ(z.members(), QStringList({"12.gif", "index.html", "index.ini", "st.css"}));
    QByteArray page;
    ASSERT_TRUE(z.read("index.html", page));
    EXPECT_TRUE(page.contains("href='st.css'"));
    EXPECT_TRUE(page.contains("<img src='12.gif'>"));
    z.discard();
    EXPECT_TRUE(QDir(prog("documents")).entryList(QDir::Files).isEmpty());

    // Publishing cancelled at the template: the next open shows its report.
    cancelTemplate = true;
    w->MenuReportPublishPortal->trigger();
    EXPECT_FALSE(w->ReportPublish);
    cancelTemplate = false;
    w->MenuReportOpen->trigger();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(QDir(prog("documents")).entryList(QDir::Files).size(), 1);
}

TEST_F(ReportsWindowTest, OldReportsAreDeletedOnYesOnlyAndStylesComeFromTheStyleList)
{
    put(prog("documents/a.html"), "a");
    put(prog("documents/b.HTML"), "b");
    put(prog("documents/c.txt"), "c");
    TestEnv::boxes().answers = {MsgDlg::No};
    w->MenuDeleteOldReports->trigger();
    EXPECT_EQ(QDir(prog("documents")).entryList(QDir::Files).size(), 3);
    TestEnv::boxes().answers = {MsgDlg::Yes};
    w->MenuDeleteOldReports->trigger();
    EXPECT_EQ(QDir(prog("documents")).entryList(QDir::Files), QStringList{"c.txt"});
    EXPECT_EQ(shown(), QStringList({"L277/L278", "L277/L278"}));

    put(prog("repstylus/repstylus.ini"), "st.css|Plain\r\nblue.css|Blue\r\n../../x.css|Out\r\n");
    w->LoadReportStyleList();
    EXPECT_EQ(shape(w->dxBarSubItemRepStylusList), "Plain Blue");
    EXPECT_TRUE(w->dxBarSubItemRepStylusList->actions()[0]->isChecked());
    w->dxBarSubItemRepStylusList->actions()[1]->trigger();
    EXPECT_EQ(w->DefaultReportCSSFile, prog("repstylus/blue.css"));
    EXPECT_TRUE(bytes(prog("vantrel.ini")).contains("DefaultReportCSSFile=" + prog("repstylus/blue.css").toUtf8()));

    // No list: the one standard style, and the setting follows it.
    QFile::remove(prog("repstylus/repstylus.ini"));
    w->LoadReportStyleList();
    EXPECT_EQ(shape(w->dxBarSubItemRepStylusList), "L2427");
    EXPECT_EQ(w->DefaultReportCSSFile, prog("repstylus/st.css"));
}

TEST_F(ReportsWindowTest, MarginsThatLeaveNoPrintableAreaAreRefusedWhereTyped)
{
    w->PrintMarginLeft = 10;
    w->PrintMarginRigth = 11;
    w->PrintMarginTop = 12;
    w->PrintMarginBottom = 13;
    struct Case {
        const char *l, *r, *t, *b;
        bool accepted;
    };
    const Case cases[] = {{"150", "100", "10", "10", false}, {"10", "10", "200", "200", false},
                          {"-1", "10", "10", "10", false},   {"20", "21", "22", "23", true}};
    for (const Case &c : cases) {
        TestEnv::resetBoxes();
        bool closed = false;
        MsgDlg::setDialogResponder([&](QDialog *d) {
            auto *p = qobject_cast<TPageSetupForm *>(d);
            if (!p)
                return int(QDialog::Rejected);
            p->EditL->setText(c.l);
            p->EditR->setText(c.r);
            p->EditT->setText(c.t);
            p->EditB->setText(c.b);
            p->OKBtn->click();
            closed = p->result() == QDialog::Accepted;
            return closed ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w->PageSetupClick();
        EXPECT_EQ(closed, c.accepted) << c.l << " " << c.t;
        EXPECT_EQ(TestEnv::boxes().shown.size(), c.accepted ? 0 : 1) << c.l << " " << c.t;
        if (!c.accepted)
            EXPECT_EQ(w->PrintMarginLeft, 10);
    }
    EXPECT_EQ(w->PrintMarginLeft, 20);
    EXPECT_EQ(w->PrintMarginBottom, 23);
}

#include "test_reports_window.moc"
