#pragma once
// The filter of a history tab (status toggles, work period, the selected row) and the condition fragment it
// makes for the statements that list the objects linking to the current one. No widget, no database access.
#include "DateValue.h"

#include <QDate>
#include <QString>
#include <array>

struct THistoryFilter {
    QString SelKey;                // folder id (20) and object id (20) of the selected row; empty for none
    std::array<int, 5> StShow{};   // 0..3 the four built-in statuses, 4 every other status; 0 hides
    int WorkPeriod = 0;            // TWorkPeriod: 0 custom .. 4 current year, 5 none
    TDateTime WPBegin, WPEnd;      // the custom period; only the dates count
};

namespace HistoryFilter {

// The execution, done, postponed and cancelled status ids of object group g (0..4); empty ids otherwise.
std::array<QString, 4> statusIds(int group);

// The first and last day of the filter's period on today; false when the filter has no period (5, or any
// value outside 0..5).
bool periodBounds(const THistoryFilter &f, const QDate &today, QDate &first, QDate &last);

// The fragment: empty or beginning with " and ", naming only tskpdateb, tskpdatee and tskstatusid, holding
// only program-made dates and the given ids.
QString where(const THistoryFilter &f, const std::array<QString, 4> &ids, const QDate &today);
inline QString where(const THistoryFilter &f, int group, const QDate &today)
{
    return where(f, statusIds(group), today);
}

} // namespace HistoryFilter
