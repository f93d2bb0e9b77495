/*
 * Formats card dates and times for SQL and for list cells, updates the task row and works out a
 * moved plan end; only writeRow() touches the database.
 */
#include "PlanDates.h"

#include "DateText.h"
#include "DbSession.h"
#include "SqlText.h"

namespace PlanDates {

QString dateValue(const QDate &d) { return DateToSQLText(d); }
QString timeValue(const QTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// Seconds are dropped, and a time without a date still shows: 08:30:15 alone gives "-, 08:30".
QString cellText(const std::optional<QDate> &date, const std::optional<QTime> &time,
                 const std::function<QString(const QDate &)> &dateText)
{
    QString s = date ? dateText(*date) : QStringLiteral("-");
    if (time)
        s += QStringLiteral(", ") + time->toString(QStringLiteral("HH:mm"));
    return s;
}

void writeRow(DbSession &db, int group, const QString &tskid, const QString &assignments, const QString &stamp, int uid)
{
    db.ExecSQL(SqlText::sql(u"update task_tasks set %1, tsklastmodifyed=%2,tsklmuid=%3 where objgr=%4 and tskid=%5",
                            {SqlText::raw(assignments), stamp, uid, group, tskid}));
}

QString assign(const char *column, const QString &value)
{
    return QLatin1String(column) + u'=' + (value.isEmpty() ? QStringLiteral("NULL") : SqlText::quoted(value));
}

// When addWorkHours refuses, moved stays false and end is an invalid date, so ok must be tested
// first. With 12 March shown and 13 March computed, moved is true.
TEndMove planEndFromBegin(const std::function<bool(TDateTime start, double hours, TDateTime &end)> &addWorkHours,
                          const QDate &begin, double hours, const std::optional<QDate> &shownEnd)
{
    TEndMove m;
    TDateTime end;
    if (!addWorkHours(TDateTime::fromDate(begin), hours, end)) {
        m.ok = false;
        return m;
    }
    m.end = end.date();
    m.moved = !shownEnd || *shownEnd != m.end;
    return m;
}

} // namespace PlanDates
