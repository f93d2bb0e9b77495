#include "StatementLimit.h"

#include "ClientConnect.h"
#include "DbThread.h"

#include <QByteArray>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <mysql.h>
#include <thread>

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
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool fired = false;
    std::thread thread;
};

TWatch::TWatch(MYSQL *connection, bool embedded) : m_state(std::make_shared<TState>())
{
    if (!connection || !embedded)
        return;
    // The connection's id on the server, for the KILL.
    unsigned long id = 0;
    DbThread::call([&] {
        if (mysql_query(connection, "select connection_id()") == 0) {
            if (MYSQL_RES *r = mysql_store_result(connection)) {
                if (MYSQL_ROW row = mysql_fetch_row(r))
                    id = row[0] ? std::strtoul(row[0], nullptr, 10) : 0;
                mysql_free_result(r);
            }
        }
    });
    if (id == 0)
        return;
    const auto limit = std::chrono::duration<double>(seconds());
    m_state->thread = std::thread([state = m_state, id, limit] {
        std::unique_lock lock(state->mutex);
        if (state->wake.wait_for(lock, limit, [&] { return state->done; }))
            return;
        // Still running: stopped from a connection of this thread's own, the lock held so that the
        // statement's end waits for the KILL.
        mysql_thread_init();
        if (MYSQL *k = ClientConnect::openHere(QString(), QStringLiteral("root"), QString())) {
            const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(id));
            state->fired = mysql_query(k, kill.constData()) == 0;
            mysql_close(k);
        }
        mysql_thread_end();
    });
}

TWatch::~TWatch()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->done = true;
    }
    m_state->wake.notify_all();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

bool TWatch::stopped(unsigned serverErrno) const
{
    std::lock_guard lock(m_state->mutex);
    return isTimeoutError(serverErrno) || (m_state->fired && serverErrno == kQueryInterrupted);
}

} // namespace StatementLimit
