#include "DbHooks.h"

#include <QtGlobal>

namespace {
std::function<void(const QString &)> g_trace;
std::function<void()> g_lost;
} // namespace

namespace DbHooks {

void setTrace(std::function<void(const QString &)> fn) { g_trace = std::move(fn); }

void trace(const QString &text)
{
    if (g_trace)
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
