#include "Tmysqlqueryunit.h"

#include "DbHooks.h"
#include "DbThread.h"
#include "LinkWatch.h"
#include "SqlValue.h"

#include <mysql.h>

#include <algorithm>
#include <cstring>

TMySQLQuery::TMySQLQuery(MYSQL *connection) : Connection(connection), Field(this) {}

void TMySQLQuery::Open()
{
    Text.clear();
    for (const QString &l : SQL)
        Text += l + QStringLiteral("\r\n");
    Eof = true;
    HasResult = false;
    FieldCount = 0;
    RecordCount = 0;
    Row = -1;
    Result.reset();
    Packed.reset();
    FieldNames.clear();

    const QByteArray sql = Text.toUtf8();
    bool failed = false;
    QString error;
    unsigned err = 0;
    auto res = std::make_unique<TMySQLResult>();
    std::unique_ptr<TMySQLPackedResult> packed;
    QStringList names;
    int fieldCount = 0, rowCount = 0;
    bool gotResult = false;
    DbThread::call([&] {
        const LinkWatch::TRunning watch(Connection);
        if (!Connection || mysql_real_query(Connection, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            failed = true;
            error = Connection ? QString::fromUtf8(mysql_error(Connection)) : QStringLiteral("no connection");
            err = Connection ? mysql_errno(Connection) : 0;
            return;
        }
        MYSQL_RES *r = mysql_store_result(Connection);
        if (!r) {
            // Rows that could not be read: the statement failed (a table found damaged, the server gone).
            if (mysql_field_count(Connection) > 0) {
                failed = true;
                error = QString::fromUtf8(mysql_error(Connection));
                err = mysql_errno(Connection);
            }
            return;
        }
        gotResult = true;
        const auto rows = mysql_num_rows(r);
        if (rows > 0) {
            const unsigned n = mysql_num_fields(r);
            fieldCount = static_cast<int>(n);
            rowCount = static_cast<int>(rows);
            for (unsigned i = 0; i < n; ++i)
                names << QString::fromUtf8(mysql_fetch_field_direct(r, i)->name).toLower();
            if (PackRows) {
                // Sized first, so that the block is allocated once.
                qsizetype bytes = 0;
                while (mysql_fetch_row(r)) {
                    const unsigned long *len = mysql_fetch_lengths(r);
                    for (unsigned i = 0; i < n; ++i)
                        bytes += qsizetype(len[i]) + 1;
                }
                mysql_data_seek(r, 0);
                packed = std::make_unique<TMySQLPackedResult>(fieldCount);
                packed->reserve(rowCount, bytes);
                while (MYSQL_ROW row = mysql_fetch_row(r))
                    packed->appendRow(row, mysql_fetch_lengths(r));
            } else {
                res->appendRows(r);
            }
        }
        mysql_free_result(r);
    });
    LastErrno = err;
    LastError = error;
    if (failed) {
        DbHooks::traceQueryError(Text, error);
        return;
    }
    if (!gotResult)
        return;
    HasResult = true;
    RecordCount = rowCount;
    if (RecordCount < 1)
        return;
    FieldCount = fieldCount;
    FieldNames = names;
    if (packed)
        Packed = std::move(packed);
    else
        Result = std::move(res);
    Row = 0;
    Eof = false;
}

void TMySQLQuery::OpenSQL(const QString &sql)
{
    SQL.clear();
    SQL << sql;
    Open();
}

void TMySQLQuery::Next()
{
    if ((!Result && !Packed) || Eof)
        return;
    ++Row;
    if (Row >= (Packed ? Packed->rowCount() : static_cast<int>(Result->rows.size())))
        Eof = true;
}

void TMySQLQuery::Close()
{
    Eof = true;
    Result.reset();
    Packed.reset();
    HasResult = false;
    FieldNames.clear();
    FieldCount = 0;
    RecordCount = 0;
    Row = -1;
}

TMySQLQuery::TMySQLField &TMySQLQuery::FieldByName(const QString &name)
{
    Field.Index = static_cast<int>(FieldNames.indexOf(name.toLower()));
    return Field;
}

const TMySQLResult::Cell *TMySQLQuery::TMySQLField::cell() const
{
    if (Index < 0 || Query->Eof || !Query->Result)
        return nullptr;
    const auto &rows = Query->Result->rows;
    if (Query->Row < 0 || Query->Row >= static_cast<int>(rows.size()))
        return nullptr;
    const auto &row = rows[static_cast<size_t>(Query->Row)];
    if (Index >= static_cast<int>(row.size()))
        return nullptr;
    return &row[static_cast<size_t>(Index)];
}

QByteArray TMySQLQuery::TMySQLField::AsBytes() const
{
    if (Query->Packed)
        return Query->Eof ? QByteArray() : Query->Packed->value(Query->Row, Index);
    const auto *c = cell();
    return c && !c->null ? c->value : QByteArray();
}

QString TMySQLQuery::TMySQLField::AsString() const
{
    return QString::fromUtf8(AsBytes());
}

long long TMySQLQuery::TMySQLField::AsInt64() const
{
    return SqlValue::leadingInt(AsBytes());
}

int TMySQLQuery::TMySQLField::AsInteger() const
{
    return static_cast<int>(AsInt64());
}

double TMySQLQuery::TMySQLField::AsFloat() const
{
    return SqlValue::leadingFloat(AsBytes());
}

bool TMySQLQuery::TMySQLField::IsNull() const
{
    if (Query->Packed)
        return !Query->Eof && Index >= 0 && Index < Query->Packed->columnCount() &&
               Query->Packed->isNull(Query->Row, Index);
    const auto *c = cell();
    return c && c->null;
}

void TMySQLResult::appendRows(MYSQL_RES *stored)
{
    const unsigned n = mysql_num_fields(stored);
    rows.reserve(rows.size() + mysql_num_rows(stored));
    while (MYSQL_ROW row = mysql_fetch_row(stored)) {
        const unsigned long *len = mysql_fetch_lengths(stored);
        std::vector<Cell> cells(n);
        for (unsigned i = 0; i < n; ++i)
            if (row[i]) {
                cells[i].null = false;
                cells[i].value = QByteArray(row[i], static_cast<qsizetype>(len[i]));
            }
        rows.push_back(std::move(cells));
    }
}

// ---- the packed result ----

void TMySQLPackedResult::reserve(int rows, qsizetype bytes)
{
    grow(size_t(bytes));
    m_rowStarts.reserve(size_t(rows));
    m_ends.reserve(size_t(rows) * size_t(m_columns));
}

void TMySQLPackedResult::grow(size_t bytes)
{
    if (bytes <= m_capacity)
        return;
    // Not zeroed: every byte up to m_used is written before it is read.
    std::unique_ptr<char[]> bigger(new char[bytes]);
    if (m_used)
        std::memcpy(bigger.get(), m_bytes.get(), m_used);
    m_bytes = std::move(bigger);
    m_capacity = bytes;
}

void TMySQLPackedResult::appendRow(const char *const *cells, const unsigned long *lengths)
{
    size_t row = 0;
    for (int i = 0; i < m_columns; ++i)
        if (cells[i])
            row += lengths[i] + 1;
    if (m_used + row > m_capacity)
        grow(std::max(m_used + row, 2 * m_capacity));
    m_rowStarts.push_back(qsizetype(m_used));
    char *const start = m_bytes.get() + m_used;
    char *at = start;
    for (int i = 0; i < m_columns; ++i) {
        if (!cells[i]) {
            m_ends.push_back(quint32(at - start) | kNull);
            continue;
        }
        std::memcpy(at, cells[i], lengths[i]);
        at += lengths[i];
        *at++ = '\0';
        m_ends.push_back(quint32(at - start));
    }
    m_used += row;
}

bool TMySQLPackedResult::isNull(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return true;
    return m_ends[size_t(row) * size_t(m_columns) + size_t(column)] & kNull;
}

QByteArray TMySQLPackedResult::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return QByteArray();
    const size_t at = size_t(row) * size_t(m_columns) + size_t(column);
    const quint32 end = m_ends[at];
    if (end & kNull)
        return QByteArray();
    const quint32 begin = column == 0 ? 0 : m_ends[at - 1] & ~kNull;
    return QByteArray::fromRawData(m_bytes.get() + m_rowStarts[size_t(row)] + begin, qsizetype(end - begin) - 1);
}
