#include "LocaleProvider.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <optional>

namespace {
std::optional<QLocale> g_locale;
}

namespace LocaleProvider {

const QLocale &locale()
{
    if (!g_locale)
        g_locale = QLocale::system();
    return *g_locale;
}

void setLocale(const QLocale &l)
{
    g_locale = l;
}

QString shortDateFormat() { return locale().dateFormat(QLocale::ShortFormat); }
QString longDateFormat() { return locale().dateFormat(QLocale::LongFormat); }
QString timeFormat()
{
    // The long time format without its time-zone field.
    // Compiled once, before any thread uses it: each entry of the trace log formats its time.
    static const QRegularExpression zone = [] {
        QRegularExpression e(QStringLiteral("\\s*\\(?t+\\)?"));
        e.optimize();
        return e;
    }();
    QString f = locale().timeFormat(QLocale::LongFormat);
    f.remove(zone);
    return f.trimmed();
}
QChar decimalSeparator() { return locale().decimalPoint().at(0); }

QString monthName(int month, bool abbreviated)
{
    return locale().standaloneMonthName(month, abbreviated ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString dayName(int day, bool abbreviated)
{
    return locale().standaloneDayName(day, abbreviated ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString formatShortDate(const QDate &d) { return locale().toString(d, shortDateFormat()); }
QString formatTime(const QTime &t) { return locale().toString(t, timeFormat()); }

} // namespace LocaleProvider
