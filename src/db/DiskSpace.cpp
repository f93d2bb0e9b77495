#include "DiskSpace.h"

#include "ClientConnect.h"
#include "DbHooks.h"
#include "DbThread.h"
#include "ProgramDir.h"
#include "ServerStarts.h"
#include "SqlText.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <mysql.h>
#include <sys/statvfs.h>
#include <thread>
#include <vector>

namespace DiskSpace {

namespace {
std::atomic<qint64> g_reserve{qint64(64) << 20};
std::atomic<bool> g_full{false};
std::atomic<int> g_fullWatches{0};
constexpr auto kPoll = std::chrono::milliseconds(25);
// Each look at a network server's processlist is a statement on it: fewer of them.
constexpr auto kServerPoll = std::chrono::milliseconds(250);
std::mutex g_placeMutex;
QString g_fullServer; // under g_placeMutex: the host of the server whose disk was last found full, or empty

void fired(const QString &server)
{
    {
        std::lock_guard lock(g_placeMutex);
        g_fullServer = server;
    }
    g_full = true;
    ++g_fullWatches;
}

QString text(const char *c) { return c ? QString::fromUtf8(c) : QString(); }
} // namespace

QString dataFolder() { return ProgramDir::file(QStringLiteral("data")); }

qint64 freeBytes(const QString &path)
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(path).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

qint64 reserve() { return g_reserve.load(); }
void setReserve(qint64 bytes) { g_reserve.store(bytes >= 0 ? bytes : qint64(64) << 20); }

bool low()
{
    const qint64 free = freeBytes(dataFolder());
    return free >= 0 && free < reserve();
}

bool takeFull() { return g_full.exchange(false); }
bool fullSeen() { return g_full.load(); }
bool stopping() { return g_fullWatches.load() > 0; }

bool fullOnServer()
{
    std::lock_guard lock(g_placeMutex);
    return !g_fullServer.isEmpty();
}

QString fullPlace()
{
    std::lock_guard lock(g_placeMutex);
    return g_fullServer.isEmpty() ? dataFolder() : g_fullServer;
}

int fullLine() { return fullOnServer() ? 1857 : 1943; }

struct TWatch::TState {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool undoing = false;            // under mutex: only statements in the wait for space are stopped
    std::vector<unsigned long> ids;  // under mutex
    std::atomic<bool> full{false};
    std::thread thread;
    QString host, database;          // a network server's and the write's database; empty for the embedded one
};

namespace {
// The watches alive, so that a stop told by another member's watch stops this process's writes there too.
std::mutex g_liveMutex;
std::vector<std::weak_ptr<TWatch::TState>> g_live;

void markFull(TWatch::TState &state, const QString &server)
{
    if (!state.full.exchange(true))
        fired(server);
}

// The first column of each row the read gives (empty when the read fails).
std::vector<QByteArray> column(MYSQL *h, const QByteArray &ask)
{
    std::vector<QByteArray> out;
    if (mysql_query(h, ask.constData()) != 0)
        return out;
    if (MYSQL_RES *r = mysql_store_result(h)) {
        while (const MYSQL_ROW row = mysql_fetch_row(r))
            if (row[0])
                out.emplace_back(row[0]);
        mysql_free_result(r);
    }
    return out;
}

// A network server's free space for its data folder, as its disks plugin tells it (information_schema.DISKS,
// when the server has it loaded); -1 when the server does not tell.
qint64 serverFreeBytes(MYSQL *h)
{
    // The mount that holds the data folder: the longest path that begins it.
    static const QByteArray ask =
        "select d.available*1024 from information_schema.disks d where @@datadir like concat(d.path, '%') "
        "order by length(d.path) desc limit 1";
    qint64 free = -1;
    DbThread::call([&] {
        if (const std::vector<QByteArray> v = column(h, ask); !v.empty())
            free = v.front().toLongLong();
    });
    return free;
}

// The ids of the read's rows (one id a row).
std::vector<unsigned long> ids(MYSQL *h, const QByteArray &ask)
{
    std::vector<unsigned long> out;
    for (const QByteArray &c : column(h, ask))
        out.push_back(c.toULong());
    return out;
}

constexpr auto kTellHold = std::chrono::seconds(3);

// The server's wait for space, read from its processlist: once any statement on the write's database waits
// (the write's own or another member's), the write's statements are stopped, and so is every statement there
// that waits for space, another member's included. Before it stops another member's, the watch takes the
// database's lock of the stop (tellLock), which that member's program reads to learn why its statement
// ended; the watch keeps it, and goes on stopping statements that wait, for a while after the last such
// stop, so that a statement that waited for the write's tables and then met the full disk is stopped too.
void watchServer(const std::shared_ptr<TWatch::TState> &state, const QString &host, const QString &user,
                 const QString &password, unsigned port, const QString &database)
{
    state->thread = std::thread([state, host, user, password, port, database] {
        ClientConnect::ThreadScope scope;
        ClientConnect::HereConnection watcher(host, user, password, port);
        bool told = false;
        auto lastTold = std::chrono::steady_clock::now();
        std::unique_lock lock(state->mutex);
        while (watcher && (!state->done || (told && std::chrono::steady_clock::now() - lastTold < kTellHold))) {
            std::vector<unsigned long> own = state->ids;
            const bool undoing = state->undoing;
            lock.unlock();
            // Without a database, the write's own statements alone.
            QStringList list;
            for (const unsigned long id : own)
                list << QString::number(qulonglong(id));
            const QByteArray ask =
                (database.isEmpty()
                     ? SqlText::sql(u"select id from information_schema.processlist where state=%1 and id in (%2)",
                                    {QString::fromLatin1(kWaitingForSpace),
                                     SqlText::raw(list.isEmpty() ? QStringLiteral("0") : list.join(u','))})
                     : SqlText::sql(u"select id from information_schema.processlist where state=%1 and db=%2",
                                    {QString::fromLatin1(kWaitingForSpace), database}))
                    .toUtf8();
            const std::vector<unsigned long> waits = ids(watcher.handle(), ask);
            if (!waits.empty() && !state->full.exchange(true)) {
                fired(host);
                // The tables the stopped statements wrote are checked at the next start there.
                ServerStarts::markStopped(host, port);
            }
            if (state->full) {
                std::vector<unsigned long> stop = waits;
                // While the write runs every statement of its own is stopped (one may wait for a table another
                // member's waiting statement holds); while it is undone, only one that waits for space.
                if (!undoing && !state->done)
                    stop.insert(stop.end(), own.begin(), own.end());
                for (const unsigned long id : stop) {
                    const bool others = std::find(own.begin(), own.end(), id) == own.end();
                    if (others && !told) {
                        column(watcher.handle(), SqlText::sql(u"select get_lock(%1, 0)", {tellLock(database)}).toUtf8());
                        told = true;
                    }
                    if (others)
                        lastTold = std::chrono::steady_clock::now();
                    const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(id));
                    mysql_query(watcher.handle(), kill.constData());
                }
            }
            lock.lock();
            state->wake.wait_for(lock, kServerPoll);
        }
    });
}
} // namespace

QString tellLock(const QString &database)
{
    return (QStringLiteral("vantrel.diskfull.") + database).left(64);
}

bool stoppedOnServer(MYSQL *h, const QString &database, bool diskError)
{
    if (!h || !h->host)
        return false;
    // Called on the database thread, right after the statement failed.
    bool held = diskError;
    if (!held) {
        const std::vector<QByteArray> v =
            column(h, SqlText::sql(u"select is_used_lock(%1) is not null", {tellLock(database)}).toUtf8());
        held = !v.empty() && v.front() == "1";
    }
    if (!held)
        return false;
    const QString host = text(h->host);
    ServerStarts::markStopped(host, h->port);
    bool marked = false;
    {
        std::lock_guard lock(g_liveMutex);
        for (const std::weak_ptr<TWatch::TState> &w : g_live)
            if (const auto s = w.lock(); s && s->host == host && s->database == database) {
                markFull(*s, host);
                marked = true;
            }
    }
    if (!marked) {
        std::lock_guard lock(g_placeMutex);
        g_fullServer = host;
        g_full = true;
    }
    return true;
}

int watching()
{
    std::lock_guard lock(g_liveMutex);
    int n = 0;
    for (const std::weak_ptr<TWatch::TState> &w : g_live)
        n += w.expired() ? 0 : 1;
    return n;
}

TWatch::TWatch(MYSQL *connection, bool embedded, qint64 needed) : m_state(std::make_shared<TState>())
{
    if (!connection)
        return;
    if (!embedded) {
        const unsigned long id = ClientConnect::serverId(connection);
        if (id == 0 || !connection->host)
            return;
        m_state->host = text(connection->host);
        m_state->database = text(connection->db);
        {
            std::lock_guard lock(g_liveMutex);
            std::erase_if(g_live, [](const std::weak_ptr<TState> &w) { return w.expired(); });
            g_live.push_back(m_state);
        }
        // A write that cannot be stopped once begun (a table's rebuild) is not begun when the server tells that
        // its disk holds less than it needs over the reserve.
        if (needed > 0) {
            const qint64 free = serverFreeBytes(connection);
            if (free < 0)
                DbHooks::trace(QStringLiteral("The database server ") + m_state->host +
                               QStringLiteral(" does not tell its free disk space"));
            else if (free < reserve() + needed) {
                markFull(*m_state, m_state->host);
                return;
            }
        }
        m_state->ids.push_back(id);
        watchServer(m_state, m_state->host, text(connection->user), text(connection->passwd), connection->port,
                    m_state->database);
        return;
    }
    const qint64 free = freeBytes(dataFolder());
    if (free >= 0 && free < reserve() + qMax<qint64>(0, needed)) {
        m_state->full = true;
        fired(QString());
        return;
    }
    const unsigned long id = ClientConnect::serverId(connection);
    if (id == 0)
        return;
    m_state->ids.push_back(id);
    const QString folder = dataFolder();
    m_state->thread = std::thread([state = m_state, folder] {
        MYSQL *killer = nullptr;
        std::unique_lock lock(state->mutex);
        while (!state->done) {
            const qint64 free = freeBytes(folder);
            if (free >= 0 && free < reserve()) {
                if (!state->full.exchange(true)) {
                    fired(QString());
                    mysql_thread_init();
                    killer = ClientConnect::openHere(QString(), QStringLiteral("root"), QString());
                }
                // Every statement of the write from now on, until it stops.
                if (killer)
                    for (const unsigned long id : state->ids) {
                        const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(id));
                        mysql_query(killer, kill.constData());
                    }
            }
            state->wake.wait_for(lock, kPoll);
        }
        if (killer) {
            mysql_close(killer);
            mysql_thread_end();
        }
    });
}

TWatch::~TWatch()
{
    if (m_state->thread.joinable()) {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->done = true;
        }
        m_state->wake.notify_all();
        m_state->thread.join();
    }
    if (m_state->full)
        --g_fullWatches;
}

bool TWatch::full() const { return m_state->full; }

void TWatch::undoing()
{
    if (m_state->host.isEmpty()) {
        // The embedded watch stops every statement once full: it ends, so that the undo's statements run.
        if (m_state->thread.joinable()) {
            {
                std::lock_guard lock(m_state->mutex);
                m_state->done = true;
            }
            m_state->wake.notify_all();
            m_state->thread.join();
        }
        return;
    }
    std::lock_guard lock(m_state->mutex);
    m_state->undoing = true;
}

void TWatch::add(unsigned long connectionId)
{
    if (connectionId == 0)
        return;
    std::lock_guard lock(m_state->mutex);
    m_state->ids.push_back(connectionId);
}

} // namespace DiskSpace
