#pragma once
// The main connection and its query functions. Each function checks the connection first and hands a missing
// one to the lost-connection handling; a failed statement is traced and answers its "nothing" value.
#include <QString>
#include <memory>

#include "Tmysqlqueryunit.h"

struct st_mysql;
typedef struct st_mysql MYSQL;

class DbSession {
public:
    QString HostName;
    QString DBName;
    QString DBUser;
    QString DBPwd;

    MYSQL *DBConnection = nullptr;
    bool DBConnected = false;
    std::unique_ptr<TMySQLQuery> Query1, Query2, Query3, Query4;

    DbSession() = default;
    ~DbSession();
    DbSession(const DbSession &) = delete;
    DbSession &operator=(const DbSession &) = delete;

    // One attempt: connect, select the database, make the four queries, SET SQL_BIG_SELECTS=1.
    bool Open();
    void Close();

    void ExecSQL(const QString &sql);
    int QueryInt(const QString &sql);
    double QueryFloat(const QString &sql);
    bool QueryTwoFloats(const QString &sql, double &a, double &b);
    QString QueryStringInt(const QString &sql, int &n);
    QString QueryString(const QString &sql);
    bool OpenQuery(TMySQLQuery &q);

    // Like ExecSQL, and tells whether the statement succeeded (for callers that must not report success
    // of a failed change). Traces a failure the same way.
    bool Exec(const QString &sql);
    // Rows changed by the last statement of this connection.
    long long AffectedRows();
    QString LastError() const { return m_lastError; }
    // The server's number of the last failed statement's error (0 after a success).
    unsigned LastErrno() const { return m_lastErrno; }
    // True while the server has dropped the connection and it has not opened again.
    bool Dropped() const { return m_dropped; }
    // A dropped connection is opened again at the first statement after this many ms since the last attempt;
    // the statements in between fail at once.
    int ReconnectIntervalMs = 2000;
    // Connected, or dropped and opened again now (at most once per interval); false while the server is gone.
    bool Reconnect() { return DBConnected || (m_dropped && live()); }
    // The same for a user's command: tried now, whatever the interval since the last attempt. A network connection
    // that looks open is asked first: one the server dropped while it was idle (a restart between two commands)
    // is opened again before the command's first statement, and told only when the server does not answer.
    bool ReconnectNow();

    // Whether a client error number means the server dropped the connection.
    static bool isDropError(unsigned err);
    // Whether a server error number means a damaged table; table is then the table named in text (empty when
    // the text names none).
    static bool isDamagedTableError(unsigned err, const QString &text, QString &table);

private:
    bool live();
    // A new handle for a dropped connection, the queries moved onto it.
    bool reopen();
    // After a failed statement: a dropped connection is closed and told, a damaged table repaired and told.
    void afterFailure();
    // Runs sql; on success calls read with the stored result (may be null). False and traced on failure.
    template <class F> bool run(const QString &sql, F &&read);
    QString m_lastError;
    unsigned m_lastErrno = 0;
    // The last statement's count of changed rows, kept when its warnings were read after it.
    long long m_keptAffected = 0;
    bool m_affectedKept = false;
    bool m_dropped = false;
    bool m_inRepair = false;
    qint64 m_lastAttempt = 0;
};
