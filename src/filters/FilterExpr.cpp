/*
 * Prepares the text of SQL conditions for task filters: tests and adds outer parentheses, finds
 * what a condition may not contain, widens a search over all text to several columns, and puts
 * ids, dates and folder conditions in place of tokens. The parenthesis tests, conditionFault and
 * expandAllText rest on quotedSpans, so that signs inside quoted values do not count;
 * replaceTokens works on the plain text, quoted values included. No state is kept between calls,
 * and lookups go through callbacks that the caller hands in.
 */
#include "FilterExpr.h"

#include <QList>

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
    // In a='it''s' the doubled quote does not end the value, so there is one span, from 2 to 8.
    // Spans come in rising order and never overlap, which eachOutside relies on.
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
            // Between backticks a backslash is an ordinary character. Elsewhere the next character
            // is skipped whatever it is; when the text ends there, j runs past the end and the
            // span counts as unclosed.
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
    // s only moves forward, as positions and spans both rise. The quotes themselves belong to
    // their span, and f stops the walk by returning false.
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
    // For "(a) or (b)" the depth falls back to 0 at position 2, which is the answer; the second
    // pair is not looked at.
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
    // The test for the last ")" also covers the empty text, for which closeOfFirst gives -1 and
    // size() - 1 is -1 too.
    return closed && text.endsWith(u')') && closeOfFirst(text, spans) == text.size() - 1;
}

QString parenthesized(const QString &text)
{
    // "(a) or (b)" begins and ends with parentheses but is not one group, so it becomes "((a) or
    // (b))" and can be joined by "and" without changing its meaning.
    return enclosedWhole(text) ? text : u'(' + text + u')';
}

// An empty result means that no fault was found. The spans must be complete before anything else
// is judged: after an unclosed quote it is not known what lies outside the values.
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
    // The condition has to be one group: "(a) or (b)" is balanced but refused, because its first
    // parenthesis closes before the end.
    if (!condition.endsWith(u')') || closeOfFirst(condition, spans) != condition.size() - 1)
        return QStringLiteral("its parentheses do not match");
    return QString();
}

QString oneLine(const QString &text)
{
    QString t = text;
    // One space for each character keeps the words apart and the length the same; "\r\n" becomes
    // two spaces. Breaks inside quoted values are replaced as well.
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
        // The spans are found anew for each rest. This works because from always lies outside a
        // quoted value: after the word itself or after a closing quote.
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
        // Without a complete value there is nothing to search for. The word stays as it is, and
        // from moves past it so that the loop goes on.
        if (!value || (!closed && value == &spans.last())) {
            out += rest.left(at + kWord.size());
            from += at + kWord.size();
            continue;
        }
        const QString column = rest.mid(at, value->open - at);
        const QString literal = rest.mid(value->open, value->close - value->open + 1);
        // For alltext like '%x%' the column part is "alltext like " and term("tskname") gives
        // tskname like '%x%'. The operator is carried over unchanged to every column.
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
        // An empty list adds nothing, as a bare "or" would break the condition. The parentheses
        // around the whole keep these alternatives together beside a neighbouring "and".
        for (const QString &l : lists)
            if (!l.isEmpty())
                expanded += QStringLiteral(" or ") + l;
        expanded += u')';
        out += rest.left(at) + expanded;
        // Continues behind the value, so neither the expansion nor an "alltext" inside the
        // searched text is expanded again.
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
    // Counting from the first avoids the shortening of long months: 31 January gives 1 February,
    // where adding a month to the date itself would give the end of February.
    return QDate(today.year(), today.month(), 1).addMonths(1);
}

QString quotedDate(const QDate &d)
{
    return u'\'' + d.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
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
    // Tokens are replaced one after the other, and each pass also sees the values put in before
    // it. A new token must therefore not be part of another one or occur in an inserted value.
    for (const auto &[token, value] : fixed)
        text.replace(QLatin1String(token), value);
    // "CurrentUserTaskOnly" is no part of "CurrentUserAndSubusersTaskOnly", so the order does not matter.
    static const QString kCurrent = QStringLiteral("CurrentUserTaskOnly");
    static const QString kSubusers = QStringLiteral("CurrentUserAndSubusersTaskOnly");
    // The callback is called only when its token occurs. Without one, a fixed list of two ids
    // keeps the condition valid SQL.
    if (text.contains(kCurrent))
        text.replace(kCurrent, v.currentUserTasks ? v.currentUserTasks() : QStringLiteral("tskid IN ('-','+')"));
    if (text.contains(kSubusers))
        text.replace(kSubusers, v.subusersTasks ? v.subusersTasks() : QStringLiteral("tskid IN ('-','+')"));
    return text;
}

} // namespace FilterExpr
