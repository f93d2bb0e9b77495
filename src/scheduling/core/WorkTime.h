#pragma once
// Working-time arithmetic over a parsed work calendar: whole working days of HoursPerDay hours each; a date
// keeps its time of day through every step.
#include "WorkCalendar.h"

#include <optional>

namespace WorkTime {

// A search for the next working day gives up after this many days without one (ten years).
constexpr int kWorkDaySearchDays = 3653;

enum class Outcome {
    Done,
    NoWorkingDay,  // no working day within kWorkDaySearchDays days of a step
    OutOfRange,    // the walk would leave the dates from 1 January 1 to 31 December 9999
    NoCalendar,    // the calendar holds no parse (HoursPerDay below 1)
};

struct Result {
    TDateTime date;
    Outcome outcome = Outcome::Done;
    bool ok() const { return outcome == Outcome::Done; }
};

// The working day on which hours of work counted forward from start end: the first working day on or after
// start stands for the first HoursPerDay hours, and so on; zero or negative hours give that first day.
// On any outcome but Done the date is start.
Result addWorkHours(const TWorkCalendar &cal, TDateTime start, double hours);
// The same counted backward from start.
Result subWorkHours(const TWorkCalendar &cal, TDateTime start, double hours);
// Working-day steps from `from` up to `to`, negative when `to` is earlier; with both at the same time of day
// the number of working days d with lo <= d < hi. Never walks further than the later of the two dates.
int countWorkDays(const TWorkCalendar &cal, TDateTime from, TDateTime to);

// A date column text "yyyy-mm-dd" as a date at midnight; "0000-00-00" is the zero date. Throws EConvertError
// when the number parts are not numbers or name no date.
TDateTime parseSQLDate(const QString &text);
// The same for a stored value that may be missing: nothing for an empty or unreadable text.
std::optional<TDateTime> readSQLDate(const QString &text);

} // namespace WorkTime
