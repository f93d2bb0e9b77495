/*
 * Turns a period kind and a reference day into an inclusive pair of dates; an unknown kind leaves
 * both outputs untouched.
 */
#include "WorkPeriod.h"

namespace WorkPeriod {

bool bounds(int kind, const QDate &begin, const QDate &end, const QDate &today, QDate &first, QDate &last)
{
    switch (kind) {
    case 0:
        first = begin;
        last = end;
        return true;
    case 1:
        first = last = today;
        return true;
    case 2: // Qt: Monday 1 .. Sunday 7; a Sunday ends its week
        first = today.addDays(1 - today.dayOfWeek());
        last = first.addDays(6);
        return true;
    case 3:
        first = QDate(today.year(), today.month(), 1);
        // The first of the next month less one day covers every month length: from 1 February 2024
        // it gives 29 February.
        last = first.addMonths(1).addDays(-1);
        return true;
    case 4:
        first = QDate(today.year(), 1, 1);
        last = QDate(today.year(), 12, 31);
        return true;
    default:
        return false;
    }
}

} // namespace WorkPeriod
