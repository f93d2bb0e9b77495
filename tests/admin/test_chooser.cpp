// The server list and the database chooser: version order, list lines and their protected passwords, the
// listing of a server's databases on the embedded server and on network servers, a server that does not
// answer, and the chooser window over them.
#include "ClientConnect.h"
#include "DbChooser.h"
#include "SchemaUpgrade.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "SecretStore.h"
#include "SelectDatabaseForm.h"
#include "ServerList.h"
#include "TestEnv.h"
#include "VersionText.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <map>
#include <mysql.h>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TEST(DbChooserCore, VersionsCompareByTheirNumbers)
{
    // The pairs pin down what a plain text comparison would get wrong. "1.2.999" is older than
    // "1.2.1102" because 999 < 1102, though "9" sorts after "1". A part that is absent counts as
    // 0, so "1.2" equals "1.2.0" and an empty text equals "0". Leading zeros do not matter. The
    // part of twenty nines does not fit into 64 bits and must still come out greater than 1
    // instead of wrapping round.
    struct Case {
        const char *a, *b;
        int order;
    } cases[] = {
        {"1.2.999", "1.2.1102", -1}, {"1.2.1102", "1.2.999", 1}, {"1.2.7.29", "1.2.7.29", 0},
        {"1.2", "1.2.0", 0},         {"1.2", "1.2.1", -1},       {"1.10", "1.9", 1},
        {"01.2", "1.2", 0},          {"", "0", 0},               {"1.2.99999999999999999999", "1.2.1", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(DbChooserCore, ServerLinesKeepTheirFieldsAndUseTheirPort)
{
    const DbChooser::Server s = DbChooser::parseLine("Office|10.0.0.5|3307|boss|pa|ss|word");
    EXPECT_EQ(s.name, "Office");
    EXPECT_EQ(s.host, "10.0.0.5");
    EXPECT_EQ(s.login, "boss");
    EXPECT_EQ(s.password, "pa|ss|word");
    EXPECT_EQ(s.portNumber(), 3307u);
    EXPECT_EQ(DbChooser::lineText(s), "Office|10.0.0.5|3307|boss|pa|ss|word");
    // A blank line is a server too: the embedded one; a port that is no port means 3306.
    const DbChooser::Server blank = DbChooser::parseLine("");
    EXPECT_TRUE(blank.host.isEmpty());
    // Nothing, a text, zero and a number above 65535: each must fall back to the default port
    // instead of being cut down to 16 bits or passed on as 0.
    for (const char *port : {"", "x", "0", "70000"}) {
        DbChooser::Server p;
        p.port = port;
        EXPECT_EQ(p.portNumber(), 3306u) << port;
    }
}

namespace {
// Stands in for the desktop's secret service. The callbacks of kSecrets capture nothing, so the
// stored secrets and the switch live here, where the tests can also look at them directly, for
// instance to count what is left after a server is deleted.
std::map<QString, QString> g_secrets;
bool g_keeps = true;
const SecretStore::Backend kSecrets{
    [](const QString &k, const QString &p) {
        // With g_keeps off the callback stores nothing and returns false, which is how a missing
        // secret service looks to the code above it.
        if (g_keeps)
            g_secrets[k] = p;
        return g_keeps;
    },
    [](const QString &k) -> std::optional<QString> {
        const auto it = g_secrets.find(k);
        return it == g_secrets.end() ? std::nullopt : std::optional<QString>(it->second);
    },
    [](const QString &k) { g_secrets.erase(k); }};

// Puts the map-backed store in place for the length of a block, starting empty. The destructor
// takes the backend away altogether and does not bring back an earlier one, so scopes must follow
// each other and not be nested.
struct SecretsScope {
    SecretsScope(bool keeps)
    {
        g_secrets.clear();
        g_keeps = keeps;
        SecretStore::setBackend(&kSecrets);
    }
    ~SecretsScope() { SecretStore::setBackend(nullptr); }
};
} // namespace

TEST(ServerListFile, PasswordsAreNeverWrittenInTheClear)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vantrel.dsl");
    {
        SecretsScope secrets(true);
        ServerList::Kept kept;
        // protect() returns the text to put into the list line and tells through kept what became
        // of the password. The bar in the password checks that the field does not carry it in
        // readable form.
        const QString field = ServerList::protect("pa|ss", "Office", &kept);
        EXPECT_EQ(kept, ServerList::Kept::Secret);
        EXPECT_FALSE(field.contains("pa|ss"));
        // value_or("?") keeps two outcomes apart: a password that cannot be found gives "?", while
        // an empty password would give an empty text.
        EXPECT_EQ(ServerList::reveal(field).value_or("?"), "pa|ss");
        EXPECT_EQ(ServerList::protect("", "Office", &kept), "");
        EXPECT_EQ(kept, ServerList::Kept::Nothing);

        // An older list with a plain password: read as it is, written protected.
        QStringList lines{"Old|10.0.0.1|3306|root|plain|pw", "New|h|3306|u|" + field};
        // A field that protect() did not make is taken as the password itself, so "plain|pw" comes
        // back unchanged and lists with plain passwords stay usable until they are saved again.
        EXPECT_EQ(ServerList::reveal(DbChooser::parseLine(lines[0]).password).value_or("?"), "plain|pw");
        // The result is true because the first line had to be rewritten. The second line is
        // protected already and must keep exactly the same text; protecting it again would wrap
        // the field instead of the password.
        EXPECT_TRUE(ServerList::protectPlainFields(lines));
        EXPECT_EQ(lines[1], "New|h|3306|u|" + field);
        ASSERT_TRUE(ServerList::save(path, lines));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The check reads the raw bytes from the disk and not through load(), so it sees what any
        // other program would see. The lines end in CR LF, and neither the group nor others may
        // read the file.
        EXPECT_FALSE(bytes.contains("plain"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QStringList back = ServerList::load(path);
        ASSERT_EQ(back.size(), 2);
        EXPECT_EQ(ServerList::reveal(DbChooser::parseLine(back[0]).password).value_or("?"), "plain|pw");
        // forget() works from the field alone, without the server's name. The line is still in the
        // file afterwards, but its field no longer leads to a password, and reveal() says so with
        // no value instead of an empty one.
        ServerList::forget(DbChooser::parseLine(back[0]).password);
        EXPECT_FALSE(ServerList::reveal(DbChooser::parseLine(back[0]).password).has_value());
    }
    {
        // Without a secret service nothing is kept: the password is asked for when the server is used.
        SecretsScope secrets(false);
        ServerList::Kept kept;
        const QString field = ServerList::protect("secret", "Office", &kept);
        EXPECT_EQ(kept, ServerList::Kept::NotKept);
        // Even when the password could not be stored, the field must not fall back to the clear
        // text. The loss is reported through kept, and reveal() finds nothing.
        EXPECT_FALSE(field.contains("secret"));
        EXPECT_FALSE(ServerList::reveal(field).has_value());
    }
}

namespace {

// A loopback port on which a socket listens and never answers: the connection is taken by the system but no
// server greeting ever comes.
class SilentPort {
public:
    SilentPort()
    {
        // The address leaves the port at 0, so the system picks a free one and getsockname() reads
        // it back. After listen() the kernel completes incoming connections by itself, up to the
        // backlog, so no accept() is needed for a client to get connected and then wait.
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(m_fd, 8) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentPort() { close(m_fd); }
    // Stays 0 when one of the socket calls failed; the tests check this before they use it.
    int port = 0;

private:
    int m_fd = -1;
};

// A closed loopback port: the system refuses the connection at once.
int closedPort()
{
    // The socket is bound to get a free number from the system but never listens, and closing it
    // gives the number back. SecondServer::start() relies on that second effect: its server has to
    // be able to bind to the same port.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Makes a database of the program's shape (only what the chooser reads) through a server connection.
void makeProgramDb(TMySQLDB &server, const QString &name, const QString &uid, const QString &title,
                   const QString &version, const QString &token)
{
    server.ExecSQL("DROP DATABASE IF EXISTS " + name);
    server.ExecSQL("CREATE DATABASE " + name);
    server.ExecSQL("CREATE TABLE " + name +
                   ".task_properties (objgr int, objid int, s1 varchar(255), s2 varchar(255), s3 varchar(255))");
    // One row per objid in group 1000: row 0 has the identity in s2 and the title in s3, row 1 the
    // version text in s1, row 2 the token in s1. The values are joined into the statement as they
    // are, so callers must pass texts without quotes.
    server.ExecSQL("INSERT INTO " + name + ".task_properties VALUES (1000,0,NULL,'" + uid + "','" + title +
                   "'),(1000,1,'" + version + "',NULL,NULL),(1000,2,'" + token + "',NULL,NULL)");
}

QStringList names(const DbChooser::Listing &l)
{
    // Each database becomes "name:caption:version", so one comparison covers all three. A database
    // without a title shows its name twice, and one without a readable version ends in a colon, as
    // in "vantrelchoose2:vantrelchoose2:".
    QStringList out;
    for (const DbChooser::Database &d : l.databases)
        out << d.name + ":" + d.caption() + ":" + d.version;
    return out;
}

// A second MariaDB server on a free loopback port, in a temporary folder, with the account of the tests.
class SecondServer {
public:
    bool start()
    {
        // Without an installed MariaDB server this returns false, and the caller skips the rest of
        // its test instead of failing.
        const QString install = QStandardPaths::findExecutable("mariadb-install-db");
        const QString server = QStandardPaths::findExecutable("mariadbd", {"/usr/sbin", "/usr/bin"});
        if (install.isEmpty() || server.isEmpty() || !m_dir.isValid())
            return false;
        const QString data = m_dir.filePath("data");
        QProcess setup;
        setup.start(install, {"--no-defaults", "--datadir=" + data, "--auth-root-authentication-method=normal",
                              "--skip-test-db"});
        if (!setup.waitForFinished(120000) || setup.exitCode() != 0)
            return false;
        port = closedPort();
        // The option --no-defaults has to come first to be accepted; it keeps the machine's own
        // configuration out. Socket, pid file, log and data all lie in the temporary folder, so an
        // installed server on the same machine is not disturbed.
        m_server.start(server, {"--no-defaults", "--datadir=" + data, "--socket=" + m_dir.filePath("s.sock"),
                                "--bind-address=127.0.0.1", "--port=" + QString::number(port),
                                "--user=" + qEnvironmentVariable("USER", "root"), "--skip-innodb",
                                "--default-storage-engine=Aria", "--character-set-server=utf8mb4",
                                "--skip-grant-tables", "--pid-file=" + m_dir.filePath("s.pid"),
                                "--log-error=" + m_dir.filePath("server.log")});
        if (!m_server.waitForStarted(10000))
            return false;
        // A started process does not accept connections yet, so the server is asked up to 200
        // times with 100 ms between the tries. probeServer() gives -1 for a server it cannot
        // reach; any value from 0 up means that it answered.
        for (int i = 0; i < 200; ++i) {
            DbChooser::Server s;
            s.host = "127.0.0.1";
            s.port = QString::number(port);
            s.login = "root";
            if (DbChooser::probeServer(s) >= 0)
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    ~SecondServer()
    {
        // The server is asked to end and gets 20 seconds before it is killed. It must be gone
        // before its data folder is removed; the order of the members helps here too, since
        // m_server is declared after m_dir and is therefore destroyed first.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(20000))
                m_server.kill();
        }
    }
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
};

// Runs SQL on the second server through the chooser's own connection code (no grant tables: any account).
void onServer(int port, const std::function<void(MYSQL *)> &fn);

} // namespace

// The current database is recognised by the server's identity and its name: hidden on the server it lives
// on, listed on another server of the same host; names outside the program's stem are never listed.
TEST(DbChooserNetwork, CurrentDatabaseHiddenOnlyOnItsOwnServer)
{
    if (qEnvironmentVariableIsEmpty("VANTREL_TEST_NETWORK"))
        GTEST_SKIP() << "VANTREL_TEST_NETWORK is not set: no network server";
    DbChooser::Server first;
    first.host = "127.0.0.1";
    first.port = QString::number(TestEnv::networkPort());
    first.login = TestEnv::networkUser();
    first.password = TestEnv::networkPassword();
    // The TMySQLDB connection below is given no port, so the default has to point at the test
    // server before it connects.
    ClientConnect::setDefaultPort(TestEnv::networkPort());
    {
        TMySQLDB server(first.host, first.login, first.password, QString());
        ASSERT_TRUE(server.ConnectServer());
        makeProgramDb(server, "vantrelchoose", "U1", "Main office", SchemaUpgrade::versionText("1.2.1102"), "tok");
        makeProgramDb(server, "vantrelchoose2", "U2", "", "no comma", "tok");
        makeProgramDb(server, "VANTRELchoose3", "U3", "Caps", SchemaUpgrade::versionText("1.2"), "tok");
        server.ExecSQL("DROP DATABASE IF EXISTS vantrelbare");
        server.ExecSQL("CREATE DATABASE vantrelbare");
    }
    auto current = TestEnv::networkSession("vantrelchoose");
    ASSERT_TRUE(current);
    const DbChooser::ServerIdentity id = DbChooser::identityOf(*current);
    ASSERT_TRUE(id.valid());
    EXPECT_EQ(id.port, first.port);

    // The name alone does not hide a database: the listing also compares the identity it finds on
    // the server with the one taken from the open session. Both must match for "vantrelchoose" to
    // be left out.
    const DbChooser::Listing own = DbChooser::listDatabases(first, id, "vantrelchoose");
    EXPECT_EQ(own.status, DbChooser::Listing::Ok);
    EXPECT_TRUE(own.server == id);
    const QStringList listed = names(own);
    EXPECT_FALSE(listed.contains("vantrelchoose:Main office:1.2.1102"));
    // No title: listed under its name; no comma in the version text: no version. A database without the
    // program's tables, and one whose stem is in capitals, are not listed.
    EXPECT_TRUE(listed.contains("vantrelchoose2:vantrelchoose2:")) << listed.join(" ").toStdString();
    EXPECT_FALSE(listed.join(" ").contains("VANTREL"));
    EXPECT_FALSE(listed.join(" ").contains("vantrelbare"));
    // Listed when the chooser does not know the current server.
    EXPECT_TRUE(names(DbChooser::listDatabases(first, {}, "vantrelchoose")).contains("vantrelchoose:Main office:1.2.1102"));

    SecondServer second;
    if (!second.start())
        GTEST_SKIP() << "no second MariaDB server could be started";
    DbChooser::Server other;
    // The second server has the same host and holds a database with the same name as the current
    // one. Only the identity differs, so a comparison by host and name would wrongly hide the
    // branch database.
    other.host = "127.0.0.1";
    other.port = QString::number(second.port);
    other.login = "root";
    // Plain statements, because makeProgramDb() needs a TMySQLDB connection. The row with the
    // token is left out, which does not keep a database from being listed.
    const QStringList statements{
        "CREATE DATABASE vantrelchoose",
        "CREATE TABLE vantrelchoose.task_properties (objgr int, objid int, s1 varchar(255), s2 varchar(255), "
        "s3 varchar(255))",
        "INSERT INTO vantrelchoose.task_properties VALUES (1000,0,NULL,'U9','Branch'),(1000,1,'" +
            SchemaUpgrade::versionText("1.2.999") + "',NULL,NULL)"};
    onServer(second.port, [&statements](MYSQL *h) {
        for (const QString &st : statements)
            mysql_query(h, st.toUtf8().constData());
    });
    const DbChooser::Listing branch = DbChooser::listDatabases(other, id, "vantrelchoose");
    EXPECT_EQ(branch.status, DbChooser::Listing::Ok);
    EXPECT_FALSE(branch.server == id);
    EXPECT_TRUE(names(branch).contains("vantrelchoose:Branch:1.2.999")) << names(branch).join(" ").toStdString();
}

namespace {
void onServer(int port, const std::function<void(MYSQL *)> &fn)
{
    // The connection gets a thread of its own, with the client library's per-thread set-up and
    // clean-up around it. The join makes the call synchronous, so fn may use the caller's
    // variables by reference. If the connection cannot be opened fn is not called, and the caller
    // notices it by the missing data.
    std::thread([&] {
        mysql_thread_init();
        if (MYSQL *h = ClientConnect::openHere("127.0.0.1", "root", QString(), unsigned(port))) {
            fn(h);
            mysql_close(h);
        }
        mysql_thread_end();
    }).join();
}
} // namespace

// A port that refuses, and one that takes the connection but never greets: both end as unreachable, the
// second after the connect timeout.
TEST(DbChooserNetwork, DeadPortsEndAsUnreachable)
{
    DbChooser::Server s;
    s.host = "127.0.0.1";
    s.login = "nobody";
    s.port = QString::number(closedPort());
    EXPECT_EQ(DbChooser::listDatabases(s, {}, QString()).status, DbChooser::Listing::Unreachable);
    EXPECT_EQ(DbChooser::probeServer(s), -1);
    SilentPort silent;
    // A port of 0 must not get through: portNumber() turns "0" into 3306, and the test would then
    // ask whatever server runs there.
    ASSERT_GT(silent.port, 0);
    s.port = QString::number(silent.port);
    EXPECT_EQ(DbChooser::listDatabases(s, {}, QString()).status, DbChooser::Listing::Unreachable);
}

namespace {

// Gives each test a main window on a fresh embedded database and a chooser over it, with two more
// databases beside the current one. The copy has the current database's identity, token and
// version; the other one has its own identity and the older version 1.2.999. These differences are
// what the modes of the chooser are tested against.
class ChooserWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
        QString name;
        w->Session = TestEnv::newSession(&name);
        current = name;
        w->HostName.clear();
        w->DBName = name;
        w->DBUser = "root";
        w->DBPwd.clear();
        w->DBUID = "UID-A";
        w->DBVersion = "1.2.1102";
        w->DBAdminToken = "tokA";
        // Every text is replaced by its number, so the checks can name a message as "L2328"
        // whatever the language.
        w->LangStrings = TestEnv::numberedTexts();
        TMySQLDB server(QString(), "root", QString(), QString());
        ASSERT_TRUE(server.ConnectServer());
        // This drops the database that newSession() made and creates it again with only the
        // properties table. The identity, version and token must be the same as those set on the
        // main window above, or the copy would not count as a copy.
        makeProgramDb(server, name, "UID-A", "Current", SchemaUpgrade::versionText("1.2.1102"), "tokA");
        // Names unique in this run: every test of the program shares one embedded server.
        copy = "vantrelcopy" + QString::number(++serial);
        other = "vantrelother" + QString::number(serial);
        makeProgramDb(server, copy, "UID-A", "The copy", SchemaUpgrade::versionText("1.2.1102"), "tokA");
        makeProgramDb(server, other, "UID-B", "Other", SchemaUpgrade::versionText("1.2.999"), "tokA");
        // The list file has a fixed path, so a list left by an earlier test would add servers to
        // this one. It is removed before the chooser is built and again in TearDown().
        QFile::remove(ServerList::filePath());
        f = std::make_unique<TFormSelectConnectToDatabase>(w.get());
    }
    void TearDown() override
    {
        QFile::remove(ServerList::filePath());
        TestEnv::resetDialogs();
        MsgDlg::setInputResponder(nullptr);
    }
    // "name:picture" of the listed items of this test's databases.
    QStringList items()
    {
        // Databases of other tests on the shared embedded server are skipped by comparing the name
        // in column 2. The real names carry a serial number, so they are replaced by fixed words
        // that the expected lists can hold. The order is that of the tree; callers sort if they
        // need to.
        QStringList out;
        for (int i = 0; i < f->lvDB->topLevelItemCount(); ++i) {
            QTreeWidgetItem *it = f->lvDB->topLevelItem(i);
            const QString base = it->text(2);
            if (base == copy || base == other || base == current)
                out << (base == copy ? "copy" : base == other ? "other" : "current") + QString(":") +
                           QString::number(ItemData::imageIndex(it));
        }
        return out;
    }
    QTreeWidgetItem *item(const QString &base)
    {
        for (int i = 0; i < f->lvDB->topLevelItemCount(); ++i)
            if (f->lvDB->topLevelItem(i)->text(2) == base)
                return f->lvDB->topLevelItem(i);
        return nullptr;
    }
    // Static, because the framework builds a new fixture object for each test and a plain member
    // would start at 0 again. The two names of one test share the number, as in "vantrelcopy1" and
    // "vantrelother1".
    static inline int serial = 0;
    std::unique_ptr<TFormMain> w;
    // Declared after w, which it was built with, so that it is destroyed first.
    std::unique_ptr<TFormSelectConnectToDatabase> f;
    QString current, copy, other;
};

} // namespace

TEST_F(ChooserWindowTest, ModesDecideWhichDatabasesCanBeChosen)
{
    // Picture 134 marks a database that can be chosen in the mode and 135 one that cannot. The
    // other database, 1.2.999, is older than the current 1.2.1102: it may be imported from (134)
    // but not exported to (135). The current database appears in no expected list, so showing it
    // would fail every case.
    struct Case {
        int mode, importExport;
        QStringList items;
    } cases[] = {
        {0, 0, {"copy:134", "other:135"}}, // synchronisation: only a copy of the current database
        {1, 0, {"copy:134", "other:134"}}, // import: versions up to the current one (1.2.999 < 1.2.1102)
        {1, 1, {"copy:134", "other:135"}}, // export: versions from the current one on
        {2, 0, {"copy:134", "other:134"}},
        {3, 0, {"copy:134", "other:134"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.importExport);
        // Has to be set before LoadServerList(), which fills the list and decides the pictures.
        f->ImportExportMode = c.importExport;
        f->LoadServerList(c.mode);
        QStringList got = items();
        got.sort();
        EXPECT_EQ(got, c.items);
        EXPECT_EQ(f->RzStatusPane2->text(), "Embedded");
        EXPECT_FALSE(f->RzToolButton2->isEnabled()); // the current server is not the list's to edit
    }
    // Choosing an item fills the connection; in mode 0 a database that is no copy cannot be chosen.
    f->LoadServerList(0);
    // Selecting runs the window's handler at once, so the results can be read on the next line.
    // The name is taken over even for a database that cannot be chosen; only the disabled button
    // keeps it from being used.
    f->lvDB->setCurrentItem(item(other));
    EXPECT_EQ(f->SelDatabase, other);
    EXPECT_FALSE(f->Button1->isEnabled());
    f->lvDB->setCurrentItem(item(copy));
    EXPECT_EQ(f->SelDatabase, copy);
    EXPECT_EQ(f->RzStatusPane3->text(), copy);
    EXPECT_EQ(f->RzStatusPane1->text(), "The copy");
    EXPECT_TRUE(f->Button1->isEnabled());
    // The top node empties the list and leaves OK disabled.
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->topLevelItem(0));
    EXPECT_EQ(f->lvDB->topLevelItemCount(), 0);
    EXPECT_FALSE(f->Button1->isEnabled());
}

TEST_F(ChooserWindowTest, ServersAreAddedEditedAndDeletedWithoutAClearPassword)
{
    SecretsScope secrets(true);
    auto addServer = [&](const QString &name, const QString &port, const QString &password) {
        // Nothing is opened here: this only sets the answer for the dialog that the following
        // RzToolButton1Click() brings up, so it must be called first. The values are captured by
        // copy because the responder is used after addServer() has returned. Any other dialog is
        // rejected.
        MsgDlg::setDialogResponder([=](QDialog *d) {
            auto *a = qobject_cast<TAddServerToListForm *>(d);
            if (!a)
                return int(QDialog::Rejected);
            a->Edit1->setText(name);
            a->Edit2->setText("127.0.0.1");
            a->Edit3->setText(port);
            a->Edit4->setText("nobody");
            a->Edit5->setText(password);
            a->CheckBox1->setChecked(false); // added without a test of the connection
            a->Button1Click();
            return a->result();
        });
    };
    f->LoadServerList(2);
    addServer("Dead", QString::number(closedPort()), "p|w");
    f->RzToolButton1Click();
    addServer("Second", "3306", "");
    f->RzToolButton1Click();
    QStringList lines = ServerList::load(ServerList::filePath());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines.join("\n").contains("p|w"));
    // The embedded server's node comes first and the two added ones follow, so child(1) is the
    // first line of the list file.
    ASSERT_EQ(f->RzTreeView1->topLevelItem(0)->childCount(), 3);

    // Selecting the dead server: it does not answer, the node shows the failure, nothing is asked.
    TestEnv::resetBoxes();
    // The closed port refuses at once, so the listing ends inside setCurrentItem() without waiting
    // for a timeout. The password arrives in the clear in SelPassword, which shows that it was
    // fetched back from the secret store.
    QTreeWidgetItem *dead = f->RzTreeView1->topLevelItem(0)->child(1);
    f->RzTreeView1->setCurrentItem(dead);
    EXPECT_EQ(f->ServerNo, "1");
    EXPECT_EQ(f->SelPassword, "p|w");
    EXPECT_EQ(f->LastListing.status, DbChooser::Listing::Unreachable);
    EXPECT_EQ(ItemData::imageIndex(dead), 136);
    EXPECT_EQ(f->RzStatusPane1->text(), "L2328");
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
    EXPECT_TRUE(f->RzToolButton2->isEnabled());

    // Editing keeps the password's protection; deleting removes the line and its secret.
    MsgDlg::setDialogResponder([](QDialog *d) {
        auto *a = qobject_cast<TAddServerToListForm *>(d);
        if (!a)
            return int(QDialog::Rejected);
        EXPECT_EQ(a->Edit5->text(), "p|w");
        a->Edit1->setText("Renamed");
        a->CheckBox1->setChecked(false);
        a->Button1Click();
        return a->result();
    });
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->topLevelItem(0)->child(1));
    f->RzToolButton3Click();
    lines = ServerList::load(ServerList::filePath());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Renamed|127.0.0.1|"));
    EXPECT_FALSE(lines[0].contains("p|w"));
    // One secret for two servers: the empty password of "Second" is not stored, and saving the
    // edited server must not leave its earlier secret behind as a second entry.
    EXPECT_EQ(g_secrets.size(), 1u);
    // The node is looked up again after the edit instead of using the pointer from before, which
    // would dangle if the tree had been filled anew.
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->topLevelItem(0)->child(1));
    f->RzToolButton2Click();
    lines = ServerList::load(ServerList::filePath());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Second|"));
    EXPECT_TRUE(g_secrets.empty());
}

TEST_F(ChooserWindowTest, FieldsThatWouldShiftTheListLineAreRefused)
{
    SecretsScope secrets(true);
    struct Case {
        const char *name, *host, *port, *login, *password;
        bool added;
    } cases[] = {
        {"A|B", "127.0.0.1", "3306", "nobody", "", false},
        {"Office", "10.0.0.5|x", "3306", "nobody", "", false},
        {"Office", "127.0.0.1", "33|06", "nobody", "", false},
        {"Office", "127.0.0.1", "3306", "no|body", "", false},
        {"Off\nice", "127.0.0.1", "3306", "nobody", "", false},
        {"Office", "127.0.0.1\r", "3306", "nobody", "", false},
        {"Office", "127.0.0.1", "3306", "nobody", "pass\nword", false},
        {"Office", "127.0.0.1", "3306", "nobody", "pa|ss", true}, // the password may hold "|"
    };
    f->LoadServerList(2);
    qsizetype expected = ServerList::load(ServerList::filePath()).size();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.host + " " + c.port + " " + c.login);
        TestEnv::resetBoxes();
        MsgDlg::setDialogResponder([&c](QDialog *d) {
            auto *a = qobject_cast<TAddServerToListForm *>(d);
            if (!a)
                return int(QDialog::Rejected);
            // A refused click leaves the dialog without a result of its own, so a known one is set
            // beforehand for the responder to return.
            a->setResult(QDialog::Rejected);
            a->Edit1->setText(QString::fromUtf8(c.name));
            a->Edit2->setText(QString::fromUtf8(c.host));
            a->Edit3->setText(QString::fromUtf8(c.port));
            a->Edit4->setText(QString::fromUtf8(c.login));
            a->Edit5->setText(QString::fromUtf8(c.password));
            a->CheckBox1->setChecked(false);
            // Goes through the button and, below, through the toolbar action, so the signal
            // connections are tested along with the handlers.
            a->Button1->click();
            return a->result();
        });
        f->RzToolButton1->trigger();
        expected += c.added ? 1 : 0;
        const QStringList lines = ServerList::load(ServerList::filePath());
        EXPECT_EQ(lines.size(), expected);
        if (c.added) {
            EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
            EXPECT_EQ(DbChooser::parseLine(lines.last()).name, QString::fromUtf8(c.name));
        } else {
            // Exactly one message per refused case; the boxes are reset at the top of the loop so
            // that the count does not add up over the cases.
            ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
            EXPECT_EQ(TestEnv::boxes().shown.first().text, "L2728");
        }
    }
}

TEST_F(ChooserWindowTest, AListingThatWaitsCanBeStopped)
{
    SilentPort silent;
    ASSERT_GT(silent.port, 0);
    ServerList::save(ServerList::filePath(), {"Silent|127.0.0.1|" + QString::number(silent.port) + "|nobody|"});
    f->LoadServerList(2);
    // The window keeps running its events while the listing waits; its stop button ends the wait.
    bool stopShown = false;
    // Set before the selection because setCurrentItem() returns only when the listing has ended.
    // The timer can fire during that time only if the window handles events while it waits; a
    // blocking listing would leave stopShown false.
    QTimer::singleShot(200, f.get(), [&] {
        // The chooser itself is never shown in this test, so isVisible() can be false for a button
        // that is switched on. isHidden() tells whether the button was hidden explicitly.
        stopShown = f->ButtonStopListing->isVisible() || !f->ButtonStopListing->isHidden();
        f->ButtonStopListing->click();
    });
    f->RzTreeView1->setCurrentItem(f->RzTreeView1->topLevelItem(0)->child(1));
    EXPECT_TRUE(stopShown);
    // Cancelled, not Unreachable: the wait was ended by the button and not by the connect timeout.
    // Afterwards the window must be usable again, with the stop button gone and the tree enabled.
    EXPECT_EQ(f->LastListing.status, DbChooser::Listing::Cancelled);
    EXPECT_TRUE(f->ButtonStopListing->isHidden());
    EXPECT_TRUE(f->RzTreeView1->isEnabled());
}
