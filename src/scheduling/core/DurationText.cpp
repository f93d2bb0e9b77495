/*
 * Reads and writes durations and costs as text. Both parsers take the number at the start through
 * leadingNumber; parseDuration then matches what follows against the table of names that
 * durationText shows, and the position in that table is the unit's value. Both directions ask the
 * locale provider for the decimal separator, so they agree on it. convert goes from one unit to
 * another by way of hours.
 */
#include "DurationText.h"

#include "LocaleProvider.h"

#include <cmath>

namespace DurationText {

namespace {

// A no-break space is above 0x20 and stays, so parseDuration refuses a text that has one before
// its word.
bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

// "int.frac" read as a number whatever the locale.
double numberOf(const QString &intPart, const QString &fracPart)
{
    // A missing side counts as 0: with a comma as separator, ",5" reads as 0.5 and "5," as 5.
    const QString text = (intPart.isEmpty() ? QStringLiteral("0") : intPart) + u'.' +
                         (fracPart.isEmpty() ? QStringLiteral("0") : fracPart);
    return QLocale::c().toDouble(text);
}

// The run from the start made of digits, sep and (when allowMinus) '-'; false when it does not form one number
// (optional leading minus, at least one digit, at most one separator).
bool leadingNumber(const QString &text, bool allowMinus, double &value, qsizetype &end)
{
    const QChar sep = LocaleProvider::decimalSeparator();
    qsizetype i = 0;
    // The whole run is gathered first and judged after, so "1.2.3" with a point as separator is
    // refused instead of being read as 1.2.
    while (i < text.size() && (isDigitChar(text[i]) || text[i] == sep || (allowMinus && text[i] == u'-')))
        ++i;
    if (i == 0)
        return false;
    const QString run = text.left(i);
    const bool negative = allowMinus && run.startsWith(u'-');
    const QString body = negative ? run.mid(1) : run;
    if (body.contains(u'-') || body.count(sep) > 1)
        return false;
    const qsizetype at = body.indexOf(sep);
    const QString intPart = at < 0 ? body : body.left(at);
    const QString fracPart = at < 0 ? QString() : body.mid(at + 1);
    if (intPart.isEmpty() && fracPart.isEmpty())
        return false;
    const double v = numberOf(intPart, fracPart);
    value = negative ? -v : v;
    end = i;
    return true;
}

} // namespace

const std::array<QString, 6> &unitNames()
{
    static const std::array<QString, 6> names{QStringLiteral("мин"), QStringLiteral("час"), QStringLiteral("дн "),
                                              QStringLiteral("нед"), QStringLiteral("мес"), QStringLiteral("год")};
    return names;
}

QString unitName(int unit)
{
    return unit >= 0 && unit < 6 ? unitNames()[unit] : QString();
}

bool isDigitChar(QChar c) { return c >= u'0' && c <= u'9'; }

bool isLetterChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0x0410 && u <= 0x044F) || u == 0x0401 ||
           u == 0x0451;
}

QString numberText(double value)
{
    QString text = QString::number(value, 'f', 2);
    // A value that rounds to zero shows no sign.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    const QChar sep = LocaleProvider::decimalSeparator();
    if (sep != u'.')
        text.replace(u'.', sep);
    return text;
}

QString durationText(double value, int unit)
{
    return numberText(value) + u' ' + unitName(unit);
}

double convert(const TWorkCalendar &cal, double value, int unit, int toUnit)
{
    // A unit without positive hours in the calendar counts as one hour, which also keeps the last
    // division from a zero.
    const auto perUnit = [&cal](int u) {
        const double h = cal.HoursPerUnit(u);
        return h > 0 ? h : 1.0;
    };
    // 90 minutes in days of 8 hours: 90/60 = 1.5 hours, then 1.5/8 = 0.1875.
    const double hours = unit == duMinutes ? value / 60.0 : unit == duHours ? value : value * perUnit(unit);
    if (toUnit == duMinutes)
        return hours * 60.0;
    if (toUnit == duHours)
        return hours;
    return hours / perUnit(toUnit);
}

bool parseDuration(const QString &text, double &value, int &unit)
{
    const QChar sep = LocaleProvider::decimalSeparator();
    if (text.isEmpty() || !(isDigitChar(text[0]) || text[0] == sep))
        return false;
    double number = 0;
    qsizetype end = 0;
    if (!leadingNumber(text, false, number, end))
        return false;
    QString rest = text.mid(end);
    qsizetype a = 0, b = rest.size();
    while (a < b && isBlankOrControl(rest[a]))
        ++a;
    while (b > a && isBlankOrControl(rest[b - 1]))
        --b;
    rest = rest.mid(a, b - a);
    if (rest.isEmpty()) {
        value = number;
        unit = -1;
        return true;
    }
    const QString word = LocaleProvider::locale().toLower(rest);
    // One character that is no letter refuses the text, so "2 дн." with its full stop does not
    // parse.
    for (QChar c : word)
        if (!isLetterChar(c))
            return false;
    for (int u = 0; u < 6; ++u) {
        const QString name = unitNames()[u].trimmed();
        // Compared over the shorter of the two: "м" already meets minutes, "ме" only months, and
        // "дней" meets days by its first two letters.
        const qsizetype n = std::min(word.size(), name.size());
        if (QStringView(word).left(n) == QStringView(name).left(n)) {
            value = number;
            unit = u;
            return true;
        }
    }
    return false;
}

bool parseCost(const QString &text, double &value)
{
    double number = 0;
    qsizetype end = 0;
    // The number must start the text, so a blank in front refuses the cost.
    if (!leadingNumber(text, true, number, end))
        return false;
    value = number;
    return true;
}

} // namespace DurationText
