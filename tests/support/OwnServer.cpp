/*
 * Runs mariadbd as a child process over a temporary folder that holds its data, socket, pid file
 * and log. The first start installs the data folder, tries ports and creates the network account;
 * later starts reuse all three, so data survives stop and kill. Readiness and the account setup go
 * through the command line clients as root on the socket, while session connects over TCP with the
 * network account.
 */
#include "OwnServer.h"

#include "ChildSignal.h"
#include "ClientConnect.h"
#include "DbSession.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {
QString userName()
{
    // mariadbd refuses to run as root unless --user names it, so the name of the effective user is
    // always passed on; an id without a passwd entry falls back to root.
    const passwd *p = getpwuid(geteuid());
    return p ? QString::fromLocal8Bit(p->pw_name) : QStringLiteral("root");
}
} // namespace

OwnServer::~OwnServer()
{
    if (m_server && m_server->state() != QProcess::NotRunning) {
        // A process held by SIGSTOP does not act on SIGTERM until it is continued; without this a
        // paused server would use up the whole wait and then be killed.
        resume();
        m_server->terminate();
        if (!m_server->waitForFinished(20000))
            kill();
    }
}

bool OwnServer::start()
{
    if (!m_dir.isValid())
        return false;
    // Done once per object: a second install would run over a data folder that already holds the
    // test's databases.
    if (!m_installed) {
        // The server's temporary tables in a folder of its own, not the shared /tmp.
        if (!QDir(m_dir.path()).mkpath(QStringLiteral("sqltmp")))
            return false;
        QProcess install;
        install.start(QStringLiteral("mariadb-install-db"),
                      {QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_dir.filePath(QStringLiteral("data")),
                       QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db"),
                       // As the server runs: no InnoDB, whose files alone would not fit a small disk.
                       QStringLiteral("--skip-innodb"), QStringLiteral("--default-storage-engine=Aria")});
        if (!install.waitForFinished(120000) || install.exitCode() != 0)
            return false;
        m_installed = true;
        // A port picked at random; the server's bind is the check that it is free.
        for (int i = 0; i < 5; ++i) {
            // bounded(40000) gives 0 to 39999, so the port lies between 20000 and 59999. A taken
            // port makes the server exit, runServer returns false, and the next of the five tries
            // draws another.
            m_port = 20000 + QRandomGenerator::global()->bounded(40000);
            if (runServer())
                break;
            m_port = 0;
        }
        // The account is stored in the data folder, so later starts find it there and need not
        // create it again.
        return m_port != 0 &&
               client(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'; GRANT ALL ON *.* TO '%1'@'127.0.0.1';")
                          .arg(TestEnv::networkUser(), TestEnv::networkPassword()));
    }
    return runServer();
}

QString OwnServer::dataFolder() const { return m_dir.filePath(QStringLiteral("data")); }

bool OwnServer::runServer()
{
    // Each run gets a new QProcess, and the assignment destroys the former one, which would kill a
    // server still running; call stop or kill before another start.
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // m_extra comes last because the server takes the last value of a repeated option, so a test
    // can override the ones set here.
    m_server->start(QStringLiteral("mariadbd"),
                    QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + m_dir.filePath(QStringLiteral("data")),
                     QStringLiteral("--tmpdir=") + m_dir.filePath(QStringLiteral("sqltmp")),
                     QStringLiteral("--socket=") + m_dir.filePath(QStringLiteral("s.sock")),
                     QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--port=") + QString::number(m_port),
                     QStringLiteral("--user=") + userName(), QStringLiteral("--skip-innodb"),
                     QStringLiteral("--default-storage-engine=Aria"), QStringLiteral("--character-set-server=utf8mb4"),
                     QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("s.pid")),
                     QStringLiteral("--log-error=") + m_dir.filePath(QStringLiteral("server.log"))} +
                        m_extra);
    // This only tells that the program was launched; whether it accepts connections is found by
    // the pings below.
    if (!m_server->waitForStarted(10000))
        return false;
    // Up to 300 pings with 100 ms between them, so about 30 seconds of sleep plus the time the
    // pings take.
    for (int i = 0; i < 300; ++i) {
        if (answers())
            return true;
        // A server that has exited, for example because its port was taken, ends the wait at once.
        if (m_server->state() == QProcess::NotRunning)
            return false;
        QThread::msleep(100);
    }
    return false;
}

bool OwnServer::answers() const
{
    QProcess ping;
    ping.start(QStringLiteral("mariadb-admin"), {QStringLiteral("--no-defaults"),
                                                 QStringLiteral("--socket=") + m_dir.filePath(QStringLiteral("s.sock")),
                                                 QStringLiteral("-uroot"), QStringLiteral("ping")});
    return ping.waitForFinished(10000) && ping.exitCode() == 0;
}

bool OwnServer::client(const QString &sql) const
{
    QProcess c;
    c.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"),
                                        QStringLiteral("--socket=") + m_dir.filePath(QStringLiteral("s.sock")),
                                        QStringLiteral("-uroot"), QStringLiteral("-e"), sql});
    return c.waitForFinished(30000) && c.exitCode() == 0;
}

void OwnServer::stop()
{
    if (!m_server || m_server->state() == QProcess::NotRunning)
        return;
    // As in the destructor, a paused server has to run again before it can shut down cleanly.
    resume();
    m_server->terminate();
    if (!m_server->waitForFinished(60000))
        kill();
}

void OwnServer::kill()
{
    if (!m_server || m_server->state() == QProcess::NotRunning)
        return;
    resume();
    m_server->kill();
    m_server->waitForFinished(20000);
}

void OwnServer::pause()
{
    // QProcess still counts a stopped child as running, so the same check in resume lets SIGCONT
    // through.
    if (m_server && m_server->state() != QProcess::NotRunning)
        ChildSignal::send(*m_server, SIGSTOP);
}

void OwnServer::resume()
{
    if (m_server && m_server->state() != QProcess::NotRunning)
        ChildSignal::send(*m_server, SIGCONT);
}

std::unique_ptr<DbSession> OwnServer::session(const QString &db) const
{
    // Set before Open, which connects with it. The setting is process-wide, so it also holds for
    // later connections that use the default port, until it is set again.
    ClientConnect::setDefaultPort(m_port);
    auto s = std::make_unique<DbSession>();
    // The address and not "localhost", which the client library takes as the Unix socket.
    s->HostName = QStringLiteral("127.0.0.1");
    s->DBUser = TestEnv::networkUser();
    s->DBPwd = TestEnv::networkPassword();
    s->DBName = db;
    if (!s->Open())
        return nullptr;
    return s;
}

QString OwnServer::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("server.log")));
    // Only the last 4000 bytes, where the reason for a failed start stands; empty when the log
    // cannot be opened.
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
}
