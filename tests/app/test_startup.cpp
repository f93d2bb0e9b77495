#include "AppExit.h"
#include "BackgroundPass.h"
#include "Application.h"
#include "DbSession.h"
#include "InstanceLock.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "TestAnswers.h"
#include "Dbsqlwork2unit.h"
#include "ImportRecord.h"
#include "KillDb.h"
#include "KillHelper.h"
#include "RepairBox.h"
#include "RepairNotice.h"
#include "SmallDisk.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "ProgramRestart.h"
#include "Win1251.h"
#include "ZipArchive.h"
#include "TestEnv.h"
#include "TraceLog.h"
#include "PaintCount.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <csignal>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QThread>
#include <QTimer>
#include <QDialog>
#include <QMessageBox>
#include <QAction>
#include <QComboBox>
#include <gtest/gtest.h>
#include <tuple>

namespace {
QStringList traceFile()
{
    QFile f(ProgramDir::file("trace.log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// A copy of the program in its own folder, run to its end or to a trace line.
struct ProgramRun {
    QTemporaryDir dir;
    QProcess p;
    QString exe() const { return dir.filePath("vantrel"); }
    bool prepare()
    {
        const QString bin = QStringLiteral(VANTREL_BIN_DIR "/");
        return dir.isValid() && QFile::copy(TestEnv::programExecutable(), exe()) &&
               QFile::copy(bin + "vantrel.rus", dir.filePath("vantrel.rus")) &&
               QFile::copy(bin + "vantrel.eng", dir.filePath("vantrel.eng")) &&
               QFile::copy(bin + "vantrel.adm.default", dir.filePath("vantrel.adm.default")) &&
               QFile::copy(bin + "db.tsf", dir.filePath("db.tsf")) && QFile::copy(bin + "db.dbz", dir.filePath("db.dbz"));
    }
    void start(const QString &runtimeDir = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VANTREL_TEST_ANSWER_BOXES", "1");
        if (!runtimeDir.isEmpty())
            env.insert("XDG_RUNTIME_DIR", runtimeDir);
        // The start-up's phase marks of this start only.
        QFile::remove(marksFile());
        env.insert("VANTREL_TRACE", marksFile());
        p.setProcessEnvironment(env);
        p.start(exe(), {});
    }
    QString marksFile() const { return dir.filePath("marks.txt"); }
    // Whether the last start marked the phase.
    bool marked(const QString &phase) const
    {
        QFile f(marksFile());
        return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(" " + phase + "\n");
    }
    // The trace entries, each "<date> <time> <text>".
    QStringList trace() const
    {
        QFile f(dir.filePath("trace.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)
                                           : QStringList();
    }
    bool traced(const QString &entry) const { return !trace().filter(QRegularExpression(" " + QRegularExpression::escape(entry) + "$")).isEmpty(); }
    // Waits until the trace holds the entry (or the program ended).
    bool waitFor(const QString &entry)
    {
        // Two minutes: the whole suite runs beside it.
        for (int i = 0; i < 1200; ++i) {
            if (traced(entry))
                return true;
            if (p.state() == QProcess::NotRunning)
                return traced(entry);
            p.waitForFinished(100);
        }
        return false;
    }
};

// The entries of want in their order, each found after the one before.
bool inOrder(const QStringList &trace, const QStringList &want, QString *missing)
{
    qsizetype at = 0;
    for (const QString &w : want) {
        qsizetype i = at;
        while (i < trace.size() && !trace[i].endsWith(" " + w))
            ++i;
        if (i >= trace.size()) {
            *missing = w;
            return false;
        }
        at = i + 1;
    }
    return true;
}
// Stores the administrator's login in a settings file, so that the next start logs in by itself.
bool storeAdminLogin(const QString &iniPath)
{
    QStringList ini;
    if (!Win1251::readLines(iniPath, ini))
        return false;
    for (QString &l : ini) {
        if (l.startsWith("DefaultUserName="))
            l = "DefaultUserName=admin";
        else if (l.startsWith("DefaultUserSignature="))
            l = "DefaultUserSignature=" + TFormMain::ScrambleText("admin");
    }
    return Win1251::writeLines(iniPath, ini);
}

} // namespace

namespace {
// Records of two imports cut short, as a kill leaves them: the MS Project one before its rows turned live (to be
// undone), the classifier one while they did (to be completed), each with a flagged row in its folder.
void plantCutImports(DbSession &db)
{
    using SqlText::sql;
    struct Cut {
        const ImportRecord::Kind &kind;
        int objgr;
        const char *tfid, *path;
        bool live;
    };
    const Cut cuts[] = {{ImportRecord::projectImport(), 0, "RB000000000000000001", "00001.00002.00077.", false},
                        {ImportRecord::classifierImport(), 2, "RB000000000000000002", "00001.00002.00078.", true}};
    // Those of an earlier planting go first.
    ASSERT_TRUE(db.Exec("delete from task_tasks where tfid like 'RB%'") &&
                db.Exec("delete from task_folders where tfid like 'RB%'"));
    for (const Cut &c : cuts) {
        ASSERT_TRUE(db.Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflevel,tfdeleted,"
                                u"tflastmodifyed) values (%1,%2,%3,'20051101000100000001','cut',3,0,'20260101000000')",
                                {c.objgr, QString::fromLatin1(c.tfid), QString::fromLatin1(c.path)})));
        ASSERT_TRUE(db.Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,"
                                u"tskrootpath,tskdeleted,tsklastmodifyed) values (%1,%2,'RB000000000000000009',"
                                u"'00001.',%3,'row',1,'.',1,'20260101000000')",
                                {c.objgr, QString::fromLatin1(c.tfid), QString::fromLatin1(c.path)})));
        ImportRecord::Fields f;
        f.live = c.live;
        f.objgr = c.objgr;
        f.tfid = QString::fromLatin1(c.tfid);
        f.tfpath = QString::fromLatin1(c.path);
        f.stamp = QStringLiteral("20260101000000");
        ASSERT_TRUE(ImportRecord::write(db, c.kind, f));
    }
}

const QString kRepairedEnglish = QStringLiteral(
    "The last run of the program was cut short during some operations. This start has put them in order:\n"
    "Import of an MS Project file: undone (1.2.77)\n"
    "Import of a classifier: completed (1.2.78)");
const QString kRepairedRussian = QString::fromUtf8(
    "Прошлая работа программы была прервана во время некоторых операций. При этом запуске они приведены в порядок:\n"
    "Импорт файла MS Project: отменено (1.2.77)\n"
    "Импорт классификатора: выполнено до конца (1.2.78)");

std::vector<MsgDlg::Request> boxesCaptioned(const QString &caption)
{
    std::vector<MsgDlg::Request> found;
    for (const MsgDlg::Request &r : TestEnv::boxes().shown)
        if (r.caption == caption)
            found.push_back(r);
    return found;
}
} // namespace

// Plants the cut imports in the program database of the folder it is given, for the process test below.
TEST(RepairBoxHelper, Plant)
{
    if (qEnvironmentVariable("VANTREL_TEST_PROGRAM_DIR").isEmpty())
        GTEST_SKIP() << "run by the start's repair box test";
    auto db = KillDb::open("vantrelpe");
    ASSERT_TRUE(db);
    plantCutImports(*db);
    if (!HasFailure())
        KillDb::say("planted");
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnv::resetBoxes(); }
};

TEST_F(StartupTest, FreshFolderOpensOnTheEmbeddedDatabase)
{
    TFormMain w;
    EXPECT_TRUE(w.DBConnected());
    EXPECT_EQ(w.HostName, "");
    EXPECT_EQ(w.DBName, "vantrelpe");
    EXPECT_EQ(w.findChild<QLabel *>("RzStatusPane4")->text(), "Embedded");
    EXPECT_EQ(w.findChild<QLabel *>("RzStatusPane5")->text(), "vantrelpe");
    EXPECT_TRUE(w.SecondDB->DBConnected);
    EXPECT_EQ(w.QueryInt("SELECT 1"), 1);
    EXPECT_EQ(w.QueryString("SELECT DATABASE()"), "vantrelpe");
    EXPECT_GE(w.InstanceNo, 0);
    // One icon item per picture of the user image list, captioned with its number; the first is chosen.
    ASSERT_GT(w.usrImageList->count(), 150);
    for (QComboBox *c : {w.ComboBoxExTypeIconC, w.ComboBoxExTypeIconO}) {
        ASSERT_EQ(c->count(), w.usrImageList->count());
        EXPECT_EQ(c->currentIndex(), 0);
        EXPECT_EQ(c->currentText(), "0");
        for (int i : {1, 99, int(w.usrImageList->count()) - 1}) {
            EXPECT_EQ(c->itemText(i), QString::number(i));
            EXPECT_EQ(c->itemIcon(i).pixmap(16, 16).toImage(), w.usrImageList->icon(i).pixmap(16, 16).toImage());
        }
        // Wide enough for the picture and the longest number beside it.
        const QString last = QString::number(c->count() - 1);
        EXPECT_GE(c->sizeHint().width(), c->iconSize().width() + c->fontMetrics().horizontalAdvance(last));
        EXPECT_GE(c->minimumSizeHint().width(), c->iconSize().width() + c->fontMetrics().horizontalAdvance(last));
    }
    const QStringList lines = traceFile();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(" Application start..."));
    EXPECT_TRUE(lines.last().endsWith(" Done1..."));
}

TEST_F(StartupTest, QueryAfterCloseShowsLostConnectionAndExitsOne)
{
    TFormMain w;
    w.LangStrings = QStringList();
    for (int i = 0; i < 200; ++i)
        w.LangStrings << QString("line %1").arg(i);
    w.CloseDBConnection();
    TestEnv::resetBoxes();
    try {
        w.QueryInt("SELECT 1");
        FAIL() << "no exit";
    } catch (const AppExit::Requested &r) {
        EXPECT_EQ(r.code, 1);
    }
}

TEST_F(StartupTest, ConnectRetriesAskAndNoEndsWithOne)
{
    TFormMain w;
    w.DBName = "no_such_db_anywhere";
    w.ConnectAttempts = 2;
    w.CloseDBConnection();
    TestEnv::boxes().answers = {MsgDlg::Yes, MsgDlg::No};
    EXPECT_FALSE(w.DBConnect());
    EXPECT_EQ(TestEnv::boxes().shown.size(), 2); // asked after each series
    EXPECT_EQ(TestEnv::boxes().shown[0].buttons, MsgDlg::Yes | MsgDlg::No);
    // The question names the cause.
    for (const MsgDlg::Request &r : TestEnv::boxes().shown)
        EXPECT_TRUE(r.text.contains("no_such_db_anywhere")) << r.text.toStdString();
}

TEST(ProgramProcess, UnusableDataFolderGivesTheServerMessageAndCodeOne)
{
    ProgramRun run;
    ASSERT_TRUE(run.prepare());
    QFile blocker(run.dir.filePath("data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    run.start();
    ASSERT_TRUE(run.p.waitForFinished(60000));
    EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.p.exitCode(), 1);
    EXPECT_TRUE(run.p.readAllStandardError().contains(
        "box: Application critical error!: Can't init internal database server."));
}

// The data folder on a full disk (a small tmpfs filled up): the box names the full disk and its folder, code 1.
// Skipped where the test may not mount a file system (it needs root).
TEST(ProgramProcess, StartOnAFullDiskSaysSo)
{
    ProgramRun run;
    ASSERT_TRUE(run.prepare() && QDir().mkpath(run.dir.filePath("data")));
    SmallDisk disk(run.dir.filePath("data"), "4m");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs mount here";
    QFile filler(run.dir.filePath("data/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    run.start();
    ASSERT_TRUE(run.p.waitForFinished(60000));
    EXPECT_EQ(run.p.exitCode(), 1);
    const QString said = QString::fromUtf8(run.p.readAllStandardError());
    EXPECT_TRUE(said.contains(QString::fromUtf8("box: Диск заполнен: Сервер баз данных не может запуститься: диск его папки ") +
                              run.dir.filePath("data") + QString::fromUtf8(" заполнен.")))
        << said.toStdString();
}

// The data folder's disk with less free than the reserve but room to start: the program starts, and a box
// says that the disk is short, with its folder. Skipped where the test may not mount a file system.
TEST(ProgramProcess, StartUnderTheReserveSaysSoAndGoesOn)
{
    ProgramRun run;
    ASSERT_TRUE(run.prepare() && QDir().mkpath(run.dir.filePath("data")));
    SmallDisk disk(run.dir.filePath("data"), "160m");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs mount here";
    ASSERT_LT(qint64(40) << 20, DiskSpace::reserve());
    ASSERT_TRUE(SmallDisk::fillTo(run.dir.filePath("data/filler"), qint64(40) << 20, run.dir.filePath("data")));
    run.start();
    EXPECT_TRUE(run.waitFor("Done1...")) << run.trace().join('\n').toStdString();
    run.p.terminate();
    run.p.waitForFinished(20000);
    const QString said = QString::fromUtf8(run.p.readAllStandardError());
    EXPECT_TRUE(said.contains(QString::fromUtf8("box: Диск заполнен: На диске папки базы данных ") +
                              run.dir.filePath("data") + QString::fromUtf8(" свободно ")))
        << said.toStdString();
    EXPECT_TRUE(run.traced("Started under the disk's reserve: " + run.dir.filePath("data")));
}

// The language file that the settings choose is missing: code 0, and the server never started over the
// folder (it would have made data/), though the start-up begins the server before the window is built.
TEST(ProgramProcess, MissingLanguageFileEndsWithZeroBeforeTheServer)
{
    ProgramRun run;
    ASSERT_TRUE(run.prepare());
    ASSERT_TRUE(QFile::remove(run.dir.filePath("vantrel.rus"))); // the default language
    run.start();
    ASSERT_TRUE(run.p.waitForFinished(60000));
    EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.p.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(run.dir.filePath("data")));
    EXPECT_FALSE(run.traced("FirstStartTest start..."));
}

TEST(ProgramProcess, FirstRunMakesItsDatabaseBesideItself)
{
    ProgramRun run;
    ASSERT_TRUE(run.prepare());
    run.start();
    ASSERT_TRUE(run.p.waitForStarted(10000));
    bool done = false;
    for (int i = 0; i < 600 && !done; ++i) {
        run.p.waitForFinished(100);
        QFile f(run.dir.filePath("trace.log"));
        if (f.open(QIODevice::ReadOnly))
            done = f.readAll().contains("Done1...");
        if (run.p.state() == QProcess::NotRunning)
            break;
    }
    EXPECT_TRUE(done) << run.p.readAllStandardError().constData();
    run.p.terminate();
    run.p.waitForFinished(20000);
    EXPECT_TRUE(QDir(run.dir.filePath("data/vantrelpe")).exists());
    EXPECT_TRUE(QFile::exists(run.dir.filePath("data/mysql/plugin.MAI")));
    // Made once, on the database thread right after the server's start; its entry is in the program's trace.
    EXPECT_TRUE(run.marked("program database ensured after the server's start"));
    EXPECT_EQ(run.trace().filter(" New database vantrelpe made from the package").size(), 1) << run.trace().join('\n').toStdString();
}

TEST(Application, ExceptionInAHandlerIsTracedAndTheProgramGoesOn)
{
    QStringList traced;
    TApplication::setTrace([&](const QString &t) { traced << t; });
    EXPECT_FALSE(TApplication::guarded([]() -> bool { throw std::runtime_error("bad value"); }));
    EXPECT_FALSE(TApplication::guarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(TApplication::guarded([] { return true; }));
    EXPECT_EQ(traced, QStringList({"Exception: bad value", "Exception: "}));
    EXPECT_THROW(TApplication::guarded([]() -> bool { throw AppExit::Requested{1}; }), AppExit::Requested);
    TApplication::setTrace(nullptr);
}

// A fresh folder starts up to the login (cancelled here), a second start logs in and opens its first
// module; two copies at once hold two instance numbers.
TEST(ProgramProcess, TraceOrderOnFreshAndExistingFolderAndInstanceNumbers)
{
    QTemporaryDir runtime;
    ProgramRun first;
    ASSERT_TRUE(first.prepare());
    first.start(runtime.path());
    ASSERT_TRUE(first.p.waitForFinished(60000));
    EXPECT_EQ(first.p.exitCode(), 0);
    QString missing;
    const QStringList fresh = first.trace();
    EXPECT_TRUE(inOrder(fresh, {"Application start...", "AppType...1 0", "SetLangString start...",
                                "FirstStartTest start...", "FirstStartTest end...", "DBConnect start...",
                                "DBConnect end...", "UDate tested...", "StartDBVersion...1.2.1102",
                                "DBNormalize done...", "ProgressValuesLoading done...", "SystemInit done...", "Done1..."},
                        &missing))
        << missing.toStdString() << "\n" << fresh.join('\n').toStdString();
    EXPECT_TRUE(fresh.filter("LoginDataAccept done...").isEmpty());
    EXPECT_TRUE(first.p.readAllStandardError().contains("dialog: LoginForm: cancelled"));

    // The administrator's login stored in the settings: the next start goes through.
    ASSERT_TRUE(storeAdminLogin(first.dir.filePath("vantrel.ini")));
    QFile::remove(first.dir.filePath("trace.log"));
    first.start(runtime.path());
    ASSERT_TRUE(first.waitFor("Work..."));
    const QStringList existing = first.trace();
    EXPECT_TRUE(inOrder(existing, {"Application start...", "SystemINI loaded...", "UserINI loaded...",
                                   "SetLangString start...", "FirstStartTest start...", "FirstStartTest end...",
                                   "DBConnect end...", "DBNormalize done...", "SystemInit done...",
                                   "LoginDataAccept done...", "SystemINIAccept done...", "InterfaceActivate start...",
                                   "InterfaceActivate done...", "ApplicationActivate done...", "Done1...",
                                   "SetLangString end...", "Work..."},
                        &missing))
        << missing.toStdString() << "\n" << existing.join('\n').toStdString();
    EXPECT_EQ(existing.filter(" Application start...").size(), 1); // a new run starts a new file

    ProgramRun second;
    ASSERT_TRUE(second.prepare());
    ASSERT_TRUE(QFile::copy(first.dir.filePath("vantrel.ini"), second.dir.filePath("vantrel.ini")));
    // The first run moved the stored signature into the secret service, or dropped it where none runs.
    ASSERT_TRUE(storeAdminLogin(second.dir.filePath("vantrel.ini")));
    second.start(runtime.path());
    ASSERT_TRUE(second.waitFor("Work..."));
    // Numbers 0 and 1 are held by the two copies: the next one free is 2.
    InstanceLock probe(runtime.path());
    EXPECT_EQ(probe.acquire(), 2);
    for (ProgramRun *r : {&first, &second}) {
        r->p.terminate();
        r->p.waitForFinished(20000);
    }
}

// Hidden in the tray, the program lives on when a window without owner (a message box, the tray calendar)
// closes: only Exit ends it.
TEST_F(StartupTest, HiddenInTheTrayAClosingWindowDoesNotEndTheProgram)
{
    TFormMain w;
    w.FormCreate();
    w.TrayAvailability = 1;
    w.MinimizeToTray();
    ASSERT_FALSE(w.isVisible());
    bool closed = false;
    QTimer::singleShot(0, [&] {
        QMessageBox box(QMessageBox::Information, "caption", "text");
        QTimer::singleShot(20, &box, [&] { box.accept(); });
        box.exec();
        closed = true;
    });
    QTimer::singleShot(500, [] { QCoreApplication::exit(42); });
    EXPECT_EQ(QCoreApplication::exec(), 42);
    EXPECT_TRUE(closed);
}

// An error that escapes the start-up is shown in a message box and the program ends with code 0, its server
// stopped; it does not abort. Here the last folder of the tasks module has a path that is not a number.
TEST(ProgramProcess, ErrorEscapingTheStartUpIsShownAndEndsWithZero)
{
    ProgramRun run;
    ASSERT_TRUE(run.prepare());
    {
        ZipArchive src, dst;
        ASSERT_TRUE(src.open(QStringLiteral(VANTREL_BIN_DIR "/db.dbz"), ZipArchive::ReadOnly));
        const QString changed = run.dir.filePath("db.dbz");
        ASSERT_TRUE(QFile::remove(changed));
        ASSERT_TRUE(dst.open(changed, ZipArchive::Create));
        for (const QString &m : src.members()) {
            QByteArray data;
            ASSERT_TRUE(src.read(m, data));
            QStringList lines = Win1251::decode(data).split("\r\n");
            if (m == "task_folders.sql") {
                lines[0] = QString::number(lines[0].toInt() + 1);
                lines.insert(1, "insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tfcomment,tffilter,"
                                "tfprotected,tfexpanded,tflastmodifyed,tfdeleted,tflevel,tfstatusid) VALUES "
                                "(0,'20990101000000000009','00001.00002.0000x.','20051101000100000001','bad','-','-',"
                                "0,1,'20051101000000',0,3,'20051012134601770001')");
            } else if (m == "task_settings.sql") {
                for (QString &l : lines)
                    l.replace("VALUES (0,'0000','0000','20020714175428900002'",
                              "VALUES (0,'0000','0000','20990101000000000009'");
            }
            ASSERT_TRUE(dst.add(m, Win1251::encode(lines.join("\r\n"))));
        }
        ASSERT_TRUE(dst.close());
    }
    // The first start makes the database and ends at the login; the second logs in and opens that folder.
    run.start();
    ASSERT_TRUE(run.p.waitForFinished(60000));
    ASSERT_EQ(run.p.exitCode(), 0);
    ASSERT_TRUE(storeAdminLogin(run.dir.filePath("vantrel.ini")));
    run.start();
    ASSERT_TRUE(run.p.waitForFinished(60000));
    const QByteArray err = run.p.readAllStandardError();
    EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit) << err.constData();
    EXPECT_EQ(run.p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(err).contains(QRegularExpression("box: [^\n]*: '0000x' is not a valid integer value")))
        << err.constData();
    EXPECT_TRUE(run.traced("InterfaceActivate start..."));
    EXPECT_FALSE(run.traced("Done1..."));
}

TEST_F(StartupTest, HatchBitmapsFromTheirFilesOrDrawn)
{
    QDir().mkpath(ProgramDir::file("images"));
    QPixmap red(4, 4);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(ProgramDir::file("images/BrushGreen2.bmp"), "BMP"));
    TFormMain w;
    QFile::remove(ProgramDir::file("images/BrushGreen2.bmp"));
    EXPECT_EQ(w.HatchBitmaps[10].size(), QSize(4, 4)); // green, variant 2: the file
    for (int i : {0, 3, 19})
        EXPECT_EQ(w.HatchBitmaps[size_t(i)].size(), QSize(8, 8)) << i; // drawn
    EXPECT_EQ(w.HatchBitmaps[16].toImage().pixel(0, 0), qRgb(0, 0, 255));
}

// The real start-up opens the first module once, after the folder handlers are connected: the folder chosen
// is current with its rights at once, and the administrator may add a subfolder without any resize.
TEST_F(StartupTest, FirstModuleOpensOnceWithItsFolderHandlersConnected)
{
    TFormMain w;
    w.FormCreate();
    ASSERT_EQ(w.CurrentUID, 0);
    ASSERT_EQ(w.CurrentObjectGR, 0);
    ASSERT_GT(w.TreeViewTaskFolders->topLevelItemCount(), 0);
    ASSERT_FALSE(w.CurrentTFID.isEmpty());
    EXPECT_EQ(ItemData::data(w.TreeViewTaskFolders->currentItem()), w.CurrentTFID);
    EXPECT_FALSE(w.CurrentTFPath.isEmpty());
    EXPECT_EQ(w.CurrentTFRights(), 31);
    // A folder picked in the tree runs the folder change through the connected handler.
    QTreeWidgetItem *ordinary = nullptr;
    for (QTreeWidgetItemIterator it(w.TreeViewTaskFolders); *it && !ordinary; ++it)
        if (ItemData::data(*it) == "20020714175428900002")
            ordinary = *it;
    ASSERT_NE(ordinary, nullptr);
    w.TreeViewTaskFolders->setCurrentItem(ordinary);
    EXPECT_EQ(w.CurrentTFID, "20020714175428900002");
    EXPECT_EQ(w.CurrentTFPath, "00001.00002.");
    EXPECT_TRUE(w.ToolButtonTFAddSubfolder->isEnabled());
    TestEnv::resetBoxes();
    const QString count = "select count(*) from task_folders where objgr=0 and tfdeleted=0 and tfpath like '00001.00002.%'";
    const int before = w.QueryInt(count);
    w.ToolButtonTFAddSubfolder->trigger();
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    EXPECT_EQ(w.QueryInt(count), before + 1);
    w.ToolButtonTFDelFolder->trigger(); // the new folder goes again (its question answered Yes)
    EXPECT_EQ(w.QueryInt(count), before);
}

// The analysis window is made once the main window has been painted, not before; a start that leaves the
// window in the tray makes it without a paint.
TEST_F(StartupTest, AnalysisWindowIsMadeAfterTheFirstPaintOrInTheTray)
{
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "in the tray" : "shown");
        TFormMain w;
        w.FormCreate();
        w.ShowToolTipsOnStart = 0;
        w.TrayAvailability = tray ? 1 : 0;
        w.MinimizeOnStart = tray ? 1 : 0;
        auto analysis = [&w] { return w.findChild<QDialog *>("FormSummury", Qt::FindDirectChildrenOnly); };
        int paints = 0, paintsBeforeAnalysis = -1;
        PaintCount paintCount(paints);
        w.installEventFilter(&paintCount);
        EXPECT_EQ(analysis(), nullptr);
        w.ShowAtStart();
        EXPECT_EQ(analysis(), nullptr);
        for (int i = 0; i < 100 && !analysis(); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (analysis())
                paintsBeforeAnalysis = paints;
        }
        w.removeEventFilter(&paintCount);
        ASSERT_NE(analysis(), nullptr);
        EXPECT_EQ(w.isVisible(), !tray);
        if (tray)
            EXPECT_EQ(paintsBeforeAnalysis, 0);
        else
            EXPECT_GE(paintsBeforeAnalysis, 1);
    }
}

// A program database left without its administrator and version row by a package that failed half-way is
// made again at the next start; one that holds objects is named with what it lacks.
TEST_F(StartupTest, HalfMadeProgramDatabaseIsMadeAgainOrNamed)
{
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        w.ExecSQL("delete from task_users");
        w.ExecSQL("delete from task_properties");
    }
    TestEnv::resetBoxes();
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        EXPECT_EQ(w.CurrentUID, 0); // the administrator is there again and logged in
        EXPECT_EQ(w.QueryInt("select count(*) from task_properties where objgr=1000 and objid=1"), 1);
        EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
        w.ExecSQL("insert into task_tasks (objgr,tfid,tskid,tskpath,tsklevel,tskname,tskdeleted) values "
                  "(0,'20020714175428900002','20990101000000000001','00001.',1,'kept',0)");
        w.ExecSQL("update task_users set udeleted=1 where uid=0");
    }
    TestEnv::resetBoxes();
    {
        // No administrator: the login window is cancelled.
        MsgDlg::setDialogResponder([](QDialog *) { return 0; });
        TFormMain w;
        TestEnv::resetDialogs();
        ASSERT_TRUE(w.DBConnected());
        ASSERT_FALSE(TestEnv::boxes().shown.isEmpty());
        const MsgDlg::Request &box = TestEnv::boxes().shown.first();
        EXPECT_EQ(box.caption, w.Lang(1371));
        EXPECT_TRUE(box.text.startsWith(w.Lang(1372)));
        EXPECT_TRUE(box.text.contains(w.Lang(1374)));
        EXPECT_FALSE(box.text.contains(w.Lang(1373)));
        EXPECT_EQ(w.QueryString("select tskname from task_tasks where tskid='20990101000000000001'"), "kept");
        // Left as it was found, then mended for the tests after this one.
        w.ExecSQL("update task_users set udeleted=0 where uid=0");
        w.ExecSQL("delete from task_tasks where tskid='20990101000000000001'");
    }
}

// A package that fails is reported with its own message and leaves no database that looks complete.
TEST_F(StartupTest, FailingPackageIsReportedAndLeavesNoTables)
{
    TFormMain w;
    ASSERT_TRUE(w.DBConnected());
    const QString tsf = ProgramDir::file("db.tsf");
    ASSERT_TRUE(QFile::rename(tsf, tsf + ".aside"));
    w.DBName = "vantrel_pkg_fails";
    TestEnv::resetBoxes();
    w.ensureProgramDatabase();
    QFile::rename(tsf + ".aside", tsf);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, w.Lang(1370));
    EXPECT_EQ(w.QueryInt("select count(*) from information_schema.TABLES where TABLE_SCHEMA='vantrel_pkg_fails'"), 0);
    // With the package back the next start makes it.
    TestEnv::resetBoxes();
    w.ensureProgramDatabase();
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    EXPECT_EQ(w.QueryInt("select count(*) from information_schema.TABLES where TABLE_SCHEMA='vantrel_pkg_fails'"), 14);
    w.ExecSQL("drop database vantrel_pkg_fails");
}

// Qt WebEngine runs with its sandbox unless the process runs as root.
TEST(Application, WebEngineSandboxIsOffOnlyForRoot)
{
    const QByteArray kept = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    TApplication::configureWebEngineSandbox(1000);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    TApplication::configureWebEngineSandbox(0);
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
    if (kept.isNull())
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", kept);
}

// The program folder holds what a user runs: the program and its modules, no test or bench program.
TEST(ProgramFolder, HoldsNoTestOrBenchProgram)
{
    QStringList programs;
    for (const QFileInfo &f : QDir(QStringLiteral(VANTREL_BIN_DIR)).entryInfoList(QDir::Files | QDir::Executable))
        if (!f.fileName().endsWith(QLatin1String(".so")))
            programs << f.fileName();
    EXPECT_EQ(programs, QStringList{QStringLiteral("vantrel")});
    for (const char *data : {"vantrel.eng", "vantrel.rus", "vantrel.adm.default", "db.tsf", "db.dbz"})
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(VANTREL_BIN_DIR "/") + QLatin1String(data))) << data;
}

// The answering hook lives only in the program the tests run, and a question asked again and again gets its
// declining answer, so that no retry runs for ever under it.
TEST(TestAnswersHook, OnlyInTheTestProgramAndNoEndlessRetry)
{
    auto holds = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("VANTREL_TEST_ANSWER_BOXES");
    };
    EXPECT_FALSE(holds(VANTREL_BIN_DIR "/vantrel"));
    EXPECT_TRUE(holds(VANTREL_TEST_BIN_DIR "/vantrel_test"));

    const MsgDlg::Request retry{"Cannot connect", "Database connection", MsgDlg::Yes | MsgDlg::No, MsgDlg::Question};
    for (int time = 1; time <= TestAnswers::kRepeatsAnswered; ++time)
        EXPECT_EQ(TestAnswers::answer(retry, time), MsgDlg::Yes);
    EXPECT_EQ(TestAnswers::answer(retry, TestAnswers::kRepeatsAnswered + 1), MsgDlg::No);
    const MsgDlg::Request ok{"Done", "x", MsgDlg::Ok, MsgDlg::Information};
    EXPECT_EQ(TestAnswers::answer(ok, 10), MsgDlg::Ok);
}

namespace {
// A copy that made its folder on a first start and now runs again, logged in and at work.
void runAtWork(ProgramRun &run, const QTemporaryDir &runtime)
{
    ASSERT_TRUE(run.prepare());
    run.start(runtime.path());
    ASSERT_TRUE(run.p.waitForFinished(60000));
    ASSERT_TRUE(storeAdminLogin(run.dir.filePath("vantrel.ini")));
    QFile::remove(run.dir.filePath("trace.log"));
    run.start(runtime.path());
    ASSERT_TRUE(run.waitFor("Work..."));
}

// Starts, beside run, the copy a restart of it starts; extra adds to its environment.
bool startRestartedCopy(QProcess &next, ProgramRun &run, const QList<std::pair<QString, QString>> &extra = {})
{
    QProcessEnvironment env = run.p.processEnvironment();
    env.insert(QString::fromLatin1(ProgramRestart::kMark), "1");
    for (const auto &[name, value] : extra)
        env.insert(name, value);
    next.setProcessEnvironment(env);
    next.start(run.exe(), {});
    return next.waitForStarted(10000);
}
} // namespace

// A data folder whose engine's log the server refuses (its control file overwritten): the start says so, keeps a
// copy of the folder, offers the engine's repair through the message boxes and, answered yes, repairs every
// table, sets the log aside and asks for the restart; the copy it starts comes up over the repaired folder,
// checks the tables and tells what the repair kept.
TEST(ProgramProcess, AFolderTheServerRefusesIsRepairedByTheEngineAndStartsAgain)
{
    QTemporaryDir runtime;
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(runAtWork(run, runtime));
    ASSERT_TRUE(ChildSignal::send(run.p, SIGTERM));
    ASSERT_TRUE(run.p.waitForFinished(30000));
    const QString data = run.dir.filePath("data");
    {
        QFile control(data + "/aria_log_control");
        ASSERT_TRUE(control.open(QIODevice::ReadWrite));
        ASSERT_EQ(control.write(QByteArray(16, '\xff')), 16);
    }
    const QByteArray damaged = [&] {
        QFile f(data + "/aria_log_control");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    qputenv("VANTREL_TEST_NO_RESTART", "1");
    run.start(runtime.path());
    qunsetenv("VANTREL_TEST_NO_RESTART");
    ASSERT_TRUE(run.p.waitForFinished(120000));
    const QString said = QString::fromUtf8(run.p.readAllStandardError());
    const QStringList kept = QDir(run.dir.path()).entryList({"data-kept-*"}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1) << said.toStdString();
    const QString copy = run.dir.filePath(kept.first());
    // Told in the language of the settings (Russian here; both columns are checked by the language build).
    EXPECT_TRUE(said.contains(QString::fromUtf8("box: Сервер базы данных не запускается: Сервер базы данных не может "
                                                "запуститься с папкой данных ") +
                              data + ":"))
        << said.toStdString();
    EXPECT_TRUE(said.contains(copy + QString::fromUtf8(". Ядро базы может восстановить все таблицы"))) << said.toStdString();
    EXPECT_TRUE(said.contains("restart: asked")) << said.toStdString();
    EXPECT_FALSE(said.contains("Application critical error!")) << said.toStdString();
    EXPECT_TRUE(run.traced("Data folder kept in " + copy)) << run.trace().join('\n').toStdString();
    EXPECT_FALSE(run.trace().filter(QRegularExpression("Data folder repaired by the engine: tables [1-9][0-9]*, not "
                                                       "recovered 0$"))
                     .isEmpty())
        << run.trace().join('\n').toStdString();
    // The copy is the folder as it was, its log included; the data folder's log is set aside.
    QFile keptControl(copy + "/aria_log_control");
    ASSERT_TRUE(keptControl.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptControl.readAll(), damaged);
    EXPECT_TRUE(QFileInfo::exists(copy + "/vantrelpe/task_tasks.MAI"));
    EXPECT_FALSE(QFileInfo::exists(data + "/aria_log_control"));

    QProcess next;
    ASSERT_TRUE(startRestartedCopy(next, run));
    bool working = false;
    for (int i = 0; i < 1200 && !working && next.state() != QProcess::NotRunning; ++i) {
        working = run.traced("Work...");
        next.waitForFinished(100);
    }
    const QStringList trace = run.trace();
    ChildSignal::send(next, SIGTERM);
    ASSERT_TRUE(next.waitForFinished(30000));
    const QString toldAfter = QString::fromUtf8(next.readAllStandardError());
    ASSERT_TRUE(working) << trace.join('\n').toStdString() << toldAfter.toStdString();
    QString missing;
    EXPECT_TRUE(inOrder(trace, {"Tables check after an unclean stop...", "After the engine's repair, tables with fewer rows: 0",
                                "Work..."},
                        &missing))
        << missing.toStdString() << "\n" << trace.join('\n').toStdString();
    EXPECT_FALSE(trace.filter(QRegularExpression("Tables checked: [1-9][0-9]*, repaired: [0-9]+, damaged beyond repair: 0$")).isEmpty())
        << trace.join('\n').toStdString();
    EXPECT_TRUE(toldAfter.contains(QString::fromUtf8("box: Сервер базы данных не запускается: Так как сервер базы данных "
                                                     "не смог запуститься, ядро базы восстановило таблицы, отложив "
                                                     "журнал. Копия папки данных до восстановления сохранена в ") +
                                   copy + QString::fromUtf8(".\nВо всех таблицах столько же строк")))
        << toldAfter.toStdString();
    EXPECT_TRUE(QFileInfo::exists(data + "/aria_log_control"));
}

// The copy a restart starts comes up beside the one that started it and waits, before it reads anything, until
// that one has ended and let the data folder go; then it opens the folder as any start does and never tells
// of a folder in use.
TEST(ProgramProcess, ARestartedCopyWaitsUntilTheCopyBeforeItHasEnded)
{
    QTemporaryDir runtime;
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(runAtWork(run, runtime));

    // While it waits, the trace file stays the running copy's: the new copy writes its own once it holds the
    // folder.
    const QStringList before = run.trace();
    QProcess next;
    ASSERT_TRUE(startRestartedCopy(next, run));
    EXPECT_FALSE(next.waitForFinished(3000));
    EXPECT_EQ(run.p.state(), QProcess::Running);
    EXPECT_EQ(run.trace().mid(0, before.size()), before) << run.trace().join('\n').toStdString();
    EXPECT_EQ(run.trace().filter(QRegularExpression(" Application start\\.\\.\\.$")).size(), 1);

    ChildSignal::send(run.p, SIGTERM);
    ASSERT_TRUE(run.p.waitForFinished(30000));
    bool opened = false;
    for (int i = 0; i < 600 && !opened; ++i) {
        // The new copy's own trace: the one before ended with "Exit...".
        opened = run.traced("DBConnect end...") && !run.traced("Exit...");
        if (!opened && next.state() == QProcess::NotRunning)
            break;
        next.waitForFinished(100);
    }
    EXPECT_TRUE(opened) << run.trace().join('\n').toStdString();
    QString missing;
    EXPECT_TRUE(inOrder(run.trace(), {"Application start...", "AppType...1 0", "SystemINI loaded...", "DBConnect end..."},
                        &missing))
        << missing.toStdString() << "\n" << run.trace().join('\n').toStdString();
    EXPECT_TRUE(run.trace().filter("Data folder in use").isEmpty()) << run.trace().join('\n').toStdString();
    if (next.state() == QProcess::Running) {
        next.terminate();
        next.waitForFinished(30000);
    }
    EXPECT_FALSE(QString::fromUtf8(next.readAllStandardError()).contains(run.dir.filePath("data")));
}

// The wait of a restarted copy is bounded: while the copy before it goes on running, the new one gives up once
// the bound (shortened here) has passed, tells that the database is open in the other copy and ends with code 0,
// the other one going on.
TEST(ProgramProcess, ARestartedCopyGivesUpAfterTheBoundOfItsWaitAndSaysWhy)
{
    QTemporaryDir runtime;
    ProgramRun run;
    ASSERT_NO_FATAL_FAILURE(runAtWork(run, runtime));

    QProcess next;
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(startRestartedCopy(next, run, {{"VANTREL_TEST_RESTART_WAIT_MS", "1500"}}));
    ASSERT_TRUE(next.waitForFinished(60000));
    EXPECT_GE(waited.elapsed(), 1500);
    EXPECT_EQ(next.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(next.exitCode(), 0);
    const QString said = QString::fromUtf8(next.readAllStandardError());
    EXPECT_TRUE(said.contains("box: ") && said.contains(run.dir.filePath("data"))) << said.toStdString();
    // The new copy's trace goes to its standard error; the running copy's trace file is its own.
    EXPECT_TRUE(said.contains("Restart: the copy before did not let the data folder go within 1500 ms")) << said.toStdString();
    EXPECT_TRUE(said.contains("trace: ") && said.contains("Data folder in use by another copy")) << said.toStdString();
    EXPECT_TRUE(run.trace().filter("Data folder in use by another copy").isEmpty());
    EXPECT_EQ(run.p.state(), QProcess::Running);

    ChildSignal::send(run.p, SIGTERM);
    ASSERT_TRUE(run.p.waitForFinished(30000));
    EXPECT_EQ(run.p.exitCode(), 0);
}

// One data folder, one process: a second copy over it is told so at once and ends with code 0, the first one
// going on. SIGTERM, SIGINT and SIGHUP end the program as Exit does (settings written, the server stopped, the
// clean-stop mark left in the data folder); a run that was killed makes the next start check the tables, which
// goes on when they are sound and ends with code 1, telling which, when a table cannot be repaired.
TEST(ProgramProcess, OneCopyPerDataFolderEndSignalsAndTheCheckAfterAnUncleanStop)
{
    QTemporaryDir runtime;
    ProgramRun run;
    ASSERT_TRUE(run.prepare());
    run.start(runtime.path());
    ASSERT_TRUE(run.p.waitForFinished(60000));
    ASSERT_TRUE(storeAdminLogin(run.dir.filePath("vantrel.ini")));
    const QString mark = run.dir.filePath("data/vantrel.clean");
    EXPECT_TRUE(QFileInfo::exists(mark));
    // Each start logs in by itself: a run that ended without a secret service to keep the password in has
    // dropped the remembered one.
    auto startToWork = [&] {
        EXPECT_TRUE(storeAdminLogin(run.dir.filePath("vantrel.ini")));
        QFile::remove(run.dir.filePath("trace.log"));
        run.start(runtime.path());
        if (run.waitFor("Work..."))
            return true;
        ADD_FAILURE() << "no start to work; running " << (run.p.state() == QProcess::Running) << "\n"
                      << run.trace().join('\n').toStdString() << "\n"
                      << run.p.readAllStandardError().toStdString();
        return false;
    };

    ASSERT_TRUE(startToWork());
    EXPECT_FALSE(QFileInfo::exists(mark)); // taken away while the server runs
    // The running copy's trace stays as it was: the second copy neither empties nor writes it.
    const QStringList traceBefore = run.trace();
    ASSERT_FALSE(traceBefore.isEmpty());
    QProcess second;
    second.setProcessEnvironment(run.p.processEnvironment());
    QElapsedTimer took;
    took.start();
    second.start(run.exe(), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_LT(took.elapsed(), 20000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(said.contains("box: ") && said.contains(run.dir.filePath("data"))) << said.toStdString();
    EXPECT_EQ(run.p.state(), QProcess::Running);
    const QStringList traceAfter = run.trace();
    EXPECT_EQ(traceAfter.mid(0, traceBefore.size()), traceBefore) << traceAfter.join('\n').toStdString();
    EXPECT_TRUE(traceAfter.filter("Data folder in use by another copy").isEmpty());
    EXPECT_TRUE(said.contains("trace: ") && said.contains("Data folder in use by another copy")) << said.toStdString();

    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        if (run.p.state() != QProcess::Running)
            ASSERT_TRUE(startToWork()) << sig;
        ChildSignal::send(run.p, sig);
        ASSERT_TRUE(run.p.waitForFinished(30000)) << sig;
        EXPECT_EQ(run.p.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(run.p.exitCode(), 0) << sig;
        ASSERT_FALSE(run.trace().isEmpty());
        EXPECT_TRUE(run.trace().last().endsWith(" Exit...")) << sig << "\n" << run.trace().join('\n').toStdString();
        EXPECT_TRUE(QFileInfo::exists(mark)) << sig;
    }

    // Killed: the next start checks the tables, finds them sound and goes on. The remembered login's password
    // check begins before the server's start from the copy of the rows its last login kept; the rows read right
    // after the server's start keep it only after a clean stop: after another, nothing reads a table before
    // the check, and the login compares the rows itself.
    const QString before = "password check begun before the server's start";
    const QString keptAfterStart = "password check begun before the server's start kept";
    const QString afterStart = "password check begun after the server's start";
    ASSERT_TRUE(startToWork());
    EXPECT_FALSE(run.traced("Tables check after an unclean stop..."));
    EXPECT_TRUE(run.marked(before));
    EXPECT_TRUE(run.marked(keptAfterStart));
    EXPECT_FALSE(run.marked(afterStart));
    ChildSignal::send(run.p, SIGKILL);
    ASSERT_TRUE(run.p.waitForFinished(30000));
    EXPECT_FALSE(QFileInfo::exists(mark));
    ASSERT_TRUE(startToWork());
    EXPECT_TRUE(run.marked(before));
    EXPECT_FALSE(run.marked(keptAfterStart));
    EXPECT_FALSE(run.marked(afterStart));
    EXPECT_FALSE(run.marked("password check begun")); // the login kept the one begun before the start
    EXPECT_TRUE(run.traced("Tables checked: 0, repaired: 0, damaged beyond repair: 0") ||
                !run.trace().filter(QRegularExpression("Tables checked: [1-9][0-9]*, repaired: 0, damaged beyond "
                                                       "repair: 0$"))
                     .isEmpty())
        << run.trace().join('\n').toStdString();

    // A table the engine cannot repair after a stop that left no mark: said, and the program ends.
    ChildSignal::send(run.p, SIGTERM);
    ASSERT_TRUE(run.p.waitForFinished(30000));
    ASSERT_TRUE(QFile::remove(mark));
    QFile index(run.dir.filePath("data/vantrelpe/task_tasks.MAI"));
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    index.write(QByteArray(512, '\0'));
    index.close();
    run.start(runtime.path());
    ASSERT_TRUE(run.p.waitForFinished(60000));
    EXPECT_EQ(run.p.exitCode(), 1);
    const QString told = QString::fromUtf8(run.p.readAllStandardError());
    EXPECT_TRUE(told.contains("box: ") && told.contains("vantrelpe.task_tasks")) << told.toStdString();
    EXPECT_FALSE(run.traced("Work..."));
}

// The start that repairs tells in one box what it finished or undid, worded in the program's language; the
// next start, with nothing to repair, shows no box.
TEST_F(StartupTest, RepairsOfTheStartAreToldInOneBox)
{
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        plantCutImports(*w.Session);
    }
    RepairNotice::take();
    TestEnv::resetBoxes();
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        // Undone and completed as the box says.
        EXPECT_EQ(w.QueryInt("select tfdeleted from task_folders where tfid='RB000000000000000001'"), 1);
        EXPECT_EQ(w.QueryInt("select tskdeleted from task_tasks where objgr=2 and tfid='RB000000000000000002'"), 0);
        const auto told = boxesCaptioned(w.Lang(RepairBox::kCaption));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text, w.SystemLangID == 1 ? kRepairedEnglish : kRepairedRussian);
        EXPECT_EQ(told[0].buttons, MsgDlg::Ok);
        // Both languages word the same entries.
        const QList<RepairNotice::Entry> entries{{1937, false, "00001.00002.00077."}, {1938, true, "00001.00002.00078."}};
        for (const int language : {0, 1}) {
            w.SystemLangID = language;
            w.LoadLangFile();
            EXPECT_EQ(RepairBox::text(entries, [&w](int n) { return w.Lang(n); }),
                      language == 1 ? kRepairedEnglish : kRepairedRussian);
        }
        EXPECT_TRUE(RepairBox::text({}, [&w](int n) { return w.Lang(n); }).isEmpty());
    }
    TestEnv::resetBoxes();
    TFormMain w;
    EXPECT_TRUE(boxesCaptioned(w.Lang(RepairBox::kCaption)).empty());
    w.ExecSQL("delete from task_tasks where tfid like 'RB%'");
    w.ExecSQL("delete from task_folders where tfid like 'RB%'");
}

// A start with no repairs run ahead repairs as one that had them: the interrupted operations of every kind (a
// tree operation's record, the cut imports) are counted in one trace line.
TEST_F(StartupTest, RepairsRunAtTheStartTraceTheOperationsInOneLine)
{
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        plantCutImports(*w.Session);
        // An operation record no repair can read is dropped, and counted.
        ASSERT_TRUE(w.Session->Exec("replace into task_properties (objgr,objid,s1,s2,s3) values (1000,300,'?','',NULL)"));
    }
    RepairNotice::take();
    TestEnv::resetBoxes();
    TFormMain w;
    ASSERT_TRUE(w.DBConnected());
    ASSERT_TRUE(w.TraceLines);
    const QStringList lines = w.TraceLines->lines().filter("Object operations repaired");
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith("Object operations repaired: 3")) << lines[0].toStdString();
    w.ExecSQL("delete from task_tasks where tfid like 'RB%'");
    w.ExecSQL("delete from task_folders where tfid like 'RB%'");
}

// A repair that runs later in the session (here an import's, as it begins) is told in a box of its own as it
// runs, from the window's thread, and not again at the next start.
TEST_F(StartupTest, RepairsDuringTheSessionAreToldWhenTheyRunAndNotAgain)
{
    RepairNotice::take();
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        TestEnv::resetBoxes();
        plantCutImports(*w.Session);
        const auto told = [&] { return boxesCaptioned(w.Lang(RepairBox::kSessionCaption)); };
        for (const auto &[kind, objgr, tfid, path] :
             {std::tuple{&ImportRecord::projectImport(), 0, "RB000000000000000003", "00001.00002.00079."},
              std::tuple{&ImportRecord::classifierImport(), 2, "RB000000000000000004", "00001.00002.00080."}}) {
            ImportRecord::Run run(*w.Session, *kind, {objgr, QString::fromLatin1(tfid), QString::fromLatin1(path)},
                                  QStringLiteral("20260102000000"));
            const size_t before = told().size();
            ASSERT_TRUE(run.begin());
            EXPECT_EQ(run.end(), ImportRecord::Run::End::Finished);
            for (int i = 0; i < 50 && told().size() == before; ++i)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // One box a repair, each with its own entry under the session's head.
        const QString english = kRepairedEnglish, russian = kRepairedRussian;
        const QStringList lines = (w.SystemLangID == 1 ? english : russian).split('\n');
        ASSERT_EQ(told().size(), 2u);
        EXPECT_EQ(told()[0].text, w.Lang(1855) + '\n' + lines[1]);
        EXPECT_EQ(told()[1].text, w.Lang(1855) + '\n' + lines[2]);
        EXPECT_TRUE(boxesCaptioned(w.Lang(RepairBox::kCaption)).empty());
        EXPECT_TRUE(RepairNotice::take().isEmpty());
    }
    TestEnv::resetBoxes();
    TFormMain w;
    ASSERT_TRUE(w.DBConnected());
    EXPECT_TRUE(boxesCaptioned(w.Lang(RepairBox::kCaption)).empty());
    EXPECT_TRUE(boxesCaptioned(w.Lang(RepairBox::kSessionCaption)).empty());
    w.ExecSQL("delete from task_tasks where tfid like 'RB%'");
    w.ExecSQL("delete from task_folders where tfid like 'RB%'");
}

// The alarm pass finishes a cut pass on its own thread: the box that tells it comes on the window's thread, once.
TEST_F(StartupTest, TheAlarmPassRepairIsToldFromItsThread)
{
    RepairNotice::take();
    TFormMain w;
    ASSERT_TRUE(w.DBConnected() && w.SecondDB);
    TestEnv::resetBoxes();
    const QString stamp = "20261220115950";
    ASSERT_TRUE(w.Session->Exec(SqlText::sql(
        u"insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tsklevel,tskdeleted,tskstatusid,tskpdatee,"
        u"tsklastmodifyed,tsklmuid) values (0,'RB000000000000000005','RB000000000000000006','00001.','cut pass',1,0,"
        u"%1,'2099-01-01',%2,0)",
        {QString::fromLatin1(BackgroundPass::kExecution), stamp})));
    ASSERT_TRUE(w.Session->Exec(
        SqlText::sql(u"insert into task_properties (objgr,objid,s1,s2) values (1000,600,'pass',%1)", {stamp})));
    const auto told = [&] { return boxesCaptioned(w.Lang(RepairBox::kSessionCaption)); };
    // The window's own pass, twice; the window's thread waits for each, then takes its events.
    for (int round = 0; round < 2; ++round) {
        w.StartAlarmScanThread();
        QThread *pass = w.TicketShowThread;
        ASSERT_TRUE(pass && pass->wait(30000));
        for (int i = 0; i < 50 && (told().empty() || round == 1); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].text, w.Lang(1855) + '\n' + w.Lang(1928).replace("%1", w.Lang(1856)));
    EXPECT_EQ(w.QueryInt("select count(*) from task_properties where objgr=1000 and objid=600"), 0);
    w.ExecSQL("delete from task_alarms where tskid='RB000000000000000006'");
    w.ExecSQL("delete from task_tasks where tfid like 'RB%'");
}

// The program's own start, with its repairs run ahead of the window after a clean stop: one box, in the
// language of the settings, and none at the start after it.
TEST(ProgramProcess, RepairsRunAheadAreToldInOneBoxOnce)
{
    QTemporaryDir runtime;
    ProgramRun run;
    ASSERT_TRUE(run.prepare());
    run.start(runtime.path());
    ASSERT_TRUE(run.p.waitForFinished(60000));
    const QString ini = run.dir.filePath("vantrel.ini");
    auto startToWork = [&](int language) {
        QStringList lines;
        EXPECT_TRUE(storeAdminLogin(ini) && Win1251::readLines(ini, lines));
        lines.replaceInStrings(QRegularExpression("^SystemLangID=.*"), "SystemLangID=" + QString::number(language));
        EXPECT_TRUE(Win1251::writeLines(ini, lines));
        QFile::remove(run.dir.filePath("trace.log"));
        run.start(runtime.path());
        const bool working = run.waitFor("Work...");
        ChildSignal::send(run.p, SIGTERM);
        EXPECT_TRUE(run.p.waitForFinished(30000));
        EXPECT_TRUE(working) << run.trace().join('\n').toStdString();
        return QString::fromUtf8(run.p.readAllStandardError());
    };
    auto plant = [&] {
        KillHelper h;
        h.startHelper(run.dir.path(), "RepairBoxHelper.Plant", {});
        EXPECT_TRUE(h.waitFor("planted")) << h.p.readAllStandardError().toStdString();
        EXPECT_TRUE(h.p.waitForFinished(30000));
    };
    const QString russianBox = QString::fromUtf8("box: Восстановление при запуске: ");
    const QString englishBox = QStringLiteral("box: Repairs at start: ");
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        plant();
        const QString said = startToWork(language);
        EXPECT_TRUE(run.marked("task results read and repairs done ahead"));
        const QString box = language == 1 ? englishBox : russianBox;
        EXPECT_EQ(said.count(box), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(box + (language == 1 ? kRepairedEnglish : kRepairedRussian))) << said.toStdString();
    }
    const QString said = startToWork(1);
    EXPECT_FALSE(said.contains(englishBox)) << said.toStdString();
}
