// The network path against a real MariaDB server on 127.0.0.1, on the port scripts/test.sh hands the run.
#include "ClientConnect.h"
#include "DbHooks.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "DbThread.h"
#include "LinkWatch.h"
#include "OwnServer.h"
#include "ProgramDir.h"
#include "QuietQuery.h"
#include "StatementLimit.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <mysql.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
bool networkRequired() { return qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"); }
QString user() { return TestEnv::networkUser(); }
QString password() { return TestEnv::networkPassword(); }

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        ClientConnect::setDefaultPort(TestEnv::networkPort()); // the server the run was given
        TMySQLDB probe("127.0.0.1", user(), password(), QString());
        if (!probe.ConnectServer()) {
            if (networkRequired())
                FAIL() << "no server on 127.0.0.1:" << TestEnv::networkPort();
            GTEST_SKIP() << "no server on 127.0.0.1:" << TestEnv::networkPort();
        }
        probe.ExecSQL("CREATE DATABASE IF NOT EXISTS net_test");
    }
    void TearDown() override { QFile::remove(ProgramDir::file("my2.cnf")); }
};
} // namespace

TEST_F(NetworkTest, ConnectQueryAndProbe)
{
    TMySQLDB db("127.0.0.1", user(), password(), "net_test");
    ASSERT_TRUE(db.Connect());
    EXPECT_TRUE(ClientConnect::lastUsedOptionFile());
    db.ExecSQL("CREATE TABLE IF NOT EXISTS pair (a varchar(10), b varchar(10))");
    db.ExecSQL("DELETE FROM pair");
    db.ExecSQL("INSERT INTO pair VALUES ('k', 'v')");
    EXPECT_EQ(db.QueryPair("SELECT a, b FROM pair"), "k|v");
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM pair"), 1);
    EXPECT_EQ(db.QueryString("SELECT @@character_set_client"), "utf8mb4");
    EXPECT_EQ(db.QueryString("SELECT @@SESSION.sql_mode"), "STRICT_ALL_TABLES");
    db.Close();

    TMySQLDB server("127.0.0.1", user(), password(), QString());
    ASSERT_TRUE(server.ConnectServer());
    server.ExecSQL("DROP DATABASE IF EXISTS vantrel_net_probe");
    const int before = server.ProbeServer();
    EXPECT_GE(before, 1);
    server.ExecSQL("CREATE DATABASE vantrel_net_probe");
    EXPECT_EQ(server.ProbeServer(), 2);
    server.ExecSQL("DROP DATABASE vantrel_net_probe");

    // The embedded server answers beside the network one, in the same process.
    TMySQLDB local(QString(), "root", QString(), QString());
    ASSERT_TRUE(local.ConnectServer());
    EXPECT_FALSE(ClientConnect::lastUsedOptionFile());
    EXPECT_EQ(local.QueryInt("SELECT 1"), 1);
}

TEST_F(NetworkTest, OptionFileIsReadOnlyForANetworkHost)
{
    // An option file that names a wrong password makes only the network connection fail.
    QFile f(ProgramDir::file("my2.cnf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[client]\npassword=certainly-wrong\nuser=nobody_here\n");
    f.close();
    TMySQLDB db("127.0.0.1", QString(), QString(), "net_test");
    EXPECT_FALSE(db.Connect()); // the file's account was used, and refused
    TMySQLDB good("127.0.0.1", user(), password(), "net_test");
    EXPECT_TRUE(good.Connect());
    TMySQLDB local(QString(), QStringLiteral("root"), QString(), QString());
    EXPECT_TRUE(local.ConnectServer());
}

// Without a port set, the port is the one the option file names, else 3306; portOf tells the one taken.
TEST_F(NetworkTest, ThePortOfTheOptionFileIsTakenWhenNoneIsSet)
{
    ClientConnect::setDefaultPort(0);
    QFile f(ProgramDir::file("my2.cnf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[client]\nport=" + QByteArray::number(TestEnv::networkPort()) + "\n");
    f.close();
    DbSession s;
    s.HostName = "127.0.0.1";
    s.DBUser = user();
    s.DBPwd = password();
    s.DBName = "net_test";
    const bool opened = s.Open();
    const unsigned used = opened ? ClientConnect::portOf(s.DBConnection) : 0;
    const int serverPort = opened ? s.QueryInt("SELECT @@port") : -1;
    s.Close();
    ClientConnect::setDefaultPort(TestEnv::networkPort());
    ASSERT_TRUE(opened);
    EXPECT_EQ(used, TestEnv::networkPort());
    EXPECT_EQ(serverPort, int(TestEnv::networkPort()));
    // A connection made with the port set tells that port.
    TMySQLDB other("127.0.0.1", user(), password(), "net_test");
    ASSERT_TRUE(other.Connect());
    EXPECT_EQ(ClientConnect::portOf(other.Handle), TestEnv::networkPort());
}

TEST_F(NetworkTest, SessionOnNetworkHost)
{
    DbSession s;
    s.HostName = "127.0.0.1";
    s.DBUser = user();
    s.DBPwd = password();
    s.DBName = "net_test";
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.QueryInt("SELECT @@SESSION.sql_big_selects"), 1);
    s.Close();
    s.DBPwd = "wrong";
    EXPECT_FALSE(s.Open());
    EXPECT_FALSE(s.DBConnected);
}

// A network attempt is bounded: the library gets a connect timeout, also when an option file is read.
TEST(ClientOptions, NetworkConnectionsHaveAConnectTimeout)
{
    unsigned network = 0, embedded = 0;
    DbThread::call([&] {
        for (auto [host, out] : {std::pair{QStringLiteral("192.0.2.1"), &network}, std::pair{QString(), &embedded}}) {
            MYSQL *h = mysql_init(nullptr);
            ASSERT_NE(h, nullptr);
            ClientConnect::setOptions(h, host);
            *out = h->options.connect_timeout;
            mysql_close(h);
        }
    });
    EXPECT_EQ(network, ClientConnect::kConnectTimeoutSeconds);
    EXPECT_EQ(embedded, 0u);
}

TEST_F(NetworkTest, LimitedStatementIsStoppedByTheServerAndSaysSo)
{
    TMySQLDB db("127.0.0.1", user(), password(), "net_test");
    ASSERT_TRUE(db.Connect());
    db.ExecSQL("CREATE TABLE IF NOT EXISTS pair (a varchar(10), b varchar(10))");
    StatementLimit::setSeconds(0.3);
    QElapsedTimer clock;
    clock.start();
    {
        const StatementLimit::TWatch watch(db.Handle, false);
        TMySQLResult r;
        QString error;
        EXPECT_FALSE(QuietQuery::store(db.Handle, StatementLimit::limited("select sleep(5)"), r, &error));
        EXPECT_TRUE(watch.stopped(StatementLimit::lastErrno(db.Handle))) << error.toStdString();
    }
    EXPECT_LT(clock.elapsed(), 3000);
    StatementLimit::setSeconds(30);
    TMySQLResult r;
    EXPECT_TRUE(QuietQuery::store(db.Handle, StatementLimit::limited("select count(*) from pair"), r, nullptr));
}

// The server drops a session (as when it is killed or restarted): the statements fail at once while it is
// gone, the loss is told once (never the lost-connection end of the program), and the first statement after
// the interval opens the connection again on the same query objects, the rows committed before still there.
// The drop is found by a statement and by a query alike.
TEST_F(NetworkTest, AConnectionTheServerDropsIsToldOnceAndOpensAgain)
{
    auto admin = TestEnv::networkSession("net_test");
    auto s = TestEnv::networkSession("net_test");
    ASSERT_TRUE(admin && s);
    ASSERT_TRUE(s->Exec("create table if not exists dropped (n int primary key)"));
    ASSERT_TRUE(s->Exec("delete from dropped"));
    std::vector<bool> told;
    DbHooks::setConnectionDropped([&](bool restored) { told.push_back(restored); });
    TMySQLQuery *q = s->Query1.get();
    for (bool byQuery : {false, true}) {
        SCOPED_TRACE(byQuery);
        told.clear();
        const int n = byQuery ? 10 : 20;
        ASSERT_TRUE(s->Exec(QString("insert into dropped values (%1)").arg(n)));
        s->ReconnectIntervalMs = 60000;
        ASSERT_TRUE(admin->Exec(QString("KILL CONNECTION %1").arg(s->QueryInt("select connection_id()"))));
        QElapsedTimer t;
        t.start();
        if (byQuery) {
            q->SQL.clear();
            q->SQL << "select count(*) from dropped";
            s->OpenQuery(*q);
            EXPECT_TRUE(q->Eof);
        } else {
            EXPECT_FALSE(s->Exec(QString("insert into dropped values (%1)").arg(n + 1)));
        }
        EXPECT_FALSE(s->Exec(QString("insert into dropped values (%1)").arg(n + 2)));
        EXPECT_EQ(s->QueryInt("select count(*) from dropped"), -1);
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_TRUE(s->Dropped());
        EXPECT_EQ(told, std::vector<bool>{false});

        s->ReconnectIntervalMs = 0;
        EXPECT_TRUE(s->Exec(QString("insert into dropped values (%1)").arg(n + 3)));
        EXPECT_FALSE(s->Dropped());
        EXPECT_EQ(told, (std::vector<bool>{false, true}));
        EXPECT_EQ(s->Query1.get(), q);
        q->OpenSQL(QString("select count(*) from dropped where n in (%1, %2)").arg(n).arg(n + 3));
        ASSERT_FALSE(q->Eof);
        q->Field.Index = 0;
        EXPECT_EQ(q->Field.AsInteger(), 2);
    }
    DbHooks::setConnectionDropped({});
    s->Exec("drop table dropped");
}

// A table the server marks crashed under a member's statement (its data file damaged while the server runs):
// the statement fails, the table is repaired on the spot and named to the user, and the next statement reads it.
TEST_F(NetworkTest, ATableTheServerReportsCrashedIsRepairedAndNamed)
{
    auto s = TestEnv::networkSession("net_test");
    ASSERT_TRUE(s);
    s->Exec("drop table if exists crashed_t");
    ASSERT_TRUE(s->Exec("create table crashed_t (n int primary key, t varchar(200)) engine=MyISAM"));
    ASSERT_TRUE(s->Exec("insert into crashed_t select seq, repeat('abc', 50) from seq_1_to_3000"));
    ASSERT_EQ(s->QueryInt("select count(*) from crashed_t where t like 'a%'"), 3000);
    const QString file = s->QueryString("select @@datadir") + "net_test/crashed_t.MYD";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << file.toStdString();
        f.seek(100000);
        f.write(QByteArray(40000, '\xff'));
    }
    std::vector<std::pair<QString, bool>> told;
    DbHooks::setDamagedTable([&](const QString &table, bool repaired) { told.emplace_back(table, repaired); });
    EXPECT_EQ(s->QueryInt("select count(*) from crashed_t where t like 'a%'"), -1) << s->LastErrno() << " " << s->LastError().toStdString();
    EXPECT_EQ(told, (std::vector<std::pair<QString, bool>>{{"crashed_t", true}}));
    EXPECT_GT(s->QueryInt("select count(*) from crashed_t where t like 'a%'"), 0);
    DbHooks::setDamagedTable({});
    s->Exec("drop table crashed_t");
}

// The network cut while a statement waits for its rows, as a server that stops answering (stopped by SIGSTOP, its
// connections held open) shows it: the statement fails within the watch's bound, well before its own end, and
// the loss is told; a statement that is merely slow on a server that answers runs to its end.
TEST(NetworkCut, AStatementWaitingForAServerThatStoppedAnsweringFailsAndIsTold)
{
    OwnServer server;
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    auto s = server.session("mysql");
    ASSERT_TRUE(s);
    LinkWatch::setProbeSeconds(1);
    std::vector<bool> told;
    DbHooks::setConnectionDropped([&](bool restored) { told.push_back(restored); });

    EXPECT_EQ(s->QueryInt("select sleep(4) + 7"), 7);
    EXPECT_FALSE(s->Dropped());
    EXPECT_TRUE(told.empty());

    // Stopped half a second into the statement; started again after 80 s at the latest, so that without the
    // watch the statement ends by itself (its sleep is shorter) instead of waiting for TCP.
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        server.pause();
        for (int i = 0; i < 800 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.resume();
    });
    QElapsedTimer clock;
    clock.start();
    const int value = s->QueryInt("select sleep(75) + 7");
    const qint64 waited = clock.elapsed();
    returned = true;
    stopper.join();
    EXPECT_EQ(value, -1);
    EXPECT_LT(waited, 60000);
    EXPECT_TRUE(s->Dropped());
    EXPECT_EQ(told, std::vector<bool>{false});

    server.resume();
    DbHooks::setConnectionDropped({});
    LinkWatch::setProbeSeconds(10);
}

// The watch asks a server on connections of its own with the session's client options: a team whose my2.cnf
// sets TLS for a server that demands it is asked over TLS too. And the statements of a session do not wake the
// watch's thread one by one.
TEST(LinkWatchConnections, UseTheOptionFileAndStatementsDoNotWakeTheWatch)
{
    QTemporaryDir certs;
    const QString key = certs.filePath("key.pem"), cert = certs.filePath("cert.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                              "2", "-subj", "/CN=127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0) << openssl.readAllStandardError().toStdString();
    OwnServer server;
    server.setArguments({"--ssl-cert=" + cert, "--ssl-key=" + key, "--require-secure-transport=ON"});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const QString cnf = ProgramDir::file("my2.cnf");
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{cnf};

    // Without the file the server refuses a plain connection: what the watch used to open.
    QFile::remove(cnf);
    EXPECT_NE(LinkWatch::probeConnect("127.0.0.1", user(), password(), server.port()), 0u);
    QFile f(cnf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[client]\nssl-ca=" + cert + "\n").toUtf8());
    f.close();
    EXPECT_EQ(LinkWatch::probeConnect("127.0.0.1", user(), password(), server.port()), 0u);
    auto s = server.session("mysql");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->QueryString("select variable_value from information_schema.session_status where "
                                "variable_name='Ssl_cipher'")
                     .isEmpty());

    // One statement may wake the thread that sleeps until told; the next hundred find it asleep for longer.
    EXPECT_EQ(s->QueryInt("select 1"), 1);
    const unsigned long before = LinkWatch::wakes();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(s->QueryInt("select 2"), 2);
    EXPECT_LE(LinkWatch::wakes() - before, 1u);
}
