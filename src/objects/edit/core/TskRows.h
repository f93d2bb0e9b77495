#pragma once
// Small reading helpers of the tree-editing core.
#include "SqlText.h"

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

namespace TreeEdit::Rows {

// A result held whole: each cell as text (NULL as empty) and, for a traced read, which cells were NULL.
struct Table {
    bool ok = false;
    QStringList columns;
    std::vector<QStringList> rows;
    std::vector<std::vector<char>> nulls;
    int col(const char *name) const { return int(columns.indexOf(QLatin1String(name))); }
    bool isNull(size_t r, int c) const { return r < nulls.size() && c >= 0 && size_t(c) < nulls[r].size() && nulls[r][size_t(c)]; }
};
// Reads on the main connection; traced tells whether a failure goes to the trace log (with the lost-connection
// handling) or passes in silence.
Table select(DbSession &db, const QString &sql, bool traced);
// The first cell; ok false when the read failed.
QString first(DbSession &db, const QString &sql, bool *ok);

// Cell c of row r as a quoted value, or NULL.
SqlText::Arg value(const Table &t, size_t r, int c);
// Cell c of row r as a number, or the fallback for NULL or a text that is no number.
SqlText::Arg number(const Table &t, size_t r, int c, const char *fallback);

// The largest statement sent at once: the server's packet less room.
int statementBudget(DbSession &db);

// Rows of one table sent in multi-row inserts that fit the budget; ok stays false after a failed one. Rows still
// held when it goes are not sent.
class Inserts {
public:
    Inserts(DbSession &db, QString head, int budget) : m_db(db), m_head(std::move(head)), m_budget(budget) {}
    void add(const QString &values);
    bool flush();
    bool ok() const { return m_ok; }

private:
    DbSession &m_db;
    QString m_head;
    int m_budget;
    QStringList m_values;
    int m_size = 0;
    bool m_ok = true;
};

// Reads pattern (%1 the group, %2 one id list) for every id list into one traced table; ok false after a
// failed read.
Table selectIn(DbSession &db, QStringView pattern, int objgr, const QStringList &lists, bool &ok);

} // namespace TreeEdit::Rows
