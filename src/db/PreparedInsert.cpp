/*
 * Runs multi-row inserts whose cells are bound as parameters. run asks statement for the handle
 * that fits the row count, points one bind at each cell and executes; on a miss, statement builds
 * and prepares the text and keeps the handle in m_byRows. The map is keyed by the row count alone,
 * so a change of connection, head or columns needs closeAll first.
 */
#include "PreparedInsert.h"

#include "PrivateConnection.h"
#include "RowRead.h"

#include <cstring>
#include <mysql.h>

void PreparedInsert::closeAll()
{
    for (auto &s : m_byRows)
        mysql_stmt_close(s.second);
    m_byRows.clear();
}

MYSQL_STMT *PreparedInsert::statement(PrivateConnection &c, int rows, QString &error)
{
    auto found = m_byRows.find(rows);
    if (found != m_byRows.end())
        return found->second;
    MYSQL *h = c.handle();
    if (!h) {
        error = QStringLiteral("no connection");
        return nullptr;
    }
    // Only a few row counts recur: the full statement and the last of a table.
    if (m_byRows.size() >= 4)
        closeAll();
    QByteArray sql = head;
    // A '?' per column, the commas between them and two brackets: 3 columns give 7 bytes, filled
    // with commas and then turned into (?,?,?).
    QByteArray tuple(qsizetype(columns) * 2 + 1, ',');
    tuple[0] = '(';
    for (int i = 0; i < columns; ++i)
        tuple[1 + 2 * i] = '?';
    tuple[tuple.size() - 1] = ')';
    sql.reserve(sql.size() + qsizetype(rows) * (tuple.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql.append(',');
        sql.append(tuple);
    }
    MYSQL_STMT *st = mysql_stmt_init(h);
    if (!st) {
        error = QString::fromUtf8(mysql_error(h));
        return nullptr;
    }
    if (mysql_stmt_prepare(st, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
        error = QString::fromUtf8(mysql_stmt_error(st));
        mysql_stmt_close(st);
        return nullptr;
    }
    // Kept only once prepared, so that a later hit cannot return a handle whose prepare failed.
    m_byRows[rows] = st;
    return st;
}

bool PreparedInsert::run(PrivateConnection &c, int rows, const std::vector<Cell> &cells, const char *bytes,
                         QString &error)
{
    MYSQL_STMT *st = statement(c, rows, error);
    if (!st)
        return false;
    std::vector<MYSQL_BIND> binds(cells.size());
    std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
    for (size_t i = 0; i < binds.size(); ++i) {
        const Cell &cell = cells[i];
        if (cell.null) {
            binds[i].buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        // A whole number goes as the value the server reads from its text, without a conversion.
        if (cell.whole) {
            binds[i].buffer_type = MYSQL_TYPE_LONGLONG;
            binds[i].buffer = const_cast<qint64 *>(&cell.value);
            continue;
        }
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        // The binds point into cells and bytes without a copy, so both must stay unchanged until
        // the execute below has returned.
        binds[i].buffer = const_cast<char *>(bytes + cell.offset);
        binds[i].buffer_length = static_cast<unsigned long>(cell.length);
    }
    if (mysql_stmt_bind_param(st, binds.data()) == 0 && mysql_stmt_execute(st) == 0) {
        // The execute can succeed although the server shortened a value; that counts as a failure
        // too.
        error = RowRead::cutNote(c.handle());
        return error.isEmpty();
    }
    error = QString::fromUtf8(mysql_stmt_error(st));
    return false;
}
