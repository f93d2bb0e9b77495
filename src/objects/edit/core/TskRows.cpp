/*
 * Runs SQL reads and hands back whole results as in-memory text tables, and gathers value lists
 * into multi-row inserts. A traced read fills column names and NULL flags besides the rows, an
 * untraced one only the rows and the ok flag. The cell helpers turn such a table back into SQL
 * arguments, so they need a traced table to tell NULL from an empty text.
 */
#include "TskRows.h"

#include "DbSession.h"
#include "QuietQuery.h"
#include "Tmysqlqueryunit.h"

namespace TreeEdit::Rows {

Table select(DbSession &db, const QString &sql, bool traced)
{
    Table t;
    if (!traced) {
        t.ok = QuietQuery::select(db.DBConnection, sql, &t.rows);
        return t;
    }
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql;
    db.OpenQuery(q);
    // No result at all is a failed read; a missing row set further down is a good read without
    // rows, and leaves columns empty too.
    if (!q.HasResult)
        return t;
    t.ok = true;
    if (!q.Result)
        return t; // no rows
    t.columns = q.FieldNames;
    t.rows.reserve(q.Result->rows.size());
    t.nulls.reserve(q.Result->rows.size());
    for (const auto &row : q.Result->rows) {
        QStringList r;
        std::vector<char> n;
        r.reserve(qsizetype(row.size()));
        for (const auto &cell : row) {
            r << QString::fromUtf8(cell.value);
            n.push_back(cell.null ? 1 : 0);
        }
        t.rows.push_back(std::move(r));
        t.nulls.push_back(std::move(n));
    }
    return t;
}

QString first(DbSession &db, const QString &sql, bool *ok)
{
    const Table t = select(db, sql, true);
    if (ok)
        *ok = t.ok;
    if (!t.ok || t.rows.empty() || t.rows.front().isEmpty())
        return QString();
    return t.rows.front().front();
}

SqlText::Arg value(const Table &t, size_t r, int c)
{
    // An unknown column, which Table::col reports as -1, also gives NULL. The row must exist,
    // since isNull answers false beyond the last one.
    if (t.isNull(r, c) || c < 0)
        return SqlText::raw(QStringLiteral("NULL"));
    return SqlText::Arg(t.rows[r][c]);
}

SqlText::Arg number(const Table &t, size_t r, int c, const char *fallback)
{
    if (t.isNull(r, c) || c < 0)
        return SqlText::raw(QLatin1String(fallback));
    bool ok = false;
    const double d = t.rows[r][c].toDouble(&ok);
    return ok ? SqlText::Arg(d) : SqlText::raw(QLatin1String(fallback));
}

int statementBudget(DbSession &db)
{
    // Asked once and kept for the whole run, including the fallback of 512 KB after a failed read.
    // A packet of 1 MB gives 512 KB, one of 64 MB stops at 4 MB.
    static int budget = 0;
    if (budget == 0) {
        bool ok = false;
        const long long packet = first(db, QStringLiteral("select @@max_allowed_packet"), &ok).toLongLong();
        // Room for the rest of the statement; never more than 4 MB at once.
        budget = ok && packet > 0 ? int(qBound(16LL * 1024, packet / 2, 4LL * 1024 * 1024)) : 512 * 1024;
    }
    return budget;
}

Table selectIn(DbSession &db, QStringView pattern, int objgr, const QStringList &lists, bool &ok)
{
    Table all;
    all.ok = true;
    for (const QString &list : lists) {
        Table t = select(db, SqlText::sql(pattern, {objgr, SqlText::raw(list)}), true);
        if (!t.ok) {
            // A failed list does not stop the others, so the table may be partial. ok is only ever
            // set to false here; the caller has to start it as true.
            ok = all.ok = false;
            continue;
        }
        if (all.columns.isEmpty())
            all.columns = t.columns;
        for (size_t i = 0; i < t.rows.size(); ++i) {
            all.rows.push_back(std::move(t.rows[i]));
            all.nulls.push_back(std::move(t.nulls[i]));
        }
    }
    return all;
}

void Inserts::add(const QString &values)
{
    // Sends what is held before the new values would pass the budget. A single oversized value
    // list is still taken and goes out alone.
    if (!m_values.isEmpty() && m_size + values.size() > m_budget)
        flush();
    m_size += values.size() + 1;
    m_values << values;
}

bool Inserts::flush()
{
    // Exec stands before m_ok so that a batch is still sent after an earlier one failed.
    if (!m_values.isEmpty())
        m_ok = m_db.Exec(m_head + m_values.join(QLatin1Char(','))) && m_ok;
    m_values.clear();
    m_size = 0;
    return m_ok;
}

} // namespace TreeEdit::Rows
