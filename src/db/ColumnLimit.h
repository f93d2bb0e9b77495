#pragma once
// How much text a column of the current database holds. The connections' strict sql_mode makes the server
// refuse a text too long for its column; an editor checks the length itself before it writes, so that the user
// is told the limit, and an import cuts the text itself, at a whole character, and counts it.
#include <QString>

class DbSession;

namespace ColumnLimit {

// A text column: its length in characters and in bytes of the stored text, and whether it stores UTF-8.
struct Limit {
    qint64 chars = 65535;
    qint64 bytes = 65535;
    bool utf8 = true;
};

// The column as the server describes it; a utf8mb4 TEXT column when it cannot be read.
Limit of(DbSession &db, const QString &table, const QString &column);

// The bytes text takes in a column of limit l (UTF-8 for a utf8 column, one a character otherwise).
qint64 storedBytes(const QString &text, const Limit &l);

// Whether text fits whole into a column of limit l.
bool fits(const QString &text, const Limit &l);

// Cuts text to what a column of limit l holds, never inside a surrogate pair; true when it cut.
bool cut(QString &text, const Limit &l);

// The most characters of Latin script the column takes.
inline qint64 latinChars(const Limit &l) { return l.chars < l.bytes ? l.chars : l.bytes; }

// The refusal of text: pattern with %1 the bytes the column holds, %2 its characters of Latin script and %3 the
// bytes text takes.
QString refusal(const QString &pattern, const Limit &l, const QString &text);

} // namespace ColumnLimit
