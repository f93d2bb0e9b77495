/*
 * Turns a typed search expression into an SQL condition and reads the ids of the objects whose
 * side-table rows meet it. makeWhere scans the expression once with a small state machine and
 * writes one LIKE per term through termLiteral, while searchCost measures the patterns of a
 * finished condition. For the notes table, noteCondition rewrites the costly LIKEs to work on
 * bounded pieces of the text, and idListStatement wraps the outcome in a select. readIdList runs
 * that select under the statement limit, checks whether a shortened look may have missed
 * something, and has idList pack the ids. Nothing is kept between calls.
 */
#include "TextSearch.h"

#include "DbSession.h"
#include "FilterExpr.h"
#include "QuotedEnd.h"
#include "SqlText.h"
#include "StatementLimit.h"

#include <algorithm>

namespace TextSearch {

namespace {

// What the scan in makeWhere passed last; it decides whether the next operator or term is allowed.
enum class State { Start, AfterTerm, AfterClose, AfterNot, AfterAnd, AfterOr };

bool isOperator(QChar c)
{
    return c == QLatin1Char('&') || c == QLatin1Char('|') || c == QLatin1Char('~') || c == QLatin1Char('(') ||
           c == QLatin1Char(')');
}

// A term, "(" or "~" may begin here. AfterNot is left out, so "~(" and "~~" are faults: a negation
// applies to a single term, whose "like" becomes "not like".
bool opensOperand(State s) { return s == State::Start || s == State::AfterAnd || s == State::AfterOr; }
bool closesOperand(State s) { return s == State::AfterTerm || s == State::AfterClose; }

} // namespace

QString termLiteral(QString term, bool maskStart, bool maskEnd)
{
    // A "%" already typed is not doubled: with both masks "%ab" becomes "%ab%".
    if (maskStart && !term.startsWith(QLatin1Char('%')))
        term.prepend(QLatin1Char('%'));
    if (maskEnd && !term.endsWith(QLatin1Char('%')))
        term.append(QLatin1Char('%'));
    // LIKE reads a backslash as its escape character; doubled, it stands for itself.
    term.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return SqlText::quoted(term);
}

TCost searchCost(const QString &condition, int columns)
{
    TCost out;
    out.cap = FilterExpr::kSearchCap;
    const qsizetype n = condition.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = condition.at(i);
        if (c != u'\'' && c != u'"')
            continue;
        // A literal that is not closed is taken to end at the last character, which keeps j a
        // valid index.
        const qsizetype j = std::min(SqlText::quotedEnd(condition, i), n - 1);
        // Counted in 64 bits: the raw length between the quotes, escapes included, times the
        // columns (at least one). '%ab%' over 3 columns adds 4 * 3 = 12. The clamp at 1 << 30 then
        // keeps the sum within an int.
        const qint64 sought = qint64(out.sought) + qint64(j - i - 1) * std::max(columns, 1);
        out.sought = int(std::min<qint64>(sought, 1 << 30));
        if (sought > out.cap && out.word.isEmpty()) {
            QString value;
            for (qsizetype k = i + 1; k < j; ++k) {
                if (condition.at(k) == u'\\' && k + 1 < j)
                    ++k;
                value += condition.at(k);
            }
            out.word = value;
            return out;
        }
        i = j;
    }
    return out;
}

TWhere makeWhere(const QString &expression, const QString &column, bool maskStart, bool maskEnd)
{
    TWhere out;
    if (expression.trimmed().isEmpty())
        return out;

    // The wrapping gives the scan a first "(" and a last ")". A trailing operator so shows up as a
    // misplaced ")", and the finished condition can stand beside an "and" as one operand.
    const QString text = QLatin1Char('(') + expression + QLatin1Char(')');
    QString result;
    State state = State::Start;
    int opens = 0, closes = 0;
    bool termWritten = false;
    bool flag[8] = {}; // lines 188..194 at 1..7
    auto raise = [&flag](int line) { flag[line - kBracketCount] = true; };

    int pos = 0;
    const int n = text.size();
    while (pos < n) {
        // Holds for the one term after this run of operators, blanks included: "~ a" negates the
        // term " a".
        bool negation = false;
        for (; pos < n && isOperator(text.at(pos)); ++pos) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char('(')) {
                result += QLatin1Char('(');
                // The SQL is written even where a fault is raised; it is cleared at the end, so
                // the scan can go on and collect the other faults.
                if (!opensOperand(state))
                    raise(kOpenMisplaced);
                state = State::Start;
                ++opens;
            } else if (c == QLatin1Char(')')) {
                result += QLatin1Char(')');
                if (!closesOperand(state))
                    raise(kCloseMisplaced);
                // The wrapping's own ")" reached after a misplaced one, here or earlier.
                if (pos == n - 1 && flag[kCloseMisplaced - kBracketCount])
                    raise(kEndsWithOperator);
                state = State::AfterClose;
                ++closes;
            } else if (c == QLatin1Char('&')) {
                result += QLatin1String(" and ");
                if (!closesOperand(state))
                    raise(kAndMisplaced);
                state = State::AfterAnd;
            } else if (c == QLatin1Char('|')) {
                result += QLatin1String(" or ");
                if (!closesOperand(state))
                    raise(kOrMisplaced);
                state = State::AfterOr;
            } else { // '~'
                negation = true;
                if (!opensOperand(state))
                    raise(kNotMisplaced);
                state = State::AfterNot;
            }
        }
        // A term runs to the next operator, inner blanks and quotes included: "red car|bus" holds
        // two terms.
        int end = pos;
        while (end < n && !isOperator(text.at(end)))
            ++end;
        const QString term = text.mid(pos, end - pos);
        // A blank stretch, such as the one between ")" and "&" in "(a) & (b)", writes nothing and
        // leaves the state alone.
        if (!term.trimmed().isEmpty()) {
            result += column + (negation ? QLatin1String(" not like ") : QLatin1String(" like ")) +
                      termLiteral(term, maskStart, maskEnd);
            // Two terms cannot meet, because only an operator ends a term, so a preceding ")" is
            // all there is to check.
            if (state == State::AfterClose)
                raise(kTermAfterClose);
            state = State::AfterTerm;
            termWritten = true;
        }
        pos = end;
    }

    if (opens != closes) {
        out.faults << kBracketCount;
        result.clear();
    }
    if (!termWritten)
        result.clear();
    // Faults are listed by ascending line, not in the order met, and once each however often they
    // occurred.
    for (int line = kCloseMisplaced; line <= kEndsWithOperator; ++line)
        if (flag[line - kBracketCount]) {
            out.faults << line;
            result.clear();
        }
    out.condition = result;
    return out;
}

namespace {

bool blank(QChar c) { return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D); }
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The word at i (case ignored), standing alone: no word character right before or after it.
bool wordAt(const QString &t, qsizetype i, QLatin1String word)
{
    if (i > 0 && wordChar(t.at(i - 1)))
        return false;
    // Near the end the piece is shorter than the word and the comparison fails, so i may equal the
    // length of t.
    if (QStringView(t).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return i + word.size() >= t.size() || !wordChar(t.at(i + word.size()));
}

qsizetype skipBlanks(const QString &t, qsizetype i)
{
    while (i < t.size() && blank(t.at(i)))
        ++i;
    return i;
}

// A LIKE pattern as the server reads it: the literal's escapes undone (the server keeps "\%" and "\_" as
// they are), then each item a wildcard "%" or one character sought.
struct TPattern {
    int chars = 0;         // the items that are not "%"
    bool leading = false;  // it begins with "%"
    bool trailing = false; // it ends with "%"
    bool inner = false;    // a "%" between two characters sought
};
// The first pass undoes the literal's escapes and doubled quotes, the second counts the items.
// '%a%b%' gives chars 2 with leading, inner and trailing set; '%%' gives chars 0 and trailing
// false, since no character came before.
TPattern patternOf(QStringView literal)
{
    QString text; // the literal's value
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        const QChar c = literal.at(i);
        if (c == u'\\' && i + 2 < literal.size()) {
            const QChar next = literal.at(++i);
            if (next == u'%' || next == u'_')
                text += u'\\';
            text += next;
        } else if (c == literal.at(0) && i + 2 < literal.size() && literal.at(i + 1) == c) {
            text += c;
            ++i;
        } else {
            text += c;
        }
    }
    TPattern p;
    bool seenChar = false, percentAfterChar = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'%') {
            if (!seenChar)
                p.leading = true;
            else
                percentAfterChar = true;
            continue;
        }
        // An escaped character counts once: the literal 'a\\\\b' is a\\b after the first pass and
        // three characters here.
        if (text.at(i) == u'\\' && i + 1 < text.size())
            ++i;
        // Only a further character shows that the "%" before it was an inner one; until then it
        // may be the trailing one.
        if (percentAfterChar)
            p.inner = true;
        percentAfterChar = false;
        seenChar = true;
        ++p.chars;
    }
    p.trailing = percentAfterChar;
    return p;
}

// The numbers 0..count-1 as a table of one column sk, made once for the statement (its limit keeps the
// server from merging it into the search, where a join buffer would hide the rows from the time limit).
QString numbers(qint64 count)
{
    QString digits = QStringLiteral("(select 0 sk");
    for (int d = 1; d < 16; ++d)
        digits += QStringLiteral(" union all select ") + QString::number(d);
    digits += u')';
    // Each level is one digit to the base 16, which reaches 16, 256 or 4096 numbers. For a count
    // of 300 the value is d0.sk*256+d1.sk*16+d2.sk. Three levels end at 4096, so a caller must not
    // ask for more.
    const int levels = count <= 16 ? 1 : count <= 256 ? 2 : 3;
    QString value, from;
    for (int l = 0; l < levels; ++l) {
        const QString alias = QStringLiteral("d") + QString::number(l);
        const int weight = 1 << (4 * (levels - 1 - l));
        value += (l ? QStringLiteral("+") : QString()) + alias + QStringLiteral(".sk") +
                 (weight > 1 ? u'*' + QString::number(weight) : QString());
        from += (l ? QStringLiteral(",") : QString()) + digits + u' ' + alias;
    }
    return SqlText::sql(u"(select %1 sk from %2 where %1<%3 limit %3)",
                        {SqlText::raw(value), SqlText::raw(from), count});
}

} // namespace

TNoteCondition noteCondition(const QString &condition)
{
    static const QLatin1String kColumn("tsknotetext");
    TNoteCondition out;
    const QString &t = condition;
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t.at(i);
        if (c == u'\'' || c == u'"') {
            // Quoted text is copied whole, so the column's name inside a search word is not taken
            // for the column.
            const qsizetype j = std::min(SqlText::quotedEnd(t, i), n - 1);
            out.condition += QStringView(t).mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (!wordAt(t, i, kColumn)) {
            out.condition += c;
            ++i;
            continue;
        }
        // tsknotetext [not] like 'pattern', with no escape clause after it.
        qsizetype j = skipBlanks(t, i + kColumn.size());
        bool negated = false;
        if (wordAt(t, j, QLatin1String("not"))) {
            negated = true;
            j = skipBlanks(t, j + 3);
        }
        const bool like = wordAt(t, j, QLatin1String("like"));
        if (like)
            j = skipBlanks(t, j + 4);
        // n stands for "no LIKE with a complete literal here". Then only the column's name is
        // copied, and what follows it passes through the loop as ordinary text.
        qsizetype end = like && j < n && (t.at(j) == u'\'' || t.at(j) == u'"') ? SqlText::quotedEnd(t, j) : n;
        if (end >= n) {
            out.condition += QStringView(t).mid(i, kColumn.size());
            i += kColumn.size();
            continue;
        }
        // A pattern of adjacent literals, or one with an escape character of its own: the first characters.
        const qsizetype after = skipBlanks(t, end + 1);
        const bool escape = wordAt(t, after, QLatin1String("escape"));
        if (escape || (after < n && (t.at(after) == u'\'' || t.at(after) == u'"'))) {
            qint64 sought = 0;
            for (qsizetype k = j; k < n;) {
                if (t.at(k) != u'\'' && t.at(k) != u'"')
                    break;
                const qsizetype e = std::min(SqlText::quotedEnd(t, k), n - 1);
                sought += e - k - 1;
                k = skipBlanks(t, e + 1);
                if (wordAt(t, k, QLatin1String("escape")))
                    k = skipBlanks(t, k + 6);
            }
            // The cost of a slice is shared among the characters of these literals: 'ab' '%c%' has
            // 5, so the cut is 2097120 / 5 = 419424. The literals themselves are copied by the
            // later rounds of the loop.
            const qint64 cut = std::max<qint64>(kSliceCost / std::max<qint64>(sought, 1), 1);
            out.cut = out.cut ? int(std::min<qint64>(out.cut, cut)) : int(cut);
            out.condition += SqlText::sql(u"left(tsknotetext,%1)", {cut});
            i += kColumn.size();
            continue;
        }
        const QStringView literal = QStringView(t).mid(j, end - j + 1);
        const TPattern p = patternOf(literal);
        const QString op = (negated ? QStringLiteral(" not like ") : QStringLiteral(" like ")) + literal.toString();
        // What one comparison costs: the characters searched times those of the pattern, as the fence counts.
        const qint64 sought = std::max<qint64>(literal.size() - 2, 1);
        // Wide enough to hold a whole match: '%abc' is compared with the last 2 * 3 + 4 = 10
        // characters.
        const qint64 overlap = 2 * qint64(p.chars) + 4;
        if (p.chars == 0 || (!p.leading && !p.inner)) {
            // As it stands: anchored at the start, the server compares no more than the pattern holds.
            out.condition += QStringView(t).mid(i, end + 1 - i);
        } else if (p.inner) {
            // A long pattern does not push the cut below 65535: 100 characters would give 20971,
            // which is raised.
            const qint64 cut = std::max<qint64>(65535, kSliceCost / sought);
            out.cut = out.cut ? int(std::min<qint64>(out.cut, cut)) : int(cut);
            out.condition += SqlText::sql(u"left(tsknotetext,%1)", {cut}) + op;
        } else if (!p.trailing) {
            // Anchored at the end: the note's last characters hold every match.
            out.condition += SqlText::sql(u"right(tsknotetext,%1)", {overlap}) + op;
        } else {
            // The plain "%word%" case. The statement below keeps a null note null, or "not exists"
            // would accept it. It bounds the slice numbers by the length in bytes, which is never
            // less than that in characters, so no slice is missed.
            qint64 slice = std::max<qint64>(kSliceCost / sought, overlap);
            // Enough slices for the longest note: '%abc%' has 5 characters, so slice is 419424 and
            // count 16777215 / 419424 + 1 = 41.
            qint64 count = kLongestNote / slice + 1;
            // numbers() yields at most 4096 rows, so past that the slices grow instead: 16777215 /
            // 4095 + 1 = 4098 characters each.
            if (count > 4096) {
                count = 4096;
                slice = kLongestNote / (count - 1) + 1;
            }
            // A note of no more bytes than a slice holds is one slice: compared as it stands.
            out.condition += SqlText::sql(
                u"if(tsknotetext is null,null,if(length(tsknotetext)<=%3,tsknotetext%6,%1exists(select 1 from %2 "
                u"slices where (slices.sk=0 or slices.sk*%3<length(tsknotetext)) and "
                u"substring(tsknotetext,slices.sk*%3+1,%4) like %5)))",
                {SqlText::raw(negated ? QStringLiteral("not ") : QString()), SqlText::raw(numbers(count)), slice,
                 slice + overlap, SqlText::raw(literal.toString()), SqlText::raw(op)});
        }
        i = end + 1;
    }
    return out;
}

QString idListStatement(const QString &table, int group, const QString &condition)
{
    const QString c = table == QLatin1String("task_notes") ? noteCondition(condition).condition : condition;
    // The condition goes in raw behind "and". An "or" at its top level would let in rows of other
    // groups, so it has to come in parentheses, as makeWhere gives it. The grouping yields each id
    // once.
    return SqlText::sql(u"select tskid from %1 where objgr=%2 and %3 group by tskid",
                        {SqlText::raw(table), group, SqlText::raw(c)});
}

QString idList(const QStringList &ids)
{
    if (ids.isEmpty())
        return QString();
    QString list = QStringLiteral("tskid IN (");
    // Each id brings its own comma, and the closing '-' fills the place after the last one.
    for (const QString &id : ids)
        list += SqlText::quoted(id) + QLatin1Char(',');
    return list + QStringLiteral("'-')");
}

QString readIdList(DbSession &db, const QString &table, int group, const QString &condition, bool *stopped, int *cut)
{
    std::vector<QStringList> rows;
    bool ended = false;
    const bool ok = StatementLimit::select(db.DBConnection, db.HostName.isEmpty(),
                                           idListStatement(table, group, condition), &rows, &ended);
    // Set to true but not reset, so one flag can gather the outcome of several calls.
    if (stopped && ended)
        *stopped = true;
    if (!ok)
        return QString();
    // A pattern that looked at the first characters of the notes is told only where a note is longer.
    const int looked = table == QLatin1String("task_notes") ? noteCondition(condition).cut : 0;
    if (cut && looked > 0) {
        std::vector<QStringList> longer;
        bool ended = false;
        // A note has at least as many bytes as characters, so the byte test drops no note that the
        // character test would keep.
        const QString statement = SqlText::sql(u"select 1 from task_notes where objgr=%1 and length(tsknotetext)>%2 "
                                               u"and char_length(tsknotetext)>%2 limit 1",
                                               {group, looked});
        // If this second select fails or is stopped, *cut and *stopped stay as they were and the
        // ids already read are still returned.
        const bool read = StatementLimit::select(db.DBConnection, db.HostName.isEmpty(), statement, &longer, &ended);
        if (read && !longer.empty())
            *cut = looked;
    }
    QStringList ids;
    for (const QStringList &r : rows)
        if (!r.isEmpty())
            ids << r.first();
    return idList(ids);
}

} // namespace TextSearch
