#include "AppExit.h"
#include "Application.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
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
    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VANTREL_TEST_ANSWER_BOXES", "1");
        p.setProcessEnvironment(env);
        p.start(exe(), {});
    }
};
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
