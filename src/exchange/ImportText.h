#pragma once
// Texts of imported files fitted to the columns that take them. The connections' lenient sql_mode lets the
// server cut a text too long for its column without a word; an import cuts it itself, at a whole character,
// and counts it.
#include <QString>

class DbSession;

namespace ImportText {

// What a text column of the current database holds: characters and bytes, and whether it stores UTF-8.
struct Column {
    qint64 chars = 65535;
    qint64 bytes = 65535;
    bool utf8 = true;
};

// The column as the server describes it; the default (a utf8mb4 TEXT column) when it cannot be read.
Column column(DbSession &db, const QString &table, const QString &name);

// Cuts text to what the column holds, never inside a character; true when it cut.
bool fit(QString &text, const Column &c);

} // namespace ImportText
