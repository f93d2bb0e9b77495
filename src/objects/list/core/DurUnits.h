#pragma once
// The duration units a new object starts with: the tail of the value list of its INSERT, after tsklmuid.
#include <QString>

namespace DurUnits {

// The fields of the work calendar parsed last that the units depend on.
struct TCalendarUnits {
    int defaultEffortUnit = 1; // TDurationUnit: 0 minutes .. 5 years
    int hoursPerDay = 0;
    int hoursPerWeek = 0;
    int hoursPerMonth = 0;     // DaysPerMonth x HoursPerDay
    int hoursPerYear = 0;      // 12 x HoursPerMonth
};

// "," + plan unit + "," + plan hours per unit + "," + fact unit + "," + fact hours per unit: tasks take the
// calendar's default unit, every other group hours. Empty for a default unit outside 0 to 5.
QString makeSql(int objgr, const TCalendarUnits &c);

// Hours in one unit (0 minutes .. 5 years); 0 for another unit.
double hoursPerUnit(const TCalendarUnits &c, int unit);
// A duration's display text: value in unit converted to toUnit (-1: unit itself), with two decimals in the
// separator, a blank and the target unit's name. An unknown unit keeps the value.
QString format(const TCalendarUnits &c, int unit, int toUnit, double value, QChar separator, const QString &unitName);

} // namespace DurUnits
