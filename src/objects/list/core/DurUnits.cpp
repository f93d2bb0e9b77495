/*
 * Writes the unit part of a new object's INSERT and converts durations for display, both by the
 * hours per unit of the work calendar, so the factors in makeSql and hoursPerUnit have to stay the
 * same.
 */
#include "DurUnits.h"

#include "SqlText.h"

#include <cstdio>

namespace DurUnits {

QString makeSql(int objgr, const TCalendarUnits &c)
{
    if (objgr != 0)
        return QStringLiteral(",1,1,1,1");
    QString mul;
    switch (c.defaultEffortUnit) {
    case 0: mul = SqlText::number(1.0 / 60.0); break; // 0.0166666666666667, with a point whatever the locale
    case 1: mul = QStringLiteral("1"); break;
    case 2: mul = QString::number(c.hoursPerDay); break;
    case 3: mul = QString::number(c.hoursPerWeek); break;
    case 4: mul = QString::number(c.hoursPerMonth); break;
    case 5: mul = QString::number(c.hoursPerYear); break;
    default: return QString();
    }
    const QString unit = QString::number(c.defaultEffortUnit);
    // Plan and fact start with the same pair: default unit 2 with 8 hours per day gives
    // ",2,8,2,8".
    return u',' + unit + u',' + mul + u',' + unit + u',' + mul;
}

double hoursPerUnit(const TCalendarUnits &c, int unit)
{
    switch (unit) {
    case 0: return 1.0 / 60.0;
    case 1: return 1.0;
    case 2: return c.hoursPerDay;
    case 3: return c.hoursPerWeek;
    case 4: return c.hoursPerMonth;
    case 5: return c.hoursPerYear;
    default: return 0.0;
    }
}

QString format(const TCalendarUnits &c, int unit, int toUnit, double value, QChar separator, const QString &unitName)
{
    if (toUnit < 0)
        toUnit = unit;
    const double from = hoursPerUnit(c, unit), to = hoursPerUnit(c, toUnit);
    // The conversion goes through hours: 90 minutes to hours is 90 * (1/60) / 1, shown as 1.50.
    // The test also keeps a calendar field of 0 from becoming the divisor.
    const double v = from > 0 && to > 0 ? value * from / to : value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    QString s = QString::fromLatin1(buf);
    if (separator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), separator);
    return s + QLatin1Char(' ') + unitName;
}

} // namespace DurUnits
