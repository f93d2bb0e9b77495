/*
 * Turns the text of a chart definition into series of points read from the database. load is the
 * whole path: parse cuts the fields, the macros are expanded, the chart statements are checked,
 * and then they run under a time limit and addRows makes points of their rows. The connection is
 * set to read only before the first lookup, and no chart statement runs until all of them have
 * passed the checks. A definition that may not run gives a TFault, while a statement that fails
 * leaves its text in the data's error. The formatting and percentage functions work on finished
 * values and need no connection.
 */
#include "ChartDefinition.h"

#include "Dbsqlwork2unit.h"
#include "QuietQuery.h"
#include "QuotedEnd.h"
#include "SqlText.h"
#include "StatementLimit.h"

#include <cmath>

namespace Charts {

namespace {

const QString kTaskType = QStringLiteral("20020811140543850004");
constexpr unsigned kReadOnlyRefusal = 1792; // ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION

// Replaces every macro of the table in one pass: nothing pasted is looked at again.
QString replaceAll(const QString &text, const std::vector<std::pair<QString, QString>> &macros)
{
    QString out;
    out.reserve(text.size());
    // The first entry of the table that matches at a position wins, and the scan goes on behind
    // it. A folder named "%br%" is therefore pasted as that text and makes no line break.
    for (qsizetype i = 0; i < text.size();) {
        bool hit = false;
        for (const auto &[name, value] : macros)
            if (text.mid(i, name.size()) == name) {
                out += value;
                i += name.size();
                hit = true;
                break;
            }
        if (!hit)
            out += text[i++];
    }
    return out;
}

} // namespace

// The first six bars separate fields; the seventh field takes the rest with its bars, because a
// definition of two statements needs a bar of its own there. On a fault, d keeps the fields set so
// far, so it is to be used only after None.
TFault parse(const QString &text, TDefinition &d, QChar decimalSeparator)
{
    QStringList f;
    qsizetype from = 0;
    for (int i = 0; i < 6; ++i) {
        const qsizetype bar = text.indexOf(u'|', from);
        if (bar < 0)
            return TFault::Fields;
        f << text.mid(from, bar - from);
        from = bar + 1;
    }
    f << text.mid(from);
    bool ok = false;
    d.kind = f[0].trimmed().toInt(&ok);
    if (!ok || d.kind < ckPie || d.kind > ckTwoLinesXY)
        return TFault::Kind;
    QString divisor = f[1].trimmed();
    // With a comma as separator both "0,5" and "0.5" are read as 0.5.
    if (decimalSeparator != u'.')
        divisor.replace(decimalSeparator, u'.');
    d.divisor = divisor.toDouble(&ok);
    // addRows divides by this number, so zero, infinity and not-a-number are refused here.
    if (!ok || d.divisor == 0 || !std::isfinite(d.divisor))
        return TFault::Divisor;
    d.seriesTitles = f[2];
    d.title = f[3];
    d.valueFormat = f[4];
    // An unreadable value becomes 0 and is no fault, unlike the kind and the divisor.
    d.reserved = f[5].trimmed().toInt();
    d.statement = f[6];
    return TFault::None;
}

// "Plan,Fact" gives both titles. Without a comma the whole text is the second title and the first
// is empty; further commas stay in the second.
std::pair<QString, QString> seriesTitles(const QString &field)
{
    const qsizetype comma = field.indexOf(u',');
    if (comma < 0)
        return {QString(), field};
    return {field.left(comma), field.mid(comma + 1)};
}

QString expandTitle(const QString &field, const QString &folderName)
{
    return replaceAll(field, {{QStringLiteral("%FolderName%"), folderName}, {QStringLiteral("%br%"), QStringLiteral("\n")}});
}

QString pdbStatement(const QString &tfid)
{
    return SqlText::sql(u"select tskpdateb from task_tasks where objgr=0 and tsktypeid=%1 and tfid=%2 and tskdeleted=0",
                        {kTaskType, tfid});
}

QString appdbStatement()
{
    return QStringLiteral(
        "select min(tskpdateb) from task_tasks tt,task_folders tf where tt.objgr=0 and tf.objgr=0 and "
        "tt.tfid=tf.tfid and tsktypeid='20020811140543850004' AND (tskstatusid='19970525020707191997' OR "
        "tskstatusid='20040608231957330007') AND tftypeid<>'20040608232041750009' and tskdeleted=0 and tskpdateb IS "
        "NOT NULL");
}

// The same select as appdbStatement with one more task status admitted.
QString apepdbStatement()
{
    return QStringLiteral(
        "select min(tskpdateb) from task_tasks tt,task_folders tf where tt.objgr=0 and tf.objgr=0 and "
        "tt.tfid=tf.tfid and tsktypeid='20020811140543850004' AND (tskstatusid='19970525020707191997' OR "
        "tskstatusid='20040608231957330007' OR tskstatusid='20020707232105570001') AND "
        "tftypeid<>'20040608232041750009' and tskdeleted=0 and tskpdateb IS NOT NULL");
}

// A lookup runs only when its macro occurs in the field as written, since value may query the
// database. Values are escaped, as they are pasted into statement text. "%PDB%" does not match
// inside "%APPDB%", because its leading percent sign is part of the name.
QString expandStatement(const QString &field, const QString &tfid, const std::function<QString(const QString &)> &value)
{
    std::vector<std::pair<QString, QString>> macros = {{QStringLiteral("%TFID%"), SqlText::escape(tfid)}};
    const std::pair<const char *, QString> lookups[] = {
        {"%PDB%", pdbStatement(tfid)}, {"%APPDB%", appdbStatement()}, {"%APEPDB%", apepdbStatement()}};
    for (const auto &[name, statement] : lookups)
        if (field.contains(QLatin1String(name)))
            macros.push_back({QLatin1String(name), SqlText::escape(value ? value(statement) : QString())});
    return replaceAll(field, macros);
}

// Cuts at the first bar; without one the whole text is the second statement, the same rule as for
// the series titles.
std::pair<QString, QString> splitStatements(const QString &statement)
{
    const qsizetype bar = statement.indexOf(u'|');
    if (bar < 0)
        return {QString(), statement};
    return {statement.left(bar), statement.mid(bar + 1)};
}

// Reads the longest number at the start of the cell and ignores the rest: "12.5 kg" gives 12.5,
// "1.5e3x" gives 1500, "abc" and an empty cell give 0.
double cellNumber(const QByteArray &cell)
{
    qsizetype i = 0;
    while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t'))
        ++i;
    qsizetype j = i;
    if (j < cell.size() && (cell[j] == '-' || cell[j] == '+'))
        ++j;
    bool digits = false, point = false, exp = false;
    // Stands behind the last digit accepted, so a trailing point or sign is not part of the
    // number.
    qsizetype end = i;
    while (j < cell.size()) {
        const char c = cell[j];
        if (c >= '0' && c <= '9') {
            digits = true;
            end = ++j;
        } else if (c == '.' && !point && !exp) {
            point = true;
            ++j;
        } else if ((c == 'e' || c == 'E') && digits && !exp) {
            qsizetype k = j + 1;
            if (k < cell.size() && (cell[k] == '-' || cell[k] == '+'))
                ++k;
            // An exponent sign without digits ends the number before the "e": "7e+" is 7.
            if (k >= cell.size() || cell[k] < '0' || cell[k] > '9')
                break;
            exp = true;
            j = k;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    const double v = cell.mid(i, end - i).toDouble();
    // A number too large for a double, such as 1e999, counts as 0 so that it cannot spoil sums and
    // scales.
    return std::isfinite(v) ? v : 0;
}

// Rounds to the most decimals the format allows, then drops zeros down to the fixed ones. With
// "#,##0.0#", 1234.5 has two decimals allowed and one fixed: "1234.50" becomes "1234.5" and,
// grouped, "1,234.5".
QString formatValue(double v, const QString &format, QChar decimalSeparator, QChar groupSeparator)
{
    const qsizetype point = format.indexOf(u'.');
    int decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
            ++decimals;
    int fixed = 0; // decimals shown even when 0
    if (point >= 0)
        for (qsizetype i = point + 1; i < format.size() && format[i] == u'0'; ++i)
            ++fixed;
    QString s = QString::number(v, 'f', decimals);
    if (decimals > fixed && s.contains(u'.')) {
        while (s.endsWith(u'0') && s.size() - s.indexOf(u'.') - 1 > fixed)
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    qsizetype dot = s.indexOf(u'.');
    if (dot >= 0)
        s[dot] = decimalSeparator;
    else
        dot = s.size();
    const qsizetype intPart = point >= 0 ? point : format.size();
    if (format.left(intPart).contains(u',')) {
        const qsizetype first = s.startsWith(u'-') ? 1 : 0;
        // Goes from right to left, so the places still to come do not shift. The bound keeps a
        // separator from following the minus sign: "-123" has i = 1 and stays, "-1234" becomes
        // "-1,234".
        for (qsizetype i = dot - 3; i > first; i -= 3)
            s.insert(i, groupSeparator);
    }
    return s;
}

// Expects data.kind and data.seriesCount to be set. The XY kinds read x, y and label; the others
// read one value per series, then the label. The divisor applies to y alone: with 1000, the XY row
// 5, 2500, "May" gives x 5 and y 2.5. second matters for the XY kinds only.
void addRows(TChartData &data, double divisor, const TMySQLResult &rows, bool second)
{
    const bool xy = data.kind == ckLineXY || data.kind == ckTwoLinesXY;
    const int labelColumn = xy ? 2 : data.seriesCount;
    const size_t need = size_t(labelColumn) + 1;
    auto num = [](const std::vector<TMySQLResult::Cell> &row, size_t i) {
        return i < row.size() && !row[i].null ? cellNumber(row[i].value) : 0.0;
    };
    for (const auto &row : rows.rows) {
        // A row with a missing or NULL cell still gives its point, with 0 or an empty label in
        // that place; the count lets the caller tell.
        bool shortRow = row.size() < need;
        for (size_t i = 0; i < need && i < row.size(); ++i)
            shortRow = shortRow || row[i].null;
        if (shortRow)
            ++data.shortRows;
        const QString label = size_t(labelColumn) < row.size() ? QString::fromUtf8(row[size_t(labelColumn)].value) : QString();
        if (xy) {
            data.series[second ? 1 : 0].push_back({num(row, 0), num(row, 1) / divisor, label});
            continue;
        }
        data.series[0].push_back({0, num(row, 0) / divisor, label});
        if (data.seriesCount == 2)
            data.series[1].push_back({0, num(row, 1) / divisor, label});
    }
}

std::vector<double> percentages(const std::vector<TPoint> &points)
{
    double sum = 0;
    for (const TPoint &p : points)
        sum += p.y;
    std::vector<double> out;
    // Shares of the signed sum: 1 and 3 give 25 and 75. A sum of 0 gives 0 for each point instead
    // of a division by zero.
    for (const TPoint &p : points)
        out.push_back(sum != 0 ? p.y * 100 / sum : 0);
    return out;
}

namespace {

// The words and quoted names of a statement outside its quoted values, as the server's lexer cuts them;
// fault: the first separator, comment or open quote.
struct TWords {
    QStringList words; // lower case
    QStringList names; // the names in backticks, lower case
    QString fault;
    bool assigns = false; // a ":=" outside the quoted values
};

// Splits the text in one pass and stops at the first fault, so after a fault the lists hold just
// what stood before it. Quoted values are jumped over, which is why a word inside a string does
// not count.
TWords wordsOf(const QString &t)
{
    TWords out;
    const qsizetype n = t.size();
    auto digit = [&](qsizetype i) { return i < n && t.at(i) >= u'0' && t.at(i) <= u'9'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t.at(i);
        const QChar next = i + 1 < n ? t.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype j = SqlText::quotedEnd(t, i, c != u'`');
            // The closing quote was not found before the end of the text; the open quote character
            // itself is the fault.
            if (j >= n) {
                out.fault = QString(c);
                return out;
            }
            // A doubled backtick inside a quoted name stands for one backtick.
            if (c == u'`')
                out.names << t.mid(i + 1, j - i - 1).replace(QStringLiteral("``"), QStringLiteral("`")).toLower();
            i = j;
            continue;
        }
        if (c == u';' || c == u'#') {
            out.fault = QString(c);
            return out;
        }
        // Noted without stopping, so that notOneSelect can name a forbidden keyword first.
        if (c == u':' && next == u'=')
            out.assigns = true;
        // Two minus signs count as a comment even with no space behind them, so "5--3" is refused
        // as well.
        if ((c == u'/' && next == u'*') || (c == u'-' && next == u'-')) {
            out.fault = QString(c) + next;
            return out;
        }
        // A point is no part of a word, so "mysql.user" gives the two words "mysql" and "user" and
        // the schema name can be compared by itself.
        if (c.isLetter() || c == u'_' || c == u'$') {
            qsizetype j = i;
            while (j < n && (t.at(j).isLetterOrNumber() || t.at(j) == u'_' || t.at(j) == u'$'))
                ++j;
            out.words << t.mid(i, j - i).toLower();
            i = j - 1;
        } else if (digit(i)) {
            // A number ends at its last digit: what follows it at once is the next word.
            qsizetype j = i;
            if (c == u'0' && (next == u'x' || next == u'X')) {
                j += 2;
                while (j < n && QStringLiteral("0123456789abcdefABCDEF").contains(t.at(j)))
                    ++j;
            } else {
                while (digit(j))
                    ++j;
                if (j < n && t.at(j) == u'.')
                    for (++j; digit(j);)
                        ++j;
                // The "e" belongs to the number only if digits follow: "1e5into" gives the word
                // "into", and "2else" gives "else".
                if (j < n && (t.at(j) == u'e' || t.at(j) == u'E')) {
                    qsizetype k = j + 1;
                    if (k < n && (t.at(k) == u'+' || t.at(k) == u'-'))
                        ++k;
                    if (digit(k)) {
                        for (j = k; digit(j);)
                            ++j;
                    }
                }
            }
            i = j - 1;
        }
    }
    return out;
}

} // namespace

// Returns the text that stands in the way, or an empty string when the statement may run. An empty
// statement is answered with "select", the word it lacks. Names in backticks are not compared with
// the forbidden keywords.
QString notOneSelect(const QString &statement)
{
    const TWords w = wordsOf(statement);
    if (!w.fault.isEmpty())
        return w.fault;
    if (w.words.isEmpty() || w.words.first() != QLatin1String("select"))
        return w.words.isEmpty() ? QStringLiteral("select") : w.words.first();
    for (const char *word : {"into", "outfile", "dumpfile"})
        if (w.words.contains(QLatin1String(word)))
            return QLatin1String(word);
    // A variable assigned in one row would carry into the next and into later statements of the connection.
    if (w.assigns)
        return QStringLiteral(":=");
    return QString();
}

// Looks through bare words and backtick names, since a table can be written either way. Whole
// words are compared wherever they stand, so an alias or column of such a name is refused too.
// Call it after notOneSelect has passed: after a fault the word lists are incomplete.
QString refusedTable(const QString &statement)
{
    const TWords w = wordsOf(statement);
    for (const QStringList *list : {&w.words, &w.names})
        for (const QString &word : *list)
            for (const char *table : {"task_users", "task_properties", "task_fupermission", "task_tupermission",
                                      "mysql", "information_schema", "performance_schema", "sys"})
                if (word == QLatin1String(table))
                    return word;
    return QString();
}

// The setting belongs to the session and stays after load returns, so a connection that is also
// used for writing must not be passed in.
bool makeReadOnly(TMySQLDB &db)
{
    if (!db.DBConnected || !db.Handle)
        return false;
    TMySQLResult none;
    QString error;
    bool noResultSet = false;
    return QuietQuery::store(db.Handle, QStringLiteral("SET SESSION TRANSACTION READ ONLY"), none, &error, &noResultSet);
}

// On false the caller gets the error text if asked for, and stopped is true only for the time
// limit. Rows are handed over as read, NULLs included.
bool select(TMySQLDB &db, const QString &statement, TMySQLResult &result, QString *error, bool *stopped)
{
    result.rows.clear();
    if (stopped)
        *stopped = false;
    if (!db.DBConnected || !db.Handle) {
        if (error)
            *error = db.LastError().isEmpty() ? QStringLiteral("no connection") : db.LastError();
        return false;
    }
    bool noResultSet = false;
    bool ok = false;
    {
        // The watch must live until its state and the error number have been read, and no other
        // statement may run on the handle in between. An empty host is the embedded server.
        const StatementLimit::TWatch watch(db.Handle, db.Host.isEmpty());
        ok = QuietQuery::store(db.Handle, StatementLimit::limited(statement), result, error, &noResultSet);
        // A function that gives up when stopped ends without an error: its rows are not the statement's.
        const bool ended = watch.fired() || (!ok && watch.stopped(StatementLimit::lastErrno(db.Handle)));
        // Applies even when the query reported success: the rows are thrown away and the call
        // fails.
        if (ended) {
            ok = false;
            result.rows.clear();
            if (error && error->isEmpty())
                *error = QStringLiteral("stopped at the time limit");
        }
        if (stopped)
            *stopped = ended;
    }
    if (!ok)
        return false;
    // A statement that ran but has no result set is a failure here, as there is nothing to draw.
    if (noResultSet) {
        if (error)
            *error = QStringLiteral("the statement gives no rows");
        return false;
    }
    return true;
}

TFault load(TMySQLDB &db, const QString &text, const QString &tfid, const QString &folderName, QChar decimalSeparator,
            TDefinition &def, TChartData &data)
{
    data = TChartData();
    const TFault fault = parse(text, def, decimalSeparator);
    if (fault != TFault::None)
        return fault;
    // Set before any statement runs, because addRows chooses its columns by kind and series count.
    data.kind = def.kind;
    data.title = expandTitle(def.title, folderName);
    data.seriesCount = def.kind == ckTwoBars || def.kind == ckTwoLinesXY ? 2 : 1;
    if (data.seriesCount == 2) {
        const auto [a, b] = seriesTitles(def.seriesTitles);
        data.seriesTitle[0] = a;
        data.seriesTitle[1] = b;
    }
    // The connection reads only: what a definition file writes is never run as a change.
    if (db.DBConnected && db.Handle && !makeReadOnly(db))
        return TFault::NotReadOnly;
    const QString statement = expandStatement(def.statement, tfid, [&db](const QString &q) {
        return db.DBConnected && db.Handle ? db.QueryString(q) : QString();
    });
    // After the first error the remaining statement is skipped, so data.error keeps the first
    // cause. The error number is read at once, before another statement can replace it.
    auto run = [&](const QString &q, bool second) {
        if (!data.error.isEmpty())
            return;
        TMySQLResult rows;
        QString error;
        if (!select(db, q, rows, &error, &data.stopped)) {
            data.error = error;
            data.writeRefused = StatementLimit::lastErrno(db.Handle) == kReadOnlyRefusal;
            return;
        }
        addRows(data, def.divisor, rows, second);
    };
    const auto [first, second] = splitStatements(statement);
    // Other kinds take the whole field as one statement, even if it contains a bar.
    const QStringList statements = def.kind == ckTwoLinesXY ? QStringList{first, second} : QStringList{statement};
    // A separate loop ahead of the runs: a refused second statement also keeps the first from
    // running.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        // Kind 5 without a "|": the empty first statement does not run.
        if (def.kind == ckTwoLinesXY && i == 0 && statements[i].trimmed().isEmpty())
            continue;
        data.refusedWord = notOneSelect(statements[i]);
        if (!data.refusedWord.isEmpty())
            return TFault::NotOneSelect;
        data.refusedWord = refusedTable(statements[i]);
        if (!data.refusedWord.isEmpty())
            return TFault::RefusedTable;
    }
    if (def.kind == ckTwoLinesXY) {
        // Without a "|" the first statement is empty: only the second series gets points.
        if (!first.trimmed().isEmpty())
            run(first, false);
        run(second, true);
    } else {
        run(statement, false);
    }
    // None says that the definition was fit to run; whether its statements succeeded is in
    // data.error.
    return TFault::None;
}

} // namespace Charts
