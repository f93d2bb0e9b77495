#pragma once
// The time limit of the statements that run conditions a user or a file wrote (the object list, the analysis):
// the server's max_statement_time where it keeps it, and on the embedded server, which does not, a watch that
// stops the statement with KILL QUERY from a connection of its own once the limit has passed.
#include <QString>
#include <memory>

struct st_mysql;
typedef struct st_mysql MYSQL;

namespace StatementLimit {

// The limit in seconds (tests lower it).
double seconds();
void setSeconds(double s);

// The statement with the server's limit put in front of it.
QString limited(const QString &statement);

// Watches one statement on a connection for as long as it lives: made right before the statement runs,
// ended right after it returned. embedded: the connection is the embedded server's.
class TWatch {
public:
    TWatch(MYSQL *connection, bool embedded);
    ~TWatch();
    TWatch(const TWatch &) = delete;
    TWatch &operator=(const TWatch &) = delete;
    // True when the limit stopped the statement (by the watch, or the server's own errors for it).
    bool stopped(unsigned serverErrno) const;

    struct TState;

private:
    std::shared_ptr<TState> m_state;
};

// The server's errors of a statement stopped for its time.
bool isTimeoutError(unsigned serverErrno);
// The error number of the connection's last statement, read on the database thread.
unsigned lastErrno(MYSQL *connection);

} // namespace StatementLimit
