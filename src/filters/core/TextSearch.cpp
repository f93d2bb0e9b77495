#include "TextSearch.h"

#include "DbSession.h"
#include "SqlText.h"
#include "StatementLimit.h"

namespace TextSearch {

namespace {

enum class State { Start, AfterTerm, AfterClose, AfterNot, AfterAnd, AfterOr };

bool isOperator(QChar c)
{
    return c == QLatin1Char('&') || c == QLatin1Char('|') || c == QLatin1Char('~') || c == QLatin1Char('(') ||
           c == QLatin1Char(')');
}

bool opensOperand(State s) { return s == State::Start || s == State::AfterAnd || s == State::AfterOr; }
bool closesOperand(State s) { return s == State::AfterTerm || s == State::AfterClose; }

} // namespace

QString termLiteral(QString term, bool maskStart, bool maskEnd)
{
    if (maskStart && !term.startsWith(QLatin1Char('%')))
        term.prepend(QLatin1Char('%'));
    if (maskEnd && !term.endsWith(QLatin1Char('%')))
        term.append(QLatin1Char('%'));
    // LIKE reads a backslash as its escape character; doubled, it stands for itself.
    term.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return SqlText::quoted(term);
}

TWhere makeWhere(const QString &expression, const QString &column, bool maskStart, bool maskEnd)
{
    TWhere out;
    if (expression.trimmed().isEmpty())
        return out;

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
        bool negation = false;
        for (; pos < n && isOperator(text.at(pos)); ++pos) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char('(')) {
                result += QLatin1Char('(');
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
        int end = pos;
        while (end < n && !isOperator(text.at(end)))
            ++end;
        const QString term = text.mid(pos, end - pos);
        if (!term.trimmed().isEmpty()) {
            result += column + (negation ? QLatin1String(" not like ") : QLatin1String(" like ")) +
                      termLiteral(term, maskStart, maskEnd);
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
    for (int line = kCloseMisplaced; line <= kEndsWithOperator; ++line)
        if (flag[line - kBracketCount]) {
            out.faults << line;
            result.clear();
        }
    out.condition = result;
    return out;
}

QString idListStatement(const QString &table, int group, const QString &condition)
{
    return SqlText::sql(u"select tskid from %1 where objgr=%2 and %3 group by tskid",
                        {SqlText::raw(table), group, SqlText::raw(condition)});
}

QString idList(const QStringList &ids)
{
    if (ids.isEmpty())
        return QString();
    QString list = QStringLiteral("tskid IN (");
    for (const QString &id : ids)
        list += SqlText::quoted(id) + QLatin1Char(',');
    return list + QStringLiteral("'-')");
}

QString readIdList(DbSession &db, const QString &table, int group, const QString &condition, bool *stopped)
{
    std::vector<QStringList> rows;
    bool ended = false;
    const bool ok = StatementLimit::select(db.DBConnection, db.HostName.isEmpty(),
                                           idListStatement(table, group, condition), &rows, &ended);
    if (stopped && ended)
        *stopped = true;
    if (!ok)
        return QString();
    QStringList ids;
    for (const QStringList &r : rows)
        if (!r.isEmpty())
            ids << r.first();
    return idList(ids);
}

} // namespace TextSearch
