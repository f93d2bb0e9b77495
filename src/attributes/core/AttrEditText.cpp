/*
 * Turns the rule texts of an attribute into what its in-place editor needs: a Qt input mask or a
 * regular expression for typing, and afterwards the text to commit. The result of parseMask goes
 * to maskText together with the shown text, and the result of numberFormat goes to numberPattern.
 * The functions share no state; readTime is the one that consults the regional settings itself.
 */
#include "AttrEditText.h"

#include <QRegularExpression>

namespace AttrEditText {

TMask parseMask(const QString &rules)
{
    TMask m;
    QString mask = rules;
    // The two trailing fields are split off from the right: the mask itself may hold a semicolon as a literal
    // only after a backslash.
    QStringList parts;
    QString cur;
    for (int i = 0; i < mask.size(); ++i) {
        // The backslash stays in the field with its character, so that the second loop can still
        // tell an escaped character from a mask letter.
        if (mask[i] == u'\\' && i + 1 < mask.size()) {
            cur += mask[i];
            cur += mask[++i];
        } else if (mask[i] == u';') {
            parts << cur;
            cur.clear();
        } else {
            cur += mask[i];
        }
    }
    parts << cur;
    if (parts.size() > 1)
        m.keepLiterals = parts[1].trimmed() != QLatin1String("0");
    if (parts.size() > 2 && !parts[2].isEmpty())
        m.blank = parts[2].at(0);
    const QString src = parts[0];
    // Traced for "(000)_000;0;*": the Qt mask becomes "(999) 999;*", keepLiterals is false, and
    // literals holds "(", three nulls, ")", a space and three nulls.
    for (int i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        QChar q;
        switch (c.unicode()) {
        case '0': q = u'9'; break;
        case '9': q = u'0'; break;
        case 'L': q = u'A'; break;
        case 'l': q = u'a'; break;
        case 'A': q = u'N'; break;
        case 'a': q = u'n'; break;
        case 'C': q = u'X'; break;
        case 'c': q = u'x'; break;
        case '#': q = u'#'; break;
        case '>': case '<':
            // A case switch takes no position in the shown text, so literals gets no entry here;
            // one would shift every later index in maskText.
            m.qtMask += c;
            continue;
        case '!':
            continue;
        case '_':
            m.qtMask += u' ';
            m.literals += u' ';
            continue;
        default: {
            QChar lit = c;
            if (c == u'\\' && i + 1 < src.size())
                lit = src[++i];
            // Qt's own mask letters stand as literals only behind a backslash
            if (QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}").contains(lit))
                m.qtMask += u'\\';
            m.qtMask += lit;
            m.literals += lit;
            continue;
        }
        }
        m.qtMask += q;
        m.literals += QChar();
    }
    m.qtMask += u';';
    m.qtMask += m.blank;
    return m;
}

// Under the mask "(000)_000;0;*" the shown text "(123) 4**" loses its literals, its two blanks
// become spaces, and the trimmed result is "1234".
QString maskText(const TMask &mask, const QString &shown)
{
    QString out;
    for (int i = 0; i < shown.size(); ++i) {
        const bool literal = i < mask.literals.size() && !mask.literals[i].isNull();
        if (literal && !mask.keepLiterals)
            continue;
        out += !literal && shown[i] == mask.blank ? QChar(u' ') : shown[i];
    }
    while (out.endsWith(u' '))
        out.chop(1);
    return out;
}

QString integerPattern(int base)
{
    switch (base) {
    case 2: return QStringLiteral("[01]*");
    case 16: return QStringLiteral("[0-9A-Fa-f]*");
    default: return QStringLiteral("-?[0-9]*");
    }
}

TNumberFormat numberFormat(int format, const QString &rules, QChar systemDecimal)
{
    TNumberFormat f;
    f.decimal = QString(systemDecimal);
    if (format < 1 || format > 3)
        return f;
    f.currency = true;
    // Format 3 leaves the defaults only when the rules reach a fourth character, where the symbol
    // starts; formats 1 and 2 read whatever is there.
    const bool own = format == 1 || format == 2 || rules.size() > 3;
    if (!own)
        return f;
    // A first character that is no digit keeps two decimals.
    if (!rules.isEmpty() && rules[0].isDigit())
        f.decimals = rules[0].digitValue();
    if (format == 1)
        return f;
    if (rules.size() > 1)
        f.thousands = rules.mid(1, 1);
    if (rules.size() > 2)
        f.decimal = rules.mid(2, 1);
    // Format 2 with rules "3.,EUR" ends with three decimals, "." for thousands, "," as decimal
    // separator and the symbol "EUR"; numberPattern then accepts "1.234,567 EUR".
    f.symbol = rules.mid(3);
    return f;
}

QString numberPattern(const TNumberFormat &f)
{
    if (!f.currency)
        return QStringLiteral("-?[0-9]*([.,][0-9]*)?([eE][-+]?[0-9]*)?");
    // The separators and the symbol are free text from the rules; unescaped, a "." as decimal
    // separator would match any character.
    const QString sep = QRegularExpression::escape(f.thousands);
    const QString dec = QRegularExpression::escape(f.decimal);
    QString p = QStringLiteral("-?[0-9") + sep + QStringLiteral(" ]*");
    if (f.decimals > 0)
        p += QStringLiteral("(") + dec + QStringLiteral("[0-9]{0,") + QString::number(f.decimals) + QStringLiteral("})?");
    if (!f.symbol.isEmpty())
        p += QStringLiteral(" ?(") + QRegularExpression::escape(f.symbol) + QStringLiteral(")?");
    return p;
}

QString numberCommitText(int format, const QString &text)
{
    if (format != 1)
        return text;
    QString s = text;
    s.remove(u' ');
    s.remove(QChar(0xA0));
    return s;
}

} // namespace AttrEditText

#include "LocaleProvider.h"

namespace AttrEditText {

QTime readTime(const QString &text)
{
    const QString t = text.trimmed();
    const QTime r = LocaleProvider::locale().toTime(t, LocaleProvider::timeFormat());
    if (r.isValid())
        return r;
    // These fixed forms catch a text that does not follow the regional one, such as "9:05", which
    // "H:mm" reads.
    for (const char *f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime x = QTime::fromString(t, QLatin1String(f));
        if (x.isValid())
            return x;
    }
    return QTime::currentTime();
}

} // namespace AttrEditText
