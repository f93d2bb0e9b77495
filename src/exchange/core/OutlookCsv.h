#pragma once
// The comma-separated files of MS Outlook 2002: the header names of a language line, the rows read by those
// names, and the quoting of written fields.
#include <QString>
#include <QStringList>
#include <vector>

namespace OutlookCsv {

// The names of a header line: each up to and including a quote followed by a comma, quotes kept.
QStringList splitNames(const QString &header);

struct Row {
    int line = 0;         // 1-based line of the file where the row begins
    QStringList values;   // by the index of the expected name; "" for a column the file lacks
};

enum class ReadError { None, TooShort, NoFirstColumn, UnclosedQuote };

struct Table {
    ReadError error = ReadError::None;
    int errorLine = 0;    // the line where an unclosed quote begins
    std::vector<Row> rows;
    QStringList expected; // the names of the language line
};

// Reads the lines of a file by the expected names (a header language line): columns found by name in any
// order, quoted fields across line ends joined with "%br%", doubled quotes made single.
Table read(const QStringList &lines, const QString &expectedHeader);

// A quoted field: the value with every double quote doubled when doubled is set.
QString quoted(const QString &value, bool doubled = false);
// A quoted field, or an empty one for an empty value.
QString quotedOrEmpty(const QString &value, bool doubled = false);

// The text of a header refusal: line 1229 with %fd% as ",", the first name, ". ", line 1230 and the header.
QString refusalText(const QString &line1229, const QString &line1230, const QString &header);

} // namespace OutlookCsv
