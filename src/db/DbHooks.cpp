#include "DbHooks.h"

#include <QtGlobal>

namespace {
std::function<void(const QString &)> g_trace;
std::function<void()> g_lost;
thread_local std::function<void(const QString &)> *t_trace = nullptr;
} // namespace

namespace DbHooks {

void setTrace(std::function<void(const QString &)> fn) { g_trace = std::move(fn); }

TraceHere::TraceHere(std::function<void(const QString &)> fn) : m_fn(std::move(fn)), m_before(t_trace)
{
    t_trace = &m_fn;
}

TraceHere::~TraceHere() { t_trace = m_before; }

void trace(const QString &text)
{
    if (t_trace) {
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

} // namespace DbHooks
