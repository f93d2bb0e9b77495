/*
 * Turns the text of imported cells into numbers, dates, times and row numbers; unreadable text
 * gives zero, nothing or, in textToDate(), the caller's moment. Dates take the longest path:
 * readDate() tries shortDate(), then byFormat(), then either the word around the date separator
 * or, without one, the loose words. The date layout, month names and time separator come from
 * LocaleProvider, while callers pass the decimal separator. The only state kept between calls is
 * the layout of the last short date format, held for each thread.
 */
#include "ImportParsers.h"

#include "DateText.h"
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

// Runs of one letter count as a single field, so "dd.MM.yyyy" gives d, M, y with '.' and
// "yyyy-MM-dd" gives y, M, d with '-'. A format that names fewer than three fields keeps the
// defaults in the places left.
DateLayout layoutOf(const QString &f)
{
    DateLayout l;
    int n = 0;
    bool separatorSeen = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'd' || c == u'M' || c == u'y') {
            // A field met again straight after itself is taken once: "dddd, d MMMM yyyy" still
            // yields d, M, y, since the second d equals the one just stored.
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

// The layout of the current short date format, worked out once for each format met.
DateLayout shortDateLayout()
{
    thread_local QString format;
    thread_local DateLayout layout;
    const QString f = LocaleProvider::shortDateFormat();
    if (f != format || format.isEmpty()) {
        layout = layoutOf(f);
        format = f;
    }
    return layout;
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
// current year when the year is left out); a two-digit year is the one within 50 years of today.
std::optional<QDate> shortDate(const QString &text, bool *placed = nullptr)
{
    const DateLayout l = shortDateLayout();
    const QStringList parts = text.trimmed().split(l.separator);
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    bool twoDigits = false;
    int k = 0;
    for (char field : l.order) {
        // Without a year the two numbers keep the form's order: "12-17" under y-M-d is month 12,
        // day 17.
        if (field == 'y' && parts.size() == 2)
            continue;
        // Four digits at most keep toInt() within range, and an empty part, as in "17..2026", ends
        // the attempt.
        if (k >= parts.size() || !allDigits(parts[k]) || parts[k].size() > 4)
            return std::nullopt;
        const int v = parts[k].toInt();
        if (field == 'd')
            day = v;
        else if (field == 'M')
            month = v;
        else {
            year = v;
            twoDigits = parts[k].size() <= 2;
        }
        ++k;
    }
    if (parts.size() == 2)
        year = QDate::currentDate().year();
    else if (twoDigits)
        year = TwoDigitYear(year, month, day);
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    if (placed)
        *placed = parts.size() == 3 && twoDigits;
    return d;
}

// The text read by the short date format itself, as the locale writes it: numbers for the day, month and year
// fields (a year of one or two digits within 50 years of today), the locale's month names (in either case) for a
// month written as a name, a weekday name passed over; a blank matches a run of blanks, other characters
// themselves, and a blank may end the date (a time follows).
std::optional<QDate> byFormat(const QString &text, const QString &format, bool *placed = nullptr)
{
    const QLocale &loc = LocaleProvider::locale();
    const QString t = text.trimmed();
    qsizetype i = 0;
    int day = 0, month = 0, year = QDate::currentDate().year();
    bool twoDigits = false;
    // Matches one character of the format at position i and moves past it; i stays put when the
    // match fails, which ends the whole reading.
    const auto literal = [&](QChar c) {
        if (c.isSpace()) {
            if (i >= t.size() || !t[i].isSpace())
                return false;
            while (i < t.size() && t[i].isSpace())
                ++i;
            return true;
        }
        if (i >= t.size() || t[i] != c)
            return false;
        ++i;
        return true;
    };
    for (qsizetype f = 0; f < format.size();) {
        const QChar c = format[f];
        if (c == u'\'') {
            qsizetype end = format.indexOf(u'\'', f + 1);
            if (end < 0)
                end = format.size();
            // Two quotes side by side stand for a quote itself, and a quote left open runs to the
            // end of the format.
            const QString quoted = end == f + 1 ? QStringLiteral("'") : format.mid(f + 1, end - f - 1);
            for (QChar q : quoted)
                if (!literal(q))
                    return std::nullopt;
            f = end + 1;
            continue;
        }
        if (c != u'd' && c != u'M' && c != u'y') {
            if (!literal(c))
                return std::nullopt;
            ++f;
            continue;
        }
        qsizetype n = 1;
        while (f + n < format.size() && format[f + n] == c)
            ++n;
        f += n;
        if (c == u'd' && n >= 3) {
            while (i < t.size() && (t[i].isLetter() || t[i] == u'.'))
                ++i;
            continue;
        }
        if (c == u'M' && n >= 3) {
            // The longest name wins: with "Mar" and "March" both matching, taking the short one
            // would leave "ch" to fail against the next part of the format.
            qsizetype best = 0;
            for (int m = 1; m <= 12; ++m)
                for (const QString &name : {loc.monthName(m, QLocale::LongFormat), loc.monthName(m, QLocale::ShortFormat),
                                            loc.standaloneMonthName(m, QLocale::LongFormat),
                                            loc.standaloneMonthName(m, QLocale::ShortFormat)})
                    if (name.size() > best && QStringView(t).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                        best = name.size();
                        month = m;
                    }
            if (best == 0)
                return std::nullopt;
            i += best;
            continue;
        }
        qsizetype digits = 0;
        while (i + digits < t.size() && digits < 4 && t[i + digits] >= u'0' && t[i + digits] <= u'9')
            ++digits;
        if (digits == 0)
            return std::nullopt;
        const int v = t.mid(i, digits).toInt();
        i += digits;
        if (c == u'd')
            day = v;
        else if (c == u'M')
            month = v;
        else {
            year = v;
            twoDigits = digits <= 2;
        }
    }
    // Under dd.MM.yyyy "17.12.2026 10:00" is accepted here, though shortDate() refused it because
    // its third part is not all digits; "17.12.2026x" is refused.
    if (i < t.size() && !t[i].isSpace())
        return std::nullopt;
    if (twoDigits)
        year = TwoDigitYear(year, month, day);
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    if (placed)
        *placed = twoDigits;
    return d;
}

// The month a word names: the locale's month names, short before long, then the English ones that the C
// locale writes; 0 for none. Compared exactly.
int monthOfWord(const QString &w)
{
    for (int m = 1; m <= 12; ++m)
        if (w == LocaleProvider::monthName(m, true) || w == LocaleProvider::monthName(m, false) ||
            w == LocaleProvider::locale().monthName(m, QLocale::ShortFormat) ||
            w == LocaleProvider::locale().monthName(m, QLocale::LongFormat))
            return m;
    const QLocale c = QLocale::c();
    for (int m = 1; m <= 12; ++m)
        if (w == c.monthName(m, QLocale::ShortFormat) || w == c.monthName(m, QLocale::LongFormat))
            return m;
    return 0;
}

int wordNumber(const QString &w)
{
    bool ok = false;
    const int v = w.toInt(&ok);
    return ok ? v : 0;
}

} // namespace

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
    // With ',' as separator "1 234,50" has become 1234.50, while "1,234,567" holds two separators
    // and gives 0.
    if (separators > 1 || kept.isEmpty() || kept == QLatin1String("."))
        return 0.0;
    bool ok = false;
    const double v = kept.toDouble(&ok);
    return ok ? v : 0.0;
}

std::optional<QDate> readDate(const QString &text, bool *twoDigitYear)
{
    bool placed = false;
    if (twoDigitYear)
        *twoDigitYear = false;
    // Each attempt sets the flag only on success, so a failed one leaves it false for the next.
    if (auto d = shortDate(text, twoDigitYear))
        return d;
    if (text.isEmpty())
        return std::nullopt;
    if (auto d = byFormat(text, LocaleProvider::shortDateFormat(), twoDigitYear))
        return d;
    QString t = text;
    // The abbreviation goes before the separator is looked for: in "17 декабря 2026 г." its point
    // would be taken for the '.' of the date form, and the words would not be read.
    const int year = t.indexOf(QStringLiteral("г."));
    if (year >= 0)
        t.remove(year, 2);
    const QChar sep = shortDateLayout().separator;
    // A form whose fields stand between blanks (the C locale's "17 Dec 2026") is read as words.
    const int at = sep.isSpace() ? -1 : int(t.indexOf(sep));
    if (at >= 0) {
        // Only the word holding the separator is tried: "Thu 17.12.2026 10:00" gives "17.12.2026".
        // When it does not read, the result is nothing and the loose words are not tried.
        int from = t.lastIndexOf(u' ', at);
        from = from < 0 ? 0 : from + 1;
        int to = t.indexOf(u' ', at);
        to = to < 0 ? int(t.size()) : to;
        return shortDate(t.mid(from, to - from), twoDigitYear);
    }
    int day = 0, month = 0, y = 0;
    bool twoDigits = false, yearSeen = false;
    for (QString w : t.split(u' ', Qt::SkipEmptyParts)) {
        if (w.startsWith(u'\''))
            w.remove(0, 1);
        const int v = wordNumber(w);
        const bool digitsOnly = allDigits(w);
        // A number above 1900 is the year wherever it stands; otherwise the first is the day and
        // the next the year, so "17 Dec 26" gives day 17 and year 26, still to be placed in a
        // century.
        if (v > 1900) {
            y = v;
            yearSeen = true;
            twoDigits = false;
        } else if (v != 0 || (digitsOnly && day != 0)) {
            // A zero gets this far only once the day is known, which lets "17 Dec 00" carry the
            // year 00.
            if (day == 0) {
                day = v;
            } else if (!yearSeen) {
                y = v;
                yearSeen = true;
                twoDigits = w.size() <= 2;
            }
        } else if (const int m = monthOfWord(w)) {
            month = m;
        }
    }
    if (day <= 0 || month == 0)
        return std::nullopt;
    if (!yearSeen)
        y = QDate::currentDate().year();
    else if (twoDigits)
        y = TwoDigitYear(y, month, day);
    const QDate d(y, month, day);
    if (!d.isValid())
        return std::nullopt;
    placed = yearSeen && twoDigits;
    if (twoDigitYear)
        *twoDigitYear = placed;
    return d;
}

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
    QChar sep = u':';
    for (QChar c : fmt) {
        if (!c.isLetter()) {
            sep = c;
            break;
        }
    }
    // A text without the locale's separator is split once more at ':', so "9:05" reads under a
    // format written with points and gives 9:05:00.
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
    // With the link code "FS", "12FS+2d" gives 12: what follows the two letters is ignored. A code
    // shorter than two characters matches nothing, and "FS" alone has no row.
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
    t.replace(u'.', decimalSeparator);
    if (decimalSeparator != u'.')
        t.replace(decimalSeparator, u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Rounding matters: 0.57 times 100 is slightly below 57 in binary, and cutting it off would
    // give 56. The result is not held to 0..100, so "1.5" gives 150.
    return int(std::lround(v * 100.0));
}

QString isoDate(const QDate &d)
{
    return DateToSQLText(d);
}

} // namespace ImportParsers
