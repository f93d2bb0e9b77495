// The units of the work calendar parsed last, until the calendar holder is built: those of the built-in
// default calendar (new durations in hours, 8 hours a day, 40 a week, 20 days a month).
#include "Mainunit.h"

#include "DurUnits.h"
#include "LocaleProvider.h"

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

// Durations shown through the same units.
QString TFormMain::FormatDuration(const QString &tfid, int unit, int toUnit, double value)
{
    Q_UNUSED(tfid);
    const int shown = toUnit < 0 ? unit : toUnit;
    const QString name = shown >= 0 && shown < int(DurationUnitNames.size()) ? DurationUnitNames[size_t(shown)].trimmed()
                                                                             : QString();
    return DurUnits::format(ParsedCalendarUnits(), unit, toUnit, value, LocaleProvider::decimalSeparator(), name);
}

// Working-time steps need the calendar's day rules: until then the start day itself.
TDateTime TFormMain::AddWorkHours(const QString &tfid, TDateTime start, double hours)
{
    Q_UNUSED(tfid);
    Q_UNUSED(hours);
    return start;
}
