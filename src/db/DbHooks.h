#pragma once
// What the database classes report upwards: trace entries and a lost main connection.
#include <QString>
#include <functional>

namespace DbHooks {

void setTrace(std::function<void(const QString &)> fn);
void trace(const QString &text);
// While one lives, the trace entries of its thread go to its function instead (work that runs apart from the
// window's thread, whose trace is not written from other threads).
class TraceHere {
public:
    explicit TraceHere(std::function<void(const QString &)> fn);
    ~TraceHere();
    TraceHere(const TraceHere &) = delete;
    TraceHere &operator=(const TraceHere &) = delete;

private:
    std::function<void(const QString &)> m_fn;
    std::function<void(const QString &)> *m_before;
};
// The standard entry of a failed statement.
void traceQueryError(const QString &sql, const QString &error);

// Called when a connection needed for work is gone; the program's handler does not return.
void setLostConnection(std::function<void()> fn);
void lostConnection();

// The server dropped a connection that was open (killed, restarted, stopped, cut off): told once when it is
// lost (restored false) and once when a later statement found the server back and the connection opened
// again (restored true). Without a handler it is traced only.
void setConnectionDropped(std::function<void(bool restored)> fn);
void connectionDropped(bool restored);
// A table the server reported damaged, then repaired on the spot where the engine could. Without a handler
// it is traced only.
void setDamagedTable(std::function<void(const QString &table, bool repaired)> fn);
void damagedTable(const QString &table, bool repaired);

// A statement was stopped because the disk of the network server was full (by a watch of another member's
// write, or of this program's). Without a handler it is traced only.
void setServerDiskFull(std::function<void(const QString &server)> fn);
void serverDiskFull(const QString &server);

// Tests cut a write short at a chosen statement: asked before every statement of a DbSession (the session's
// address, the statement; empty for a query's read); false and the statement is not sent and fails, as every
// later one does on a connection that was killed. Empty (the program) sends every statement.
void setStatementGate(std::function<bool(const void *session, const QString &sql)> gate);
bool statementAllowed(const void *session, const QString &sql);

} // namespace DbHooks
