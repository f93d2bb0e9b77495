#include "DateValue.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

TDateTime TDateTime::fromDate(const QDate &d)
{
    return TDateTime(static_cast<double>(kEpoch.daysTo(d)));
}

TDateTime TDateTime::fromDateTime(const QDateTime &dt)
{
    const double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forwards from midnight: -1.25 is 29 December 1899 06:00.
    return TDateTime(days < 0 ? days - frac : days + frac);
}

TDateTime TDateTime::encodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        throw EConvertError("invalid date");
    return fromDate(QDate(year, month, day));
}

TDateTime TDateTime::now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

TDateTime TDateTime::today()
{
    return fromDate(QDate::currentDate());
}

double TDateTime::datePart() const
{
    return std::trunc(Value);
}

QDate TDateTime::date() const
{
    return kEpoch.addDays(static_cast<qint64>(std::trunc(Value)));
}

QTime TDateTime::time() const
{
    const double frac = std::fabs(Value - std::trunc(Value));
    int ms = static_cast<int>(std::llround(frac * kMsPerDay));
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(ms);
}

QDateTime TDateTime::toDateTime() const
{
    return QDateTime(date(), time());
}
