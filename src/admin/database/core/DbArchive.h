#pragma once
// The database archive (.dbz): a ZIP with one member "<table>.sql" per program table and the header member
// task_id.sql. A table member is its row count on line 1 and one row statement a line; the header holds the
// format tag, the record count, the administrator token, the database UID and its version.
// Texts are written with every quote, backslash, CR, LF, NUL and Ctrl-Z escaped, so a statement is one line.
#include "PreparedInsert.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace DbArchive {

// The fourteen tables, in the order every operation walks them.
const QStringList &tables();
// The language line of the caption shown while a table is worked on.
int captionLine(int tableIndex);
// The statement counting a table's records.
QString countStatement(const QString &table);
// The format tag this program writes.
QString formatTag();
QString headerMember();
QString memberName(const QString &table);

// Appends the value text of one cell: quoted: NULL, '' or 'escaped'; bare: NULL when null or empty, else as is.
void appendValue(QByteArray &out, const char *data, unsigned long length, bool isNull, bool quoted);
// Appends the bytes with \0 \n \r \\ ' " and Ctrl-Z escaped by a backslash.
void appendEscaped(QByteArray &out, const char *data, qsizetype length);

struct Header {
    QString formatTag;
    qint64 recordCount = 0;
    QString adminToken, dbUid, dbVersion;
};
// The five header lines, each ended by CR LF.
QByteArray headerText(const Header &h);
// The header is Windows-1251 text. The current layout from five lines on, the older one (count, token) below; false when there are fewer than
// two lines or the count is not an integer.
bool parseHeader(const QByteArray &bytes, Header &h);
// The version part of the version row's text: from its 8th character up to its first ",".
QString versionFromText(const QString &s1);

// The member's text as UTF-8: kept when it is valid UTF-8, else read as Windows-1251 (older archives).
QByteArray memberUtf8(const QByteArray &raw);

struct Statement {
    QByteArray text;
    int line = 0; // the physical line (1-based) it begins on
};
// Splits a member by the reading rules: lines end at CR LF, CR or LF; a NUL ends the text; line 1 is the row
// count; from line 2 a line beginning "insert into " starts a statement, any other line continues the last
// one after CR LF. False when line 1 is not an integer. A count of 0 or less gives no statement.
// inPlace: a statement of one line is not copied but points into utf8, which must outlive it.
bool splitMember(const QByteArray &utf8, qint64 &rowCount, std::vector<Statement> &statements, bool inPlace = false);

// One row statement checked against its table: only "insert into <table> (<columns>) values (<literals>)",
// the columns known to the table (compared in lower case), as many literals as columns, each NULL, a number
// or a quoted text. The tuple is rebuilt from the values read, "(v1,v2,...)", with texts escaped again.
enum class RowError { None, NotInsert, WrongTable, UnknownColumn, ColumnCount, BadValue };
RowError parseRow(const QByteArray &statement, const QString &table, const QSet<QString> &knownColumns,
                  QStringList &columns, QByteArray &tuple);

// The values of rows read from their statements, as the bytes they stand for: texts unescaped, numbers as
// written, NULL apart; a whole number that fits 64 bits also as its value. The cells of a row follow its columns.
struct RowValues {
    using Cell = PreparedInsert::Cell;
    QByteArray bytes;
    std::vector<Cell> cells;
    int rows = 0;
    void clear()
    {
        bytes.clear();
        cells.clear();
        rows = 0;
    }
};

// The same check for the statements of one member in turn: a column list that is the same text as the one
// before is not read again.
class RowParser {
public:
    RowParser(const QString &table, const QSet<QString> &knownColumns);
    RowError parse(const QByteArray &statement, QByteArray &tuple);
    // The same, the row's values appended to values; on a fault values stays as it was.
    RowError parse(const QByteArray &statement, RowValues &values);
    // The columns of the last statement accepted, and whether they differ from those of the one before.
    const QStringList &columns() const { return m_columns; }
    bool columnsChanged() const { return m_changed; }

private:
    template <class Out> RowError parseInto(const QByteArray &statement, Out &out);
    QString m_table;
    QSet<QString> m_known;
    QByteArray m_listText;
    bool m_hasList = false;
    QStringList m_columns;
    bool m_changed = false;
};

} // namespace DbArchive
