#include "EmbeddedServer.h"

#include "DbThread.h"

#include <QDir>
#include <QFileInfo>
#include <mysql.h>
#include <unistd.h>
#include <vector>

namespace {
bool g_running = false;
bool g_ended = false;
bool g_pending = false; // a start is queued on the database thread
int g_pendingRc = 1;    // its answer, written there

// Waits for a queued start (the database thread runs its jobs in order) and takes its answer.
void settle()
{
    if (!g_pending)
        return;
    DbThread::call([] {});
    g_pending = false;
    g_running = g_pendingRc == 0;
}

// Paths longer than this leave the folder arguments out, as the fixed 512-byte buffers did.
constexpr int kMaxFolderChars = 496;

const char *kSystemTables[] = {
    "CREATE DATABASE IF NOT EXISTS mysql",
    "CREATE TABLE IF NOT EXISTS mysql.plugin (name varchar(64) NOT NULL DEFAULT '', dl varchar(128) NOT NULL "
    "DEFAULT '', PRIMARY KEY (name)) ENGINE=Aria CHARACTER SET utf8mb3 COLLATE utf8mb3_general_ci",
    "CREATE TABLE IF NOT EXISTS mysql.func (name char(64) binary DEFAULT '' NOT NULL, ret tinyint(1) DEFAULT '0' "
    "NOT NULL, dl char(128) DEFAULT '' NOT NULL, type enum ('function','aggregate') COLLATE utf8mb3_general_ci "
    "NOT NULL, PRIMARY KEY (name)) ENGINE=Aria CHARACTER SET utf8mb3 COLLATE utf8mb3_bin",
};

void createSystemTables()
{
    MYSQL *h = mysql_init(nullptr);
    if (!h)
        return;
    mysql_options(h, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    if (mysql_real_connect(h, nullptr, "root", nullptr, nullptr, 0, nullptr, 0))
        for (const char *s : kSystemTables)
            mysql_query(h, s);
    mysql_close(h);
}
} // namespace

namespace EmbeddedServer {

QStringList arguments(const QString &programDir, const QString &charset)
{
    QString dir = programDir;
    dir.replace(u'\\', u'/');
    if (!dir.endsWith(u'/'))
        dir += u'/';
    QStringList a{QStringLiteral("this_program"), QStringLiteral("--no-defaults")};
    if (dir.size() <= kMaxFolderChars) {
        a << QStringLiteral("--basedir=") + dir << QStringLiteral("--datadir=") + dir + QStringLiteral("data/");
    }
    a << QStringLiteral("--character-set-server=") + charset << QStringLiteral("--skip-innodb")
      << QStringLiteral("--default-storage-engine=Aria");
    return a;
}

bool beginStart(const QString &programDir, const QString &charset)
{
    if (g_running || g_ended || g_pending)
        return g_pending;
    QString dir = programDir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    const QString data = dir + QStringLiteral("data");
    // The server ends the process on some start failures, so check the folder before handing it over.
    QDir().mkpath(data);
    const QFileInfo fi(data);
    if (!fi.isDir() || ::access(QFile::encodeName(data).constData(), R_OK | W_OK | X_OK) != 0)
        return false;
    if (charset.isEmpty() || charset.size() > 487)
        return false;
    const bool fresh = !QFileInfo::exists(data + QStringLiteral("/mysql/plugin.MAI"));

    // The argument texts live as long as the process.
    static std::vector<QByteArray> store;
    store.clear();
    for (const QString &a : arguments(dir, charset))
        store.push_back(a.toLocal8Bit());
    g_pending = true;
    g_pendingRc = 1;
    DbThread::post([fresh] {
        std::vector<char *> argv;
        for (auto &b : store)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        g_pendingRc = mysql_server_init(static_cast<int>(store.size()), argv.data(), nullptr);
        if (g_pendingRc == 0 && fresh)
            createSystemTables();
    });
    return true;
}

bool start(const QString &programDir, const QString &charset)
{
    if (!g_pending)
        beginStart(programDir, charset);
    settle();
    return g_running;
}

bool running() { return g_running; }

void stop()
{
    settle();
    if (!g_running)
        return;
    DbThread::call([] { mysql_thread_end(); });
    DbThread::stop();
    mysql_server_end();
    g_running = false;
    g_ended = true;
}

} // namespace EmbeddedServer
