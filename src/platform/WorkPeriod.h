#pragma once
// The days a work period spans.
#include <QDate>

namespace WorkPeriod {

// The first and last day of the period kind (0 the given begin and end, 1 today, 2 its week Monday to Sunday,
// 3 its month, 4 its year); false for any other kind (no period).
bool bounds(int kind, const QDate &begin, const QDate &end, const QDate &today, QDate &first, QDate &last);

} // namespace WorkPeriod
