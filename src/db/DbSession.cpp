#include "DbSession.h"

#include "ClientConnect.h"
#include "DbHooks.h"
#include "DbThread.h"
#include "DiskSpace.h"
#include "LinkWatch.h"
#include "RowRead.h"
#include "SqlText.h"
#include "TableCheck.h"
#include "SqlValue.h"

#include <QDateTime>
#include <QRegularExpression>
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

namespace {
// The server's own error of a write that met its full disk (mysys EE_DISK_FULL), as a statement stopped in the
// wait for space ends.
constexpr unsigned kServerDiskFull = 20;
} // namespace

DbSession::~DbSession()
{
    Close();
}

bool DbSession::Open()
{
    DBConnected = false;
    MYSQL *h = ClientConnect::open(HostName, DBUser, DBPwd);
    if (!h)
        return false;
    bool ok = false;
    const QByteArray db = DBName.toUtf8();
    DbThread::call([&] {
        ok = mysql_select_db(h, db.constData()) == 0;
        if (!ok)
            mysql_close(h);
    });
    if (!ok)
        return false;
    DBConnection = h;
    Query1 = std::make_unique<TMySQLQuery>(h);
    Query2 = std::make_unique<TMySQLQuery>(h);
    Query3 = std::make_unique<TMySQLQuery>(h);
    Query4 = std::make_unique<TMySQLQuery>(h);
    DBConnected = true;
    ExecSQL(QStringLiteral("SET SQL_BIG_SELECTS=1"));
    return true;
}

void DbSession::Close()
{
    m_dropped = false;
    Query4.reset();
    Query3.reset();
    Query2.reset();
    Query1.reset();
    DBConnected = false;
    if (DBConnection) {
        MYSQL *h = DBConnection;
        LinkWatch::forget(h);
        DbThread::call([h] { mysql_close(h); });
        DBConnection = nullptr;
    }
}

bool DbSession::live()
{
    if (DBConnected)
        return true;
    if (!m_dropped) {
        DbHooks::lostConnection();
        return false;
    }
    // Dropped by the server: opened again once the server answers, tried at most once per interval.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastAttempt < ReconnectIntervalMs)
        return false;
    const bool back = reopen();
    // Counted from the end of the attempt: one that waited for its time-out is not followed by another at once.
    m_lastAttempt = QDateTime::currentMSecsSinceEpoch();
    if (!back)
        return false;
    m_dropped = false;
    DbHooks::connectionDropped(true);
    return true;
}

bool DbSession::ReconnectNow()
{
    if (DBConnected && DBConnection && !HostName.isEmpty()) {
        unsigned err = 0;
        DbThread::call([&] {
            const LinkWatch::TRunning watch(DBConnection);
            if (mysql_ping(DBConnection) != 0)
                err = mysql_errno(DBConnection);
        });
        if (isDropError(err)) {
            DbHooks::trace(QStringLiteral("The connection was dropped while idle; opening it again"));
            if (reopen())
                return true;
            DBConnected = false;
            m_dropped = true;
            m_lastAttempt = QDateTime::currentMSecsSinceEpoch();
            DbHooks::connectionDropped(false);
            return false;
        }
    }
    if (!DBConnected && m_dropped)
        m_lastAttempt = 0;
    return Reconnect();
}

bool DbSession::reopen()
{
    MYSQL *h = ClientConnect::open(HostName, DBUser, DBPwd);
    if (!h)
        return false;
    bool ok = false;
    const QByteArray db = DBName.toUtf8();
    MYSQL *old = DBConnection;
    DbThread::call([&] {
        ok = mysql_select_db(h, db.constData()) == 0;
        if (!ok)
            mysql_close(h);
        else if (old) {
            LinkWatch::forget(old);
            mysql_close(old);
        }
    });
    if (!ok)
        return false;
    // The queries stay the same objects (callers may hold them), on the new handle.
    DBConnection = h;
    for (TMySQLQuery *q : {Query1.get(), Query2.get(), Query3.get(), Query4.get()})
        if (q)
            q->Connection = h;
    DBConnected = true;
    ExecSQL(QStringLiteral("SET SQL_BIG_SELECTS=1"));
    return true;
}

bool DbSession::isDropError(unsigned err)
{
    return err == CR_SERVER_GONE_ERROR || err == CR_SERVER_LOST || err == CR_SERVER_LOST_EXTENDED ||
           err == ER_CONNECTION_KILLED || err == ER_SERVER_SHUTDOWN || err == CR_CONNECTION_ERROR ||
           err == CR_CONN_HOST_ERROR;
}

bool DbSession::isDamagedTableError(unsigned err, const QString &text, QString &table)
{
    if (err != ER_CRASHED_ON_USAGE && err != ER_CRASHED_ON_REPAIR && err != ER_NOT_KEYFILE &&
        err != ER_NOT_FORM_FILE && !(err == ER_GET_ERRNO && text.contains(QLatin1String("crashed"))))
        return false;
    // "Table './db/t' is marked as crashed ...", "Incorrect key file for table 't'; ...": the table's own name.
    // "Got error 127 "Record-file is crashed" from ...": no name (table stays empty).
    static const QRegularExpression named(QStringLiteral("'([^']+)'"));
    table.clear();
    if (const QRegularExpressionMatch m = named.match(text); m.hasMatch()) {
        table = m.captured(1).section(u'/', -1);
        if (table.endsWith(QLatin1String(".MAI")) || table.endsWith(QLatin1String(".MYI")) ||
            table.endsWith(QLatin1String(".frm")))
            table.chop(4);
        if (!SqlText::isIdentifier(table))
            table.clear();
    }
    return true;
}

void DbSession::afterFailure()
{
    if (isDropError(m_lastErrno)) {
        // The handle is of no more use; the next statement opens a new one when the server is back. The queries
        // are kept: callers may hold them.
        DBConnected = false;
        m_dropped = true;
        m_lastAttempt = QDateTime::currentMSecsSinceEpoch();
        DbHooks::connectionDropped(false);
        return;
    }
    QString table;
    if (m_inRepair || !isDamagedTableError(m_lastErrno, m_lastError, table))
        return;
    m_inRepair = true;
    const QString error = m_lastError;
    const unsigned err = m_lastErrno;
    if (table.isEmpty()) {
        // The error does not name it: the tables of the database the server marks so are found and repaired.
        TableCheck::repairUnopenable(*this, DBName);
    } else {
        const QString name = SqlText::identifier(table);
        Exec(QStringLiteral("REPAIR TABLE ") + name);
        // Repaired when it opens again.
        DbHooks::damagedTable(table, Exec(QStringLiteral("SELECT 1 FROM ") + name + QStringLiteral(" LIMIT 1")));
    }
    m_inRepair = false;
    m_lastError = error;
    m_lastErrno = err;
}

template <class F> bool DbSession::run(const QString &sql, F &&read)
{
    if (!live())
        return false;
    if (!DbHooks::statementAllowed(this, sql)) {
        m_lastErrno = 0;
        m_lastError = QStringLiteral("statement cut by a test");
        return false;
    }
    const QByteArray s = sql.toUtf8();
    bool ok = true;
    bool stoppedForDisk = false;
    m_lastErrno = 0;
    m_affectedKept = false;
    DbThread::call([&] {
        const LinkWatch::TRunning watch(DBConnection);
        if (mysql_real_query(DBConnection, s.constData(), static_cast<unsigned long>(s.size())) != 0) {
            ok = false;
            m_lastError = QString::fromUtf8(mysql_error(DBConnection));
            m_lastErrno = mysql_errno(DBConnection);
            // Stopped on a network server: in the server's wait for space (its own error of a full disk), or
            // while it waited for something else, by a watch of the server's full disk (this program's or
            // another member's), or by someone else.
            if ((m_lastErrno == kServerDiskFull || m_lastErrno == ER_DISK_FULL || m_lastErrno == ER_QUERY_INTERRUPTED) &&
                !HostName.isEmpty() && DiskSpace::stoppedOnServer(DBConnection, DBName, m_lastErrno != ER_QUERY_INTERRUPTED)) {
                stoppedForDisk = true;
                m_lastError = QStringLiteral("stopped, the disk of the database server is full: ") + m_lastError;
            }
            return;
        }
        MYSQL_RES *res = mysql_store_result(DBConnection);
        // A statement with rows whose rows could not be read failed all the same (a table found damaged, or the
        // server gone, while they were sent).
        if (!res && mysql_field_count(DBConnection) > 0) {
            ok = false;
            m_lastError = QString::fromUtf8(mysql_error(DBConnection));
            m_lastErrno = mysql_errno(DBConnection);
            return;
        }
        read(res);
        if (res) {
            mysql_free_result(res);
            return;
        }
        // A write whose text the server cut (trailing blanks) failed as a text too long would. The warnings'
        // read replaces the statement's count of changed rows, which is kept.
        if (mysql_warning_count(DBConnection) == 0)
            return;
        m_keptAffected = static_cast<long long>(mysql_affected_rows(DBConnection));
        m_affectedKept = true;
        if (const QString note = RowRead::cutNote(DBConnection); !note.isEmpty()) {
            ok = false;
            m_lastError = note;
            m_lastErrno = 1406;
        }
    });
    if (!ok) {
        DbHooks::traceQueryError(sql, m_lastError);
        if (stoppedForDisk)
            DbHooks::serverDiskFull(HostName);
        afterFailure();
    }
    return ok;
}

namespace {
// The first row's first two columns.
struct Row2 {
    bool has = false;
    bool null0 = true, null1 = true;
    QByteArray c0, c1;
};

void readRow2(MYSQL_RES *res, Row2 &r)
{
    if (!res || mysql_num_rows(res) == 0)
        return;
    MYSQL_ROW row = mysql_fetch_row(res);
    if (!row)
        return;
    unsigned long *len = mysql_fetch_lengths(res);
    const unsigned n = mysql_num_fields(res);
    r.has = true;
    r.null0 = row[0] == nullptr;
    if (row[0])
        r.c0 = QByteArray(row[0], static_cast<qsizetype>(len[0]));
    if (n > 1) {
        r.null1 = row[1] == nullptr;
        if (row[1])
            r.c1 = QByteArray(row[1], static_cast<qsizetype>(len[1]));
    }
}
} // namespace

void DbSession::ExecSQL(const QString &sql)
{
    run(sql, [](MYSQL_RES *) {});
}

bool DbSession::Exec(const QString &sql)
{
    return run(sql, [](MYSQL_RES *) {});
}

long long DbSession::AffectedRows()
{
    if (!DBConnection)
        return 0;
    if (m_affectedKept)
        return m_keptAffected;
    long long n = 0;
    DbThread::call([&] { n = static_cast<long long>(mysql_affected_rows(DBConnection)); });
    return n;
}

int DbSession::QueryInt(const QString &sql)
{
    Row2 r;
    run(sql, [&](MYSQL_RES *res) { readRow2(res, r); });
    if (!r.has || r.null0)
        return -1;
    return static_cast<int>(SqlValue::leadingInt(r.c0));
}

double DbSession::QueryFloat(const QString &sql)
{
    Row2 r;
    run(sql, [&](MYSQL_RES *res) { readRow2(res, r); });
    if (!r.has || r.null0)
        return 0.0;
    return SqlValue::leadingFloat(r.c0);
}

bool DbSession::QueryTwoFloats(const QString &sql, double &a, double &b)
{
    Row2 r;
    run(sql, [&](MYSQL_RES *res) { readRow2(res, r); });
    if (!r.has || r.null0)
        return false;
    a = SqlValue::leadingFloat(r.c0);
    b = r.null1 ? 0.0 : SqlValue::leadingFloat(r.c1);
    return true;
}

QString DbSession::QueryStringInt(const QString &sql, int &n)
{
    Row2 r;
    run(sql, [&](MYSQL_RES *res) { readRow2(res, r); });
    if (!r.has || r.null0)
        return QString();
    n = r.null1 ? 0 : static_cast<int>(SqlValue::leadingInt(r.c1));
    return QString::fromUtf8(r.c0);
}

QString DbSession::QueryString(const QString &sql)
{
    Row2 r;
    run(sql, [&](MYSQL_RES *res) { readRow2(res, r); });
    return r.has ? QString::fromUtf8(r.c0) : QString();
}

bool DbSession::OpenQuery(TMySQLQuery &q)
{
    if (!live())
        return true;
    if (!DbHooks::statementAllowed(this, QString())) {
        q.Close();
        q.LastErrno = 0;
        q.LastError = QStringLiteral("statement cut by a test");
        return true;
    }
    q.Open();
    if (q.LastErrno) {
        m_lastErrno = q.LastErrno;
        m_lastError = q.LastError;
        afterFailure();
    }
    return true;
}
