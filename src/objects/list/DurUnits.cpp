/*
 * Builds the end of an SQL value list, unit and multiplier twice over, each with its leading
 * comma: unit 3 at 40 hours a week gives ",3,40,3,40".
 */
#include "DurUnits.h"

#include "SqlText.h"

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
    // A unit outside 0 to 5 gives an empty string, without even the commas.
    default: return QString();
    }
    const QString unit = QString::number(c.defaultEffortUnit);
    return u',' + unit + u',' + mul + u',' + unit + u',' + mul;
}

} // namespace DurUnits
