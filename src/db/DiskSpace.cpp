#include "DiskSpace.h"

#include "ClientConnect.h"
#include "DbThread.h"
#include "ProgramDir.h"
#include "ServerStarts.h"
#include "SqlText.h"

#include <QByteArray>
#include <QFile>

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
    std::vector<unsigned long> ids; // under mutex
    std::atomic<bool> full{false};
    std::thread thread;
};

namespace {
// The server's wait for space, read from its processlist: once a statement of the write waits, it and every one
// after it are stopped.
void watchServer(const std::shared_ptr<TWatch::TState> &state, const QString &host, const QString &user,
                 const QString &password, unsigned port)
{
    state->thread = std::thread([state, host, user, password, port] {
        ClientConnect::ThreadScope scope;
        ClientConnect::HereConnection watcher(host, user, password, port);
        std::unique_lock lock(state->mutex);
        while (!state->done && watcher) {
            if (!state->full) {
                std::vector<unsigned long> ids = state->ids;
                lock.unlock();
                bool waits = false;
                for (const unsigned long id : ids) {
                    const QByteArray ask =
                        SqlText::sql(u"select count(*) from information_schema.processlist where id=%1 and state=%2",
                                     {qulonglong(id), QString::fromLatin1(kWaitingForSpace)})
                            .toUtf8();
                    if (mysql_query(watcher.handle(), ask.constData()) != 0)
                        continue;
                    if (MYSQL_RES *r = mysql_store_result(watcher.handle())) {
                        const MYSQL_ROW row = mysql_fetch_row(r);
                        waits = waits || (row && row[0] && std::atoi(row[0]) > 0);
                        mysql_free_result(r);
                    }
                }
                lock.lock();
                if (waits && !state->full.exchange(true)) {
                    fired(host);
                    // The tables the stopped statements wrote are checked at the next start there.
                    ServerStarts::markStopped(host, port);
                }
            }
            if (state->full)
                for (const unsigned long id : state->ids) {
                    const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(id));
                    mysql_query(watcher.handle(), kill.constData());
                }
            state->wake.wait_for(lock, kServerPoll);
        }
    });
}
} // namespace

TWatch::TWatch(MYSQL *connection, bool embedded, qint64 needed) : m_state(std::make_shared<TState>())
{
    if (!connection)
        return;
    if (!embedded) {
        const unsigned long id = ClientConnect::serverId(connection);
        if (id == 0 || !connection->host)
            return;
        m_state->ids.push_back(id);
        watchServer(m_state, text(connection->host), text(connection->user), text(connection->passwd),
                    connection->port);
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

void TWatch::add(unsigned long connectionId)
{
    if (connectionId == 0)
        return;
    std::lock_guard lock(m_state->mutex);
    m_state->ids.push_back(connectionId);
}

} // namespace DiskSpace
