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
// The same for a connection of another kind: the statement that describes the column, and its answer read.
QString describe(const QString &table, const QString &column);
Limit parse(const QString &description);

// The bytes text takes in a column of limit l (UTF-8 for a utf8 column, one a character otherwise).
qint64 storedBytes(const QString &text, const Limit &l);

// Whether text fits whole into a column of limit l.
bool fits(const QString &text, const Limit &l);

// Cuts text to what a column of limit l holds, never inside a surrogate pair; true when it cut.
bool cut(QString &text, const Limit &l);

// The most characters of Latin script the column takes.
inline qint64 latinChars(const Limit &l) { return l.chars < l.bytes ? l.chars : l.bytes; }

// Whether the column's limit is in bytes (a utf8 TEXT column) rather than in characters (a varchar, or a column
// of one byte a character).
inline bool byBytes(const Limit &l) { return l.utf8 && l.chars >= l.bytes; }

// The characters text counts in the server's way (a surrogate pair as one).
qint64 storedChars(const QString &text);

// Whether text fits its column of the current database (read as of() reads it), trailing blanks counted.
bool fitsColumn(DbSession &db, const QString &table, const QString &column, const QString &text);

// The refusal of text, in the unit of the column's limit. A byte-limited column: bytePattern with %1 the bytes
// the column holds, %2 its characters of Latin script, %4 of Cyrillic and %3 the bytes text takes. A column
// limited in characters: charPattern with %1 its characters and %3 the characters of text (bytePattern when
// charPattern is empty).
QString refusal(const QString &bytePattern, const QString &charPattern, const Limit &l, const QString &text);
inline QString refusal(const QString &pattern, const Limit &l, const QString &text)
{
    return refusal(pattern, QString(), l, text);
}

} // namespace ColumnLimit
