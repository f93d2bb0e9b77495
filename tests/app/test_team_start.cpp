// A program whose settings name a network server: its first start connects there or says why it cannot, and
// never falls back to another database or writes over the settings without the user's choice. The team's
// database made on the server from the package, and a member's program logging in to it.
#include "ChildSignal.h"
#include "ClientConnect.h"
#include "DiskSpace.h"
#include "DbSession.h"
#include "DbTransfer.h"
#include "LoginForm.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "OwnServer.h"
#include "PrivateConnection.h"
#include "ProgramDir.h"
#include "SmallDisk.h"
#include "TestEnv.h"
#include "UserIni.h"
#include "Win1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mysql.h>
#include <signal.h>
#include <thread>

namespace {

int g_dbCount = 0;

// A database name of letters and digits, unique in this run.
QString teamDbName()
{
    return QStringLiteral("vantrelteam%1x%2").arg(QCoreApplication::applicationPid()).arg(++g_dbCount);
}

PrivateConnection::Params serverParams()
{
    PrivateConnection::Params p;
    p.host = QStringLiteral("127.0.0.1");
    p.user = TestEnv::networkUser();
    p.password = TestEnv::networkPassword();
    p.port = TestEnv::networkPort();
    return p;
}

void dropTeamDb(const QString &name)
{
    PrivateConnection server;
    if (server.open(serverParams()))
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS `") + name + u'`');
}

struct Connection {
    QString host, db, user, pwd;
};

// A settings file as an administrator writes it for a member: the connection and a first start.
QStringList memberIni(const Connection &c, bool rememberAdmin = false)
{
    QStringList l = {QStringLiteral("ProgramFirstStart=1"), QStringLiteral("SystemLangID=1"),
                     QStringLiteral("HostName=") + c.host, QStringLiteral("DBName=") + c.db,
                     QStringLiteral("DBUser=") + c.user, QStringLiteral("DBPwd=") + c.pwd};
    if (rememberAdmin)
        l << QStringLiteral("DefaultUserName=admin")
          << QStringLiteral("DefaultUserSignature=") + TFormMain::ScrambleText(QStringLiteral("admin"));
    return l;
}

TUserSettings readIni(const QString &path)
{
    QStringList lines;
    EXPECT_TRUE(Win1251::readLines(path, lines)) << path.toStdString();
    TUserSettings s;
    UserIni::parse(lines, s, [](const QString &) {});
    return s;
}

void expectSameConnection(const QString &path, const Connection &c)
{
    const TUserSettings s = readIni(path);
    EXPECT_EQ(s.HostName, c.host);
    EXPECT_EQ(s.DBName, c.db);
    EXPECT_EQ(s.DBUser, c.user);
    EXPECT_EQ(s.DBPwd, c.pwd);
}

// The test's own settings file in the shared program folder; the one before is put back afterwards.
class NamedServerStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTREL_TEST_NETWORK"))
            GTEST_SKIP() << "no network server";
        ClientConnect::setDefaultPort(TestEnv::networkPort());
        ini = ProgramDir::file(UserIni::fileName());
        QFile f(ini);
        hadIni = f.open(QIODevice::ReadOnly);
        if (hadIni)
            before = f.readAll();
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
    }
    void TearDown() override
    {
        if (ini.isEmpty())
            return;
        QFile::remove(ini);
        if (hadIni) {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        for (const QString &db : made)
            dropTeamDb(db);
    }
    void writeIni(const QStringList &lines) { ASSERT_TRUE(Win1251::writeLines(ini, lines)); }
    // The team's database on the test server, made from the package as the team's script makes it.
    QString makeTeamDb()
    {
        const QString name = teamDbName();
        PrivateConnection server;
        EXPECT_TRUE(server.open(serverParams()));
        const DbTransfer::CreateResult r = DbTransfer::createDatabase(server, name, TestEnv::programDir());
        EXPECT_EQ(int(r.error), int(DbTransfer::CreateError::None)) << r.detail.toStdString();
        made << name;
        return name;
    }
    Connection testServer(const QString &db) const
    {
        return {QStringLiteral("127.0.0.1"), db, TestEnv::networkUser(), TestEnv::networkPassword()};
    }
    QString ini;
    bool hadIni = false;
    QByteArray before;
    QStringList made;
};

} // namespace

TEST_F(NamedServerStart, FirstStartConnectsToTheServerOfTheSettingsAndKeepsThem)
{
    const Connection c = testServer(makeTeamDb());
    writeIni(memberIni(c));
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected()) << TestEnv::shownBoxes().join('\n').toStdString();
        EXPECT_EQ(w.Session->HostName, c.host);
        EXPECT_EQ(w.QueryString("SELECT DATABASE()"), c.db);
        EXPECT_EQ(w.QueryInt("SELECT @@port"), int(TestEnv::networkPort()));
        EXPECT_EQ(w.findChild<QLabel *>("RzStatusPane4")->text(), c.host);
        const TLoginForm::Info login = w.LoginFormInfo();
        EXPECT_EQ(login.hostName, c.host);
        EXPECT_EQ(login.dbName, c.db);
        EXPECT_EQ(w.ProgramFirstStart, 0);
        EXPECT_EQ(w.CurrentUID, 0);
    }
    expectSameConnection(ini, c);
    EXPECT_EQ(readIni(ini).ProgramFirstStart, 0);
}

// Each cause is named in the one box asked, and Cancel ends the start with the settings as they were.
TEST_F(NamedServerStart, AServerThatCannotBeUsedIsNamedAndNothingIsWrittenOver)
{
    const QString db = makeTeamDb();
    struct Case {
        const char *what;
        Connection c;
        QString named, words;
    };
    const Connection good = testServer(db);
    const Case cases[] = {
        {"wrong host", {"127.0.0.2", db, good.user, good.pwd}, "127.0.0.2", "does not answer"},
        {"refused account", {good.host, db, good.user, "not_the_password"}, good.user, "refused the account"},
        {"missing database", {good.host, "vantrelnosuch", good.user, good.pwd}, "vantrelnosuch", "has no database"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        writeIni(memberIni(k.c));
        TestEnv::resetBoxes();
        TestEnv::boxes().answers = {MsgDlg::Yes, MsgDlg::Cancel}; // once more, then end
        {
            TFormMain w;
            EXPECT_FALSE(w.DBConnected());
            EXPECT_EQ(w.ProgramFirstStart, 1);
        }
        const auto &shown = TestEnv::boxes().shown;
        ASSERT_EQ(shown.size(), 2) << TestEnv::shownBoxes().join('\n').toStdString();
        for (const MsgDlg::Request &r : shown) {
            EXPECT_TRUE(r.text.contains(k.named)) << r.text.toStdString();
            EXPECT_TRUE(r.text.contains(k.words)) << r.text.toStdString();
            EXPECT_EQ(r.buttons, MsgDlg::Yes | MsgDlg::No | MsgDlg::Cancel);
        }
        expectSameConnection(ini, k.c);
        EXPECT_EQ(readIni(ini).ProgramFirstStart, 1);
    }
}

// A later start that cannot connect, and whose user asks for the wizard, meets the same server again.
TEST_F(NamedServerStart, TheWizardAfterAFailedStartTriesTheSameServer)
{
    const Connection c{QStringLiteral("127.0.0.1"), QStringLiteral("vantrelnosuch"), TestEnv::networkUser(),
                       TestEnv::networkPassword()};
    QStringList lines = memberIni(c);
    lines[0] = QStringLiteral("ProgramFirstStart=0");
    writeIni(lines);
    TestEnv::boxes().answers = {MsgDlg::No, MsgDlg::Yes, MsgDlg::Cancel}; // stop trying, the wizard, end
    {
        TFormMain w;
        EXPECT_FALSE(w.DBConnected());
    }
    const auto &shown = TestEnv::boxes().shown;
    ASSERT_EQ(shown.size(), 3) << TestEnv::shownBoxes().join('\n').toStdString();
    EXPECT_TRUE(shown[0].text.contains("vantrelnosuch")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[2].text.contains("vantrelnosuch")) << shown[2].text.toStdString();
    EXPECT_EQ(shown[2].buttons, MsgDlg::Yes | MsgDlg::No | MsgDlg::Cancel);
    expectSameConnection(ini, c);
}

// Another database only when the user asks for one: No looks further, finds the embedded one and takes it.
TEST_F(NamedServerStart, LookingForAnotherDatabaseIsTheUsersChoice)
{
    const Connection c{QStringLiteral("127.0.0.1"), QStringLiteral("vantrelnosuch"), TestEnv::networkUser(),
                       TestEnv::networkPassword()};
    writeIni(memberIni(c));
    TestEnv::boxes().answers = {MsgDlg::No};
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        EXPECT_EQ(w.Session->HostName, "");
        EXPECT_EQ(w.DBName, "vantrelpe");
    }
    ASSERT_GE(TestEnv::boxes().shown.size(), 1);
    EXPECT_TRUE(TestEnv::boxes().shown[0].text.contains("vantrelnosuch"));
    EXPECT_EQ(readIni(ini).HostName, "");
}

namespace {
// A member's copy of the program in a folder of its own.
struct MemberProgram {
    QTemporaryDir dir;
    QProcess p;
    bool prepare(const QStringList &ini, unsigned port)
    {
        const QString bin = QStringLiteral(VANTREL_BIN_DIR "/");
        if (!dir.isValid() || !QFile::copy(TestEnv::programExecutable(), dir.filePath("vantrel")))
            return false;
        for (const char *f : {"vantrel.rus", "vantrel.eng", "vantrel.adm.default", "db.tsf", "db.dbz"})
            if (!QFile::copy(bin + QLatin1String(f), dir.filePath(QLatin1String(f))))
                return false;
        // The server's port, for the client library.
        QFile cnf(dir.filePath("my2.cnf"));
        if (!cnf.open(QIODevice::WriteOnly))
            return false;
        cnf.write("[client]\nport=" + QByteArray::number(port) + "\n");
        cnf.close();
        return Win1251::writeLines(dir.filePath("vantrel.ini"), ini);
    }
    QStringList trace() const
    {
        QFile f(dir.filePath("trace.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)
                                           : QStringList();
    }
    bool waitFor(const QString &entry)
    {
        for (int i = 0; i < 1200; ++i) {
            if (!trace().filter(QRegularExpression(" " + QRegularExpression::escape(entry) + "$")).isEmpty())
                return true;
            if (p.state() == QProcess::NotRunning)
                return false;
            p.waitForFinished(100);
        }
        return false;
    }
};
} // namespace

// The way the README gives: the database made on the server by the team's tool from the program's package,
// then a member's program, pointed at it by its settings and its my2.cnf, logs in there.
TEST_F(NamedServerStart, TheTeamsDatabaseMadeByTheScriptThenAMembersProgramLogsInThere)
{
    const QString db = teamDbName();
    made << db;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_DB_PASSWORD", TestEnv::networkPassword());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(VANTREL_TOOLS_DIR "/vantrel_teamdb"),
               {"--host", "127.0.0.1", "--port", QString::number(TestEnv::networkPort()), "--user",
                TestEnv::networkUser(), "--name", db, "--package", QStringLiteral(VANTREL_BIN_DIR)});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QByteArray said = tool.readAllStandardError();
    ASSERT_EQ(tool.exitCode(), 0) << said.constData();
    EXPECT_TRUE(said.contains("made the database " + db.toUtf8())) << said.constData();
    {
        // A second run leaves the database alone and says so.
        QProcess again;
        again.setProcessEnvironment(env);
        again.start(tool.program(), tool.arguments());
        ASSERT_TRUE(again.waitForFinished(120000));
        EXPECT_NE(again.exitCode(), 0);
        EXPECT_TRUE(again.readAllStandardError().contains("already"));
    }

    const Connection c = testServer(db);
    MemberProgram member;
    ASSERT_TRUE(member.prepare(memberIni(c, true), TestEnv::networkPort()));
    QProcessEnvironment menv = QProcessEnvironment::systemEnvironment();
    menv.insert("QT_QPA_PLATFORM", "offscreen");
    menv.insert("VANTREL_TEST_ANSWER_BOXES", "1");
    member.p.setProcessEnvironment(menv);
    member.p.start(member.dir.filePath("vantrel"), {});
    const bool worked = member.waitFor("Work...");
    const QStringList trace = member.trace();
    // Its connections are on the server, in the team's database.
    PrivateConnection server;
    ASSERT_TRUE(server.open(serverParams()));
    const qint64 there = server.queryInt(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB='") +
                                         db + u'\'');
    member.p.terminate();
    member.p.waitForFinished(60000);
    ASSERT_TRUE(worked) << trace.join('\n').toStdString() << member.p.readAllStandardError().constData();
    EXPECT_GE(there, 1);
    EXPECT_TRUE(trace.filter("First start: the server").isEmpty());
    expectSameConnection(member.dir.filePath("vantrel.ini"), c);
    EXPECT_EQ(readIni(member.dir.filePath("vantrel.ini")).ProgramFirstStart, 0);
}

// A member's program started against a server whose disk is full (a server of the test's own on a small disk),
// while another member's update of the table of the database's version waits there for space, holding that
// table: the start stops that statement, says that the server's disk is full and ends, instead of waiting for
// good.
TEST(FullServerStart, AProgramStartedAgainstAFullServerSaysItsDiskIsFullAndEnds)
{
    OwnServer server;
    ASSERT_TRUE(QDir().mkpath(server.dataFolder()));
    SmallDisk disk(server.dataFolder(), "160m");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs mount here";
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const QString db = QStringLiteral("vantrelfull");
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_DB_PASSWORD", TestEnv::networkPassword());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(VANTREL_TOOLS_DIR "/vantrel_teamdb"),
               {"--host", "127.0.0.1", "--port", QString::number(server.port()), "--user", TestEnv::networkUser(),
                "--name", db, "--package", QStringLiteral(VANTREL_BIN_DIR)});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    {
        auto s = server.session(db);
        ASSERT_TRUE(s);
        QStringList rows;
        for (int i = 0; i < 2000; ++i)
            rows << QStringLiteral("(900,%1,'x')").arg(i);
        ASSERT_TRUE(s->Exec("insert into task_properties (objgr,objid,s3) values " + rows.join(u',')));
    }
    const QString filler = server.dataFolder() + "/filler";
    ASSERT_TRUE(SmallDisk::fillTo(filler, 2 << 20, server.dataFolder()));
    // The other member's update: its rows need far more than the disk has left.
    std::thread other([&] {
        ClientConnect::ThreadScope scope;
        ClientConnect::HereConnection c(QStringLiteral("127.0.0.1"), TestEnv::networkUser(), TestEnv::networkPassword(),
                                        server.port());
        if (c && c.selectDb(db))
            mysql_query(c.handle(), "update task_properties set s3=repeat('u', 60000) where objgr=900");
    });
    auto watcher = server.session("mysql");
    ASSERT_TRUE(watcher);
    const QString waits = QStringLiteral("select count(*) from information_schema.processlist where db='%1' and state='%2'")
                              .arg(db, QString::fromLatin1(DiskSpace::kWaitingForSpace));
    for (int i = 0; i < 600 && watcher->QueryInt(waits) < 1; ++i)
        QThread::msleep(100);
    const bool otherWaited = watcher->QueryInt(waits) >= 1;

    MemberProgram member;
    ASSERT_TRUE(member.prepare(memberIni({QStringLiteral("127.0.0.1"), db, TestEnv::networkUser(),
                                          TestEnv::networkPassword()},
                                         true),
                               server.port()));
    QProcessEnvironment menv = QProcessEnvironment::systemEnvironment();
    menv.insert("QT_QPA_PLATFORM", "offscreen");
    menv.insert("VANTREL_TEST_ANSWER_BOXES", "1");
    member.p.setProcessEnvironment(menv);
    member.p.start(member.dir.filePath("vantrel"), {});
    // A start that waited for that table would not end while the disk is full.
    const bool ended = otherWaited && member.p.waitForFinished(90000);
    if (!ended) {
        ChildSignal::send(member.p, SIGKILL);
        member.p.waitForFinished(20000);
    }
    // Space freed: the other member's update ends if it still waits.
    QFile::remove(filler);
    other.join();
    const QString said = QString::fromUtf8(member.p.readAllStandardError());
    const QStringList trace = member.trace();
    ASSERT_TRUE(otherWaited);
    ASSERT_TRUE(ended) << trace.join('\n').toStdString() << said.toStdString();
    EXPECT_EQ(member.p.exitCode(), 1);
    EXPECT_TRUE(said.contains("box: Disk full: The disk of the database server 127.0.0.1 is full, so the program "
                              "cannot start on it."))
        << said.toStdString();
    // The full disk alone is told: no table named damaged beyond repair.
    EXPECT_FALSE(said.contains("box: Damaged table")) << said.toStdString();
    EXPECT_FALSE(trace.filter("Start stopped, the disk of the database server is full: 127.0.0.1").isEmpty())
        << trace.join('\n').toStdString();
}
