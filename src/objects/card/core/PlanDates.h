#pragma once
// The dates of the card as the object row and the list hold them: the column values of a date and a time,
// the list cell of a date-time pair, and the one UPDATE of the current object that writes them.
#include "DateValue.h"

#include <QString>
#include <functional>
#include <optional>

class DbSession;

namespace PlanDates {

// The date columns of one pair of editors.
struct TPair {
    const char *dateColumn, *timeColumn;
};
inline constexpr TPair kPlanBegin{"tskpdateb", "tskptimeb"};
inline constexpr TPair kPlanEnd{"tskpdatee", "tskptimee"};
inline constexpr TPair kFactBegin{"tskfdateb", "tskftimeb"};
inline constexpr TPair kFactEnd{"tskfdatee", "tskftimee"};

// "yyyy-mm-dd" and "hh:nn:ss" (seconds included) as the columns hold them.
QString dateValue(const QDate &d);
QString timeValue(const QTime &t);

// The list cell of a pair: the date as dateText gives it or "-", then ", hh:nn" when a time is set.
QString cellText(const std::optional<QDate> &date, const std::optional<QTime> &time,
                 const std::function<QString(const QDate &)> &dateText);

// One UPDATE of the object row: the assignments (program-made: "tskfdatee='2026-03-12'", "tskptimeb=NULL"),
// the stamp and the writer.
void writeRow(DbSession &db, int group, const QString &tskid, const QString &assignments, const QString &stamp, int uid);
// The assignment of a column to a value, or to NULL when the value is empty.
QString assign(const char *column, const QString &value);

// The plan end under the calendar without network recalculation: the working day on which hours of work from
// begin end (addWorkHours answers it, false when the step is refused); moved when the shown end is empty or
// another day.
struct TEndMove {
    bool ok = true;
    bool moved = false;
    QDate end;
};
TEndMove planEndFromBegin(const std::function<bool(TDateTime start, double hours, TDateTime &end)> &addWorkHours,
                          const QDate &begin, double hours, const std::optional<QDate> &shownEnd);

} // namespace PlanDates
