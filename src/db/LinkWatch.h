#pragma once
// A network cut noticed while a statement waits for its server. No read time-out is set on the connections: a
// long statement that is merely slow (the pack's rebuild, an import) must run on. Instead, a statement that has
// run for a while is watched: its server is asked for a new connection every few seconds, and when two such
// attempts in a row get no answer (no connection, or no greeting within the connect time-out), the statement's
// socket is shut down, so that it fails as for a dropped connection. A server that answers, however slowly its
// statements run, is never cut. The sockets of network connections also send TCP keep-alive probes, which end a
// connection whose peer vanished while it was idle.
#include <QString>
#include <memory>

struct st_mysql;
typedef struct st_mysql MYSQL;

namespace LinkWatch {

// How long a statement runs before its server is first asked, and the pause between two attempts (tests lower
// it; 10 s by default).
double probeSeconds();
void setProbeSeconds(double s);
// How many times a statement that started woke the watch's thread (tests).
unsigned long wakes();

// A connection as the watch opens its own to ask a server (the session's client options, the option file
// included), closed again: 0 when it connected, else the client library's error number.
unsigned probeConnect(const QString &host, const QString &user, const QString &password, unsigned port);

// Where a network handle connects, as it was opened (ClientConnect records it); an embedded handle is forgotten.
void remember(MYSQL *h, const QString &host, const QString &user, const QString &password, unsigned port);
void forget(MYSQL *h);

// Keep-alive probes on the handle's socket: first after 10 s idle, then every 5 s, the connection ended after 3
// unanswered.
void keepAlive(MYSQL *h);

// Watches one statement on the handle for as long as it lives, when the handle is a remembered network one: made
// on the database thread right before the statement is sent, ended once its rows are read.
class TRunning {
public:
    explicit TRunning(MYSQL *h);
    ~TRunning();
    TRunning(const TRunning &) = delete;
    TRunning &operator=(const TRunning &) = delete;
    // True when the watch shut the statement's socket down.
    bool cut() const;

    struct TState;

private:
    std::shared_ptr<TState> m_state;
};

} // namespace LinkWatch
