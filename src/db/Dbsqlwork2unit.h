#pragma once
// One connection with its parameters: the second connection and connections to other databases or servers.
#include <QString>

struct st_mysql;
typedef struct st_mysql MYSQL;

class TMySQLDB {
public:
    MYSQL *Handle = nullptr;
    QString Host; // empty: the embedded server of this process
    QString User;
    QString Password;
    QString Database;
    bool DBConnected = false;
    bool ServerConnected = false;

    TMySQLDB(const QString &host, const QString &user, const QString &password, const QString &database);
    ~TMySQLDB();
    TMySQLDB(const TMySQLDB &) = delete;
    TMySQLDB &operator=(const TMySQLDB &) = delete;

    void SetParams(const QString &host, const QString &user, const QString &password, const QString &database);
    bool Connect();
    bool ConnectServer();
    // 0 not connected, no database or failure; 2 a database name begins with "vantrel"; 1 otherwise.
    int ProbeServer();
    void Close();
    void ExecSQL(const QString &sql);
    // -1 when the statement fails, gives no row or NULL.
    int QueryInt(const QString &sql);
    QString QueryString(const QString &sql);
    // "col0|col1" of the first row; empty when it fails or gives no row.
    QString QueryPair(const QString &sql);
    // OPTIMIZE TABLE on each program table, reconnecting after each. A connection that will not come back
    // within reconnectLimitMs is handed to the lost-connection handling.
    void OptimizeTables(int reconnectLimitMs = 60000);

    // The last error text of this connection (for the callers that report it).
    QString LastError() const { return m_lastError; }

private:
    bool openHandle(bool selectDb);
    QString m_lastError;
};
