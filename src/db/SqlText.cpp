/*
 * Turns values into pieces of SQL text and sets them into statement patterns. Text literals all
 * pass through escape(), so single values and lists treat special characters alike. sql() only
 * copies pieces its arguments have already rendered, so quoting is settled before it runs.
 * quotedEnd() works the other way: it finds where a literal in existing SQL closes. No state is
 * kept between calls.
 */
#include "SqlText.h"
#include "QuotedEnd.h"

#include <algorithm>
#include <cmath>

namespace SqlText {

QString escape(const QString &text)
{
    const auto special = [](QChar c) {
        const char16_t u = c.unicode();
        return u == 0 || u == '\n' || u == '\r' || u == '\\' || u == '\'' || u == '"' || u == 0x1A;
    };
    // A null text skips this shortcut and leaves by the loop below as an empty text that is not
    // null.
    if (!text.isNull() && std::none_of(text.begin(), text.end(), special))
        return text; // most texts hold nothing to escape
    QString out;
    out.reserve(text.size() + 8);
    const QChar *run = text.constData();
    const QChar *const end = run + text.size();
    for (const QChar *p = run; p != end; ++p) {
        if (!special(*p))
            continue;
        out.append(run, p - run); // the plain characters before it, at once
        run = p + 1;
        switch (p->unicode()) {
        case 0: out += QLatin1String("\\0"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '"': out += QLatin1String("\\\""); break;
        default: out += QLatin1String("\\Z"); break; // 0x1A
        }
    }
    // The tail after the last special character; without it "a'b" would lose its b.
    out.append(run, end - run);
    return out;
}

QString quoted(const QString &text)
{
    return u'\'' + escape(text) + u'\'';
}

void appendQuoted(QString &out, const QString &text)
{
    out.append(u'\'').append(escape(text)).append(u'\'');
}

QString quotedList(const QStringList &texts)
{
    QStringList q;
    q.reserve(texts.size());
    for (const QString &t : texts)
        q << quoted(t);
    return q.join(u',');
}

QString number(double v)
{
    // A whole number below 1e15 prints the same as an integer, without the slower conversion of a double.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fractions, and whole numbers from 1e15 up, which take the exponent form: 1e15 gives "1e+15".
    return QString::number(v, 'g', 15);
}

bool isIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    // Letters and digits are judged by Unicode, so a Cyrillic name passes, while a blank, a point
    // or a backtick fails.
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$'))
            return false;
    return true;
}

QString identifier(const QString &name)
{
    QString n = name;
    n.replace(u'`', QStringLiteral("``"));
    return u'`' + n + u'`';
}

QString sql(QStringView pattern, std::initializer_list<Arg> args)
{
    const int count = int(args.size());
    const Arg *list = args.begin();
    QString out;
    out.reserve(pattern.size() + 16 * count);
    const int n = int(pattern.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < n && pattern[i + 1].isDigit() && pattern[i + 1] != u'0') {
            int index = pattern[i + 1].digitValue();
            int used = 1;
            if (i + 2 < n && pattern[i + 2].isDigit()) {
                const int two = index * 10 + pattern[i + 2].digitValue();
                // Two digits count as one number only when that many arguments exist. With 3
                // arguments "%12" is piece 1 followed by a plain "2"; with 12 it is piece 12.
                if (two <= count) {
                    index = two;
                    used = 2;
                }
            }
            if (index <= count) {
                out += list[index - 1].piece();
                i += used;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Index of the quote that closes the one at open, or the text's length when none does. open must
// be a valid index. A doubled quote is content: for 'a''b' with open 0 the answer is 5.
qsizetype quotedEnd(const QString &t, qsizetype open, bool backslashEscapes)
{
    const QChar q = t.at(open);
    const qsizetype n = t.size();
    for (qsizetype j = open + 1; j < n; ++j) {
        if (backslashEscapes && t.at(j) == u'\\') {
            ++j;
            continue;
        }
        if (t.at(j) == q) {
            if (j + 1 < n && t.at(j + 1) == q) {
                ++j;
                continue;
            }
            return j;
        }
    }
    return n;
}

} // namespace SqlText
