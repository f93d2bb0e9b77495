#pragma once
// The dates of a replication: one copy moved to a date, or a yearly, monthly, weekly or daily series up to a
// date, the daily one filtered by month, week-of-month and weekday flags and an on/off cycle of days.
#include <QDate>
#include <array>
#include <vector>

namespace ReplicateSeries {

enum Period : int { Yearly = 0, Monthly = 1, Weekly = 2, Daily = 3 };

struct Plan {
    int mode = 0;     // 0 one copy, 1 a series
    QDate end;        // the single copy's date, or the last date of the series
    int period = Yearly;
    // 12 month flags, 5 week-of-month flags, 7 weekday flags (Monday first).
    std::array<bool, 24> masks{};
    int on = 1, off = 0;
};

// The week of the month that holds its Thursday (1 to 5); *month, when given, that month.
int weekOfMonth(const QDate &d, int *month = nullptr);

// The day shifts of the copies from the plan begin p, in order. A series never copies p itself; a daily
// series with on 0 gives nothing. A series that would pass 31 December 9999 ends there.
std::vector<int> copyShifts(const QDate &p, const Plan &plan);

} // namespace ReplicateSeries
