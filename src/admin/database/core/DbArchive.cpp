/*
 * Turns database rows into the text of archive members and reads that text back as checked values.
 * For writing, appendValue builds one cell, with appendEscaped for texts, and headerText joins the
 * header fields. For reading, splitMember cuts the UTF-8 text that memberUtf8 yields into
 * statements, and RowParser checks them one by one. Its parseInto moves a Cursor over the
 * statement and hands each literal to a sink: TupleOut rebuilds SQL text, ValuesOut collects bytes
 * and cells. A sink may already hold part of a row when a fault shows, so both parse methods roll
 * it back. RowParser keeps the last column list between calls, so one parser serves the statements
 * of one table.
 */
#include "DbArchive.h"

#include "NewDatabase.h"
#include "SqlText.h"
#include "Win1251.h"

#include <algorithm>
#include <cstring>
#include <cctype>

namespace DbArchive {

const QStringList &tables() { return NewDatabase::tableNames(); }

int captionLine(int tableIndex) { return 2362 + tableIndex; }

// The name goes into the SQL unescaped, so it must be one of the program's own table names.
// count(column) leaves out rows where that column is NULL; task_users is counted by grid instead
// of OBJGR.
QString countStatement(const QString &table)
{
    return table == QLatin1String("task_users") ? QStringLiteral("select count(grid) from task_users")
                                                : QStringLiteral("select count(OBJGR) from ") + table;
}

// parseHeader gives headers of the older layout the tag ".0.0", which keeps them distinct from
// this one.
QString formatTag() { return QStringLiteral(".1.0"); }
// The name has the same form as memberName gives, so a table called task_id would collide with the
// header.
QString headerMember() { return QStringLiteral("task_id.sql"); }
QString memberName(const QString &table) { return table + QStringLiteral(".sql"); }

// Unescaped bytes are copied in runs, not singly. For a'b the run "a" goes out, then \', and a new
// run starts at b. The escaped bytes are all ASCII, so a multi-byte UTF-8 character is never
// split.
void appendEscaped(QByteArray &out, const char *data, qsizetype length)
{
    const char *run = data;
    const char *end = data + length;
    for (const char *p = data; p < end; ++p) {
        // A zero byte is written as a backslash and the digit 0, so the output holds no real NUL,
        // at which splitMember would end the text.
        char esc = 0;
        switch (*p) {
        case '\0': esc = '0'; break;
        case '\n': esc = 'n'; break;
        case '\r': esc = 'r'; break;
        case '\\': esc = '\\'; break;
        case '\'': esc = '\''; break;
        case '"': esc = '"'; break;
        case '\x1a': esc = 'Z'; break;
        default: continue;
        }
        out.append(run, p - run);
        out.append('\\');
        out.append(esc);
        run = p + 1;
    }
    out.append(run, end - run);
}

void appendValue(QByteArray &out, const char *data, unsigned long length, bool isNull, bool quoted)
{
    // A bare empty value would leave a gap such as (1,,2), which literal refuses, so it becomes
    // NULL. A quoted empty text stays ''.
    if (isNull || (!quoted && length == 0)) {
        out.append("NULL");
        return;
    }
    if (!quoted) {
        out.append(data, static_cast<qsizetype>(length));
        return;
    }
    out.append('\'');
    appendEscaped(out, data, static_cast<qsizetype>(length));
    out.append('\'');
}

// parseHeader finds the fields by position, so their order is fixed and no field may contain a
// line break.
QByteArray headerText(const Header &h)
{
    return Win1251::joinLines({h.formatTag, QString::number(h.recordCount), h.adminToken, h.dbUid, h.dbVersion});
}

bool parseHeader(const QByteArray &bytes, Header &h)
{
    // Written in Windows-1251 (headerText), so read in it: bytes that happen to be valid UTF-8 as well are
    // still Windows-1251 text.
    QString text = Win1251::decode(bytes);
    // Whatever follows a NUL is dropped before the lines are counted, as in splitMember.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    const QStringList lines = Win1251::splitLines(text);
    if (lines.size() < 2)
        return false;
    Header r;
    bool ok = false;
    // Three or four lines also count as the older layout. A current header cut to four lines then
    // fails, because its first line, ".1.0", is no integer.
    if (lines.size() >= 5) {
        r.formatTag = lines[0];
        r.recordCount = lines[1].trimmed().toLongLong(&ok);
        r.adminToken = lines[2];
        r.dbUid = lines[3];
        r.dbVersion = lines[4];
    } else {
        r.formatTag = QStringLiteral(".0.0");
        r.recordCount = lines[0].trimmed().toLongLong(&ok);
        r.adminToken = lines[1];
    }
    if (!ok)
        return false;
    // h is assigned only here, so the caller's header is unchanged when false is returned.
    h = r;
    return true;
}

QString versionFromText(const QString &s1)
{
    // For "abcdefg5.2,x" the comma is at 10 and the three characters from 7 on give "5.2". A
    // missing comma (-1) or a first one before position 7 gives an empty string, even if another
    // comma follows.
    const qsizetype comma = s1.indexOf(u',');
    if (comma < 7)
        return QString();
    return s1.mid(7, comma - 7);
}

// The choice is made for the whole member: a single invalid sequence has all of it read as
// Windows-1251.
QByteArray memberUtf8(const QByteArray &raw)
{
    // Checked in place: a member can be a few hundred megabytes.
    if (raw.isValidUtf8())
        return raw;
    return Win1251::decode(raw).toUtf8();
}

bool splitMember(const QByteArray &utf8, qint64 &rowCount, std::vector<Statement> &statements, bool inPlace)
{
    statements.clear();
    rowCount = 0;
    qsizetype end = utf8.indexOf('\0');
    if (end < 0)
        end = utf8.size();
    const char *d = utf8.constData();
    qsizetype pos = 0;
    int lineNo = 0;
    bool first = true;
    bool ok = false;
    static const QByteArray kInsert("insert into ");
    while (pos < end) {
        qsizetype e = pos;
        while (e < end && d[e] != '\r' && d[e] != '\n')
            ++e;
        // With inPlace the array only refers to the buffer and is not ended by a NUL, so its size
        // must be used. Appending a continuation line later gives that statement its own copy.
        const QByteArray line = inPlace ? QByteArray::fromRawData(d + pos, e - pos) : QByteArray(d + pos, e - pos);
        ++lineNo;
        // CR LF counts as one line end; taken as two it would add an empty line and shift the line
        // numbers. On the last line pos may pass end, which ends the loop.
        if (e < end && d[e] == '\r' && e + 1 < end && d[e + 1] == '\n')
            pos = e + 2;
        else
            pos = e + 1;
        if (first) {
            first = false;
            rowCount = line.trimmed().toLongLong(&ok);
            if (!ok)
                return false;
            // Any text after a count of 0 or less is ignored, and this still counts as success.
            if (rowCount <= 0)
                return true;
            // The count comes from the file, so the remaining size limits the reservation: with
            // 1600 bytes left, a count of a billion reserves 101 entries.
            statements.reserve(size_t(std::min<qint64>(rowCount, (end - pos) / 16 + 1)));
            continue;
        }
        // The match is exact: lower case, from the first column. A first line that does not match
        // still becomes a statement, so that RowParser reports it instead of it being lost.
        if (line.startsWith(kInsert) || statements.empty())
            statements.push_back({line, lineNo});
        else
            statements.back().text += "\r\n" + line;
    }
    // An empty text has no count line and gives false.
    return !first;
}

namespace {

// A position in bytes it does not own. Each read is preceded by a test against end, since the
// bytes need not end in a NUL.
struct Cursor {
    const char *p;
    const char *end;
    bool atEnd() const { return p >= end; }
    void skipBlanks()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
    }
    // w must be given in lower case; the text may be in either case. On a mismatch only blanks
    // have been passed, so another form can be tried at the same place. "nullable" does not match
    // "null".
    bool word(const char *w)
    {
        skipBlanks();
        const char *q = p;
        for (; *w; ++w, ++q)
            if (q >= end || QChar::toLower(static_cast<char16_t>(static_cast<unsigned char>(*q))) != *w)
                return false;
        // A word ends where no identifier character follows.
        if (q < end && (isalnum(static_cast<unsigned char>(*q)) || *q == '_'))
            return false;
        p = q;
        return true;
    }
    bool take(char c)
    {
        skipBlanks();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    // A plain identifier, optionally in backticks.
    bool identifier(QString &out)
    {
        skipBlanks();
        // On failure p may already have moved, for instance when the closing backtick is missing.
        // The caller gives up the statement then.
        const bool tick = p < end && *p == '`';
        if (tick)
            ++p;
        const char *s = p;
        while (p < end && (isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '$'))
            ++p;
        if (p == s)
            return false;
        out = QString::fromLatin1(s, p - s);
        if (tick) {
            if (p >= end || *p != '`')
                return false;
            ++p;
        }
        return true;
    }
};

// A literal handed to out as NULL, a number, a text as the writer escapes it, or a text read from another form.
template <class Out> bool literal(Cursor &c, Out &out)
{
    c.skipBlanks();
    if (c.atEnd())
        return false;
    // The first loop only looks ahead with q and leaves c.p behind the opening quote. If it meets
    // anything the writer would not produce, the second loop reads the text again from its start
    // and decodes it.
    if (*c.p == '\'') {
        ++c.p;
        // A text as the writer escapes it (appendEscaped) is taken as it stands: only its escapes, none of the
        // characters they stand for.
        for (const char *q = c.p; q < c.end; ++q) {
            const char ch = *q;
            if (ch == '\'') {
                if (q + 1 < c.end && q[1] == '\'')
                    break; // a doubled quote: read below
                out.escapedText(c.p, q - c.p);
                c.p = q + 1;
                return true;
            }
            if (ch == '\\') {
                if (q + 1 >= c.end)
                    break;
                const char e = q[1];
                // \t, \b, \% and \_ are left to the second loop, because escapedText of ValuesOut
                // does not know them.
                if (e != '0' && e != 'n' && e != 'r' && e != 'Z' && e != '\\' && e != '\'' && e != '"')
                    break;
                ++q;
                continue;
            }
            if (ch == '\0' || ch == '\n' || ch == '\r' || ch == '"' || ch == '\x1a')
                break;
        }
        QByteArray raw;
        for (;;) {
            if (c.atEnd())
                return false;
            const char ch = *c.p++;
            if (ch == '\'') {
                // Two quotes in a row stand for one: 'it''s' gives it's.
                if (!c.atEnd() && *c.p == '\'') {
                    raw.append('\'');
                    ++c.p;
                    continue;
                }
                break;
            }
            if (ch != '\\') {
                raw.append(ch);
                continue;
            }
            if (c.atEnd())
                return false;
            const char e = *c.p++;
            switch (e) {
            case '0': raw.append('\0'); break;
            case 'n': raw.append('\n'); break;
            case 'r': raw.append('\r'); break;
            case 't': raw.append('\t'); break;
            case 'b': raw.append('\b'); break;
            case 'Z': raw.append('\x1a'); break;
            case '\\': case '\'': case '"': raw.append(e); break;
            // The backslash stays, as MySQL keeps it outside patterns: \% gives two bytes.
            case '%': case '_': raw.append('\\').append(e); break;
            default: return false;
            }
        }
        out.rawText(raw);
        return true;
    }
    if (c.word("null")) {
        out.null();
        return true;
    }
    // -?digits[.digits][e[+-]digits]
    const char *s = c.p;
    const char *q = c.p;
    if (q < c.end && (*q == '-' || *q == '+'))
        ++q;
    const char *digits = q;
    while (q < c.end && isdigit(static_cast<unsigned char>(*q)))
        ++q;
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    bool any = q > digits;
    if (q < c.end && *q == '.') {
        ++q;
        const char *frac = q;
        while (q < c.end && isdigit(static_cast<unsigned char>(*q)))
            ++q;
        any = any || q > frac;
    }
    if (!any)
        return false;
    if (q < c.end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < c.end && (*q == '-' || *q == '+'))
            ++q;
        const char *ex = q;
        while (q < c.end && isdigit(static_cast<unsigned char>(*q)))
            ++q;
        if (q == ex)
            return false;
    }
    // The number must end here, so "12abc" and "1.2.3" are refused instead of being read in part.
    if (q < c.end && (isalnum(static_cast<unsigned char>(*q)) || *q == '_' || *q == '.'))
        return false;
    out.number(s, q - s);
    c.p = q;
    return true;
}

// The values re-emitted in canonical form: "(v1,v2,...)", texts escaped again.
struct TupleOut {
    // Appends to the caller's array. rollback empties it completely, so it must hold nothing but
    // this row.
    QByteArray &out;
    void begin() { out.append('('); }
    void next() { out.append(','); }
    void end() { out.append(')'); }
    void null() { out.append("NULL"); }
    void number(const char *s, qsizetype n) { out.append(s, n); }
    void escapedText(const char *s, qsizetype n)
    {
        out.append('\'');
        out.append(s, n);
        out.append('\'');
    }
    void rawText(const QByteArray &raw)
    {
        out.append('\'');
        appendEscaped(out, raw.constData(), raw.size());
        out.append('\'');
    }
    void rollback() { out.clear(); }
};

// The values as the bytes they stand for, appended to a batch.
struct ValuesOut {
    // v must stay the first member: the two marks after it are initialised from it and record
    // where this row begins.
    RowValues &v;
    qsizetype bytesBefore = v.bytes.size();
    size_t cellsBefore = v.cells.size();
    void begin() {}
    void next() {}
    // Called only after all checks have passed, so rollback need not touch rows.
    void end() { ++v.rows; }
    using Cell = RowValues::Cell;
    void null() { v.cells.push_back({v.bytes.size(), 0, true}); }
    void number(const char *s, qsizetype n)
    {
        Cell c{v.bytes.size(), n, false};
        v.bytes.append(s, n);
        // Digits with an optional sign, as the server reads them for a whole number.
        const char *p = s, *end = s + n;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        quint64 magnitude = 0;
        // Up to 18 digits after the sign cannot overflow 64 bits. "-42" gives the value -42; "1.5"
        // or a number of 19 digits is kept as text only.
        bool whole = p < end && end - p <= 18;
        for (; whole && p < end; ++p) {
            if (*p < '0' || *p > '9')
                whole = false;
            else
                magnitude = magnitude * 10 + quint64(*p - '0');
        }
        if (whole) {
            c.whole = true;
            c.value = negative ? -qint64(magnitude) : qint64(magnitude);
        }
        v.cells.push_back(c);
    }
    // Only the writer's escapes occur here.
    void escapedText(const char *s, qsizetype n)
    {
        // The cell's length is known only after unescaping, so the start is noted first: a\nb
        // takes four bytes in the statement and three here.
        const qsizetype at = v.bytes.size();
        const char *run = s;
        const char *end = s + n;
        for (const char *p = s; p < end; ++p) {
            if (*p != '\\')
                continue;
            v.bytes.append(run, p - run);
            // The byte after a backslash is there, since literal has checked each escape before
            // calling this.
            ++p;
            switch (*p) {
            case '0': v.bytes.append('\0'); break;
            case 'n': v.bytes.append('\n'); break;
            case 'r': v.bytes.append('\r'); break;
            case 'Z': v.bytes.append('\x1a'); break;
            default: v.bytes.append(*p); break;
            }
            run = p + 1;
        }
        v.bytes.append(run, end - run);
        v.cells.push_back({at, v.bytes.size() - at, false});
    }
    void rawText(const QByteArray &raw)
    {
        v.cells.push_back({v.bytes.size(), raw.size(), false});
        v.bytes.append(raw);
    }
    void rollback()
    {
        v.bytes.truncate(bytesBefore);
        v.cells.resize(cellsBefore);
    }
};

} // namespace

// The table name and the known columns must be in lower case, because names from a statement are
// lowered before they are compared.
RowParser::RowParser(const QString &table, const QSet<QString> &knownColumns) : m_table(table), m_known(knownColumns) {}

template <class Out> RowError RowParser::parseInto(const QByteArray &statement, Out &out)
{
    m_changed = false;
    Cursor c{statement.constData(), statement.constData() + statement.size()};
    if (!c.word("insert") || !c.word("into"))
        return RowError::NotInsert;
    QString name;
    if (!c.identifier(name) || name.toLower() != m_table)
        return RowError::WrongTable;
    if (!c.take('('))
        return RowError::NotInsert;
    // The column list of one member is mostly the same from row to row: the same text is read once. No
    // identifier holds a ")", so the list's text ends at the first one.
    const char *listEnd = static_cast<const char *>(memchr(c.p, ')', size_t(c.end - c.p)));
    const QByteArrayView listText(c.p, listEnd ? listEnd - c.p : c.end - c.p);
    if (!m_hasList || listText != QByteArrayView(m_listText)) {
        // Cleared before reading, so a list that fails halfway is not taken as already read by the
        // next statement.
        m_hasList = false;
        QStringList columns;
        QSet<QString> seen;
        do {
            QString col;
            if (!c.identifier(col))
                return RowError::NotInsert;
            const QString lower = col.toLower();
            // A column named twice is reported as UnknownColumn too.
            if (!m_known.contains(lower) || seen.contains(lower))
                return RowError::UnknownColumn;
            seen.insert(lower);
            columns << lower;
        } while (c.take(','));
        if (c.p != listText.end()) {
            // Blanks before the ")" are read by take below; anything else is not a column list.
            Cursor rest{c.p, listText.end()};
            rest.skipBlanks();
            if (!rest.atEnd())
                return RowError::NotInsert;
        }
        // The names are compared, not the text: "(a, b)" after "(a,b)" is read again but is no
        // change.
        m_changed = columns != m_columns;
        m_columns = columns;
        m_listText = listText.toByteArray();
        m_hasList = true;
    } else {
        c.p = listText.end();
    }
    if (!c.take(')') || !c.word("values") || !c.take('('))
        return RowError::NotInsert;
    out.begin();
    int n = 0;
    do {
        if (n)
            out.next();
        if (!literal(c, out))
            return RowError::BadValue;
        ++n;
    } while (c.take(','));
    if (!c.take(')'))
        return RowError::BadValue;
    // Only blanks may follow the closing parenthesis. A semicolon or a second tuple gives
    // NotInsert, so a statement is one row.
    c.skipBlanks();
    if (!c.atEnd())
        return RowError::NotInsert;
    // Checked after all literals have reached the sink, so a wrong count also relies on the
    // rollback in parse.
    if (n != m_columns.size())
        return RowError::ColumnCount;
    out.end();
    return RowError::None;
}

RowError RowParser::parse(const QByteArray &statement, QByteArray &tuple)
{
    tuple.clear();
    TupleOut out{tuple};
    const RowError e = parseInto(statement, out);
    if (e != RowError::None)
        out.rollback();
    return e;
}

// Rows add up in values over many calls, and a fault removes only the row being read. The caller
// empties values between batches.
RowError RowParser::parse(const QByteArray &statement, RowValues &values)
{
    ValuesOut out{values};
    const RowError e = parseInto(statement, out);
    if (e != RowError::None)
        out.rollback();
    return e;
}



// The parser lives for this one call, so the column list is read each time; for many rows a
// RowParser kept by the caller saves that. On a fault columns and tuple are both empty.
RowError parseRow(const QByteArray &statement, const QString &table, const QSet<QString> &knownColumns,
                  QStringList &columns, QByteArray &tuple)
{
    RowParser parser(table, knownColumns);
    const RowError e = parser.parse(statement, tuple);
    columns = e == RowError::None ? parser.columns() : QStringList();
    if (e != RowError::None)
        tuple.clear();
    return e;
}

} // namespace DbArchive
