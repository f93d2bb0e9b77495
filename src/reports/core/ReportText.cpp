/*
 * Builds the small texts a report page is made of and reads numbers back out of attribute text.
 * The functions share no state, so calls may come in any order. iconElement escapes its own
 * arguments and must be given raw text: an already escaped "&lt;" would come out as "&amp;lt;".
 */
#include "ReportText.h"

namespace ReportText {

QString escape(const QString &value)
{
    qsizetype i = 0;
    for (; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            break;
    }
    // A value with nothing to escape is returned as it is, without building a second string.
    if (i == value.size())
        return value;
    QString out;
    out.reserve(value.size() + 16);
    out += QStringView(value).left(i);
    for (; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString nbsp(int n)
{
    return n > 0 ? QStringLiteral("&nbsp;").repeated(n) : QString();
}

QString iconElement(const QString &imageBase, const QString &icon, const QString &alt)
{
    static const QLatin1String open("<img src='"), middle(".gif' border=0 width=16 height=16 alt='"), close("'>");
    const QString base = escape(imageBase), number = escape(icon), text = escape(alt);
    QString out;
    out.reserve(open.size() + base.size() + number.size() + middle.size() + text.size() + close.size());
    out += open;
    out += base;
    out += number;
    out += middle;
    out += text;
    out += close;
    return out;
}

QString twoDecimals(double v, QChar separator)
{
    QString s = QString::number(v, 'f', 2);
    // A small negative such as -0.004 rounds to "-0.00". The test needs the point, so it comes
    // before the separator is replaced.
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    if (separator != u'.')
        s.replace(u'.', separator);
    return s;
}

// Other characters are passed over: with a comma as separator, "-1 234,50 kg" gives -1234.5, and
// "12-5" gives 125 because a minus after a digit is ignored.
double attrNumber(const QString &text, QChar separator)
{
    QString digits;
    bool negative = false, seenDigit = false, seenSeparator = false;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            digits += c;
        } else if (c == separator) {
            if (seenSeparator)
                break;
            seenSeparator = true;
            digits += u'.';
        } else if (c == u'-' && !seenDigit && !seenSeparator) {
            negative = true;
        }
    }
    if (!seenDigit)
        return 0.0;
    bool ok = false;
    const double v = digits.toDouble(&ok);
    if (!ok)
        return 0.0;
    return negative ? -v : v;
}

} // namespace ReportText
