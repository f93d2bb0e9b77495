/*
 * Turns text cells into numbers, dates, times, row numbers and percents. Dates and times follow
 * the formats LocaleProvider gives at each call, while textToNumber and fractionToPercent are
 * handed their decimal separator. readDate tries three forms in turn, and shortDate checks the two
 * that use the format's separator. Unreadable text is no error: readDate and readTime return
 * nullopt, the number parsers 0, and textToDate the moment its caller passed in.
 */
#include "ImportParsers.h"

#include "LocaleProvider.h"

#include <QStringList>
#include <cmath>

namespace ImportParsers {

namespace {

// The order of day, month and year in the short date format, and its separator.
struct DateLayout {
    char order[3] = {'d', 'M', 'y'};
    QChar separator = u'.';
};

DateLayout shortDateLayout()
{
    DateLayout l;
    const QString f = LocaleProvider::shortDateFormat();
    int n = 0;
    bool separatorSeen = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'd' || c == u'M' || c == u'y') {
            // A run such as dd or yyyy counts as one field: "M/d/yyyy" gives the order M, d, y and
            // the separator '/'. Places the format does not fill keep their default letters.
            if (n < 3 && (n == 0 || l.order[n - 1] != c.toLatin1()))
                l.order[n++] = c.toLatin1();
            while (i + 1 < f.size() && f[i + 1] == c)
                ++i;
        } else if (!separatorSeen && c != u'\'') {
            l.separator = c;
            separatorSeen = true;
        }
    }
    return l;
}

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The whole text in the short date form: its three numbers in the form's order (or day and month of the
// current year when the year is left out); a two-digit year is of this century.
std::optional<QDate> shortDate(const QString &text)
{
    const DateLayout l = shortDateLayout();
    const QStringList parts = text.trimmed().split(l.separator);
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    int day = 0, month = 0, year = QDate::currentDate().year();
    int k = 0;
    for (char field : l.order) {
        if (field == 'y' && parts.size() == 2)
            continue;
        if (k >= parts.size() || !allDigits(parts[k]) || parts[k].size() > 4)
            return std::nullopt;
        const int v = parts[k].toInt();
        if (field == 'd')
            day = v;
        else if (field == 'M')
            month = v;
        else
            year = parts[k].size() <= 2 ? 2000 + v : v;
        ++k;
    }
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

int wordNumber(const QString &w)
{
    bool ok = false;
    const int v = w.toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// Spaces and other characters are dropped, so with a comma as separator "1 234,50" gives 1234.5.
// Two separators make the text unreadable and give 0.
double textToNumber(const QString &text, QChar decimalSeparator)
{
    QString kept;
    kept.reserve(text.size());
    int separators = 0;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            kept += c;
        } else if (c == decimalSeparator) {
            kept += u'.';
            ++separators;
        }
    }
    if (separators > 1 || kept.isEmpty() || kept == QLatin1String("."))
        return 0.0;
    bool ok = false;
    const double v = kept.toDouble(&ok);
    return ok ? v : 0.0;
}

std::optional<QDate> readDate(const QString &text)
{
    if (auto d = shortDate(text))
        return d;
    QString t = text;
    // The mark goes first, because its dot would be taken for the separator of a dd.MM.yyyy format
    // below.
    const int year = t.indexOf(QStringLiteral("г."));
    if (year >= 0)
        t.remove(year, 2);
    const QChar sep = shortDateLayout().separator;
    const int at = t.indexOf(sep);
    if (at >= 0) {
        // Cuts out the word around the first separator: "Mon 05.03.2024 10:00" gives "05.03.2024".
        // What shortDate refuses here is not tried as words.
        int from = t.lastIndexOf(u' ', at);
        from = from < 0 ? 0 : from + 1;
        int to = t.indexOf(u' ', at);
        to = to < 0 ? int(t.size()) : to;
        return shortDate(t.mid(from, to - from));
    }
    int day = 0, month = 0, y = 0;
    for (QString w : t.split(u' ', Qt::SkipEmptyParts)) {
        if (w.startsWith(u'\''))
            w.remove(0, 1);
        const int v = wordNumber(w);
        // A number above 1900 is the year wherever it stands, and the first smaller one is the
        // day. Words that are no number are compared with both forms of the month names.
        if (v > 1900) {
            y = v;
        } else if (v != 0) {
            if (day == 0)
                day = v;
            else if (y == 0)
                y = v;
        } else {
            for (int m = 1; m <= 12; ++m) {
                if (w == LocaleProvider::monthName(m, true) || w == LocaleProvider::monthName(m, false)) {
                    month = m;
                    break;
                }
            }
        }
    }
    if (day <= 0 || month == 0)
        return std::nullopt;
    if (y == 0)
        y = QDate::currentDate().year();
    const QDate d(y, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// A date found starts at midnight; otherwise now comes back with its time of day.
QDateTime textToDate(const QString &text, const QDateTime &now)
{
    if (auto d = readDate(text))
        return QDateTime(*d, QTime(0, 0));
    return now;
}

std::optional<QTime> readTime(const QString &text)
{
    const QString t = text.trimmed();
    const QString fmt = LocaleProvider::timeFormat();
    // The separator is the first character of the time format that is not a letter, but a text
    // without it may still use a colon. Missing seconds are 0, and "24:00" fails the QTime check.
    QChar sep = u':';
    for (QChar c : fmt) {
        if (!c.isLetter()) {
            sep = c;
            break;
        }
    }
    QStringList parts = t.split(sep);
    if (parts.size() == 1 && sep != u':')
        parts = t.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        if (!allDigits(parts[i]) || parts[i].size() > 2)
            return std::nullopt;
        v[i] = parts[i].toInt();
    }
    const QTime r(v[0], v[1], v[2]);
    if (!r.isValid())
        return std::nullopt;
    return r;
}

int textToPredecessorRow(const QString &text, const QString &linkCode)
{
    int digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    bool ok = false;
    if (digits == text.size()) {
        if (text.isEmpty())
            return 0;
        const int v = text.toInt(&ok);
        return ok ? v : 0;
    }
    // With the link code "FS", "12FS+2d" gives 12: what follows the first two letters of the code
    // is ignored. Another code gives 0.
    if (text.mid(digits, 2) != linkCode.left(2) || linkCode.size() < 2)
        return 0;
    if (digits == 0)
        return 0;
    const int v = text.left(digits).toInt(&ok);
    return ok ? v : 0;
}

int fractionToPercent(const QString &text, QChar decimalSeparator)
{
    QString t = text.trimmed();
    // Both the point and the given separator are accepted: with a comma, "0,25" and "0.25" both
    // give 25. Nothing limits the result to 100.
    t.replace(u'.', decimalSeparator);
    if (decimalSeparator != u'.')
        t.replace(decimalSeparator, u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    return int(std::lround(v * 100.0));
}

} // namespace ImportParsers
