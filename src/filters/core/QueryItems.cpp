/*
 * Turns the text of a query condition into editable rows and back. splitQuery breaks the text into
 * newline-separated rows, describe reads these rows into captions, images, indents, state strings
 * and order errors, and stored joins them back with blanks. A state string holds positions in
 * lists (variable, operator, value), which parseState takes apart again; makeExpression goes the
 * other way, from such choices to the text of one row. The functions keep no state between calls:
 * the rows travel as one string, and the variables, folders and catalogs come in through the
 * context. Operator numbers and value positions written by describeExpression must therefore agree
 * with those makeExpression expects.
 */
#include "QueryItems.h"

#include "DateText.h"
#include "SqlText.h"

namespace QueryItems {

namespace {

// Decides where a keyword ends: with "_" and "$" counted in, "and_x" is one name and not AND
// followed by "_x".
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The keyword (letters and single blanks) at i in any letter case, as a whole word.
bool wordAt(const QString &t, int i, QLatin1StringView word)
{
    // Callers may pass a position at or past the end of the text, so the range is tested before
    // any character is read.
    if (i < 0 || i + word.size() > t.size())
        return false;
    if (QStringView(t).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    // Just the character behind the word is tested, so "order" is not taken for "or". Nothing is
    // tested in front of it: splitQuery calls this right after blanks, a bracket or another
    // keyword.
    const int end = i + int(word.size());
    return end >= t.size() || !isWordChar(t.at(end));
}

// The end of the quoted value that opens at i (the position of its closing quote, or the last position).
int quoteEnd(const QString &t, int i)
{
    // Whatever character stands at i is taken as the quote, so i must lie inside the text.
    const QChar q = t.at(i);
    int j = i + 1;
    while (j < t.size()) {
        // A backslash takes the next character with it, so the quote in 'it\'s' does not end the
        // value. A doubled quote does end it here, but splitQuery then meets the second quote as a
        // new opening and copies on, so 'it''s' still comes out unchanged.
        if (t.at(j) == u'\\' && j + 1 < t.size()) {
            j += 2;
            continue;
        }
        if (t.at(j) == q)
            return j;
        ++j;
    }
    return t.size() - 1;
}

QString firstField(const QString &line)
{
    const int bar = line.indexOf(u'|');
    return bar < 0 ? line : line.left(bar);
}

// The column and the type text of a variable line.
void variableParts(const QString &line, QString &column, QString &type)
{
    // The line is "caption|image|column|type", and fields leaves the last two in rest. From
    // "Cap|5|col|string" come the column "col" and the type "string"; without a further bar the
    // type is empty.
    const QString rest = fields(line).rest;
    const int bar = rest.indexOf(u'|');
    column = bar < 0 ? rest : rest.left(bar);
    type = bar < 0 ? QString() : rest.mid(bar + 1);
}

// The comparison operator at the start of rest: its index ("=" 0, "<>" 1, ">=" 2, "<=" 3, ">" 4, "<" 5) and text.
int comparison(const QString &rest, QString &op)
{
    // The two-character signs are tried first, since ">=" also starts with ">" and would be cut
    // short. The index array gives back the operator's number, which differs from its place in
    // this search order.
    static const char *const ops[] = {"<>", ">=", "<=", "=", ">", "<"};
    static const int index[] = {1, 2, 3, 0, 4, 5};
    for (int k = 0; k < 6; ++k)
        if (rest.startsWith(QLatin1String(ops[k]))) {
            op = QLatin1String(ops[k]);
            return index[k];
        }
    op.clear();
    return -1;
}

// How describe cut the item: at a comparison sign, at the first blank (as in "x LIKE 'a'" or "x IS
// NULL"), or not at all because the item is a single word.
enum class Form { Comparison, Word, Alone };

// The state here still lacks the variable's number; describe puts that in front.
struct Described {
    QString caption, state;
};

// The variable's type picks the branch, and each recognised form yields a caption plus a state
// "type-operator-value". Whatever fits no branch falls through to the end: the caption is then the
// variable's name with the rest as written, and the empty state makes parseState report operator
// -1.
Described describeExpression(const QString &lhs, const QString &rest, Form form, const QString &varCaption,
                             const QString &type, const TContext &c)
{
    auto cap = [&c](int line) { return c.lang ? firstField(c.lang(line)) : QString(); };
    const QString q = QStringLiteral("'");
    Q_UNUSED(lhs);
    QString op;
    const int idx = form == Form::Comparison ? comparison(rest, op) : -1;
    const QString after = op.isEmpty() ? rest : rest.mid(op.size());
    const bool quoted = after.trimmed().startsWith(u'\'');

    if (type == QLatin1String("string")) {
        if (form == Form::Comparison) {
            const QString v = literalValue(rest);
            return {varCaption + QStringLiteral("='") + v + QStringLiteral("' (") + cap(kStringEqual) + u')',
                    QStringLiteral("string-0-") + v};
        }
        // The percent signs at the ends of the pattern choose the operator and are taken off:
        // 'ab%' gives 1, '%ab%' gives 2 and '%ab' gives 3. So " LIKE '%ab%'" becomes the state
        // "string-2-ab". A lone "%" counts as 3 with an empty text.
        if (form == Form::Word) {
            QString v = literalValue(rest);
            int o = 1;
            if (v.startsWith(u'%') && v.size() > 1 && v.endsWith(u'%')) {
                o = 2;
                v = v.mid(1, v.size() - 2);
            } else if (v.startsWith(u'%')) {
                o = 3;
                v = v.mid(1);
            } else if (v.endsWith(u'%')) {
                v.chop(1);
            }
            return {varCaption + QStringLiteral("='") + v + QStringLiteral("' (") + cap(kStringEqual + o) + u')',
                    QStringLiteral("string-%1-").arg(o) + v};
        }
    } else if (type == QLatin1String("tfid") && form == Form::Comparison) {
        const int o = rest.startsWith(u'<') ? 1 : 0;
        const QString id = literalValue(rest);
        int node = -1;
        // An empty id would be a prefix of any folder's data and pick the first one, so the search
        // is skipped for it. The state keeps the folder's position, not its id, and is valid only
        // for the same folder list.
        for (int i = 0; i < c.folders.size() && !id.isEmpty(); ++i)
            if (c.folders[i].data.startsWith(id)) {
                node = i;
                break;
            }
        const QString name = node >= 0 ? c.folders[node].name : id;
        QString state = QStringLiteral("tfid-%1").arg(o);
        if (node >= 0)
            state += u'-' + QString::number(node);
        return {varCaption + (o ? QStringLiteral("<>") : QStringLiteral("=")) + q + name + q, state};
    } else if (type == QLatin1String("fpath")) {
        QString path = literalValue(rest);
        int o = 0;
        // A trailing "%" means the path is a prefix pattern, operator 1; without it the operator
        // is 0.
        if (path.endsWith(u'%')) {
            o = 1;
            path.chop(1);
        }
        int node = -1;
        // The path begins after the first 20 characters of a folder's data, and it must match in
        // full, with case. If no folder has it, the caption shows the path itself and the state
        // has no position.
        for (int i = 0; i < c.folders.size(); ++i)
            if (c.folders[i].data.mid(20) == path) {
                node = i;
                break;
            }
        const QString name = node >= 0 ? c.folders[node].name : path;
        QString state = QStringLiteral("fpath-%1").arg(o);
        if (node >= 0)
            state += u'-' + QString::number(node);
        return {varCaption + QStringLiteral("='") + name + QStringLiteral("' (") + cap(kFolderPath + o) + u')', state};
    } else if (type == QLatin1String("time")) {
        if (form == Form::Comparison && idx >= 0) {
            const QString v = literalValue(after);
            QString shown, tail;
            // Six quoted digits forming a valid time select value entry 1, the picked time;
            // anything else is shown as entry 0. For ">= '093000'" the operator is 2 + 2 = 4, so
            // the state is "time-4-1-09:30".
            if (quoted && v.size() == 6 && QTime::fromString(v, QStringLiteral("HHmmss")).isValid()) {
                shown = v.left(2) + u':' + v.mid(2, 2);
                tail = QStringLiteral("-1-") + shown;
            } else {
                shown = cap(kTimeValues);
                tail = QStringLiteral("-0");
            }
            return {varCaption + op + q + shown + q, QStringLiteral("time-%1").arg(2 + idx) + tail};
        }
        // Without a comparison sign this is a null test. Operators 0 and 1 are reserved for it,
        // which is why the comparisons above are numbered from 2.
        const bool set = rest.contains(QLatin1String(" NOT "), Qt::CaseInsensitive);
        return {varCaption + QStringLiteral(" (") + cap(kTimeNotSet + (set ? 1 : 0)) + u')',
                QStringLiteral("time-%1").arg(set ? 1 : 0)};
    } else if (type == QLatin1String("date")) {
        if (form == Form::Comparison && idx >= 0) {
            const QString v = quoted ? literalValue(after) : after.trimmed();
            const QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
            QString shown, tail;
            // A quoted, valid date is entry 4, the picked date: >= '2024-03-05' gives
            // "date-4-4-05.03.2024".
            if (quoted && d.isValid()) {
                shown = d.toString(QStringLiteral("dd.MM.yyyy"));
                tail = QStringLiteral("-4-") + shown;
            } else {
                shown = v;
                // An unquoted value is looked up among the four preset entries by exact text. If
                // none matches, it is shown as written and the state ends after the operator.
                for (int k = 0; k < 4; ++k)
                    if (c.lang && fields(c.lang(kDateValues + k)).rest == v) {
                        shown = cap(kDateValues + k);
                        tail = QStringLiteral("-%1").arg(k);
                        break;
                    }
            }
            return {varCaption + op + q + shown + q, QStringLiteral("date-%1").arg(2 + idx) + tail};
        }
        const bool set = rest.contains(QLatin1String(" NOT "), Qt::CaseInsensitive);
        return {varCaption + QStringLiteral(" (") + cap(kDateNotSet + (set ? 1 : 0)) + u')',
                QStringLiteral("date-%1").arg(set ? 1 : 0)};
    } else if (type.startsWith(QLatin1String("type")) && form == Form::Comparison) {
        // The sixth character of the type is the catalog's number. Outside 1 to 6 no catalog is
        // read, so the array is never indexed with -1 or a stray digit.
        const int n = type.size() > 5 ? type.at(5).digitValue() : -1;
        const int o = rest.startsWith(u'<') ? 1 : 0;
        const QString opText = o ? QStringLiteral("<>") : QStringLiteral("=");
        QString v = quoted ? literalValue(after) : after.trimmed();
        // A status may be written as a token instead of an id. It is replaced by the current id so
        // that the catalog search below can find it; both spellings of a status lead to the same
        // id.
        if (!quoted) {
            const std::pair<const char *, const QString *> tokens[] = {
                {"stExecution", &c.execution}, {"stDefStatus1", &c.execution}, {"stDone", &c.done},
                {"stDefStatus2", &c.done},     {"stRemitted", &c.remitted},    {"stDefStatus3", &c.remitted},
                {"stCancelled", &c.cancelled}, {"stDefStatus4", &c.cancelled}, {"stNotBegin", &c.autoBegin},
                {"stDefStatus0", &c.autoBegin},
            };
            for (const auto &[token, id] : tokens)
                if (v == QLatin1String(token)) {
                    v = *id;
                    break;
                }
        }
        int entry = -1;
        if (n >= 1 && n <= 6) {
            const QList<TCatalogEntry> &list = c.catalogs[size_t(n)];
            // Catalog 1 is matched by its icon number, the others by id, just as makeExpression
            // writes an image number for that type and quoted data for the rest.
            for (int i = 0; i < list.size() && !v.isEmpty(); ++i)
                if ((n == 1 ? QString::number(list[i].icon) : list[i].id) == v) {
                    entry = i;
                    break;
                }
        }
        QString state = QStringLiteral("type-%1").arg(o);
        if (entry >= 0) {
            state += u'-' + QString::number(entry);
            return {varCaption + opText + q + c.catalogs[size_t(n)][entry].caption + q, state};
        }
        return {varCaption + opText, state};
    } else if ((type == QLatin1String("integer") || type == QLatin1String("double")) && form == Form::Comparison &&
               idx >= 0) {
        // The number may carry its own minus sign: "= -5" cut as "=-5" gives "integer-0--5", and
        // parseState joins the split parts back into "-5".
        return {varCaption + rest, type + QStringLiteral("-%1-").arg(idx) + after};
    }
    return {varCaption + rest, QString()};
}

} // namespace

// Gives 37 line numbers for a group from 0 to 4, and an empty list for any other. Groups 1 to 4
// lie one behind another in blocks of 35, so group 2 starts at kVariablesOthers + 35; its last two
// lines are kVariablesLast2 + 4 and + 5.
QList<int> variableLineNumbers(int objgr)
{
    QList<int> out;
    if (objgr < 0 || objgr > 4)
        return out;
    const int first = objgr == 0 ? int(kVariablesTasks) : int(kVariablesOthers) + (objgr - 1) * 35;
    for (int i = 0; i < 35; ++i)
        out << first + i;
    out << int(kVariablesLast2) + 2 * objgr << int(kVariablesLast2) + 2 * objgr + 1;
    return out;
}

// Walks the text once and breaks it at join words, null tests and brackets. "(a = 1 and b is
// null)" becomes the rows "(", "a = 1", "AND", "b IS NULL" and ")".
QString splitQuery(const QString &text)
{
    QString t = text;
    for (QChar &ch : t)
        if (ch == u'\r' || ch == u'\n')
            ch = u' ';
    QString out;
    // Closes a row only if one is open, so neighbouring keywords and brackets leave no empty rows
    // between them.
    auto endLine = [&out] {
        if (!out.isEmpty() && !out.endsWith(u'\n'))
            out += u'\n';
    };
    const int n = int(t.size());
    int i = 0;
    // The join keywords at i, each tried at the position the one before it left.
    auto joinWords = [&] {
        static const char *const words[] = {"and", "not", "or"};
        for (const char *w : words) {
            const QLatin1StringView word(w);
            if (wordAt(t, i, word)) {
                endLine();
                out += word.toString().toUpper() + u'\n';
                i += int(word.size());
            }
        }
    };
    while (i < n) {
        const QChar ch = t.at(i);
        if (ch == u' ') {
            while (i < n && t.at(i) == u' ')
                ++i;
            // Trailing blanks are dropped here. A single last character is left to the next turn
            // of the loop, where a closing bracket gets its own row.
            if (i >= n - 1)
                continue;
            joinWords();
            if (wordAt(t, i, QLatin1StringView("is null"))) {
                out += QStringLiteral(" IS NULL\n");
                i += 7;
            }
            if (wordAt(t, i, QLatin1StringView("is not null"))) {
                out += QStringLiteral(" IS NOT NULL\n");
                i += 11;
            }
            // A run of blanks shrinks to one inside a row and to none at its start, so rows begin
            // with their first word.
            if (!out.isEmpty() && !out.endsWith(u'\n'))
                out += u' ';
            continue;
        }
        // Quoted values are copied whole, so blanks, brackets and words such as "and" inside them
        // never split a row.
        if (ch == u'\'') {
            const int end = quoteEnd(t, i);
            out += t.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (ch == u'(' || ch == u')') {
            endLine();
            out += ch;
            out += u'\n';
            ++i;
            joinWords(); // "(not" and ")and" as the editor would have spaced them
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

// One final line break ends the last row rather than starting another: "a\n" is one row. Empty
// rows elsewhere are kept, so row numbers stay in step with the text.
QStringList rowsOf(const QString &items)
{
    if (items.isEmpty())
        return {};
    QStringList rows = items.split(u'\n');
    if (rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

// A blank takes the place of each row break, which is what splitQuery needs to find the join words
// again.
QString stored(const QString &items)
{
    QString t = items;
    t.replace(u'\n', u' ');
    return t;
}

// Cuts at the first two bars only, so rest may hold further bars, as in "col|string". An image
// that is no number becomes 0.
TFields fields(const QString &line)
{
    TFields f;
    const int a = line.indexOf(u'|');
    if (a < 0) {
        f.caption = line;
        return f;
    }
    f.caption = line.left(a);
    const int b = line.indexOf(u'|', a + 1);
    f.image = (b < 0 ? line.mid(a + 1) : line.mid(a + 1, b - a - 1)).trimmed().toInt();
    if (b >= 0)
        f.rest = line.mid(b + 1);
    return f;
}

// Text up to the first colon of the caption is a prefix that is not shown: "x:Name|3|col" gives
// "Name".
QString displayCaption(const QString &line)
{
    const QString first = firstField(line);
    const int colon = first.indexOf(u':');
    return colon < 0 ? first : first.mid(colon + 1);
}

// Goes through the rows once, carrying the bracket depth and the kind of the last recognised row.
// Errors are collected as texts and do not stop the pass, so each input row still yields an output
// row.
TList describe(const QString &items, const TContext &c)
{
    TList out;
    if (items.trimmed().isEmpty())
        return out;
    out.empty = false;
    auto lang = [&c](int line) { return c.lang ? c.lang(line) : QString(); };

    constexpr int kStart = -1, kExpression = 100;
    int prev = kStart;
    int depth = 0, openings = 0, closings = 0, number = 0;
    auto error = [&](int message) {
        out.errors << lang(kRowWord) + QStringLiteral(": ") + QString::number(number) + QStringLiteral(", ") +
                          lang(message);
    };
    // Kinds 0 to 4 are positions in c.joins, so the order of that list matters. Kinds 2 and 3
    // still await an operand, while 4 completes one, like an expression. Rows that are not
    // recognised never come here, so the next known row is judged against the last known one.
    auto check = [&](int kind) {
        const bool andOr = kind == 0 || kind == 1;
        if (kind == kExpression) {
            if (prev == kExpression)
                error(1194);
            else if (prev == 4)
                error(1195);
        } else if (andOr) {
            if (prev == kStart)
                error(1196);
            else if (prev == 0 || prev == 1)
                error(1197);
            else if (prev == 2)
                error(1199);
            else if (prev == 3)
                error(1201);
        } else if (kind == 4) {
            if (prev == 0 || prev == 1)
                error(1198);
            else if (prev == 2)
                error(1200);
            else if (prev == 3)
                error(1202);
        } else if (kind == 2 || kind == 3) {
            if (prev == 4)
                error(kind == 2 ? 1203 : 1204);
        }
        prev = kind;
    };

    for (const QString &line : rowsOf(items)) {
        TRow row;
        row.text = line.trimmed();
        row.caption = row.text;
        row.indent = depth;
        ++number;
        const QString &t = row.text;
        // The join items have at most three characters, so a longer row can only be an expression.
        if (t.size() > 3) {
            // The left-hand side: before the first comparison sign (searched before any quoted value), else
            // before the first blank, else the whole item.
            const int quote = int(t.indexOf(u'\''));
            const QStringView head = QStringView(t).left(quote < 0 ? t.size() : quote);
            int at = -1;
            for (int k = 0; k < head.size(); ++k)
                if (head[k] == u'=' || head[k] == u'<' || head[k] == u'>') {
                    at = k;
                    break;
                }
            Form form = Form::Comparison;
            if (at < 0) {
                at = int(t.indexOf(u' '));
                form = at < 0 ? Form::Alone : Form::Word;
            }
            const QString lhs = (at < 0 ? t : t.left(at)).trimmed();
            const QString rest = at < 0 ? QString() : t.mid(at);
            int variable = -1;
            QString column, type;
            for (int v = 0; v < c.variables.size() && !lhs.isEmpty(); ++v) {
                variableParts(c.variables[v], column, type);
                if (column.compare(lhs, Qt::CaseInsensitive) == 0) {
                    variable = v;
                    break;
                }
            }
            if (variable >= 0) {
                check(kExpression);
                const Described d = describeExpression(lhs, rest, form, displayCaption(c.variables[variable]), type, c);
                row.caption = d.caption;
                row.state = QString::number(variable) + u'-' + d.state;
                row.kind = TRowKind::Expression;
                row.image = fields(c.variables[variable]).image;
            }
        } else {
            // The position of the matching join is both the row's state and the kind given to
            // check.
            for (int j = 0; j < c.joins.size() && j < 5; ++j) {
                const TFields f = fields(c.joins[j]);
                if (t.isEmpty() || f.rest.compare(t, Qt::CaseInsensitive) != 0)
                    continue;
                row.caption = c.showJoinNames ? displayCaption(c.joins[j]) : QStringLiteral(" ");
                row.kind = TRowKind::Join;
                row.state = QString::number(j);
                row.image = f.image;
                check(j);
                // The opening row keeps the outer indent and only later rows move in; the closing
                // row is set back to the depth of its partner.
                if (f.rest == QLatin1String("(")) {
                    ++openings;
                    ++depth;
                } else if (f.rest == QLatin1String(")")) {
                    ++closings;
                    --depth;
                    row.indent = depth;
                }
                break;
            }
        }
        out.rows << row;
    }
    if (openings != closings)
        out.errors << lang(kBracketCount) + QStringLiteral(" (") + QString::number(openings) + QStringLiteral("<>") +
                          QString::number(closings) + u')';
    return out;
}

// "5-string-1-a-b" gives variable 5, type "string", operator 1 and rest "a-b": the tail is joined
// again because a value may contain "-". Without a leading number the variable is -1 and nothing
// else is read.
TState parseState(const QString &state)
{
    TState s;
    const QStringList parts = state.split(u'-');
    bool ok = false;
    s.variable = parts.value(0).toInt(&ok);
    if (!ok) {
        s.variable = -1;
        return s;
    }
    s.type = parts.value(1);
    s.op = parts.size() > 2 ? parts[2].toInt(&ok) : -1;
    if (parts.size() > 2 && !ok)
        s.op = -1;
    if (parts.size() > 3)
        s.rest = QStringList(parts.mid(3)).join(u'-');
    return s;
}

// One pass over the template, so a "%s" or "%v" inside the inserted value is not replaced again. A
// "%" before any other character stays: "%v LIKE '%%s%'" with "name" and "ab" gives "name LIKE
// '%ab%'".
QString fillTemplate(const QString &templ, const QString &column, const QString &value)
{
    QString out;
    out.reserve(templ.size() + column.size() + value.size());
    for (int i = 0; i < templ.size(); ++i) {
        if (templ.at(i) == u'%' && i + 1 < templ.size()) {
            const QChar next = templ.at(i + 1);
            if (next == u'v' || next == u's') {
                out += next == u'v' ? column : value;
                ++i;
                continue;
            }
        }
        out += templ.at(i);
    }
    return out;
}

// An empty result means that the choice is incomplete or its type is unknown. Without an operator,
// only the type "variable" gives text, the bare column.
QString makeExpression(const TChoice &c, const QLocale &locale)
{
    if (c.variableData.isEmpty())
        return QString();
    const int bar = c.variableData.indexOf(u'|');
    const QString column = bar < 0 ? c.variableData : c.variableData.left(bar);
    const QString type = bar < 0 ? QString() : c.variableData.mid(bar + 1);
    if (!c.hasOperator)
        return type == QLatin1String("variable") ? column : QString();
    QString value;
    if (type == QLatin1String("string")) {
        if (c.editText.isEmpty())
            return QString();
        value = SqlText::escape(c.editText);
    } else if (type == QLatin1String("integer")) {
        if (c.editText.isEmpty())
            return QString();
        bool ok = false;
        // Text that is no integer, or one too large for 64 bits, counts as 0.
        const qlonglong v = c.editText.trimmed().toLongLong(&ok);
        value = QString::number(ok ? v : 0);
    } else if (type == QLatin1String("double")) {
        if (c.editText.isEmpty())
            return QString();
        QLocale l = locale;
        // Group separators are refused, so "1,234" in an English locale becomes 0 and is not
        // silently read as 1234.
        l.setNumberOptions(l.numberOptions() | QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = l.toDouble(c.editText.trimmed(), &ok);
        value = SqlText::number(ok ? v : 0.0);
    } else if (type == QLatin1String("fpath") || type == QLatin1String("tfid")) {
        value = type == QLatin1String("fpath") ? c.folderPath : c.folderId;
        if (value.isEmpty())
            return QString();
        value = SqlText::escape(value);
    } else if (type.startsWith(QLatin1String("type"))) {
        if (c.valueIndex < 0)
            return QString();
        const bool folderType = type.size() > 5 && type.at(5) == u'1';
        value = folderType ? QString::number(c.valueImage) : SqlText::quoted(c.valueData);
    } else if (type == QLatin1String("time") || type == QLatin1String("date")) {
        // Operators 0 and 1 are the null tests and need no value. From 2 on, entries below picker
        // are presets pasted as they are, and the entry at picker takes the chosen time or date:
        // 09:30 becomes '093000', the six digits describeExpression expects.
        if (c.operatorIndex > 1) {
            const bool time = type == QLatin1String("time");
            const int picker = time ? 1 : 4;
            if (c.valueIndex >= 0 && c.valueIndex < picker)
                value = c.valueData;
            else if (c.valueIndex == picker)
                value = time ? u'\'' + c.time.toString(QStringLiteral("HHmm")) + QStringLiteral("00'")
                             : u'\'' + DateToSQLText(c.date) + u'\'';
            else
                return QString();
        }
    } else {
        return QString();
    }
    return fillTemplate(c.templ, column, value);
}

// Puts the item behind the selected row; without a valid selection it goes to the end, even when
// replace is set. With replace, the old row is removed after the insertion, so the new one slides
// into its place. row receives the item's final position.
QString insertRow(const QString &items, int selected, const QString &item, bool replace, int &row)
{
    QStringList rows = rowsOf(items);
    if (selected < 0 || selected >= rows.size()) {
        rows << item;
        row = int(rows.size()) - 1;
    } else {
        rows.insert(selected + 1, item);
        if (replace) {
            rows.removeAt(selected);
            row = selected;
        } else {
            row = selected + 1;
        }
    }
    return rows.join(u'\n');
}

QString deleteRow(const QString &items, int selected, int &row)
{
    QStringList rows = rowsOf(items);
    if (selected < 0 || selected >= rows.size()) {
        row = -1;
        return items;
    }
    rows.removeAt(selected);
    // The following row moves up into the selection. After deleting the last row the new last one
    // is selected, and after deleting the sole row the result is -1.
    row = selected < rows.size() ? selected : int(rows.size()) - 1;
    return rows.join(u'\n');
}

QString moveRow(const QString &items, int selected, int delta, int &row)
{
    QStringList rows = rowsOf(items);
    row = selected;
    const int target = selected + delta;
    // A move past either end changes nothing and leaves row at the selection.
    if (selected < 0 || selected >= rows.size() || target < 0 || target >= rows.size())
        return items;
    rows.swapItemsAt(selected, target);
    row = target;
    return rows.join(u'\n');
}

// Reads the first quoted value and ignores what follows it. 'it\'s' and 'it''s' both give it's.
// Text without a quote gives an empty string, just like an empty literal, and an unclosed value
// runs to the end.
QString literalValue(const QString &text)
{
    const int open = int(text.indexOf(u'\''));
    if (open < 0)
        return QString();
    QString v;
    for (int i = open + 1; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\\' && i + 1 < text.size()) {
            const QChar e = text.at(++i);
            if (e == u'0')
                v += QChar(0);
            else if (e == u'n')
                v += u'\n';
            else if (e == u'r')
                v += u'\r';
            else if (e == u'Z')
                v += QChar(26);
            else
                v += e;
            continue;
        }
        if (ch == u'\'') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\'') {
                v += u'\'';
                ++i;
                continue;
            }
            break;
        }
        v += ch;
    }
    return v;
}

} // namespace QueryItems
