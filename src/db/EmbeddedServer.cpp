#include "EmbeddedServer.h"

#include "DbThread.h"
#include "StartTimes.h"
#include "TableCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <mysql.h>
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool g_running = false;
bool g_ended = false;
bool g_pending = false; // a start is queued on the database thread
bool g_cleanStart = true;
bool g_withholdMark = false;
TableCheck::SplitTables g_split; // what the start found of swaps cut short
int g_lockFd = -1;
QString g_lockedData; // the data folder whose lock this process holds
int g_pendingRc = 1;    // its answer, written there
bool g_refused = false; // the server itself ran and did not start

// Waits for a queued start (the database thread runs its jobs in order) and takes its answer.
void settle()
{
    if (!g_pending)
        return;
    DbThread::call([] {});
    g_pending = false;
    g_running = g_pendingRc == 0;
    g_refused = !g_running;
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

QString dataFolder(const QString &programDir)
{
    QString dir = programDir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + QStringLiteral("data");
}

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
    // The key cache of MyISAM, an engine the program does not use, is set up whole at every start (128 MB by
    // default): its block table is zeroed page by page on the path to the login (measured: 8M faults in 375
    // pages more than 1M). A MyISAM table still works with a small one.
    a << QStringLiteral("--character-set-server=") + charset << QStringLiteral("--skip-innodb")
      << QStringLiteral("--default-storage-engine=Aria") << QStringLiteral("--key-buffer-size=1M");
    // Files that statements read and write (LOAD_FILE, LOAD DATA, INTO OUTFILE and DUMPFILE) stay in a folder
    // of the program's own, away from the data folder and the rest of the system.
    a << QStringLiteral("--secure-file-priv=") + fileFolder(dir);
    return a;
}

QString fileFolder(const QString &programDir)
{
    QString dir = programDir;
    dir.replace(u'\\', u'/');
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + QStringLiteral("sqlfiles/");
}

QString tmpFolder(const QString &programDir)
{
    QString dir = programDir;
    dir.replace(u'\\', u'/');
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + QStringLiteral("sqltmp");
}

namespace {
// The folder made where it is missing, and reached by the program's user alone, as its database folders are.
void makePrivateFolder(const QString &path)
{
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 0700);
}
} // namespace

QString lockFileName() { return QStringLiteral("vantrel.lock"); }
QString cleanStopMarkName() { return QStringLiteral("vantrel.clean"); }

FolderLock lockDataFolder(const QString &programDir)
{
    const QString data = QFileInfo(dataFolder(programDir)).absoluteFilePath();
    if (g_lockFd >= 0)
        return data == g_lockedData ? FolderLock::Taken : FolderLock::Failed;
    makePrivateFolder(data);
    const QByteArray path = QFile::encodeName(data + u'/' + lockFileName());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return FolderLock::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return FolderLock::Busy;
    }
    // Held until the process ends; the kernel lets it go however that happens.
    g_lockFd = fd;
    g_lockedData = data;
    return FolderLock::Taken;
}

bool lastStopWasClean() { return g_cleanStart; }

const TableCheck::SplitTables &splitTablesAtStart() { return g_split; }

void withholdCleanMark() { g_withholdMark = true; }

bool beginStart(const QString &programDir, const QString &charset, std::function<void()> afterCleanStart)
{
    if (g_running || g_ended || g_pending)
        return g_pending;
    QString dir = programDir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    const QString data = dir + QStringLiteral("data");
    // The server ends the process on some start failures, so check the folder before handing it over.
    makePrivateFolder(data);
    const QFileInfo fi(data);
    if (!fi.isDir() || ::access(QFile::encodeName(data).constData(), R_OK | W_OK | X_OK) != 0)
        return false;
    if (charset.isEmpty() || charset.size() > 487)
        return false;
    // The server does not start without its file folder; only the program's user reaches into it.
    const QByteArray files = QFile::encodeName(fileFolder(dir));
    if (::mkdir(files.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    if (!QFileInfo(fileFolder(dir)).isDir())
        return false;
    // Another process over the same folder: the server is not started at all.
    if (lockDataFolder(dir) != FolderLock::Taken)
        return false;
    // The server's temporary tables: in the shared /tmp, a file another process took away between the making
    // and the opening of one crashes the server. The folder is its own, and what a killed run left there goes.
    // Where it cannot be had (the server would read a ':' as a list of folders) the server keeps the shared one.
    const QString tmp = tmpFolder(dir);
    QByteArray tmpPath = QFile::encodeName(tmp);
    if (tmp.contains(u':') || (::mkdir(tmpPath.constData(), 0700) != 0 && errno != EEXIST) || !QFileInfo(tmp).isDir()) {
        tmpPath.clear();
    } else {
        QDir tmpDir(tmp);
        for (const QString &f : tmpDir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            tmpDir.remove(f);
    }
    const bool fresh = !QFileInfo::exists(data + QStringLiteral("/mysql/plugin.MAI"));
    // The mark of a clean stop is taken away for the run: a run that ends otherwise leaves none.
    const QString mark = data + u'/' + cleanStopMarkName();
    g_cleanStart = fresh || QFileInfo::exists(mark);
    QFile::remove(mark);
    if (!g_cleanStart)
        g_split = TableCheck::mendCutSwaps(data);

    // The argument texts live as long as the process.
    static std::vector<QByteArray> store;
    store.clear();
    for (const QString &a : arguments(dir, charset))
        store.push_back(a.toLocal8Bit());
    g_pending = true;
    g_pendingRc = 1;
    const bool clean = g_cleanStart;
    DbThread::post([fresh, clean, tmpPath, then = std::move(afterCleanStart)] {
        std::vector<char *> argv;
        for (auto &b : store)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        StartTimes::mark("server start begins");
        // The embedded server takes its temporary folder from TMPDIR only (it passes over --tmpdir); the rest of
        // the process keeps its own. The value the server keeps stays valid: the C library frees no old value.
        const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray oldTmp = qgetenv("TMPDIR");
        if (!tmpPath.isEmpty())
            qputenv("TMPDIR", tmpPath);
        g_pendingRc = mysql_server_init(static_cast<int>(store.size()), argv.data(), nullptr);
        if (!tmpPath.isEmpty() && hadTmp)
            qputenv("TMPDIR", oldTmp);
        else if (!tmpPath.isEmpty())
            qunsetenv("TMPDIR");
        StartTimes::mark("server started");
        if (g_pendingRc == 0 && fresh)
            createSystemTables();
        if (g_pendingRc == 0 && clean && then)
            then();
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

bool refusedToStart() { return g_refused; }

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
    if (!g_lockedData.isEmpty() && !g_withholdMark) {
        QFile mark(g_lockedData + u'/' + cleanStopMarkName());
        if (mark.open(QIODevice::WriteOnly))
            mark.close();
    }
}

} // namespace EmbeddedServer
