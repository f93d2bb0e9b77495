// Operations of scheduling, not built yet, called by their names; each does nothing until scheduling replaces it.
#include "Mainunit.h"

#include "DurUnits.h"

// The duration and cost edit a module switch commits first
void TFormMain::CommitDurationCostEdit() {}
// The units of the work calendar parsed last, until the calendar holder is built: those of the built-in
// default calendar (new durations in hours, 8 hours a day, 40 a week, 20 days a month).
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
