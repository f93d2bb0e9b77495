/*
 * Checks and rewrites the SQL condition text of filters by scanning it, without building a syntax
 * tree. quotedSpans marks the quoted stretches, and the helpers built on it search, match brackets
 * or replace names outside them. replaceTokens and expandAllText put real values in place of macro
 * names. fence decides whether a text is acceptable, in a fixed order: length, permitted words,
 * macros inside quotes, then the words again and the search cost on a trial replacement. The cost
 * step depends on the earlier ones, since it reads tokens without judging them. The tables of
 * names are constant and built on first use.
 */
#include "FilterExpr.h"

#include "DateText.h"
#include "QuotedEnd.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace FilterExpr {

namespace {

// A quoted literal or identifier: the positions of its opening and closing quote.
struct Span {
    // Both ends are inclusive. In a span that is never closed, close is the last character of the
    // text, which need not be a quote.
    int open = 0, close = 0;
};

// The quoted spans of the text in order ('...', "..." and `...`); closed is false when the last one runs
// to the end of the text. A backslash escapes the next character inside '...' and "...", and a doubled
// quote stands for itself, as the server reads them.
QList<Span> quotedSpans(const QString &t, bool *closed)
{
    QList<Span> spans;
    *closed = true;
    const int n = t.size();
    for (int i = 0; i < n; ++i) {
        const QChar q = t.at(i);
        if (q != u'\'' && q != u'"' && q != u'`')
            continue;
        int j = i + 1;
        for (; j < n; ++j) {
            const QChar c = t.at(j);
            // Inside backticks a backslash is an ordinary character. Elsewhere this step and the
            // loop's own increment pass over the pair, so 'a\'b' is one span.
            if (c == u'\\' && q != u'`') {
                ++j;
                continue;
            }
            if (c == q) {
                // 'it''s' is one span from 0 to 6: the quote at 3 is followed by another, and both
                // are passed over.
                if (j + 1 < n && t.at(j + 1) == q) {
                    ++j;
                    continue;
                }
                break;
            }
        }
        // A backslash as the last character carries j one past n, so the test is >= and not
        // equality.
        if (j >= n) {
            *closed = false;
            spans << Span{i, n - 1};
            return spans;
        }
        spans << Span{i, j};
        // The search resumes after the closing quote, so that quote is not taken for the opening
        // of a new span.
        i = j;
    }
    return spans;
}

// Calls f(position) for every character outside the spans.
template <class F> void eachOutside(const QString &t, const QList<Span> &spans, F &&f)
{
    // The spans are in order and do not overlap, so s only moves forward and the text is walked
    // once.
    int s = 0;
    for (int i = 0; i < t.size(); ++i) {
        while (s < spans.size() && spans[s].close < i)
            ++s;
        if (s < spans.size() && spans[s].open <= i)
            continue;
        // A callback that returns false ends the walk, which the searches use to stop at their
        // first hit.
        if (!f(i))
            return;
    }
}

// The position where the "(" at 0 closes, or -1.
int closeOfFirst(const QString &t, const QList<Span> &spans)
{
    // The bracket must be the very first character; a leading space already gives -1.
    if (!t.startsWith(u'('))
        return -1;
    int depth = 0, close = -1;
    // Brackets inside quotes are not counted, so "(a=')')" closes at 6 and not at the quoted
    // bracket. "(a) or (b)" gives 2, the end of its first group.
    eachOutside(t, spans, [&](int i) {
        if (t.at(i) == u'(')
            ++depth;
        else if (t.at(i) == u')' && --depth == 0) {
            close = i;
            return false;
        }
        return true;
    });
    return close;
}


} // namespace

bool enclosedWhole(const QString &text)
{
    bool closed = false;
    const QList<Span> spans = quotedSpans(text, &closed);
    // "(a) or (b)" begins and ends with brackets but its first group closes at 2, so it is not
    // enclosed. For an empty text closeOfFirst gives -1, which equals size() - 1; the endsWith
    // test is what makes that answer false.
    return closed && text.endsWith(u')') && closeOfFirst(text, spans) == text.size() - 1;
}

QString parenthesized(const QString &text)
{
    // A text already enclosed gets no second pair: "a or b" becomes "(a or b)", and that comes
    // back unchanged.
    return enclosedWhole(text) ? text : u'(' + text + u')';
}

// Returns the fault as a phrase, or a null string when none is found.
QString conditionFault(const QString &condition)
{
    bool closed = false;
    const QList<Span> spans = quotedSpans(condition, &closed);
    // Tested first because an unclosed quote swallows the rest of the text into its span, and the
    // searches below would not see what stands there.
    if (!closed)
        return QStringLiteral("a quoted value is not closed");
    QString fault;
    // Two dashes count as a comment only before a blank, a control character or the end of the
    // text, so "5--3" gets through here while "5-- 3" does not.
    eachOutside(condition, spans, [&](int i) {
        const QChar c = condition.at(i);
        const QChar next = i + 1 < condition.size() ? condition.at(i + 1) : QChar();
        if (c == u';')
            fault = QStringLiteral("a statement separator");
        else if (c == u'#' || (c == u'/' && next == u'*'))
            fault = QStringLiteral("a comment");
        else if (c == u'-' && next == u'-' &&
                 (i + 2 >= condition.size() || condition.at(i + 2).isSpace() || condition.at(i + 2).unicode() < 32))
            fault = QStringLiteral("a comment");
        // Stops at the first fault, so that a later one does not overwrite it.
        return fault.isEmpty();
    });
    if (!fault.isEmpty())
        return fault;
    // Balanced brackets are not enough: one pair must span the whole condition. "(a) or (b)" is
    // reported although each of its groups closes.
    if (!condition.endsWith(u')') || closeOfFirst(condition, spans) != condition.size() - 1)
        return QStringLiteral("its parentheses do not match");
    return QString();
}

QString oneLine(const QString &text)
{
    QString t = text;
    // Each break is replaced one for one, so the length and all positions stay the same; a
    // carriage return with a line feed gives two spaces.
    for (QChar &c : t)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return t;
}

// Turns each alltext term into a bracketed "or" over four text columns and up to three conditions
// from idList. With an idList that returns nothing, "alltext like '%x%'" becomes "(tskname like
// '%x%' or tskcomment like '%x%' or tskresult like '%x%' or tsknextaction like '%x%')".
QString expandAllText(const QString &text, const std::function<QString(const QString &, const QString &)> &idList)
{
    static const QString kWord = QStringLiteral("alltext");
    QString out;
    int from = 0; // the text before from is done
    while (true) {
        // The spans are computed afresh for the remaining text. That works because from stands
        // outside quotes on every round: after the word itself or after a closing quote. Positions
        // below count from the start of rest.
        const QString rest = text.mid(from);
        bool closed = false;
        const QList<Span> spans = quotedSpans(rest, &closed);
        // The first alltext outside the quoted values; one inside a value is searched text.
        int at = -1;
        // The word is matched in exact case.
        eachOutside(rest, spans, [&](int i) {
            if (QStringView(rest).mid(i).startsWith(kWord)) {
                at = i;
                return false;
            }
            return true;
        });
        if (at < 0) {
            out += rest;
            return out;
        }
        // The term runs to the end of the first quoted value after the word.
        const Span *value = nullptr;
        for (const Span &s : spans)
            if (s.open > at && rest.at(s.open) == u'\'') {
                value = &s;
                break;
            }
        // With no closed value after the word there is no term to repeat. The word is copied as it
        // is and the search goes on behind it, which also keeps the loop from finding it again.
        if (!value || (!closed && value == &spans.last())) {
            out += rest.left(at + kWord.size());
            from += at + kWord.size();
            continue;
        }
        // Holds the word and everything up to the value, operator included, such as "alltext not
        // like ".
        const QString column = rest.mid(at, value->open - at);
        // A like's escape clause right after its pattern belongs to each term.
        int end = value->close;
        static const QRegularExpression kEscape(QStringLiteral("^\\s+escape\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // Looks at the very next quoted span only. It joins the term if nothing but the word
        // escape and spaces stands between: in "like '50!%' escape '!'" the literal runs to the
        // last quote.
        for (const Span &s : spans)
            if (s.open > value->close) {
                if (rest.at(s.open) == u'\'' && (closed || &s != &spans.last()) &&
                    kEscape.match(rest.mid(value->close + 1, s.open - value->close - 1)).hasMatch())
                    end = s.close;
                break;
            }
        const QString literal = rest.mid(value->open, end - value->open + 1);
        auto term = [&](const QString &c) { return QString(column).replace(kWord, c) + literal; };
        QString expanded = u'(' + term(QStringLiteral("tskname")) + QStringLiteral(" or ") +
                           term(QStringLiteral("tskcomment")) + QStringLiteral(" or ") +
                           term(QStringLiteral("tskresult")) + QStringLiteral(" or ") +
                           term(QStringLiteral("tsknextaction"));
        // idList receives a table name and a condition on that table; an empty answer leaves that
        // part out of the group.
        const QString lists[3] = {
            idList(QStringLiteral("task_attributes"), term(QStringLiteral("attrname")) + QStringLiteral(" and attrdeleted=0")),
            idList(QStringLiteral("task_notes"), term(QStringLiteral("tsknotetext"))),
            idList(QStringLiteral("task_alarms"), term(QStringLiteral("tamsg")) + QStringLiteral(" and tadeleted=0")),
        };
        for (const QString &l : lists)
            if (!l.isEmpty())
                expanded += QStringLiteral(" or ") + l;
        expanded += u')';
        out += rest.left(at) + expanded;
        // Resumes after the term in the source text, so the expansion itself is not searched
        // again.
        from += end + 1;
    }
}

// The result lies 1 to 7 days ahead: a Monday adds 6, a Saturday 1, a Sunday 7.
QDate weekSunday(const QDate &today)
{
    // Qt numbers Monday 1 .. Sunday 7; on a Sunday the next one is a week ahead.
    return today.addDays(7 - today.dayOfWeek() % 7);
}

QDate nextMonth(const QDate &today)
{
    // Counting from the first of the month avoids short months: 31 January gives 1 February, and
    // December runs over into January of the next year.
    return QDate(today.year(), today.month(), 1).addMonths(1);
}

QString quotedDate(const QDate &d)
{
    return u'\'' + DateToSQLText(d) + u'\'';
}

// Replaces names in one pass from left to right. Inserted values are not scanned again, so a value
// that contains another name stays as it is.
QString replaceOutsideQuotes(const QString &text, const std::vector<std::pair<QString, std::function<QString()>>> &values)
{
    bool closed = false;
    const QList<Span> spans = quotedSpans(text, &closed);
    QString out;
    int s = 0;
    for (int i = 0; i < text.size();) {
        while (s < spans.size() && spans[s].close < i)
            ++s;
        if (s < spans.size() && spans[s].open <= i) {
            // A quoted span is copied whole, quotes included, and skipped.
            out += QStringView(text).mid(i, spans[s].close - i + 1);
            i = spans[s].close + 1;
            continue;
        }
        // The longest name at i that ends before the next quoted span.
        const int end = s < spans.size() ? spans[s].open : int(text.size());
        const std::pair<QString, std::function<QString()>> *best = nullptr;
        // If the names were "ab" and "abc", the text "abc" would take "abc". On equal length the
        // earlier entry stays. Names match in exact case.
        for (const auto &v : values)
            if (i + v.first.size() <= end && QStringView(text).mid(i).startsWith(v.first) &&
                (!best || v.first.size() > best->first.size()))
                best = &v;
        if (best) {
            // The value is computed only when its name occurs, once for each occurrence, so an
            // unused callback is never run.
            out += best->second();
            i += int(best->first.size());
        } else {
            out += text.at(i);
            ++i;
        }
    }
    return out;
}

QString replaceTokens(const QString &text, const TTokenValues &v)
{
    // Both helpers build the quoted text at once and keep a copy in the returned function.
    auto q = [](const QString &id) { return [value = u'\'' + id + u'\''] { return value; }; };
    auto d = [](const QDate &day) { return [value = quotedDate(day)] { return value; }; };
    // With no folders given, a plain comparison stands in, because empty brackets would break the
    // statement.
    const QString folders = v.userTaskFolders.isEmpty() ? QStringLiteral("tsktfpath=''") : u'(' + v.userTaskFolders + u')';
    // The last two entries refer to v instead of copying it, which holds because the table does
    // not outlive this call. stNotBegin, stAutoBegin and stDefStatus0 share one value. alltext is
    // absent: it needs the operator and value after it, which expandAllText handles.
    const std::vector<std::pair<QString, std::function<QString()>>> values = {
        {QStringLiteral("stExecution"), q(v.execution)},
        {QStringLiteral("stDone"), q(v.done)},
        {QStringLiteral("stRemitted"), q(v.remitted)},
        {QStringLiteral("stCancelled"), q(v.cancelled)},
        {QStringLiteral("stNotBegin"), q(v.autoBegin)},
        {QStringLiteral("stAutoBegin"), q(v.autoBegin)},
        {QStringLiteral("stHandBegin"), q(v.handBegin)},
        {QStringLiteral("stDefStatus0"), q(v.autoBegin)},
        {QStringLiteral("stDefStatus1"), q(v.execution)},
        {QStringLiteral("stDefStatus2"), q(v.done)},
        {QStringLiteral("stDefStatus3"), q(v.remitted)},
        {QStringLiteral("stDefStatus4"), q(v.cancelled)},
        {QStringLiteral("stDefStatus5"), q(v.handBegin)},
        {QStringLiteral("dateCurrent"), d(v.today)},
        {QStringLiteral("dateTomorrow"), d(v.today.addDays(1))},
        {QStringLiteral("dateWeekSunday"), d(weekSunday(v.today))},
        {QStringLiteral("dateNextMonth"), d(nextMonth(v.today))},
        {QStringLiteral("CurrentUserTaskFolders"), [folders] { return folders; }},
        {QStringLiteral("LastLevelTasks"), [] { return QStringLiteral("tskhaschildren=0"); }},
        {QStringLiteral("CurrentUserTaskOnly"),
         [&v] { return v.currentUserTasks ? v.currentUserTasks() : QStringLiteral("tskid IN ('-','+')"); }},
        {QStringLiteral("CurrentUserAndSubusersTaskOnly"),
         [&v] { return v.subusersTasks ? v.subusersTasks() : QStringLiteral("tskid IN ('-','+')"); }},
    };
    return replaceOutsideQuotes(text, values);
}

} // namespace FilterExpr

namespace FilterExpr {

namespace {

// Expects the alias in lower case. An empty alias gives the columns of all three tables together,
// an unknown one an empty set, so that no column passes under it. The sets are static, so the
// references stay valid.
const QSet<QString> &columnsOf(const QString &alias)
{
    static const QSet<QString> tasks = [] {
        QSet<QString> s;
        for (const char *c : {"objgr", "tfid", "tskid", "tskpath", "tsktfpath", "tsktypeid", "tskpriorityid",
                              "tskstatusid", "tskname", "tskcomment", "tskresultid", "tskresult", "tsknextactionid",
                              "tsknextaction", "tskpdateb", "tskptimeb", "tskfdateb", "tskftimeb", "tskpdatee",
                              "tskptimee", "tskfdatee", "tskftimee", "tskpduration", "tskfduration", "tskpcost",
                              "tskfcost", "tskprotected", "tskhaschildren", "tskexpanded", "tsklastmodifyed",
                              "tskdeleted", "tsklevel", "tskrootpath", "tsklmuid", "tskpdurunitsid", "tskfdurunitsid",
                              "tskpdurunitsmul", "tskfdurunitsmul"})
            s.insert(QLatin1String(c));
        return s;
    }();
    static const QSet<QString> folders = [] {
        QSet<QString> s;
        for (const char *c : {"objgr", "tfid", "tfpath", "tftypeid", "tfname", "tfcomment", "tffilter", "tfprotected",
                              "tfexpanded", "tflastmodifyed", "tfdeleted", "tflevel", "tfworkcalendar", "tfstatusid"})
            s.insert(QLatin1String(c));
        return s;
    }();
    static const QSet<QString> types = [] {
        QSet<QString> s;
        for (const char *c : {"objgr", "typegroup", "typeid", "typename", "typeiconc", "typeicono", "typeprotected",
                              "typelastmodifyed", "typedeleted", "typesortorder", "pottypeid", "typeexecpath",
                              "typevaltype", "typevaldefaut", "typevalerrmsg", "typevalrowsrc", "typevalformat",
                              "typevalflags", "typevalrules", "typedblkoef"})
            s.insert(QLatin1String(c));
        return s;
    }();
    // Bare names: the columns of every table of the list's statement.
    static const QSet<QString> bare = tasks + folders + types;
    static const QSet<QString> none;
    if (alias.isEmpty())
        return bare;
    if (alias == QLatin1String("ttsk"))
        return tasks;
    if (alias == QLatin1String("tf"))
        return folders;
    // Six aliases share the columns of one table.
    for (const char *a : {"tt", "tp", "ts", "tr", "ta", "tft"})
        if (alias == QLatin1String(a))
            return types;
    return none;
}

const QSet<QString> &keywords()
{
    // Looked up in lower case. Words such as select and from are missing, so a subquery is refused
    // at its first word.
    static const QSet<QString> s = [] {
        QSet<QString> k;
        for (const char *w : {"and", "or", "not", "xor", "is", "null", "in", "like", "between", "true", "false",
                              "escape", "div", "mod"})
            k.insert(QLatin1String(w));
        return k;
    }();
    return s;
}

const QSet<QString> &functions()
{
    // Consulted only for a word followed by an opening bracket. A bare "now" or "current_date" is
    // therefore refused, being neither a keyword nor a column.
    static const QSet<QString> s = [] {
        QSet<QString> f;
        for (const char *w : {// dates and times
                              "curdate", "current_date", "curtime", "current_time", "now", "current_timestamp",
                              "date", "time", "year", "month", "day", "dayofmonth", "dayofweek", "dayofyear", "week",
                              "weekday", "quarter", "hour", "minute", "second", "datediff", "timediff", "to_days",
                              "from_days", "last_day", "makedate", "date_format", "time_format", "str_to_date",
                              "yearweek",
                              // texts
                              "concat", "length", "char_length", "character_length", "lower", "upper",
                              "lcase", "ucase", "left", "right", "substring", "substr", "mid", "trim", "ltrim",
                              // (not concat_ws, repeat, space, lpad, rpad or replace, and concat of one argument
                              // only: a text they build may outgrow the time limit in one evaluation, which the
                              // limit cannot stop)
                              "rtrim", "locate", "instr", "reverse", "strcmp", "ifnull", "coalesce", "nullif", "if",
                              "isnull",
                              // numbers
                              "abs", "ceil", "ceiling", "floor", "round", "truncate", "sign", "greatest", "least",
                              "pow", "power", "sqrt"})
            f.insert(QLatin1String(w));
        return f;
    }();
    return s;
}

bool wordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
// The blanks of the server's lexer: the ASCII space, tab, line feed, vertical tab, form feed and carriage return.
bool blank(QChar c) { return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D); }
// A character no statement text holds (a control character other than the blanks): named by its number.
bool control(QChar c) { return (c.unicode() < 0x20 && !blank(c)) || c.unicode() == 0x7F; }
QString characterName(QChar c)
{
    // Pads to at least four hexadecimal digits: code 7 gives U+0007. It lets a message name a
    // character that would not show.
    return QStringLiteral("U+") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// The first refused word of the text (never empty: an empty quoted name is "``"), or nothing.
std::optional<QString> firstRefused(const QString &t, const QSet<QString> &macros)
{
    const qsizetype n = t.size();
    auto nextNonBlank = [&](qsizetype i) {
        while (i < n && blank(t.at(i)))
            ++i;
        return i;
    };
    auto word = [](const QString &w) { return w.isEmpty() ? QStringLiteral("``") : w; };
    // Control characters are refused anywhere, in quoted values too.
    for (QChar c : t)
        if (control(c))
            return characterName(c);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t.at(i);
        const QChar next = i + 1 < n ? t.at(i + 1) : QChar();
        if (blank(c)) {
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            // A result at or past the end means the value is never closed, and the opening quote
            // is then the refused word.
            const qsizetype j = SqlText::quotedEnd(t, i);
            if (j >= n)
                return QString(c);
            i = j + 1;
            continue;
        }
        if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i;
            // The whole run is collected first and judged afterwards, so "12abc" and "1.5.2" are
            // refused in one piece. A sign belongs to the number only right after an e, as in
            // "1e+5"; j - 1 stays inside the run because its first character is a digit or a dot.
            while (j < n && (wordChar(t.at(j)) || t.at(j) == u'.' ||
                             ((t.at(j) == u'+' || t.at(j) == u'-') && (t.at(j - 1) == u'e' || t.at(j - 1) == u'E'))))
                ++j;
            const QString number = t.mid(i, j - i);
            static const QRegularExpression re(QStringLiteral(
                "^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$|^0x[0-9A-Fa-f]+$"));
            if (!re.match(number).hasMatch())
                return number;
            i = j;
            continue;
        }
        if (wordStart(c) || c == u'`') {
            // A word, perhaps after a qualifier: alias.column.
            QStringList parts;
            qsizetype j = i;
            while (true) {
                if (j < n && t.at(j) == u'`') {
                    // Unlike in quotedSpans, the next backtick closes the name, so a doubled one
                    // ends it too.
                    const qsizetype close = t.indexOf(u'`', j + 1);
                    if (close < 0)
                        return QStringLiteral("`");
                    parts << t.mid(j + 1, close - j - 1);
                    j = close + 1;
                } else if (j < n && wordStart(t.at(j))) {
                    const qsizetype b = j;
                    while (j < n && wordChar(t.at(j)))
                        ++j;
                    parts << t.mid(b, j - b);
                } else {
                    // Reached only after a dot with no name behind it; "tt.*" is returned with the
                    // character that stopped it.
                    return word(t.mid(i, j - i + 1).trimmed());
                }
                // An empty name is no column the fence knows: the server would read it as a name of its own.
                if (parts.last().isEmpty())
                    return QStringLiteral("``");
                if (j < n && t.at(j) == u'.')
                    ++j;
                else
                    break;
            }
            const QString whole = parts.join(u'.'); // without the backticks
            // Blanks between a name and its bracket are skipped, so "now ()" counts as a call just
            // like "now()".
            const qsizetype after = nextNonBlank(j);
            const bool call = after < n && t.at(after) == u'(';
            const QString lower = whole.toLower();
            // At most one qualifier is accepted, so a name of the form a.b.c is refused.
            if (parts.size() > 2)
                return whole;
            // A qualified name must be a column of that alias and cannot be called: "ttsk.tskname"
            // passes, "tf.tskname" does not, since the folders have no such column.
            if (parts.size() == 2) {
                if (call || !columnsOf(parts[0].toLower()).contains(parts[1].toLower()))
                    return whole;
            } else if (macros.contains(whole)) {
                // Macros are matched in exact case, unlike columns and keywords, and none of them
                // takes arguments.
                if (call)
                    return whole;
            } else if (call) {
                // Keywords are accepted before a bracket too, because "in (" and "and (" look like
                // calls here.
                if (!functions().contains(lower) && !keywords().contains(lower))
                    return whole;
            } else if (!keywords().contains(lower) && !columnsOf(QString()).contains(lower)) {
                return whole;
            }
            i = j;
            continue;
        }
        // Operators and punctuation.
        if (c == u'#' || (c == u'/' && next == u'*') || (c == u'-' && next == u'-'))
            return QString(c) + (c == u'#' ? QString() : QString(next));
        // Comment openers are tested before this list because their characters are permitted
        // singly. Two dashes are refused here even without a blank after them, so "5--3" fails,
        // although conditionFault lets it through.
        static const QString allowed = QStringLiteral("=<>!(),+-*/%&|^~");
        if (!allowed.contains(c))
            return c.isPrint() ? QString(c) : characterName(c);
        ++i;
    }
    return std::nullopt;
}

// The cost of one row: the lengths of the literals and of the searches. t has passed firstRefused and holds
// no macros.
struct Token {
    // Keywords, functions and columns are all Word; costRefusal tells them apart by their text.
    enum Kind { Literal, Word, Number, Punct } kind;
    qsizetype begin, end; // [begin, end) in t; a literal's run of adjacent quoted values as one; a name in
                          // backticks without them
    QChar punct;          // the punctuation character
};

// Blanks yield no token, so neighbours in the list are neighbours in meaning. Number and word
// boundaries follow firstRefused and must change together with it, or the cost would be counted on
// other tokens than those checked.
QList<Token> tokensOf(const QString &t)
{
    QList<Token> out;
    out.reserve(t.size() / 4);
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t.at(i);
        if (blank(c)) {
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            // Limited to the last character, so that a token never ends past the text.
            const qsizetype j = std::min(SqlText::quotedEnd(t, i), n - 1);
            // The joined token also covers the quotes and blanks in between: 'a' 'b' spans 7
            // characters. Its measured length can thus exceed the real one but not fall below it.
            if (!out.isEmpty() && out.last().kind == Token::Literal)
                out.last().end = j + 1; // 'a' 'b' is one literal 'ab'
            else
                out << Token{Token::Literal, i, j + 1, QChar()};
            i = j + 1;
            continue;
        }
        if (c == u'`') {
            const qsizetype close = t.indexOf(u'`', i + 1);
            const qsizetype j = close < 0 ? n - 1 : close;
            // Leaving the backticks out lets a quoted column be looked up by the same name as a
            // bare one.
            out << Token{Token::Word, i + 1, j, QChar()};
            i = j + 1;
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && t.at(i + 1).isDigit())) {
            qsizetype j = i;
            while (j < n && (wordChar(t.at(j)) || t.at(j) == u'.' ||
                             ((t.at(j) == u'+' || t.at(j) == u'-') && (t.at(j - 1) == u'e' || t.at(j - 1) == u'E'))))
                ++j;
            out << Token{Token::Number, i, j, QChar()};
            i = j;
            continue;
        }
        if (wordStart(c)) {
            qsizetype j = i;
            while (j < n && wordChar(t.at(j)))
                ++j;
            out << Token{Token::Word, i, j, QChar()};
            i = j;
            continue;
        }
        // Operators are not combined: ">=" gives two tokens.
        out << Token{Token::Punct, i, i + 1, c};
        ++i;
    }
    return out;
}

// The longest text a value of the token may hold: a text column 65,535 characters, the other columns and a
// number 255; any other value (a call, a group) is taken at the longest.
constexpr qint64 kLongText = 65535;
qint64 longestOf(const QString &t, const Token &k)
{
    // Counts the two enclosing quotes as well, an estimate on the high side.
    if (k.kind == Token::Literal)
        return k.end - k.begin;
    if (k.kind == Token::Number)
        return 255;
    if (k.kind == Token::Word) {
        // The columns counted at full text length; every other word is taken as 255.
        static const QSet<QString> texts = {"tskname",         "tskcomment",    "tskresult",     "tsknextaction",
                                            "tfname",          "tfcomment",     "tffilter",      "tfworkcalendar",
                                            "typevaldefaut",   "typevalerrmsg", "typevalrowsrc", "typevalrules"};
        return texts.contains(t.mid(k.begin, k.end - k.begin).toLower()) ? kLongText : 255;
    }
    return kLongText;
}

// Where the argument list of the call whose "(" is at tokens[open] ends: the index of each top-level comma and
// of the closing ")".
QList<qsizetype> argumentEnds(const QList<Token> &k, qsizetype open)
{
    QList<qsizetype> ends;
    int depth = 0;
    for (qsizetype i = open; i < k.size(); ++i) {
        if (k[i].kind != Token::Punct)
            continue;
        if (k[i].punct == u'(')
            ++depth;
        else if (k[i].punct == u')' && --depth == 0) {
            ends << i;
            return ends;
        } else if (k[i].punct == u',' && depth == 1)
            ends << i;
    }
    return ends;
}

// Returns nothing when the text stays within the limits, otherwise the word to name and the limit
// it broke. A limit of 0 means that the form is refused, not a size.
std::optional<TFence> costRefusal(const QString &t)
{
    const QList<Token> k = tokensOf(t);
    auto refuse = [](const QString &word, int cap) { return std::optional<TFence>(TFence{word, cap}); };
    // The 2 taken off are the enclosing quotes. Long literals are cut to 12 characters for the
    // message.
    for (const Token &tok : k)
        if (tok.kind == Token::Literal && tok.end - tok.begin - 2 > kLiteralCap)
            return refuse(t.mid(tok.begin, 12) + QStringLiteral("..."), kLiteralCap);
    // What the searches of one row cost: the longest text searched times the length sought, summed.
    const qint64 budget = kLongText * kSearchCap;
    qint64 cost = 0;
    // The literal that is the whole argument between tokens a and b (exclusive), or nullptr.
    auto literalBetween = [&](qsizetype a, qsizetype b) -> const Token * {
        // The two tokens must have exactly one between them, so an expression such as 'a'+1 does
        // not count as a literal.
        return b == a + 2 && k[a + 1].kind == Token::Literal ? &k[a + 1] : nullptr;
    };
    auto is = [&](const Token &tok, QLatin1String word) {
        return tok.kind == Token::Word && QStringView(t).mid(tok.begin, tok.end - tok.begin).compare(word, Qt::CaseInsensitive) == 0;
    };
    auto opens = [&](qsizetype i) { return i < k.size() && k[i].kind == Token::Punct && k[i].punct == u'('; };
    for (qsizetype i = 0; i < k.size(); ++i) {
        if (k[i].kind != Token::Word)
            continue;
        qint64 searched = 0, sought = 0;
        if (is(k[i], QLatin1String("concat")) && opens(i + 1)) {
            // "concat(tskname)" passes; "concat(tskname,'x')" has two arguments and is refused.
            if (argumentEnds(k, i + 1).size() != 1)
                return refuse(t.mid(k[i].begin, k[i].end - k[i].begin), 0);
            continue;
        }
        if (is(k[i], QLatin1String("like"))) {
            // The pattern: one literal, perhaps with its escape character.
            if (i + 1 >= k.size() || k[i + 1].kind != Token::Literal)
                return refuse(t.mid(k[i].begin, k[i].end - k[i].begin), 0);
            // Steps back over "not", so that "tskname not like 'x'" measures tskname. When nothing
            // stands before, the longest text is assumed.
            qsizetype before = i - 1;
            if (before >= 0 && is(k[before], QLatin1String("not")))
                --before;
            searched = before >= 0 ? longestOf(t, k[before]) : kLongText;
            // The token before is the whole operand only when it is not the end of a call or a group.
            if (before >= 0 && k[before].kind == Token::Punct)
                searched = kLongText;
            sought = k[i + 1].end - k[i + 1].begin - 2;
        } else if ((is(k[i], QLatin1String("locate")) || is(k[i], QLatin1String("instr"))) && opens(i + 1)) {
            // The two functions take their arguments in opposite order: locate has the sought text
            // first and may have a third argument, instr has it second and takes exactly two. In
            // both the sought text must be a literal.
            const bool locate = is(k[i], QLatin1String("locate"));
            const QList<qsizetype> ends = argumentEnds(k, i + 1);
            const Token *needle = nullptr;
            if (locate && ends.size() >= 2)
                needle = literalBetween(i + 1, ends[0]);
            else if (!locate && ends.size() == 2)
                needle = literalBetween(ends[0], ends[1]);
            if (!needle)
                return refuse(t.mid(k[i].begin, k[i].end - k[i].begin), 0);
            searched = kLongText;
            sought = needle->end - needle->begin - 2;
        } else {
            continue;
        }
        // An empty sought text counts as one character, so such a search is not free.
        cost += searched * std::max<qint64>(sought, 1);
        // Tested after each search, so the word named is the one that crossed the limit, not
        // necessarily the most expensive.
        if (cost > budget)
            return refuse(t.mid(k[i].begin, k[i].end - k[i].begin), kSearchCap);
    }
    return std::nullopt;
}

// What a macro leaves in the text, in its own shape: a value, a column, or a condition of its own.
QString shapeOf(const QString &macro)
{
    // The shapes matter for the checks that follow: CurrentFolderWithSubfolders brings a like,
    // whose cost is then counted, and alltext becomes a long text column.
    static const QHash<QString, QString> shapes = {
        {QStringLiteral("alltext"), QStringLiteral("tskname")},
        {QStringLiteral("CurrentUserTaskFolders"), QStringLiteral("(tsktfpath='')")},
        {QStringLiteral("LastLevelTasks"), QStringLiteral("tskhaschildren=0")},
        {QStringLiteral("CurrentUserTaskOnly"), QStringLiteral("tskid IN ('-','+')")},
        {QStringLiteral("CurrentUserAndSubusersTaskOnly"), QStringLiteral("tskid IN ('-','+')")},
        {QStringLiteral("CurrentFolderOnly"), QStringLiteral("tsktfpath='0'")},
        {QStringLiteral("CurrentFolderWithSubfolders"), QStringLiteral("tsktfpath like '0'")},
    };
    // Macros not listed, such as the states and dates, stand for one quoted value.
    return shapes.value(macro, QStringLiteral("'0'"));
}

// The first macro inside a quoted value or name: the replacement would paste its text between the quotes.
// alltext is searched text there, never replaced.
QString macroInQuotes(const QString &t, const QStringList &macros)
{
    bool closed = false;
    for (const Span &s : quotedSpans(t, &closed)) {
        // Looks between the quotes only, in all three kinds. A macro name that is just part of a
        // longer quoted word counts too: 'stDone1' is refused for stDone.
        const QStringView inside = QStringView(t).mid(s.open + 1, s.close - s.open - 1);
        for (const QString &m : macros)
            if (m != QLatin1String("alltext") && inside.contains(m))
                return m;
    }
    return QString();
}

} // namespace

const QStringList &listMacros()
{
    // Apart from alltext these are the names replaceTokens knows. A new macro belongs in both:
    // missing here, fence given this list refuses it as an unknown word; missing there, it stays
    // in the statement.
    static const QStringList m{
        QStringLiteral("alltext"),         QStringLiteral("stExecution"),   QStringLiteral("stDone"),
        QStringLiteral("stRemitted"),      QStringLiteral("stCancelled"),   QStringLiteral("stNotBegin"),
        QStringLiteral("stAutoBegin"),     QStringLiteral("stHandBegin"),   QStringLiteral("stDefStatus0"),
        QStringLiteral("stDefStatus1"),    QStringLiteral("stDefStatus2"),  QStringLiteral("stDefStatus3"),
        QStringLiteral("stDefStatus4"),    QStringLiteral("stDefStatus5"),  QStringLiteral("dateCurrent"),
        QStringLiteral("dateTomorrow"),    QStringLiteral("dateWeekSunday"), QStringLiteral("dateNextMonth"),
        QStringLiteral("CurrentUserTaskFolders"), QStringLiteral("LastLevelTasks"),
        QStringLiteral("CurrentUserTaskOnly"),    QStringLiteral("CurrentUserAndSubusersTaskOnly")};
    return m;
}

// The first check that fails supplies the word and, for a size, the limit. An empty word in the
// result means that the text passed.
TFence fence(const QString &condition, const QStringList &macros, TFenceText kind)
{
    const QString text = oneLine(condition);
    const QSet<QString> names(macros.begin(), macros.end());
    TFence out;
    // Only a Written text is held to this limit; the later checks apply to every kind.
    if (kind == TFenceText::Written && text.size() > kConditionCap) {
        out.word = text.left(12) + QStringLiteral("...");
        out.cap = kConditionCap;
        return out;
    }
    // The names are still in the text here, so each macro counts as a permitted word.
    if (const auto w = firstRefused(text, names)) {
        out.word = *w;
        return out;
    }
    out.word = macroInQuotes(text, macros);
    if (!out.passed())
        return out;
    // As the replacement leaves it: alltext expanded as the list expands it, then every other macro in its own
    // shape, longest names first.
    QString replaced = text;
    if (macros.contains(QStringLiteral("alltext")))
        replaced = expandAllText(replaced, [](const QString &, const QString &) { return QStringLiteral("tskid IN ('-')"); });
    QStringList ordered = macros;
    // A plain replace would also hit a short name inside a longer one and leave a remnant, so the
    // longer names go first.
    std::sort(ordered.begin(), ordered.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // An alltext that the expansion left alone, for want of a value or inside quotes, becomes
    // tskname here.
    for (const QString &m : ordered)
        replaced.replace(m, shapeOf(m));
    // No macro is permitted any more, so whatever the replacement left unknown is refused. The
    // cost check relies on this, as it reads macro-free text.
    out.word = firstRefused(replaced, {}).value_or(QString());
    if (!out.passed())
        return out;
    if (const auto c = costRefusal(replaced))
        return *c;
    return out;
}

} // namespace FilterExpr
