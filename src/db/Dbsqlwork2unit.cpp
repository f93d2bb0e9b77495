/*
 * Holds one client connection with its login data, runs statements on it and turns first rows into
 * plain values. The client calls made here are handed to the database thread through
 * DbThread::call, which waits, so the lambdas can safely fill the caller's locals by reference. A
 * handle comes from Connect, which also selects the database, or from ConnectServer, which does
 * not. Failures come back as neutral values instead of exceptions, and OptimizeTables builds on
 * ExecSQL, Close and Connect to start each table on a new connection.
 */
#include "Dbsqlwork2unit.h"

#include "ClientConnect.h"
#include "DbHooks.h"
#include "DbThread.h"
#include "LinkWatch.h"
#include "SqlValue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <mysql.h>

namespace {
struct FirstRow {
    bool ok = false;     // statement ran and gave a row
    bool null0 = true;
    QByteArray c0, c1;
};

// A null handle, a failed statement and an empty result all leave ok false, so callers cannot tell
// them apart.
FirstRow firstRow(MYSQL *h, const QByteArray &sql)
{
    FirstRow r;
    if (!h)
        return r;
    DbThread::call([&] {
        const LinkWatch::TRunning watch(h);
        if (mysql_real_query(h, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
            return;
        MYSQL_RES *res = mysql_store_result(h);
        if (!res)
            return;
        if (mysql_num_rows(res) > 0) {
            MYSQL_ROW row = mysql_fetch_row(res);
            unsigned long *len = mysql_fetch_lengths(res);
            const unsigned n = mysql_num_fields(res);
            if (row) {
                r.ok = true;
                r.null0 = row[0] == nullptr;
                // The bytes are copied by their reported length, so embedded zero bytes survive,
                // and before mysql_free_result releases the row. A NULL column leaves its array
                // empty.
                if (row[0])
                    r.c0 = QByteArray(row[0], static_cast<qsizetype>(len[0]));
                if (n > 1 && row[1])
                    r.c1 = QByteArray(row[1], static_cast<qsizetype>(len[1]));
            }
        }
        mysql_free_result(res);
    });
    return r;
}
} // namespace

TMySQLDB::TMySQLDB(const QString &host, const QString &user, const QString &password, const QString &database)
    : Host(host), User(user), Password(password), Database(database)
{
}

TMySQLDB::~TMySQLDB()
{
    Close();
}

void TMySQLDB::SetParams(const QString &host, const QString &user, const QString &password, const QString &database)
{
    Host = host;
    User = user;
    Password = password;
    Database = database;
    DBConnected = false;
    ServerConnected = false;
}

bool TMySQLDB::openHandle(bool selectDb)
{
    MYSQL *h = ClientConnect::open(Host, User, Password);
    if (!h)
        return false;
    if (selectDb) {
        bool ok = false;
        const QByteArray db = Database.toUtf8();
        DbThread::call([&] {
            ok = mysql_select_db(h, db.constData()) == 0;
            if (!ok) {
                // The message belongs to the handle, so it has to be copied before mysql_close
                // frees it.
                m_lastError = QString::fromUtf8(mysql_error(h));
                mysql_close(h);
            }
        });
        if (!ok)
            return false;
    }
    // Set only once every step has succeeded; after a failed attempt Handle keeps its earlier
    // value.
    Handle = h;
    return true;
}

bool TMySQLDB::Connect()
{
    if (!openHandle(true))
        return false;
    DBConnected = true;
    ServerConnected = true;
    return true;
}

bool TMySQLDB::ConnectServer()
{
    ServerConnected = false;
    if (!openHandle(false))
        return false;
    ServerConnected = true;
    return true;
}

// Answers 0 without a connection, on a failed statement or when no database is listed, 1 when
// databases are listed but none starts with "vantrel", and 2 when one does. The comparison is
// case-sensitive and looks at the first 7 characters only.
int TMySQLDB::ProbeServer()
{
    if (!ServerConnected || !Handle)
        return 0;
    int answer = 0;
    DbThread::call([&] {
        if (mysql_query(Handle, "show databases") != 0)
            return;
        MYSQL_RES *res = mysql_store_result(Handle);
        if (!res)
            return;
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            answer = 1;
            if (row[0] && qstrncmp(row[0], "vantrel", 7) == 0) {
                answer = 2;
                // Leaving early is fine because mysql_store_result has already fetched all the
                // rows.
                break;
            }
        }
        mysql_free_result(res);
    });
    return answer;
}

void TMySQLDB::Close()
{
    if (Handle) {
        MYSQL *h = Handle;
        DbThread::call([h] { mysql_close(h); });
        Handle = nullptr;
    }
    DBConnected = false;
    ServerConnected = false;
}

void TMySQLDB::ExecSQL(const QString &sql)
{
    if (!Handle)
        return;
    const QByteArray s = sql.toUtf8();
    DbThread::call([&] {
        const LinkWatch::TRunning watch(Handle);
        if (mysql_real_query(Handle, s.constData(), static_cast<unsigned long>(s.size())) != 0) {
            // The only sign of a failure here; a later success does not clear the text.
            m_lastError = QString::fromUtf8(mysql_error(Handle));
            return;
        }
        // A result must be taken off the connection even when nobody wants the rows, or the next
        // statement fails as out of sync.
        if (MYSQL_RES *res = mysql_store_result(Handle))
            mysql_free_result(res);
    });
}

int TMySQLDB::QueryInt(const QString &sql)
{
    const FirstRow r = firstRow(Handle, sql.toUtf8());
    // A stored -1 looks the same as no row, NULL or a failed statement.
    if (!r.ok || r.null0)
        return -1;
    return static_cast<int>(SqlValue::leadingInt(r.c0));
}

QString TMySQLDB::QueryString(const QString &sql)
{
    const FirstRow r = firstRow(Handle, sql.toUtf8());
    return r.ok ? QString::fromUtf8(r.c0) : QString();
}

QString TMySQLDB::QueryPair(const QString &sql)
{
    const FirstRow r = firstRow(Handle, sql.toUtf8());
    if (!r.ok)
        return QString();
    // NULL or absent columns become empty text: a single column holding 5 gives "5|", and a row of
    // two NULLs gives "|".
    return QString::fromUtf8(r.c0) + u'|' + QString::fromUtf8(r.c1);
}

void TMySQLDB::OptimizeTables(int reconnectLimitMs)
{
    static const char *const kTables[] = {"task_alarms",       "task_plink",        "task_ulink", "task_tupermission",
                                          "task_fupermission", "task_attributes",   "task_tasks", "task_folders",
                                          "task_types",        "task_users"};
    for (const char *t : kTables) {
        ExecSQL(QStringLiteral("OPTIMIZE TABLE ") + QLatin1String(t));
        Close();
        QElapsedTimer waited;
        waited.start();
        // The limit is checked only after a failed attempt, so each table gets at least one try,
        // and the clock starts afresh for every table. With a limit of 0 the loop still retries
        // until a full millisecond has passed.
        while (!Connect()) {
            if (waited.elapsed() > reconnectLimitMs) {
                DbHooks::lostConnection();
                return;
            }
            QThread::msleep(10);
            // Keeps the application's events handled during the wait, so other code of the program
            // can run in the middle of this loop.
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        }
    }
}
