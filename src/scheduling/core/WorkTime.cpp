#include "WorkTime.h"

#include <cmath>

namespace WorkTime {

namespace {

// 1 January 1 and 31 December 9999 as date numbers.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

// Walks whole days from start in one direction; the date it reaches is start plus the days stepped.
class DayWalk {
public:
    DayWalk(const TWorkCalendar &cal, TDateTime start, int dir)
        : m_cal(cal), m_start(start.Value), m_day(start.date()), m_dayNumber(start.datePart()), m_dir(dir)
    {
    }
    // Stays on the current day when it is a working day, else steps to the next one.
    Outcome toWorkDay()
    {
        for (int misses = 0; !m_cal.IsWorkDay(m_day); ++misses) {
            if (misses >= kWorkDaySearchDays)
                return Outcome::NoWorkingDay;
            if (!step())
                return Outcome::OutOfRange;
        }
        return Outcome::Done;
    }
    bool step()
    {
        m_dayNumber += m_dir;
        if (m_dayNumber < kFirstDay || m_dayNumber > kLastDay)
            return false;
        m_steps += m_dir;
        m_day = m_day.addDays(m_dir);
        return true;
    }
    TDateTime date() const { return TDateTime(m_start + m_steps); }

private:
    const TWorkCalendar &m_cal;
    double m_start;
    QDate m_day;
    double m_dayNumber;
    int m_dir;
    long long m_steps = 0;
};

Result walkHours(const TWorkCalendar &cal, TDateTime start, double hours, int dir)
{
    if (cal.HoursPerDay < 1)
        return {start, Outcome::NoCalendar};
    const double startDay = start.datePart();
    if (!std::isfinite(start.Value) || startDay < kFirstDay || startDay > kLastDay)
        return {start, Outcome::OutOfRange};
    const double perDay = cal.HoursPerDay;
    // Each working day after the first takes at least one step: refuse at once what cannot fit.
    if (hours > 0) {
        const double room = dir > 0 ? kLastDay - startDay : startDay - kFirstDay;
        if (!(std::ceil(hours / perDay) - 1 <= room))
            return {start, Outcome::OutOfRange};
    }
    DayWalk walk(cal, start, dir);
    Outcome o = walk.toWorkDay();
    double remaining = hours - perDay;
    while (o == Outcome::Done && remaining > 0) {
        o = walk.step() ? walk.toWorkDay() : Outcome::OutOfRange;
        remaining -= perDay;
    }
    if (o != Outcome::Done)
        return {start, o};
    return {walk.date(), Outcome::Done};
}

int wholeNumber(const QString &text, int from, int len)
{
    // Digits only, as a date column gives them, without the general conversion.
    if (from + len <= text.size()) {
        int v = 0, i = from;
        for (; i < from + len && text[i] >= u'0' && text[i] <= u'9'; ++i)
            v = v * 10 + (text[i].unicode() - u'0');
        if (i == from + len)
            return v;
    }
    bool ok = false;
    const int v = QStringView(text).mid(from, len).toInt(&ok);
    if (!ok)
        throw EConvertError(("'" + text.mid(from, len) + "' is not a valid integer value").toStdString());
    return v;
}

} // namespace

Result addWorkHours(const TWorkCalendar &cal, TDateTime start, double hours)
{
    return walkHours(cal, start, hours, 1);
}

Result subWorkHours(const TWorkCalendar &cal, TDateTime start, double hours)
{
    return walkHours(cal, start, hours, -1);
}

int countWorkDays(const TWorkCalendar &cal, TDateTime from, TDateTime to)
{
    if (!std::isfinite(from.Value) || !std::isfinite(to.Value))
        return 0;
    int sign = 1;
    double lo = from.Value, hi = to.Value;
    if (to.Value < from.Value) {
        sign = -1;
        std::swap(lo, hi);
    }
    // Days outside the calendar's dates hold no working day to count.
    lo = std::max(lo, kFirstDay);
    hi = std::min(hi, kLastDay + 1);
    if (lo >= hi)
        return 0;
    // d = lo + k; every search stops at hi, which bounds the walk.
    QDate day = TDateTime(lo).date();
    long long k = 0;
    while (!cal.IsWorkDay(day)) {
        ++k;
        day = day.addDays(1);
        if (lo + k >= hi)
            return 0;
    }
    int count = 0;
    while (lo + k < hi) {
        do {
            ++k;
            day = day.addDays(1);
        } while (lo + k < hi && !cal.IsWorkDay(day));
        ++count;
    }
    return sign * count;
}

TDateTime parseSQLDate(const QString &text)
{
    if (text == QLatin1String("0000-00-00"))
        return TDateTime(0.0);
    return TDateTime::encodeDate(wholeNumber(text, 0, 4), wholeNumber(text, 5, 2), wholeNumber(text, 8, 2));
}

std::optional<TDateTime> readSQLDate(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        return parseSQLDate(text);
    } catch (const EConvertError &) {
        return std::nullopt;
    }
}

} // namespace WorkTime
