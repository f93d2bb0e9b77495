/*
 * Runs statements directly on a MySQL handle, on the calling thread. select buffers the rows in a
 * Result, which owns and frees them; each and column read through select, while exec drops any
 * rows and gives the affected count. exec finally asks cutNote, so that a value the server
 * shortened counts as a failure.
 */
#include "RowRead.h"

#include <mysql.h>

namespace RowRead {

namespace {

void setError(MYSQL *h, QString *error)
{
    if (error)
        *error = h ? QString::fromUtf8(mysql_error(h)) : QStringLiteral("no connection");
}

} // namespace

Result::~Result()
{
    if (m_res)
        mysql_free_result(m_res);
}

// The source is emptied, so that the result is freed once only.
Result::Result(Result &&other) noexcept : m_res(other.m_res) { other.m_res = nullptr; }

Result &Result::operator=(Result &&other) noexcept
{
    // Without this check a self-move would free the very result it goes on to keep.
    if (this != &other) {
        if (m_res)
            mysql_free_result(m_res);
        m_res = other.m_res;
        other.m_res = nullptr;
    }
    return *this;
}

unsigned Result::columns() const { return m_res ? mysql_num_fields(m_res) : 0; }

size_t Result::rows() const { return m_res ? size_t(mysql_num_rows(m_res)) : 0; }

QStringList Result::names() const
{
    QStringList out;
    for (unsigned i = 0, n = columns(); i < n; ++i)
        out << QString::fromUtf8(mysql_fetch_field_direct(m_res, i)->name);
    return out;
}

bool Result::each(const RowFn &row) const
{
    if (!m_res)
        return true;
    // Back to the first row, so that the same Result can be walked again, even after a walk that
    // stopped early.
    mysql_data_seek(m_res, 0);
    Row r;
    r.columns = mysql_num_fields(m_res);
    while (MYSQL_ROW cells = mysql_fetch_row(m_res)) {
        r.cells = cells;
        r.lengths = mysql_fetch_lengths(m_res);
        if (!row(r))
            return false;
    }
    return true;
}

Result select(MYSQL *h, const QByteArrayView &sql, QString *error)
{
    Result out;
    if (!h || mysql_real_query(h, sql.data(), static_cast<unsigned long>(sql.size())) != 0) {
        setError(h, error);
        return out;
    }
    out.m_res = mysql_store_result(h);
    // A statement without a result set also ends here: the Result is empty, so each and column
    // answer false for it, with an empty error text.
    if (!out.m_res)
        setError(h, error);
    return out;
}

bool each(MYSQL *h, const QByteArrayView &sql, const RowFn &row, QString *error)
{
    const Result res = select(h, sql, error);
    if (!res)
        return false;
    // Its answer is dropped on purpose: a row function that stops early is no failure of the
    // statement.
    res.each(row);
    return true;
}

bool column(MYSQL *h, const QByteArrayView &sql, QStringList &out, QString *error, int column)
{
    out.clear();
    const Result res = select(h, sql, error);
    if (!res)
        return false;
    const unsigned c = unsigned(column);
    // Columns count from 0: with two columns, 2 is refused, even when the result has no rows.
    if (column < 0 || c >= res.columns()) {
        if (error)
            *error = QStringLiteral("no column ") + QString::number(column);
        return false;
    }
    res.each([&](const Row &r) {
        out << r.text(c);
        return true;
    });
    return true;
}

long long exec(MYSQL *h, const QByteArrayView &sql, QString *error)
{
    if (!h || mysql_real_query(h, sql.data(), static_cast<unsigned long>(sql.size())) != 0) {
        setError(h, error);
        return -1;
    }
    // A result has to be taken off the connection, or the next statement fails as out of sync.
    if (MYSQL_RES *res = mysql_store_result(h))
        mysql_free_result(res);
    // A null result alone does not tell a statement without rows from a failed fetch; the error
    // number does.
    if (mysql_errno(h) != 0) {
        setError(h, error);
        return -1;
    }
    // Read before cutNote, whose own SHOW WARNINGS replaces the count.
    const my_ulonglong n = mysql_affected_rows(h);
    if (const QString note = cutNote(h); !note.isEmpty()) {
        if (error)
            *error = note;
        return -1;
    }
    // The library's "no count" value becomes 0, so that -1 is left to mean failure.
    return n == static_cast<my_ulonglong>(-1) ? 0 : static_cast<long long>(n);
}

QString cutNote(MYSQL *h)
{
    // The warning count is already on the client, so a statement without warnings costs no further
    // query.
    if (!h || mysql_warning_count(h) == 0)
        return {};
    static const char kShow[] = "SHOW WARNINGS";
    // Warnings that cannot be read count as none; the statement itself has already succeeded.
    if (mysql_real_query(h, kShow, sizeof kShow - 1) != 0)
        return {};
    MYSQL_RES *res = mysql_store_result(h);
    if (!res)
        return {};
    QString out;
    // Level, code, message; 1265 is the server's "Data truncated for column '%s' at row %lu".
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
        if (mysql_num_fields(res) < 3 || !r[1] || !r[2] || qstrcmp(r[1], "1265") != 0)
            continue;
        const QString text = QString::fromUtf8(r[2]);
        // "Data truncated for column 'a' at row 3" becomes "Data too long for column 'a' at row
        // 3"; a message without the word "column" is appended whole. Only the first such warning
        // is told.
        const qsizetype at = text.indexOf(QLatin1String("column"));
        out = QStringLiteral("Data too long for ") + (at < 0 ? text : text.mid(at));
        break;
    }
    mysql_free_result(res);
    return out;
}

bool isQuotedType(int t)
{
    switch (t) {
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        return true;
    // Numeric types end here, as does any type not listed above.
    default:
        return false;
    }
}

} // namespace RowRead
