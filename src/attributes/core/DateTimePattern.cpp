/*
 * Writes a date and time by a pattern of letter runs, quoted text and separators.
 * DateTimePattern::format hands the pattern to formatPattern, which walks it once from left to
 * right; each branch appends its piece and moves the position past what it used. Two things reach
 * beyond a single run: an hour looks ahead for a 12-hour marker, and an m looks back for an hour.
 * Names, separators and the regional forms come from LocaleProvider and its locale.
 */
#include "DateTimePattern.h"

#include "LocaleProvider.h"

namespace {

QString pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

// The first character of a Qt format that is no letter: the separator it uses.
QChar separatorOf(const QString &qtFormat, QChar fallback)
{
    for (QChar c : qtFormat)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return fallback;
}

bool startsWithCI(const QString &s, int at, QLatin1StringView word)
{
    return s.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The 12-hour marker at position at (am/pm, a/p, ampm), its length, or 0.
int markerAt(const QString &p, int at)
{
    if (startsWithCI(p, at, QLatin1StringView("am/pm")))
        return 5;
    if (startsWithCI(p, at, QLatin1StringView("ampm")))
        return 4;
    if (startsWithCI(p, at, QLatin1StringView("a/p")))
        return 3;
    return 0;
}

// True when a 12-hour marker stands after position from (outside quotes).
bool markerFollows(const QString &p, int from)
{
    QChar quote;
    for (int i = from; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (markerAt(p, i))
            return true;
    }
    return false;
}

QString formatPattern(const QString &p, const QDateTime &v, int depth);

QString shortDate(const QDateTime &v) { return LocaleProvider::formatShortDate(v.date()); }
QString longDate(const QDateTime &v)
{
    return LocaleProvider::locale().toString(v.date(), LocaleProvider::longDateFormat());
}
QString longTime(const QDateTime &v) { return LocaleProvider::formatTime(v.time()); }
QString shortTime(const QDateTime &v)
{
    return LocaleProvider::locale().toString(v.time(), LocaleProvider::locale().timeFormat(QLocale::ShortFormat));
}

QString formatPattern(const QString &p, const QDateTime &v, int depth)
{
    const QLocale &loc = LocaleProvider::locale();
    const QDate d = v.date();
    const QTime t = v.time();
    QString out;
    bool afterHour = false; // an h or hh came last among the letters, so m means minutes
    int i = 0;
    // Counts the same letter in either case from the current position without moving it; each
    // branch decides how much of the run it uses.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < p.size() && p.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < p.size()) {
        const QChar c = p.at(i);
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const int end = p.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the pattern as text.
            if (end < 0) {
                out += p.mid(i + 1);
                break;
            }
            out += p.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // This test stands before the letters, or the m of "am/pm" would be read as a month or
        // minute. From 12:00 on, "AM/PM" gives "PM" and "a/p" gives "p", while "ampm" takes the
        // locale's own words.
        if (const int m = markerAt(p, i)) {
            const bool pm = t.hour() >= 12;
            const QString word = p.mid(i, m);
            if (m == 4)
                out += pm ? loc.pmText() : loc.amText();
            else {
                // am/pm and a/p keep the letter case of the pattern's own marker
                const QString marker = pm ? word.section(u'/', 1, 1) : word.section(u'/', 0, 0);
                out += marker;
            }
            i += m;
            continue;
        }
        if (lc == u'c' && depth == 0) {
            out += shortDate(v) + u' ' + longTime(v);
            i += 1;
            afterHour = false;
            continue;
        }
        if (lc == u'd') {
            const int n = run(u'd');
            switch (n) {
            case 1: out += QString::number(d.day()); break;
            case 2: out += pad(d.day(), 2); break;
            case 3: out += LocaleProvider::dayName(d.dayOfWeek(), true); break;
            case 4: out += LocaleProvider::dayName(d.dayOfWeek(), false); break;
            case 5: out += shortDate(v); break;
            default: out += longDate(v); break;
            }
            // At most six letters are used, so a seventh d starts a new run and adds the day
            // number after the long date.
            i += qMin(n, 6);
            afterHour = false;
            continue;
        }
        if (lc == u'm') {
            const int n = qMin(run(u'm'), 4);
            // In "hh:mm" the colon leaves afterHour set, so mm gives minutes; in "dd.mm" it gives
            // the month. Three or more letters are a month name even after an hour.
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            else if (n == 1)
                out += QString::number(d.month());
            else if (n == 2)
                out += pad(d.month(), 2);
            else
                out += loc.monthName(d.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'y') {
            const int n = run(u'y');
            // One or two letters give the last two digits of the year, three or more the year in
            // at least four digits.
            out += n <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'h') {
            const int n = qMin(run(u'h'), 2);
            int h = t.hour();
            // With a marker ahead, hour 0 becomes 12, 12 stays 12 and 14 becomes 2; without one
            // the hour runs from 0 to 23.
            if (markerFollows(p, i + n)) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : pad(h, 2);
            i += n;
            afterHour = true;
            continue;
        }
        if (lc == u'n' || lc == u's') {
            const int n = qMin(run(lc), 2);
            const int x = lc == u'n' ? t.minute() : t.second();
            out += n == 1 ? QString::number(x) : pad(x, 2);
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'z') {
            const int n = run(u'z');
            // Seven milliseconds give "7" for z or zz and "007" for zzz.
            out += n >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
            i += n >= 3 ? 3 : n;
            afterHour = false;
            continue;
        }
        if (lc == u't') {
            const int n = qMin(run(u't'), 2);
            out += n == 1 ? shortTime(v) : longTime(v);
            i += n;
            afterHour = false;
            continue;
        }
        // A slash or colon stands for the regional separator and not for itself; to get the
        // character as written it has to be quoted. Neither clears afterHour.
        if (c == u'/') {
            out += separatorOf(LocaleProvider::shortDateFormat(), u'.');
            ++i;
            continue;
        }
        if (c == u':') {
            out += separatorOf(LocaleProvider::timeFormat(), u':');
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString DateTimePattern::format(const QString &pattern, const QDateTime &value)
{
    // An empty pattern becomes "c", the short date and the time, so empty rules still give a
    // readable value.
    return formatPattern(pattern.isEmpty() ? QStringLiteral("c") : pattern, value, 0);
}
