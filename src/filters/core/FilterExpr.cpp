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
            if (c == u'\\' && q != u'`') {
                ++j;
                continue;
            }
            if (c == q) {
                if (j + 1 < n && t.at(j + 1) == q) {
                    ++j;
                    continue;
                }
                break;
            }
        }
        if (j >= n) {
            *closed = false;
            spans << Span{i, n - 1};
            return spans;
        }
        spans << Span{i, j};
        i = j;
    }
    return spans;
}

// Calls f(position) for every character outside the spans.
template <class F> void eachOutside(const QString &t, const QList<Span> &spans, F &&f)
{
    int s = 0;
    for (int i = 0; i < t.size(); ++i) {
        while (s < spans.size() && spans[s].close < i)
            ++s;
        if (s < spans.size() && spans[s].open <= i)
            continue;
        if (!f(i))
            return;
    }
}

// The position where the "(" at 0 closes, or -1.
int closeOfFirst(const QString &t, const QList<Span> &spans)
{
    if (!t.startsWith(u'('))
        return -1;
    int depth = 0, close = -1;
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
    return closed && text.endsWith(u')') && closeOfFirst(text, spans) == text.size() - 1;
}

QString parenthesized(const QString &text)
{
    return enclosedWhole(text) ? text : u'(' + text + u')';
}

QString conditionFault(const QString &condition)
{
    bool closed = false;
    const QList<Span> spans = quotedSpans(condition, &closed);
    if (!closed)
        return QStringLiteral("a quoted value is not closed");
    QString fault;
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
        return fault.isEmpty();
    });
    if (!fault.isEmpty())
        return fault;
    if (!condition.endsWith(u')') || closeOfFirst(condition, spans) != condition.size() - 1)
        return QStringLiteral("its parentheses do not match");
    return QString();
}

QString oneLine(const QString &text)
{
    QString t = text;
    for (QChar &c : t)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return t;
}

QString expandAllText(const QString &text, const std::function<QString(const QString &, const QString &)> &idList)
{
    static const QString kWord = QStringLiteral("alltext");
    QString out;
    int from = 0; // the text before from is done
    while (true) {
        const QString rest = text.mid(from);
        bool closed = false;
        const QList<Span> spans = quotedSpans(rest, &closed);
        // The first alltext outside the quoted values; one inside a value is searched text.
        int at = -1;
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
        if (!value || (!closed && value == &spans.last())) {
            out += rest.left(at + kWord.size());
            from += at + kWord.size();
            continue;
        }
        const QString column = rest.mid(at, value->open - at);
        const QString literal = rest.mid(value->open, value->close - value->open + 1);
        auto term = [&](const QString &c) { return QString(column).replace(kWord, c) + literal; };
        QString expanded = u'(' + term(QStringLiteral("tskname")) + QStringLiteral(" or ") +
                           term(QStringLiteral("tskcomment")) + QStringLiteral(" or ") +
                           term(QStringLiteral("tskresult")) + QStringLiteral(" or ") +
                           term(QStringLiteral("tsknextaction"));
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
        from += value->close + 1;
    }
}

QDate weekSunday(const QDate &today)
{
    // Qt numbers Monday 1 .. Sunday 7; on a Sunday the next one is a week ahead.
    return today.addDays(7 - today.dayOfWeek() % 7);
}

QDate nextMonth(const QDate &today)
{
    return QDate(today.year(), today.month(), 1).addMonths(1);
}

QString quotedDate(const QDate &d)
{
    return u'\'' + DateToSQLText(d) + u'\'';
}

QString replaceTokens(QString text, const TTokenValues &v)
{
    auto q = [](const QString &id) { return u'\'' + id + u'\''; };
    const std::pair<const char *, QString> fixed[] = {
        {"stExecution", q(v.execution)},
        {"stDone", q(v.done)},
        {"stRemitted", q(v.remitted)},
        {"stCancelled", q(v.cancelled)},
        {"stNotBegin", q(v.autoBegin)},
        {"stAutoBegin", q(v.autoBegin)},
        {"stHandBegin", q(v.handBegin)},
        {"stDefStatus0", q(v.autoBegin)},
        {"stDefStatus1", q(v.execution)},
        {"stDefStatus2", q(v.done)},
        {"stDefStatus3", q(v.remitted)},
        {"stDefStatus4", q(v.cancelled)},
        {"stDefStatus5", q(v.handBegin)},
        {"dateCurrent", quotedDate(v.today)},
        {"dateTomorrow", quotedDate(v.today.addDays(1))},
        {"dateWeekSunday", quotedDate(weekSunday(v.today))},
        {"dateNextMonth", quotedDate(nextMonth(v.today))},
        {"CurrentUserTaskFolders",
         v.userTaskFolders.isEmpty() ? QStringLiteral("tsktfpath=''") : u'(' + v.userTaskFolders + u')'},
        {"LastLevelTasks", QStringLiteral("tskhaschildren=0")},
    };
    for (const auto &[token, value] : fixed)
        text.replace(QLatin1String(token), value);
    // "CurrentUserTaskOnly" is no part of "CurrentUserAndSubusersTaskOnly", so the order does not matter.
    static const QString kCurrent = QStringLiteral("CurrentUserTaskOnly");
    static const QString kSubusers = QStringLiteral("CurrentUserAndSubusersTaskOnly");
    if (text.contains(kCurrent))
        text.replace(kCurrent, v.currentUserTasks ? v.currentUserTasks() : QStringLiteral("tskid IN ('-','+')"));
    if (text.contains(kSubusers))
        text.replace(kSubusers, v.subusersTasks ? v.subusersTasks() : QStringLiteral("tskid IN ('-','+')"));
    return text;
}

} // namespace FilterExpr

namespace FilterExpr {

namespace {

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
    for (const char *a : {"tt", "tp", "ts", "tr", "ta", "tft"})
        if (alias == QLatin1String(a))
            return types;
    return none;
}

const QSet<QString> &keywords()
{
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
    static const QSet<QString> s = [] {
        QSet<QString> f;
        for (const char *w : {// dates and times
                              "curdate", "current_date", "curtime", "current_time", "now", "current_timestamp",
                              "date", "time", "year", "month", "day", "dayofmonth", "dayofweek", "dayofyear", "week",
                              "weekday", "quarter", "hour", "minute", "second", "datediff", "timediff", "to_days",
                              "from_days", "last_day", "makedate", "date_format", "time_format", "str_to_date",
                              "yearweek",
                              // texts
                              "concat", "concat_ws", "length", "char_length", "character_length", "lower", "upper",
                              "lcase", "ucase", "left", "right", "substring", "substr", "mid", "trim", "ltrim",
                              // (not repeat, space, lpad, rpad or replace: a text they build may outgrow the
                              // time limit in one evaluation, which the limit cannot stop)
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
            const qsizetype j = SqlText::quotedEnd(t, i);
            if (j >= n)
                return QString(c);
            i = j + 1;
            continue;
        }
        if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i;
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
            const qsizetype after = nextNonBlank(j);
            const bool call = after < n && t.at(after) == u'(';
            const QString lower = whole.toLower();
            if (parts.size() > 2)
                return whole;
            if (parts.size() == 2) {
                if (call || !columnsOf(parts[0].toLower()).contains(parts[1].toLower()))
                    return whole;
            } else if (macros.contains(whole)) {
                if (call)
                    return whole;
            } else if (call) {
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
        static const QString allowed = QStringLiteral("=<>!(),+-*/%&|^~");
        if (!allowed.contains(c))
            return c.isPrint() ? QString(c) : characterName(c);
        ++i;
    }
    return std::nullopt;
}

// What a macro leaves in the text, in its own shape: a value, a column, or a condition of its own.
QString shapeOf(const QString &macro)
{
    static const QHash<QString, QString> shapes = {
        {QStringLiteral("alltext"), QStringLiteral("tskname")},
        {QStringLiteral("CurrentUserTaskFolders"), QStringLiteral("(tsktfpath='')")},
        {QStringLiteral("LastLevelTasks"), QStringLiteral("tskhaschildren=0")},
        {QStringLiteral("CurrentUserTaskOnly"), QStringLiteral("tskid IN ('-','+')")},
        {QStringLiteral("CurrentUserAndSubusersTaskOnly"), QStringLiteral("tskid IN ('-','+')")},
        {QStringLiteral("CurrentFolderOnly"), QStringLiteral("tsktfpath='0'")},
        {QStringLiteral("CurrentFolderWithSubfolders"), QStringLiteral("tsktfpath like '0'")},
    };
    return shapes.value(macro, QStringLiteral("'0'"));
}

// The first macro inside a quoted value or name: the replacement would paste its text between the quotes.
// alltext is searched text there, never replaced.
QString macroInQuotes(const QString &t, const QStringList &macros)
{
    bool closed = false;
    for (const Span &s : quotedSpans(t, &closed)) {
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

TFence fence(const QString &condition, const QStringList &macros)
{
    const QString text = oneLine(condition);
    const QSet<QString> names(macros.begin(), macros.end());
    TFence out;
    if (const auto w = firstRefused(text, names)) {
        out.word = *w;
        return out;
    }
    out.word = macroInQuotes(text, macros);
    if (!out.passed())
        return out;
    // As the replacement leaves it: every macro in its own shape, longest names first.
    QStringList ordered = macros;
    std::sort(ordered.begin(), ordered.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString replaced = text;
    for (const QString &m : ordered)
        replaced.replace(m, shapeOf(m));
    out.word = firstRefused(replaced, {}).value_or(QString());
    return out;
}

} // namespace FilterExpr
