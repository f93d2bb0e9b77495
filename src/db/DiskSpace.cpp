#include "DiskSpace.h"

#include "ClientConnect.h"
#include "DbThread.h"
#include "ProgramDir.h"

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

struct TWatch::TState {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::vector<unsigned long> ids; // under mutex
    std::atomic<bool> full{false};
    std::thread thread;
};

TWatch::TWatch(MYSQL *connection, bool embedded, qint64 needed) : m_state(std::make_shared<TState>())
{
    if (!connection || !embedded)
        return;
    const qint64 free = freeBytes(dataFolder());
    if (free >= 0 && free < reserve() + qMax<qint64>(0, needed)) {
        m_state->full = true;
        g_full = true;
        ++g_fullWatches;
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
                    g_full = true;
                    ++g_fullWatches;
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
