// The condition fragment of a history filter as exact texts on a fixed today: periods with their week and month
// edges, the status toggles, and the values a damaged setting can hold.
#include "HistoryFilter.h"

#include <gtest/gtest.h>

namespace {
// The position is what ties an id to its toggle: show[0] governs E, show[1] D, show[2] P and
// show[3] C. The fifth toggle has no id here, because it covers every status outside these four.
const std::array<QString, 4> kIds{"E", "D", "P", "C"};

// With all five toggles on by default, a period case yields the period condition alone. WPBegin
// and WPEnd stay at their defaults, which matters only for period 0.
THistoryFilter filter(int period, std::array<int, 5> show = {1, 1, 1, 1, 1})
{
    THistoryFilter f;
    f.WorkPeriod = period;
    f.StShow = show;
    return f;
}

// Both bounds are inclusive and a missing plan date counts as open on that side, so the test is
// for overlap, not containment. With b and e both 2026-12-16, a task that has only the end
// 2026-12-14 fails tskpdatee>=b, while one without dates passes. The comparison is by exact text,
// so spacing and the order of the alternatives count.
QString periodText(const QString &b, const QString &e)
{
    return " and ((tskpdateb IS NULL and tskpdatee IS NULL) or (tskpdateb IS NULL and tskpdatee IS NOT NULL and "
           "tskpdatee>='" + b + "') or (tskpdatee IS NULL and tskpdateb IS NOT NULL and tskpdateb<='" + e +
           "') or (tskpdatee IS NOT NULL and tskpdatee>='" + b + "' and tskpdateb IS NOT NULL and tskpdateb<='" + e +
           "'))";
}
} // namespace

TEST(HistoryFilterFragment, PeriodsOnAFixedToday)
{
    struct Case {
        const char *what;
        int period;
        QDate today;
        QString b, e;
    };
    // Weeks run Monday to Sunday: Friday 2027-01-01 reaches back to 2026-12-28 and on to
    // 2027-01-03. Period 0 ignores today, and its unset bounds come out as the zero date of
    // TDateTime.
    const Case cases[] = {
        {"today", 1, QDate(2026, 12, 16), "2026-12-16", "2026-12-16"},
        {"week from a Monday", 2, QDate(2026, 12, 14), "2026-12-14", "2026-12-20"},
        {"week from a Sunday", 2, QDate(2026, 12, 20), "2026-12-14", "2026-12-20"},
        {"week from a Saturday", 2, QDate(2026, 12, 19), "2026-12-14", "2026-12-20"},
        {"week across the year", 2, QDate(2027, 1, 1), "2026-12-28", "2027-01-03"},
        {"month of December", 3, QDate(2026, 12, 31), "2026-12-01", "2026-12-31"},
        {"February of a leap year", 3, QDate(2028, 2, 10), "2028-02-01", "2028-02-29"},
        {"year", 4, QDate(2026, 6, 15), "2026-01-01", "2026-12-31"},
        {"custom never set", 0, QDate(2026, 6, 15), "1899-12-30", "1899-12-30"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistoryFilter::where(filter(c.period), kIds, c.today), periodText(c.b, c.e)) << c.what;

    // The 18:30 in the begin must vanish from the text, since the bounds are compared as plain
    // dates.
    THistoryFilter custom = filter(0);
    custom.WPBegin = TDateTime::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(18, 30)));
    custom.WPEnd = TDateTime::fromDate(QDate(2026, 2, 1)); // a begin after the end stays as chosen
    EXPECT_EQ(HistoryFilter::where(custom, kIds, QDate(2026, 6, 15)), periodText("2026-03-02", "2026-02-01"));
}

TEST(HistoryFilterFragment, StatusTogglesAndValuesOutsideTheirRange)
{
    const QDate today(2026, 12, 16);
    struct Case {
        const char *what;
        int period;
        std::array<int, 5> show;
        QString expected;
    };
    // Each of the first four toggles excludes its own id when off, whereas the fifth restricts the
    // result to the four ids. With all five off the two parts contradict each other, so no task
    // can match. Periods -1 and 6 add nothing, just like 5.
    const Case cases[] = {
        {"none with everything shown", 5, {1, 1, 1, 1, 1}, ""},
        {"a toggle holding 2 is on", 5, {2, 1, 1, 1, 1}, ""},
        {"period out of range", -1, {1, 1, 1, 1, 1}, ""},
        {"period 6", 6, {1, 1, 1, 1, 1}, ""},
        {"done and cancelled hidden", 5, {1, 0, 1, 0, 1}, " and tskstatusid<>'D' and tskstatusid<>'C'"},
        {"other statuses hidden", 5, {1, 1, 1, 1, 0},
         " and (tskstatusid='E' or tskstatusid='D' or tskstatusid='P' or tskstatusid='C')"},
        {"all hidden", 5, {0, 0, 0, 0, 0},
         " and tskstatusid<>'E' and tskstatusid<>'D' and tskstatusid<>'P' and tskstatusid<>'C' and "
         "(tskstatusid='E' or tskstatusid='D' or tskstatusid='P' or tskstatusid='C')"},
        {"period before statuses", 1, {0, 1, 1, 1, 1},
         periodText("2026-12-16", "2026-12-16") + " and tskstatusid<>'E'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HistoryFilter::where(filter(c.period, c.show), kIds, today), c.expected) << c.what;
}

TEST(HistoryFilterFragment, EachGroupCarriesItsBuiltInStatuses)
{
    // Only the first toggle is off, so the text exposes the first id that the overload taking a
    // group number looks up for that group.
    const THistoryFilter f = filter(5, {0, 1, 1, 1, 1});
    EXPECT_EQ(HistoryFilter::where(f, 0, QDate(2026, 1, 1)), " and tskstatusid<>'20020707232105570001'");
    EXPECT_EQ(HistoryFilter::where(f, 3, QDate(2026, 1, 1)), " and tskstatusid<>'20020823141337880001'");
    EXPECT_EQ(HistoryFilter::where(f, 4, QDate(2026, 1, 1)), " and tskstatusid<>'20020829135546350001'");
}
