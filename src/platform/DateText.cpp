#include "DateText.h"

#include <algorithm>

#include "LocaleProvider.h"

namespace {

int part(const QString &text, int from, int len)
{
    bool ok = false;
    const int v = text.mid(from, len).trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(("'" + text.mid(from, len) + "' is not a valid integer value").toStdString());
    return v;
}

QDate dotDate(const QString &text)
{
    return TDateTime::encodeDate(part(text, 6, 4), part(text, 3, 2), part(text, 0, 2)).date();
}

} // namespace

QString DateToSQLText(const QDate &d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (!d.isValid() || y < 1 || y > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    // Digit by digit: QDate::toString parses its format on every call, a large part of writing many rows.
    QString out(10, u'-');
    QChar *c = out.data();
    const auto put = [](QChar *at, int v, int digits) {
        for (int i = digits - 1; i >= 0; --i, v /= 10)
            at[i] = QChar(u'0' + v % 10);
    };
    put(c, y, 4);
    put(c + 5, m, 2);
    put(c + 8, day, 2);
    return out;
}

QString DateToSQLText(TDateTime d)
{
    return DateToSQLText(d.date());
}

QString DateToDotText(TDateTime d)
{
    return d.date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString DateToDisplayText(TDateTime d)
{
    return LocaleProvider::formatShortDate(d.date());
}

TDateTime SQLTextToDate(const QString &text)
{
    if (text == QLatin1String("0000-00-00") || text.size() < 10)
        return TDateTime::now();
    return TDateTime::encodeDate(part(text, 0, 4), part(text, 5, 2), part(text, 8, 2));
}

QString DotTextToDisplayText(const QString &text)
{
    if (text.size() != 10)
        return text;
    return LocaleProvider::formatShortDate(dotDate(text));
}

QString DotTextToDayMonth(const QString &text)
{
    if (text.size() != 10)
        return text;
    const QDate d = dotDate(text);
    return QString::number(d.day()) + u' ' + LocaleProvider::locale().monthName(d.month(), QLocale::ShortFormat);
}

QString TextBeforeComma(const QString &text)
{
    const qsizetype i = text.indexOf(u',');
    return i < 0 ? text : text.left(i);
}

QStringList LongestDisplayDates()
{
    QStringList out;
    for (int month = 1; month <= 12; ++month)
        out << DateToDisplayText(TDateTime::fromDate(QDate(2028, month, 28)));
    return out;
}

int LongestDisplayDateLength()
{
    qsizetype n = 0;
    for (const QString &t : LongestDisplayDates())
        n = std::max(n, t.size());
    return int(n);
}

int TwoDigitYear(int yy, int month, int day, const QDate &today)
{
    // Compared as numbers: 29 February of a year not yet settled makes no QDate.
    const QDate from = today.addYears(-50);
    int year = from.year() / 100 * 100 + yy;
    const auto key = [](int y, int m, int d) { return (qint64(y) * 100 + m) * 100 + d; };
    if (key(year, month, day) < key(from.year(), from.month(), from.day()))
        year += 100;
    return year;
}
