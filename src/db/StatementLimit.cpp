#include "StatementLimit.h"

#include "ClientConnect.h"
#include "DbThread.h"
#include "QuietQuery.h"

#include <QByteArray>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <mysql.h>
#include <thread>
#include <vector>
#include <algorithm>

namespace StatementLimit {

namespace {
std::atomic<double> g_seconds{30.0};
constexpr unsigned kStatementTimeout = 1969; // ER_STATEMENT_TIMEOUT
constexpr unsigned kQueryInterrupted = 1317; // ER_QUERY_INTERRUPTED
} // namespace

double seconds() { return g_seconds.load(); }
void setSeconds(double s) { g_seconds.store(s > 0 ? s : 30.0); }

QString limited(const QString &statement)
{
    return QStringLiteral("SET STATEMENT max_statement_time=") + QString::number(seconds(), 'f', 3) +
           QStringLiteral(" FOR ") + statement;
}

bool isTimeoutError(unsigned serverErrno) { return serverErrno == kStatementTimeout; }

unsigned lastErrno(MYSQL *connection)
{
    unsigned e = 0;
    if (connection)
        DbThread::call([&] { e = mysql_errno(connection); });
    return e;
}

struct TWatch::TState {
    unsigned long id = 0;
    std::chrono::steady_clock::time_point deadline;
    bool done = false;
    bool fired = false;
};

namespace {

// One thread watches every running statement: it sleeps until the earliest deadline and stops what is still
// running then. It lives to the end of the process and calls the client library only to stop a statement.
struct TWatcher {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<TWatch::TState>> watched;

    static TWatcher &instance()
    {
        static TWatcher *w = [] {
            auto *made = new TWatcher;
            std::thread([made] { made->run(); }).detach();
            return made;
        }();
        return *w;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        while (true) {
            if (watched.empty()) {
                wake.wait(lock);
                continue;
            }
            auto first = std::min_element(watched.begin(), watched.end(),
                                          [](const auto &a, const auto &b) { return a->deadline < b->deadline; });
            const auto state = *first;
            if (wake.wait_until(lock, state->deadline) != std::cv_status::timeout)
                continue;
            if (state->done || std::chrono::steady_clock::now() < state->deadline)
                continue;
            // Still running: stopped from a connection of this thread's own, the lock held so that the
            // statement's end waits for the KILL.
            watched.erase(std::find(watched.begin(), watched.end(), state));
            mysql_thread_init();
            if (MYSQL *k = ClientConnect::openHere(QString(), QStringLiteral("root"), QString())) {
                const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(state->id));
                state->fired = mysql_query(k, kill.constData()) == 0;
                mysql_close(k);
            }
            mysql_thread_end();
        }
    }
};

} // namespace

TWatch::TWatch(MYSQL *connection, bool embedded) : m_state(std::make_shared<TState>())
{
    if (!connection || !embedded)
        return;
    // The connection's id on the server, for the KILL.
    const unsigned long id = ClientConnect::serverId(connection);
    if (id == 0)
        return;
    m_state->id = id;
    m_state->deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds()));
    TWatcher &w = TWatcher::instance();
    {
        std::lock_guard lock(w.mutex);
        w.watched.push_back(m_state);
    }
    w.wake.notify_all();
}

TWatch::~TWatch()
{
    if (m_state->id == 0)
        return;
    TWatcher &w = TWatcher::instance();
    std::lock_guard lock(w.mutex);
    m_state->done = true;
    const auto it = std::find(w.watched.begin(), w.watched.end(), m_state);
    if (it != w.watched.end())
        w.watched.erase(it);
}

bool TWatch::fired() const
{
    if (m_state->id == 0)
        return false;
    std::lock_guard lock(TWatcher::instance().mutex);
    return m_state->fired;
}

bool TWatch::stopped(unsigned serverErrno) const
{
    return isTimeoutError(serverErrno) || (fired() && serverErrno == kQueryInterrupted);
}

bool select(MYSQL *connection, bool embedded, const QString &statement, std::vector<QStringList> *rows, bool *stopped)
{
    if (stopped)
        *stopped = false;
    if (rows)
        rows->clear();
    bool ok = false;
    DbThread::call([&] {
        const TWatch watch(connection, embedded);
        ok = QuietQuery::select(connection, limited(statement), rows);
        const bool ended = watch.fired() || (!ok && connection && watch.stopped(mysql_errno(connection)));
        if (ended && rows)
            rows->clear();
        ok = ok && !ended;
        if (stopped)
            *stopped = ended;
    });
    return ok;
}

} // namespace StatementLimit
