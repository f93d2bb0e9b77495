/*
 * Works out the days on which copies fall, as distances from the plan begin: copyShifts steps from
 * date to date, and a daily series keeps those its flags let through.
 */
#include "ReplicateSeries.h"

namespace ReplicateSeries {

int weekOfMonth(const QDate &d, int *month)
{
    // Friday 1 March 2024 has its Thursday on 29 February, so it is in week 5 of February.
    const QDate thursday = d.addDays(Qt::Thursday - d.dayOfWeek());
    if (month)
        *month = thursday.month();
    return (thursday.day() - 1) / 7 + 1;
}

namespace {

QDate yearLater(const QDate &d)
{
    const QDate first(d.year() + 1, d.month(), 1);
    return first.isValid() ? QDate(first.year(), first.month(), std::min(d.day(), first.daysInMonth())) : QDate();
}

} // namespace

std::vector<int> copyShifts(const QDate &p, const Plan &plan)
{
    std::vector<int> out;
    if (!p.isValid() || !plan.end.isValid())
        return out;
    if (plan.mode == 0) {
        out.push_back(int(p.daysTo(plan.end)));
        return out;
    }
    if (plan.period == Daily && plan.on == 0)
        return out;
    int i = 0;
    auto step = [&](const QDate &d) -> QDate {
        switch (plan.period) {
        case Yearly: return yearLater(d);
        // The month's own length is added, so 31 January steps to 3 March in a common year.
        case Monthly: return d.addDays(d.daysInMonth());
        case Weekly: return d.addDays(7);
        default: {
            QDate next = d;
            if (++i >= plan.on) {
                i = 0;
                if (plan.off >= 1)
                    next = next.addDays(plan.off);
            }
            return next.addDays(1);
        }
        }
    };
    QDate d = step(p);
    // The step from p is not counted as a day on: on 2, off 3 gives the shifts 1, 2, 6, 7, 11.
    i = 0;
    for (; d.isValid() && d <= plan.end; d = step(d)) {
        if (plan.period == Daily) {
            const int week = weekOfMonth(d);
            // A day dropped here has still been counted in the on/off cycle by step.
            if (!plan.masks[size_t(d.month() - 1)] || !plan.masks[size_t(12 + week - 1)] ||
                !plan.masks[size_t(17 + d.dayOfWeek() - 1)])
                continue;
        }
        out.push_back(int(p.daysTo(d)));
    }
    return out;
}

} // namespace ReplicateSeries
