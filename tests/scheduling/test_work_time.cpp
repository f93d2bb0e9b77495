// Working-time arithmetic: exact dates across weekends, holidays and year ends, forward and backward, on the
// default calendar and on one with special days; the bounded searches; date column texts.
#include "WorkTime.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

TDateTime at(int y, int m, int d, int hour = 0)
{
    return TDateTime(TDateTime::fromDate(QDate(y, m, d)).Value + hour / 24.0);
}

std::string show(TDateTime t) { return t.toDateTime().toString("ddd dd.MM.yyyy hh:mm").toStdString(); }

TWorkCalendar calendar(const QString &text)
{
    TWorkCalendar c;
    c.CalendarText = text;
    EXPECT_TRUE(c.ParseCalendar());
    return c;
}

const QString kDefaultRules = TWorkCalendar::defaultCalendarText().mid(TWorkCalendar::defaultCalendarText().indexOf("||") + 1);
// Friday 29.12.2006 and Wednesday 03.01.2007 are holidays, Saturday 30.12.2006 a working day.
const QString kSpecial = "1|2|1|0|0|8|40|20||429.12.2006|130.12.2006-,-,-,-,-,|403.01.2007" + kDefaultRules;

struct HoursCase {
    TDateTime start;
    double hours;
    TDateTime expected;
};

void checkHours(const TWorkCalendar &c, const std::vector<HoursCase> &cases, bool forward)
{
    for (const HoursCase &k : cases) {
        const WorkTime::Result r = forward ? WorkTime::addWorkHours(c, k.start, k.hours)
                                           : WorkTime::subWorkHours(c, k.start, k.hours);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(show(r.date), show(k.expected)) << (forward ? "add " : "sub ") << show(k.start) << " " << k.hours;
        EXPECT_DOUBLE_EQ(r.date.Value - r.date.datePart(), k.start.Value - k.start.datePart());
    }
}

struct CountCase {
    TDateTime from, to;
    int expected;
};

void checkCounts(const TWorkCalendar &c, const std::vector<CountCase> &cases)
{
    for (const CountCase &k : cases)
        EXPECT_EQ(WorkTime::countWorkDays(c, k.from, k.to), k.expected) << show(k.from) << " .. " << show(k.to);
}

} // namespace

TEST(WorkTime, DefaultCalendar)
{
    const TWorkCalendar c = calendar(QString());
    checkHours(c,
               {
                   {at(2005, 12, 30, 10), 8, at(2005, 12, 30, 10)},
                   {at(2005, 12, 30, 10), 9, at(2006, 1, 3, 10)},  // weekend, 1 and 2 January
                   {at(2005, 12, 31), 0, at(2006, 1, 3)},
                   {at(2005, 12, 31), -5, at(2006, 1, 3)},
                   {at(2006, 5, 8), 16, at(2006, 5, 10)},          // 9 May
                   {at(2006, 5, 8), 40, at(2006, 5, 15)},
                   {at(2006, 5, 8), 0.5, at(2006, 5, 8)},
                   {at(2006, 5, 8), 10000, at(2011, 4, 11)},
               },
               true);
    checkHours(c,
               {
                   {at(2006, 1, 3), 9, at(2005, 12, 30)},
                   {at(2006, 1, 3), 8, at(2006, 1, 3)},
                   {at(2006, 5, 7), 1, at(2006, 5, 5)},
                   {at(2006, 1, 2, 15), 0, at(2005, 12, 30, 15)},
                   {at(2006, 5, 15), 40, at(2006, 5, 8)},
               },
               false);
    checkCounts(c, {
                       {at(2005, 12, 30), at(2006, 1, 3), 1},
                       {at(2006, 1, 3), at(2005, 12, 30), -1},
                       {at(2006, 5, 6), at(2006, 5, 8), 0},
                       {at(2006, 5, 8), at(2006, 5, 15), 4},
                       {at(2006, 5, 8), at(2006, 5, 8), 0},
                       {at(2006, 5, 8, 9), at(2006, 5, 8, 10), 1},
                       {at(2006, 5, 8, 10), at(2006, 5, 8, 9), -1},
                   });
}

TEST(WorkTime, CalendarWithSpecialDaysAcrossTheYearEnd)
{
    const TWorkCalendar c = calendar(kSpecial);
    checkHours(c,
               {
                   {at(2006, 12, 28, 10), 8, at(2006, 12, 28, 10)},
                   {at(2006, 12, 28, 10), 9, at(2006, 12, 30, 10)}, // the holiday Friday, the working Saturday
                   {at(2006, 12, 28), 17, at(2007, 1, 4)},         // 1, 2 and 3 January
                   {at(2006, 12, 28), 24, at(2007, 1, 4)},
                   {at(2006, 12, 28), 25, at(2007, 1, 5)},
                   {at(2006, 12, 29), 0, at(2006, 12, 30)},
                   {at(2007, 1, 5), 9, at(2007, 1, 8)},            // 7 January falls on the Sunday
               },
               true);
    checkHours(c,
               {
                   {at(2007, 1, 4), 9, at(2006, 12, 30)},
                   {at(2007, 1, 4), 17, at(2006, 12, 28)},
                   {at(2007, 1, 3), 1, at(2006, 12, 30)},
                   {at(2006, 12, 31), 8, at(2006, 12, 30)},
               },
               false);
    checkCounts(c, {
                       {at(2006, 12, 28), at(2007, 1, 8), 4},
                       {at(2007, 1, 8), at(2006, 12, 28), -4},
                       {at(2006, 12, 29), at(2007, 1, 4), 1},
                       {at(2006, 12, 31), at(2007, 1, 3), 0},
                   });
}

TEST(WorkTime, NoWorkingDayIsRefusedPromptly)
{
    const TWorkCalendar none = calendar("1|2|1|0|0|8|40|20||20|21|22|23|24|25|26|");
    QElapsedTimer t;
    t.start();
    for (double hours : {0.0, 8.0, 1e6}) {
        const WorkTime::Result a = WorkTime::addWorkHours(none, at(2006, 5, 8, 10), hours);
        EXPECT_EQ(a.outcome, WorkTime::Outcome::NoWorkingDay) << hours;
        const WorkTime::Result s = WorkTime::subWorkHours(none, at(2006, 5, 8, 10), hours);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(show(s.date), show(at(2006, 5, 8, 10)));
    }
    EXPECT_EQ(WorkTime::countWorkDays(none, at(2006, 1, 1), at(2106, 1, 1)), 0);
    EXPECT_LT(t.elapsed(), 5000);
}

TEST(WorkTime, SearchBoundIsTenYearsOfDays)
{
    // No working weekday; one working date.
    const TWorkCalendar c = calendar("1|2|1|0|0|8|40|20||101.06.2020-,-,-,-,-,|20|21|22|23|24|25|26|");
    const QDate work(2020, 6, 1);
    const TDateTime within = TDateTime::fromDate(work.addDays(-WorkTime::kWorkDaySearchDays));
    const TDateTime beyond = TDateTime::fromDate(work.addDays(-WorkTime::kWorkDaySearchDays - 1));
    EXPECT_EQ(show(WorkTime::addWorkHours(c, within, 8).date), show(at(2020, 6, 1)));
    EXPECT_EQ(WorkTime::addWorkHours(c, beyond, 8).outcome, WorkTime::Outcome::NoWorkingDay);
    // The second working day is never found.
    EXPECT_EQ(WorkTime::addWorkHours(c, within, 9).outcome, WorkTime::Outcome::NoWorkingDay);
    EXPECT_EQ(show(WorkTime::subWorkHours(c, TDateTime::fromDate(work.addDays(WorkTime::kWorkDaySearchDays)), 1).date),
              show(at(2020, 6, 1)));
    // Counting stops at its later date and counts the one working day.
    EXPECT_EQ(WorkTime::countWorkDays(c, at(2000, 1, 1), at(2030, 1, 1)), 1);
    EXPECT_EQ(WorkTime::countWorkDays(c, at(2020, 6, 1), at(2020, 6, 2)), 1);
}

TEST(WorkTime, DatesOutOfRangeAndAnUnparsedCalendarAreRefused)
{
    const TWorkCalendar c = calendar(QString());
    EXPECT_EQ(WorkTime::addWorkHours(c, at(9999, 12, 31), 16).outcome, WorkTime::Outcome::OutOfRange);
    EXPECT_EQ(WorkTime::subWorkHours(c, at(1, 1, 2), 16).outcome, WorkTime::Outcome::OutOfRange);
    QElapsedTimer t;
    t.start();
    for (double hours : {1e300, std::numeric_limits<double>::infinity()}) {
        const WorkTime::Result r = WorkTime::addWorkHours(c, at(2006, 5, 8), hours);
        EXPECT_EQ(r.outcome, WorkTime::Outcome::OutOfRange);
        EXPECT_EQ(show(r.date), show(at(2006, 5, 8)));
    }
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(WorkTime::addWorkHours(TWorkCalendar(), at(2006, 5, 8), 8).outcome, WorkTime::Outcome::NoCalendar);
}

TEST(WorkTime, ParseSQLDate)
{
    EXPECT_EQ(WorkTime::parseSQLDate("0000-00-00").Value, 0.0);
    EXPECT_EQ(show(WorkTime::parseSQLDate("2006-05-09")), show(at(2006, 5, 9)));
    EXPECT_EQ(WorkTime::parseSQLDate("2006-05-09").Value, at(2006, 5, 9).Value);
    for (const char *bad : {"2006-02-30", "20x6-05-09", "", "2006-05"})
        EXPECT_THROW(WorkTime::parseSQLDate(bad), EConvertError) << bad;
}
