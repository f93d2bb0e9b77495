/*
 * Runs statements on a connection handle through DbThread::call, each under a LinkWatch::TRunning,
 * and reports a failure only to the caller. select and hasRows share run, which turns cells into
 * text or just counts rows; store hands the result to TMySQLResult instead. All of them buffer the
 * whole result on the client, so the connection is free for the next statement on return.
 */
#include "QuietQuery.h"

#include "DbThread.h"
#include "LinkWatch.h"
#include "Tmysqlqueryunit.h"

#include <mysql.h>

namespace QuietQuery {

namespace {
// count: rows of the result; rows filled when given.
bool run(MYSQL *connection, const QString &sql, std::vector<QStringList> *rows, unsigned long long *count)
{
    if (!connection)
        return false;
    const QByteArray s = sql.toUtf8();
    bool ok = false;
    DbThread::call([&] {
        const LinkWatch::TRunning watch(connection);
        if (mysql_real_query(connection, s.constData(), static_cast<unsigned long>(s.size())) != 0)
            return;
        MYSQL_RES *res = mysql_store_result(connection);
        if (!res) {
            // No result comes from a statement that has none or from a failed fetch. An update has
            // field count 0 and succeeds; a select whose rows could not be fetched has its column
            // count and fails.
            ok = mysql_field_count(connection) == 0;
            return;
        }
        ok = true;
        *count = mysql_num_rows(res);
        if (rows) {
            const unsigned n = mysql_num_fields(res);
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                // The lengths belong to the row just fetched and are asked for again each time;
                // with them a cell holding a zero byte is not cut short.
                unsigned long *len = mysql_fetch_lengths(res);
                QStringList r;
                r.reserve(static_cast<qsizetype>(n));
                for (unsigned i = 0; i < n; ++i)
                    r << (row[i] ? QString::fromUtf8(row[i], static_cast<qsizetype>(len[i])) : QString());
                // Rows are added behind those the caller's list already holds; it is not cleared
                // here.
                rows->push_back(std::move(r));
            }
        }
        mysql_free_result(res);
    });
    return ok;
}
} // namespace

bool select(MYSQL *connection, const QString &sql, std::vector<QStringList> *rows)
{
    unsigned long long count = 0;
    return run(connection, sql, rows, &count);
}

bool hasRows(MYSQL *connection, const QString &sql)
{
    unsigned long long count = 0;
    // A statement without a result set leaves count at 0 and so answers false, although run
    // succeeded.
    return run(connection, sql, nullptr, &count) && count > 0;
}

bool store(MYSQL *connection, const QString &sql, TMySQLResult &result, QString *error, bool *noResultSet)
{
    // Cleared before the query, so that a failure leaves no rows of an earlier one.
    result.rows.clear();
    if (noResultSet)
        *noResultSet = false;
    const QByteArray s = sql.toUtf8();
    bool ok = false, none = false;
    QString err;
    DbThread::call([&] {
        const LinkWatch::TRunning watch(connection);
        if (mysql_real_query(connection, s.constData(), static_cast<unsigned long>(s.size())) != 0) {
            err = QString::fromUtf8(mysql_error(connection));
            return;
        }
        MYSQL_RES *res = mysql_store_result(connection);
        if (!res) {
            none = ok = mysql_field_count(connection) == 0;
            if (!ok)
                err = QString::fromUtf8(mysql_error(connection));
            return;
        }
        ok = true;
        result.appendRows(res);
        mysql_free_result(res);
    });
    if (noResultSet)
        *noResultSet = none;
    // Written on failure only; after a success the caller's text is as it was.
    if (!ok && error)
        *error = err;
    return ok;
}

} // namespace QuietQuery
