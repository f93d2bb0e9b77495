// The Gantt strip's arithmetic: the period columns of a range, the positions and cell images of a row, the
// goto text and cycle, and the cell images' pixels.
#include "DateText.h"
#include "GanttCore.h"
#include "TskListFill.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace Gantt;

namespace {

QString dayText(const QDate &d) { return DateToDisplayText(TDateTime::fromDate(d)); }

// The columns of the range as the list load hands it over: aligned to whole periods, then laid out.
QStringList columns(int period, const QDate &b, const QDate &e)
{
    QDate begin, end;
    EXPECT_TRUE(TskListFill::ganttRange({}, gdtPlanFact, period, true, b, e, begin, end));
    return layout(period, begin, end, dayText).captions;
}

// The images of columns 1 to n, "." for none.
QString images(const TPositions &p, int n)
{
    QStringList out;
    for (int c = 1; c <= n; ++c) {
        const int k = cellImage(p, c);
        out << (k < 0 ? QStringLiteral(".") : QString::number(k));
    }
    return out.join(QLatin1Char(' '));
}

const QDate kBegin(2026, 3, 1);
std::optional<QDate> day(int k) { return kBegin.addDays(k); }

} // namespace

TEST(GanttColumns, PeriodsOfARange)
{
    // Month: 15 March to 2 May is three months.
    EXPECT_EQ(columns(gdpMonth, {2026, 3, 15}, {2026, 5, 2}), QStringList({"Mar 2026", "Apr 2026", "May 2026"}));
    // Week: a range from a Sunday begins on the Monday before; one ending on a Sunday ends there.
    EXPECT_EQ(columns(gdpWeek, {2026, 3, 15}, {2026, 3, 29}), QStringList({"09.03-15.03", "16.03-22.03", "23.03-29.03"}));
    // Across a year end, by week and by day.
    EXPECT_EQ(columns(gdpWeek, {2026, 12, 30}, {2027, 1, 5}), QStringList({"28.12-03.01", "04.01-10.01"}));
    EXPECT_EQ(columns(gdpDay, {2026, 12, 30}, {2027, 1, 2}),
              QStringList({dayText({2026, 12, 30}), dayText({2026, 12, 31}), dayText({2027, 1, 1}), dayText({2027, 1, 2})}));
    EXPECT_EQ(columns(gdpYear, {2025, 6, 1}, {2027, 2, 1}), QStringList({"2025", "2026", "2027"}));
    EXPECT_EQ(columns(gdpMonth, {2026, 12, 31}, {2027, 1, 1}), QStringList({"Dec 2026", "Jan 2027"}));
}

TEST(GanttColumns, LongRangesAreCappedAndAStoredPeriodOutsideTheFourIsTheDefault)
{
    for (int period : {gdpDay, gdpMonth, gdpYear}) {
        const TLayout l = layout(period, {1900, 1, 1}, {9999, 12, 31}, dayText);
        EXPECT_EQ(l.count(), kMaxPeriods) << period;
        EXPECT_TRUE(l.capped);
    }
    const TLayout year = layout(gdpYear, {1900, 1, 1}, {2026, 12, 31}, dayText);
    EXPECT_EQ(year.count(), 127);
    EXPECT_FALSE(year.captions.isEmpty() || year.capped);
    EXPECT_EQ(year.captions.last(), "2026");

    for (int bad : {7, -1, 4, 1000})
        EXPECT_EQ(validPeriod(bad), gdpMonth) << bad;
    EXPECT_EQ(validPeriod(gdpWeek), gdpWeek);
    // A layout asked for with such a period still ends: month columns.
    const TLayout l = layout(7, {2026, 3, 1}, {2026, 5, 31}, dayText);
    EXPECT_EQ(l.captions, QStringList({"Mar 2026", "Apr 2026", "May 2026"}));
    EXPECT_TRUE(layout(gdpDay, QDate(), {2026, 1, 1}, dayText).captions.isEmpty());
}

TEST(GanttColumns, UnitsBetween)
{
    struct Case {
        int period;
        QDate x, b;
        int units;
    } cases[] = {
        {gdpDay, {2026, 3, 5}, {2026, 3, 1}, 4},     {gdpDay, {2026, 2, 27}, {2026, 3, 1}, -2},
        {gdpWeek, {2026, 3, 15}, {2026, 3, 2}, 1},   {gdpWeek, {2026, 3, 16}, {2026, 3, 2}, 2},
        {gdpWeek, {2026, 2, 24}, {2026, 3, 2}, 0}, // six days before: the magnitude is taken first
        {gdpWeek, {2026, 2, 23}, {2026, 3, 2}, -1},  {gdpMonth, {2027, 1, 15}, {2026, 11, 1}, 2},
        {gdpMonth, {2026, 10, 31}, {2026, 11, 1}, -1}, {gdpYear, {2029, 1, 1}, {2026, 12, 31}, 3},
        {gdpYear, {2025, 12, 31}, {2026, 1, 1}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unitsBetween(c.period, c.x, c.b), c.units) << c.period << " " << c.x.toString().toStdString();
}

TEST(GanttRows, SpansAndTheirImages)
{
    const QDate today = *day(6);
    struct Case {
        const char *what;
        TRowDates row;
        const char *images;
    } cases[] = {
        {"plan only", {day(2), day(4), {}, {}, false, 6}, ". . 9 14 19 . . . . ."},
        {"plan in one period", {day(2), day(2), {}, {}, false, 6}, ". . 4 . . . . . . ."},
        {"fact in one period", {{}, {}, day(5), day(5), false, 6}, ". . . . . 0 . . . ."},
        {"fact only", {{}, {}, day(1), day(3), false, 6}, ". 1 2 3 . . . . . ."},
        {"both, second level", {day(2), day(4), day(3), day(5), false, 12}, ". . 33 40 46 27 . . . ."},
        {"both in one period", {day(2), day(2), day(2), day(2), false, 6}, ". . 5 . . . . . . ."},
        {"running: up to today, no end cap", {{}, {}, day(2), {}, true, 6}, ". . 1 2 2 2 2 . . ."},
        {"begun, not running: up to the plan end", {day(1), day(4), day(2), {}, false, 6}, ". 9 16 17 22 . . . . ."},
        {"fact end only: from the plan begin, no start cap", {day(1), day(3), {}, day(2), false, 6},
         ". 12 18 19 . . . . . ."},
        {"plan from before the range", {day(-3), day(2), {}, {}, false, 6}, "14 14 19 . . . . . . ."},
        {"plan wholly before", {day(-5), day(-2), {}, {}, false, 6}, ". . . . . . . . . ."},
        {"plan wholly after", {day(20), day(30), {}, {}, false, 6}, ". . . . . . . . . ."},
        {"plan past the end", {day(8), day(30), {}, {}, false, 6}, ". . . . . . . . 9 14"},
        {"plan without end", {day(8), {}, {}, {}, false, 6}, ". . . . . . . . 9 14"},
        {"sixth level", {day(2), day(2), {}, {}, false, 36}, ". . 124 . . . . . . ."},
        {"deeper levels as the sixth", {day(2), day(2), {}, {}, false, 60}, ". . 124 . . . . . . ."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(images(positions(gdtPlanFact, gdpDay, 10, kBegin, today, c.row), 10), c.images) << c.what;

    EXPECT_TRUE(positions(gdtPlanFact, gdpDay, 10, kBegin, today, {day(-5), day(-2), {}, {}, false, 6}).empty());
    EXPECT_TRUE(positions(gdtPlanFact, gdpDay, 10, kBegin, today, {}).empty());
    // The type leaves out the other span.
    const TRowDates both{day(2), day(4), day(3), day(5), false, 6};
    EXPECT_EQ(images(positions(gdtPlan, gdpDay, 10, kBegin, today, both), 10), ". . 9 14 19 . . . . .");
    EXPECT_EQ(images(positions(gdtFact, gdpDay, 10, kBegin, today, both), 10), ". . . 1 2 3 . . . .");
    EXPECT_TRUE(positions(gdtPlan, gdpDay, 10, kBegin, today, {{}, {}, day(1), day(3), false, 6}).empty());
}

TEST(GanttRows, GotoTextAndCycle)
{
    const QDate today = *day(6);
    const TRowDates both{day(2), day(4), day(3), day(5), false, 6};
    const TRowDates factOnly{{}, {}, day(1), day(3), false, 6};
    const TRowDates planOnly{day(2), day(4), {}, {}, false, 6};
    auto text = [&](int type, const TRowDates &r) { return gotoText(type, positions(type, gdpDay, 10, kBegin, today, r)); };
    EXPECT_EQ(text(gdtPlanFact, both), "2 4 3 5");
    EXPECT_EQ(text(gdtPlan, both), "2 4 2 4");
    EXPECT_EQ(text(gdtFact, both), "3 5 3 5");
    EXPECT_EQ(text(gdtPlanFact, factOnly), "1 3 1 3");
    EXPECT_EQ(text(gdtPlanFact, planOnly), "2 4 2 4");

    // Plan end shown as the last but one column, fact begin as the second, fact end, plan begin, plan end again.
    const std::array<int, 4> n{30, 50, 35, 60};
    int mode = 0;
    QList<int> firsts;
    for (int i = 0; i < 5; ++i) {
        const TGotoStep s = gotoStep(mode, n, 10);
        firsts << s.firstPeriod;
        mode = s.nextMode;
    }
    EXPECT_EQ(firsts, QList<int>({42, 34, 52, 29, 42}));
    // Near the start no position is negative.
    EXPECT_EQ(gotoStep(0, {0, 1, 0, 1}, 10).firstPeriod, 0);
    EXPECT_EQ(gotoStep(3, {0, 1, 0, 1}, 10).firstPeriod, 0);
}

TEST(GanttRows, CellImagePixels)
{
    const std::vector<QImage> img = makeImages();
    ASSERT_EQ(img.size(), size_t(kImageCount));
    EXPECT_EQ(img[0].size(), QSize(72, 16));
    auto at = [&](int n, int x, int y) { return img[size_t(n)].pixelColor(x, y); };
    // 4: a plan bar in one period, level 0: dark shade, an open first column, the end mark and a grey shadow.
    EXPECT_EQ(at(4, 0, 1).alpha(), 0);
    EXPECT_EQ(at(4, 1, 1), QColor(66, 0, 0));
    EXPECT_EQ(at(4, 66, 5), QColor(66, 0, 0));
    EXPECT_EQ(at(4, 67, 3), QColor(132, 0, 0));
    EXPECT_EQ(at(4, 68, 3), QColor(255, 0, 0));
    EXPECT_EQ(at(4, 5, 6), QColor(132, 132, 132));
    EXPECT_EQ(at(4, 10, 10).alpha(), 0); // no fact bar
    // 2: a fact bar through the whole cell.
    EXPECT_EQ(at(2, 0, 9), QColor(132, 0, 0));
    EXPECT_EQ(at(2, 71, 13), QColor(132, 0, 0));
    EXPECT_EQ(at(2, 10, 3).alpha(), 0);
    // Block 1 draws in blue, block 5 in grey and black.
    EXPECT_EQ(at(24 + 2, 30, 9), QColor(0, 0, 132));
    EXPECT_EQ(at(120 + 14, 30, 1), QColor(0, 0, 0));
    EXPECT_EQ(at(120 + 2, 30, 9), QColor(66, 66, 66));
}
