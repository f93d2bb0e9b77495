#include "AppExit.h"
#include "Application.h"
#include "DbSession.h"
#include "InstanceLock.h"
#include "Dbsqlwork2unit.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "Win1251.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        const QString bin = QFileInfo(TestEnv::programExecutable()).path() + "/";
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
        p.setProcessEnvironment(env);
        p.start(exe(), {});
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
        for (int i = 0; i < 600; ++i) {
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
} // namespace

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
    QStringList ini;
    ASSERT_TRUE(Win1251::readLines(first.dir.filePath("vantrel.ini"), ini));
    for (QString &l : ini) {
        if (l.startsWith("DefaultUserName="))
            l = "DefaultUserName=admin";
        else if (l.startsWith("DefaultUserSignature="))
            l = "DefaultUserSignature=" + TFormMain::ScrambleText("admin");
    }
    ASSERT_TRUE(Win1251::writeLines(first.dir.filePath("vantrel.ini"), ini));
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
