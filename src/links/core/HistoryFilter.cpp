/*
 * Turns the state of a history tab into SQL text to be appended to a where clause. The period
 * becomes a test for overlap with the plan dates, and each status switched off becomes one more
 * condition. Nothing is run here, and today comes in as a parameter, so equal arguments give equal
 * text.
 */
#include "HistoryFilter.h"

#include "BuiltinIds.h"
#include "DateText.h"
#include "WorkPeriod.h"

namespace HistoryFilter {

std::array<QString, 4> statusIds(int group)
{
    // Guards the index into the status table.
    if (group < 0 || group > 4)
        return {};
    const BuiltinIds::GroupStatuses &s = BuiltinIds::kGroupStatuses[group];
    return {QLatin1String(s.execution), QLatin1String(s.done), QLatin1String(s.postponed),
            QLatin1String(s.cancelled)};
}

bool periodBounds(const THistoryFilter &f, const QDate &today, QDate &first, QDate &last)
{
    return WorkPeriod::bounds(f.WorkPeriod, f.WPBegin.date(), f.WPEnd.date(), today, first, last);
}

QString where(const THistoryFilter &f, const std::array<QString, 4> &ids, const QDate &today)
{
    QString w;
    QDate first, last;
    if (periodBounds(f, today, first, last)) {
        // A task passes when its plan dates overlap the period, and a missing date leaves that
        // side open. For 1 to 31 March, a task from 20 February to 5 March passes, as does one
        // without dates; one that ended on 28 February does not.
        const QString b = DateToSQLText(first);
        const QString e = DateToSQLText(last);
        w += QStringLiteral(" and ((tskpdateb IS NULL and tskpdatee IS NULL)");
        w += QStringLiteral(" or (tskpdateb IS NULL and tskpdatee IS NOT NULL and tskpdatee>='") + b +
             QStringLiteral("')");
        w += QStringLiteral(" or (tskpdatee IS NULL and tskpdateb IS NOT NULL and tskpdateb<='") + e +
             QStringLiteral("')");
        w += QStringLiteral(" or (tskpdatee IS NOT NULL and tskpdatee>='") + b +
             QStringLiteral("' and tskpdateb IS NOT NULL and tskpdateb<='") + e + QStringLiteral("'))");
    }
    for (int k = 0; k < 4; ++k)
        if (f.StShow[size_t(k)] == 0)
            w += QStringLiteral(" and tskstatusid<>'") + ids[size_t(k)] + u'\'';
    // Hiding the other statuses is written as a list of the four known ones. It adds to the
    // exclusions above: with toggles 0 and 4 off, only statuses 1 to 3 remain.
    if (f.StShow[4] == 0)
        w += QStringLiteral(" and (tskstatusid='") + ids[0] + QStringLiteral("' or tskstatusid='") + ids[1] +
             QStringLiteral("' or tskstatusid='") + ids[2] + QStringLiteral("' or tskstatusid='") + ids[3] +
             QStringLiteral("')");
    return w;
}

} // namespace HistoryFilter
