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

private:
    bool live();
    // Runs sql; on success calls read with the stored result (may be null). False and traced on failure.
    template <class F> bool run(const QString &sql, F &&read);
    QString m_lastError;
};
