// The units of the work calendar parsed last, until the calendar holder is built: those of the built-in
// default calendar (new durations in hours, 8 hours a day, 40 a week, 20 days a month).
#include "Mainunit.h"

#include "DurUnits.h"

DurUnits::TCalendarUnits TFormMain::ParsedCalendarUnits()
{
    DurUnits::TCalendarUnits c;
    c.defaultEffortUnit = 1;
    c.hoursPerDay = 8;
    c.hoursPerWeek = 40;
    c.hoursPerMonth = 8 * 20;
    c.hoursPerYear = 12 * 8 * 20;
    return c;
}
