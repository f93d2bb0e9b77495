#pragma once
// The regional settings the program formats with. The system locale by default; tests set one explicitly.
#include <QLocale>
#include <QString>

namespace LocaleProvider {

const QLocale &locale();
void setLocale(const QLocale &l);

// Qt format strings of the short date, long date and time.
QString shortDateFormat();
QString longDateFormat();
QString timeFormat();
QChar decimalSeparator();
// month 1-12, day 1-7 (Monday first).
QString monthName(int month, bool abbreviated);
QString dayName(int day, bool abbreviated);

QString formatShortDate(const QDate &d);
QString formatTime(const QTime &t);

} // namespace LocaleProvider
