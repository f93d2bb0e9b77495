/*
 * Keeps one replaceable handler per kind of database event and passes each report on to it.
 * Dropped connections, damaged tables and a full server disk are written to the trace first and
 * then given to their handler, so they leave an entry even when none is set. Trace text goes to
 * the calling thread's own target if it has one, otherwise to the shared one. The shared handlers
 * are plain variables without a lock, so install them before other threads start reporting.
 */
#include "DbHooks.h"

#include <QtGlobal>

namespace {
std::function<void(const QString &)> g_trace;
std::function<void()> g_lost;
std::function<void(bool)> g_dropped;
std::function<void(const QString &, bool)> g_damaged;
std::function<void(const QString &)> g_serverDiskFull;
thread_local std::function<void(const QString &)> *t_trace = nullptr;
} // namespace

namespace DbHooks {

void setTrace(std::function<void(const QString &)> fn) { g_trace = std::move(fn); }

namespace {
std::function<bool(const void *, const QString &)> g_gate;
}

void setStatementGate(std::function<bool(const void *session, const QString &sql)> gate) { g_gate = std::move(gate); }

// With no gate set the first operand is already true, so the empty function is never called;
// calling it would throw std::bad_function_call.
bool statementAllowed(const void *session, const QString &sql) { return !g_gate || g_gate(session, sql); }

// The previous target is saved before the body replaces it, so instances nest; they must end in
// reverse order, on the thread that made them.
TraceHere::TraceHere(std::function<void(const QString &)> fn) : m_fn(std::move(fn)), m_before(t_trace)
{
    t_trace = &m_fn;
}

TraceHere::~TraceHere() { t_trace = m_before; }

void trace(const QString &text)
{
    if (t_trace) {
        // An empty function given to TraceHere mutes the thread: the text is dropped and does not
        // fall back to g_trace.
        if (*t_trace)
            (*t_trace)(text);
    } else if (g_trace)
        g_trace(text);
}

void traceQueryError(const QString &sql, const QString &error)
{
    trace(QStringLiteral("DB Query error: ") + sql + u'\n' + error);
}

void setLostConnection(std::function<void()> fn) { g_lost = std::move(fn); }

void lostConnection()
{
    if (g_lost)
        g_lost();
    else
        qFatal("database connection lost");
}

void setConnectionDropped(std::function<void(bool restored)> fn) { g_dropped = std::move(fn); }

void connectionDropped(bool restored)
{
    trace(restored ? QStringLiteral("Connection to the database server restored")
                   : QStringLiteral("Connection to the database server lost"));
    if (g_dropped)
        g_dropped(restored);
}

void setDamagedTable(std::function<void(const QString &table, bool repaired)> fn) { g_damaged = std::move(fn); }

void damagedTable(const QString &table, bool repaired)
{
    trace((repaired ? QStringLiteral("Damaged table repaired: ") : QStringLiteral("Damaged table not repaired: ")) +
          table);
    if (g_damaged)
        g_damaged(table, repaired);
}

void setServerDiskFull(std::function<void(const QString &server)> fn) { g_serverDiskFull = std::move(fn); }

void serverDiskFull(const QString &server)
{
    trace(QStringLiteral("A statement was stopped, the disk of the database server is full: ") + server);
    if (g_serverDiskFull)
        g_serverDiskFull(server);
}

} // namespace DbHooks
