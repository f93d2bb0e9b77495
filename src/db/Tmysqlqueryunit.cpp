#include "Tmysqlqueryunit.h"

#include "DbHooks.h"
#include "DbThread.h"
#include "SqlValue.h"

#include <mysql.h>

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
    FieldNames.clear();

    const QByteArray sql = Text.toUtf8();
    bool failed = false;
    QString error;
    auto res = std::make_unique<TMySQLResult>();
    QStringList names;
    int fieldCount = 0;
    bool gotResult = false;
    DbThread::call([&] {
        if (!Connection || mysql_real_query(Connection, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            failed = true;
            error = Connection ? QString::fromUtf8(mysql_error(Connection)) : QStringLiteral("no connection");
            return;
        }
        MYSQL_RES *r = mysql_store_result(Connection);
        if (!r)
            return;
        gotResult = true;
        const auto rows = mysql_num_rows(r);
        if (rows > 0) {
            const unsigned n = mysql_num_fields(r);
            fieldCount = static_cast<int>(n);
            for (unsigned i = 0; i < n; ++i)
                names << QString::fromUtf8(mysql_fetch_field_direct(r, i)->name).toLower();
            res->rows.reserve(rows);
            while (MYSQL_ROW row = mysql_fetch_row(r)) {
                unsigned long *len = mysql_fetch_lengths(r);
                std::vector<TMySQLResult::Cell> cells(n);
                for (unsigned i = 0; i < n; ++i)
                    if (row[i]) {
                        cells[i].null = false;
                        cells[i].value = QByteArray(row[i], static_cast<qsizetype>(len[i]));
                    }
                res->rows.push_back(std::move(cells));
            }
        }
        mysql_free_result(r);
    });
    if (failed) {
        DbHooks::traceQueryError(Text, error);
        return;
    }
    if (!gotResult)
        return;
    HasResult = true;
    RecordCount = static_cast<int>(res->rows.size());
    if (RecordCount < 1)
        return;
    FieldCount = fieldCount;
    FieldNames = names;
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
    if (!Result || Eof)
        return;
    ++Row;
    if (Row >= static_cast<int>(Result->rows.size()))
        Eof = true;
}

void TMySQLQuery::Close()
{
    Eof = true;
    Result.reset();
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
    const auto *c = cell();
    return c && c->null;
}
