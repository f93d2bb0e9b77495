#pragma once
// The time limit of the statements that run conditions a user or a file wrote (the object list, the analysis):
// the server's max_statement_time where it keeps it, and on the embedded server, which does not, a watch that
// stops the statement with KILL QUERY from a connection of its own once the limit has passed.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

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
    // True when the watch stopped the statement; a stopped statement may still end without an error (a
    // function that gives up when stopped, such as benchmark), and its rows are then not to be trusted.
    bool fired() const;

    struct TState;

private:
    std::shared_ptr<TState> m_state;
};

// The rows of one statement run with the limit and watched, as the list runs its own (each cell as text, NULL as
// empty); false when it failed or the limit ended it, and then *stopped tells whether the limit ended it.
bool select(MYSQL *connection, bool embedded, const QString &statement, std::vector<QStringList> *rows, bool *stopped);

// The server's errors of a statement stopped for its time.
bool isTimeoutError(unsigned serverErrno);
// The error number of the connection's last statement, read on the database thread.
unsigned lastErrno(MYSQL *connection);

} // namespace StatementLimit
