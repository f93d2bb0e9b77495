#pragma once
// Texts cut to the length their column holds, so that an import counts what the server would otherwise cut
// without a word (the connections' lenient sql_mode does that).
#include <QHash>
#include <QString>

class DbSession;

namespace ColumnCut {

// What one text column holds: at most chars characters and bytes bytes of its character set (-1: no limit).
struct Limit {
    qsizetype chars = -1;
    qsizetype bytes = -1;
    bool utf8 = true; // the bytes of a character are its UTF-8 bytes; otherwise one byte each
};

// The text columns of one table of the current database.
class Columns {
public:
    // Read from the server's catalog; a column it does not list has no limit.
    static Columns read(DbSession &db, const QString &table);
    Limit of(const QString &column) const { return m_limits.value(column.toLower()); }
    void set(const QString &column, const Limit &l) { m_limits.insert(column.toLower(), l); }

private:
    QHash<QString, Limit> m_limits;
};

// Cuts text to what the column holds, never inside a surrogate pair; true when it was cut.
bool cut(QString &text, const Limit &l);

} // namespace ColumnCut
