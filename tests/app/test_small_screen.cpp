// The program at the smallest screen it is made for (1024 x 768): every window and dialog opens within the
// screen, in its middle, with its buttons in view and its title whole; the users menu from the menu bar; the
// data files the installation brings, found and loaded by the program.
#include "AlarmAddForm.h"
#include "AlarmWave.h"
#include "AppExit.h"
#include "FormTextProcess.h"
#include "Formworkprocess.h"
#include "HatchBrush.h"
#include "ImportExportDatabaseForm.h"
#include "LangFile.h"
#include "LoginForm.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "PageControl.h"
#include "PleaseWaitForm.h"
#include "ProgramDir.h"
#include "ProgramRestart.h"
#include "ResourceCalendarForm.h"
#include "ScreenFit.h"
#include "SummuryForm.h"
#include "SynchronizeDatabaseForm.h"
#include "TestEnv.h"
#include "TipDialog.h"
#include "TskListView.h"
#include "Win1251.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStringDecoder>
#include <QUrl>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QRect room() { return QGuiApplication::primaryScreen()->availableGeometry(); }

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A window as the user sees it at the small screen: inside the screen, frame included; in its middle; every
// button it shows (outside scrolling areas) inside the window; a title bar wide enough for the caption.
void expectFits(QWidget *w, const std::string &name)
{
    const QRect frame = w->frameGeometry(), screen = room();
    EXPECT_TRUE(screen.contains(frame)) << name << " at " << frame.x() << "," << frame.y() << " " << frame.width()
                                        << "x" << frame.height();
    // In the middle, unless its code gave it a place of its own.
    if (!w->testAttribute(Qt::WA_Moved)) {
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1) << name;
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1) << name;
    }
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->window() != w)
            continue;
        bool scrolled = false;
        for (QWidget *p = b->parentWidget(); p && p != w && !scrolled; p = p->parentWidget())
            scrolled = qobject_cast<QScrollArea *>(p) != nullptr;
        if (scrolled)
            continue;
        const QRect at(b->mapTo(w, QPoint(0, 0)), b->size());
        EXPECT_TRUE(w->rect().contains(at)) << name << ": button " << b->objectName().toStdString() << " "
                                            << b->text().toStdString();
    }
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    // The desktop shows the program's name after the caption.
    QString shown = w->windowTitle();
    if (!shown.endsWith(QGuiApplication::applicationDisplayName()))
        shown += QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    const int title = QFontMetrics(bold).horizontalAdvance(shown) + 120;
    EXPECT_GE(w->width(), std::min(title, screen.width() - 16)) << name << ": " << w->windowTitle().toStdString();
}

bool framed(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
           !(w->windowFlags() & Qt::FramelessWindowHint);
}

class SmallScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
    }
    void TearDown() override
    {
        MsgDlg::setInputResponder(nullptr);
        ProgramRestart::setLauncher(nullptr);
        AppExit::setHook(nullptr);
        TestEnv::resetDialogs();
        TestEnv::resetBoxes();
    }
    // The real start-up, the window shown as the program shows it, the analysis window made after the paint.
    void start(TFormMain &w)
    {
        w.FormCreate();
        w.ShowToolTipsOnStart = 0;
        w.TrayAvailability = 0;
        w.MinimizeOnStart = 0;
        w.ShowAtStart();
        for (int i = 0; i < 100 && !w.findChild<QDialog *>("FormSummury", Qt::FindDirectChildrenOnly); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
    }
};

// Opens the menus from the menu bar down as the user does (a click on the bar, the arrow key into each submenu)
// and picks the item with the Enter key. False when a menu on the way did not open.
bool pickFromMenuBar(QMenuBar *bar, const QList<QMenu *> &path, QAction *item)
{
    const QRect r = bar->actionGeometry(path.first()->menuAction());
    if (r.isEmpty())
        return false;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()), QPointF(bar->mapToGlobal(r.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    settle();
    if (!path.first()->isVisible())
        return false;
    QMenu *open = path.first();
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (!path[i]->menuAction()->isVisible() || !path[i]->menuAction()->isEnabled())
            return false;
        open->setActiveAction(path[i]->menuAction());
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(open, &right);
        settle();
        if (!path[i]->isVisible())
            return false;
        open = path[i];
    }
    if (!item->isVisible() || !item->isEnabled() || !open->actions().contains(item))
        return false;
    open->setActiveAction(item);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(open, &enter);
    settle();
    return true;
}

} // namespace

TEST_F(SmallScreen, EveryWindowAndDialogOpensWithinTheScreenInItsMiddle)
{
    ASSERT_EQ(room().size(), QSize(1024, 768));
    TFormMain w;
    start(w);
    // The main window opens maximised; its own size, for when the user restores it, fits too.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(room().contains(w.frameGeometry()));
    EXPECT_LE(w.normalGeometry().width(), room().width());
    EXPECT_LE(w.normalGeometry().height(), room().height());
    // The windows made on their first use, and the login window, besides those made at start.
    w.AlarmDialog();
    w.LinkDialog();
    w.DockedLinking();
    w.HTMLReportForm();
    w.ReportView();
    w.DiagrammSetup();
    w.Chart();
    SummuryForm(w);
    auto *login = new TLoginForm(&w, w.LoginFormInfo());
    login->setAttribute(Qt::WA_DeleteOnClose);
    int seen = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == &w || !framed(top) || top->objectName() == QLatin1String("qt_scrollarea_viewport"))
            continue;
        const std::string name = (top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className())
                                                                 : top->objectName()).toStdString();
        const bool wasVisible = top->isVisible();
        top->show();
        settle();
        expectFits(top, name);
        ++seen;
        if (!wasVisible)
            top->hide();
    }
    EXPECT_GE(seen, 12);
    // A window placed and sized by its code beyond the screen opens whole on it; the login window in the middle.
    TFormSummury &analysis = SummuryForm(w);
    analysis.move(300, 200);
    analysis.resize(1280, 900);
    analysis.show();
    settle();
    expectFits(&analysis, "FormSummury placed");
    analysis.hide();
    login->show();
    settle();
    EXPECT_FALSE(login->testAttribute(Qt::WA_Moved));
    expectFits(login, "LoginForm");
    login->close();
}

TEST_F(SmallScreen, ProgressWindowsShowTheirWholeTitle)
{
    TFormMain w;
    w.FormCreate();
    const QString caption = QStringLiteral("Пересчет длительностей и стоимостей всех задач текущей папки проекта");
    TWorkProcessForm steps(nullptr, 10, caption);
    steps.showCentred();
    settle();
    expectFits(&steps, "WorkProcessForm");
    TFormTextProcess text(caption);
    text.show();
    settle();
    expectFits(&text, "FormTextProcess");
    TFormPleaseWait wait(&w);
    wait.setWindowTitle(caption);
    wait.show();
    settle();
    expectFits(&wait, "FormPleaseWait");
}

// The windows of the long database runs, in both languages and every mode: the title bar holds the whole caption
// and the program's name after it, also when the caption changes while the window shows; the close box closes
// the window as "Close" does, but not while a run lasts. The work calendar opens whole within the screen.
TEST_F(SmallScreen, DatabaseRunWindowsShowTheirWholeTitleAndCloseByTheirCloseBox)
{
    TFormMain w;
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vantrel"));
    for (const char *file : {"vantrel.rus", "vantrel.eng"}) {
        SCOPED_TRACE(file);
        QStringList lines;
        ASSERT_TRUE(Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/") + QLatin1String(file), lines));
        LangFile::prepare(lines);
        w.LangStrings = lines;
        TImportExportDatabaseForm transfer(&w);
        transfer.show();
        settle();
        for (int mode = 0; mode < 6; ++mode) {
            transfer.SetMode(mode);
            settle();
            expectFits(&transfer, "ImportExportDatabaseForm mode " + std::to_string(mode));
        }
        TSynchronizeDatabaseForm sync(&w);
        for (int mode = 0; mode < 2; ++mode) {
            sync.SetMode(mode);
            sync.show();
            settle();
            expectFits(&sync, "SynchronizeDatabaseForm mode " + std::to_string(mode));
        }
        for (QDialog *d : std::initializer_list<QDialog *>{&transfer, &sync}) {
            SCOPED_TRACE(d->objectName().toStdString());
            bool &running = d == &transfer ? transfer.Running : sync.Running;
            running = true;
            EXPECT_FALSE(d->close());
            EXPECT_TRUE(d->isVisible());
            running = false;
            d->close();
            settle();
            EXPECT_FALSE(d->isVisible());
        }
        TResourceCalendarForm calendar(&w);
        calendar.ApplyTexts([&w](int n) { return w.Lang(n); });
        calendar.show();
        settle();
        expectFits(&calendar, "ResourceCalendarForm");
        // With the frame the desktop draws around it (its title bar too), as the placing rule counts it.
        EXPECT_TRUE(room().contains(QRect(calendar.pos(), calendar.size().grownBy(ScreenFit::frame(&calendar)))))
            << calendar.width() << "x" << calendar.height();
        calendar.hide();
    }
    QGuiApplication::setApplicationDisplayName(program);
}

// The four quick-fill buttons of the add-alarm dialog, in both languages: each shows its caption whole in the
// font it is drawn with.
TEST_F(SmallScreen, TheQuickFillButtonsOfTheAddAlarmDialogShowTheirCaptionsWhole)
{
    TFormMain w;
    for (const char *file : {"vantrel.rus", "vantrel.eng"}) {
        QStringList lines;
        ASSERT_TRUE(Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/") + QLatin1String(file), lines));
        LangFile::prepare(lines);
        w.LangStrings = lines;
        TAlarmAddForm dialog(&w);
        dialog.show();
        settle();
        for (const char *name : {"Button1", "Button2", "Button3", "Button4"}) {
            auto *b = dialog.findChild<QPushButton *>(QLatin1String(name));
            ASSERT_NE(b, nullptr) << name;
            EXPECT_FALSE(b->text().isEmpty()) << name;
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            const QFontMetrics fm(b->font());
            EXPECT_GE(contents.width(), fm.horizontalAdvance(b->text())) << file << " " << name;
            EXPECT_GE(contents.height(), fm.height()) << file << " " << name;
        }
        expectFits(&dialog, file);
    }
}

// The users menu is there after the start-up: the change of one's password and of the user are picked from the
// menu bar and run.
TEST_F(SmallScreen, TheUsersMenuOffersTheChangesOfPasswordAndOfUser)
{
    int launches = 0;
    ProgramRestart::setLauncher([&launches](const QString &) {
        ++launches;
        return true;
    });
    AppExit::throwOnExit();
    TFormMain w;
    start(w);
    EXPECT_FALSE(w.MenuSysuserManage->isVisible());
    QStringList asked;
    MsgDlg::setInputResponder([&asked](const QString &caption, const QString &, QString &) {
        asked << caption;
        return false;
    });
    ASSERT_TRUE(pickFromMenuBar(w.BarMainMenu, {w.MenuFile, w.N6}, w.N155));
    EXPECT_EQ(asked, QStringList{w.Lang(1550)});
    w.DefaultUserSignature = QStringLiteral("kept");
    bool ended = false;
    try {
        pickFromMenuBar(w.BarMainMenu, {w.MenuFile, w.N6}, w.N147);
    } catch (const AppExit::Requested &) {
        ended = true;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(w.DefaultUserSignature.isEmpty());
}

// The alarm sound, the tips of both languages and the brush bitmaps are beside the built program, and a program
// folder that holds them has them loaded.
TEST_F(SmallScreen, TheInstalledDataFilesAreFoundAndLoaded)
{
    const QString bin = QStringLiteral(VANTREL_BIN_DIR "/");
    // The sound: a wave of 16-bit PCM that lasts a moment and is not silent.
    QFile wav(bin + "sound/alarm.wav");
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray b = wav.readAll();
    ASSERT_GE(b.size(), 44);
    auto u16 = [&b](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    auto u32 = [&b](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    EXPECT_EQ(b.left(4), "RIFF");
    EXPECT_EQ(b.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(4), quint32(b.size() - 8));
    EXPECT_EQ(u16(20), 1); // PCM
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(b.mid(36, 4), "data");
    EXPECT_EQ(u32(40), quint32(b.size() - 44));
    const double seconds = double(u32(40)) / u32(28);
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 3.0);
    int peak = 0;
    for (int at = 44; at + 1 < b.size(); at += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(b.constData() + at))));
    EXPECT_GT(peak, 8000);
    // The tips: one a line in each language, as many in both, and not the same texts.
    QStringList eng, rus;
    ASSERT_TRUE(Win1251::readLines(bin + "tips/eng/vantrel.tts", eng));
    ASSERT_TRUE(Win1251::readLines(bin + "tips/rus/vantrel.tts", rus));
    eng.removeAll(QString());
    rus.removeAll(QString());
    EXPECT_GE(eng.size(), 5);
    EXPECT_EQ(eng.size(), rus.size());
    for (qsizetype i = 0; i < eng.size() && i < rus.size(); ++i)
        EXPECT_NE(eng[i], rus[i]) << i;
    // Copied into the test's program folder, the program loads each.
    for (const QString &rel : QStringList{"sound/alarm.wav", "tips/eng/vantrel.tts", "tips/rus/vantrel.tts"}) {
        QDir().mkpath(QFileInfo(ProgramDir::file(rel)).path());
        QFile::remove(ProgramDir::file(rel));
        ASSERT_TRUE(QFile::copy(bin + rel, ProgramDir::file(rel))) << rel.toStdString();
    }
    QDir().mkpath(ProgramDir::file("images"));
    for (int c = 0; c < HatchBrush::kColours; ++c)
        for (int n = 0; n < HatchBrush::kVariants; ++n) {
            const QString rel = HatchBrush::fileName(c, n);
            QFile::remove(ProgramDir::file(rel));
            ASSERT_TRUE(QFile::copy(bin + rel, ProgramDir::file(rel))) << rel.toStdString();
        }
    QFile::remove(ProgramDir::file("vantrel.tts"));
    TFormMain w;
    EXPECT_EQ(w.AlarmWave->source(), ProgramDir::file("sound/alarm.wav"));
    auto *tips = qobject_cast<TTipDialog *>(w.LMDTipDlg);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->Tips, w.SystemLangID == 1 ? eng : rus);
    for (int c = 0; c < HatchBrush::kColours; ++c)
        for (int n = 0; n < HatchBrush::kVariants; ++n) {
            const QImage file(bin + HatchBrush::fileName(c, n));
            ASSERT_FALSE(file.isNull()) << c << n;
            EXPECT_EQ(w.HatchBitmaps[size_t(c * 4 + n)].toImage().convertToFormat(QImage::Format_RGB32),
                      file.convertToFormat(QImage::Format_RGB32))
                << c << n;
        }
    // A tips file the user put beside the program wins over the installation's.
    ASSERT_TRUE(Win1251::writeLines(ProgramDir::file("vantrel.tts"), {"Own tip"}));
    {
        TFormMain own;
        EXPECT_EQ(qobject_cast<TTipDialog *>(own.LMDTipDlg)->Tips, QStringList{"Own tip"});
    }
    QFile::remove(ProgramDir::file("vantrel.tts"));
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

// The help files the build puts beside the program: the guide, one HTML page with a section in each language,
// and the list of changes, UTF-8 text in both languages; copied into the program folder, the Help menu opens
// them, and neither is missing.
TEST_F(SmallScreen, TheHelpFilesShipInBothLanguagesAndOpenFromTheHelpMenu)
{
    const QString bin = QStringLiteral(VANTREL_BIN_DIR "/");
    auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray guide = read(bin + "vantrel.html"), changes = read(bin + "WhatsNew.txt");
    ASSERT_FALSE(guide.isEmpty());
    ASSERT_FALSE(changes.isEmpty());
    for (const QByteArray &b : {guide, changes}) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(b);
        EXPECT_FALSE(utf8.hasError());
        EXPECT_TRUE(text.contains(QStringLiteral("Русский")) && text.contains(QStringLiteral("English")));
    }
    const QString page = QString::fromUtf8(guide);
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("id=\"rus\" lang=\"ru\"")) && page.contains(QStringLiteral("id=\"eng\" lang=\"en\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("Руководство пользователя"), Qt::CaseInsensitive));
    EXPECT_TRUE(page.contains(QStringLiteral("user guide"), Qt::CaseInsensitive));
    // The guide describes the program as it is: not the modules and pages it switches off (the organisational
    // units and communications modules, by their buttons' captions in both languages; the privileges pages).
    for (const char *file : {"vantrel.rus", "vantrel.eng"}) {
        QStringList lines;
        ASSERT_TRUE(Win1251::readLines(bin + QLatin1String(file), lines));
        for (int line : {323, 324})
            EXPECT_FALSE(page.contains(lines.value(line))) << file << ": " << lines.value(line).toStdString();
    }
    EXPECT_FALSE(page.contains(QStringLiteral("закладке привилегий")));
    EXPECT_FALSE(page.contains(QStringLiteral("on the privileges tab")));

    for (const char *name : {"vantrel.html", "WhatsNew.txt"}) {
        QFile::remove(ProgramDir::file(name));
        ASSERT_TRUE(QFile::copy(bin + name, ProgramDir::file(name))) << name;
    }
    TFormMain w;
    UrlRecorder rec;
    QDesktopServices::setUrlHandler("file", &rec, "open");
    TestEnv::resetBoxes();
    w.MenuUserGuide->trigger();
    w.N28->trigger();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    EXPECT_EQ(rec.urls, (QList<QUrl>{QUrl::fromLocalFile(ProgramDir::file("vantrel.html")),
                                     QUrl::fromLocalFile(ProgramDir::file("WhatsNew.txt"))}));
    for (const char *name : {"vantrel.html", "WhatsNew.txt"})
        QFile::remove(ProgramDir::file(name));
}

// The main window at the small screen: each tool bar shows every button it holds (none behind the bar's
// overflow), and the object list keeps room for a useful number of rows beside the card.
TEST_F(SmallScreen, TheMainWindowKeepsItsBarsWholeAndTheListReadable)
{
    TFormMain w;
    start(w);
    ASSERT_TRUE(w.isVisible());
    if (const QString dir = qEnvironmentVariable("VANTREL_SHOT_DIR"); !dir.isEmpty())
        w.grab().save(dir + "/main-1024.png");
    for (QToolBar *bar : w.findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        for (QAction *a : bar->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            QWidget *b = bar->widgetForAction(a);
            ASSERT_TRUE(b) << bar->objectName().toStdString();
            EXPECT_TRUE(b->isVisible()) << bar->objectName().toStdString() << " " << a->objectName().toStdString();
            EXPECT_LE(b->geometry().right(), bar->width()) << bar->objectName().toStdString() << " "
                                                            << a->objectName().toStdString();
        }
    }
    const int row = w.ListViewTasks->fontMetrics().height() + 4;
    const int rows = w.ListViewTasks->viewport()->height() / row;
    EXPECT_GE(rows, 10) << "the list " << w.ListViewTasks->viewport()->height() << " high, the card "
                        << w.PageControl1->height();
}

#include "test_small_screen.moc"
