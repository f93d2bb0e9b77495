// The day-rule editor's text edits on the default calendar (exact rule texts), the rule-list captions and
// their order, and the dates of replication series.
#include "CalendarRules.h"
#include "LocaleProvider.h"
#include "ReplicateSeries.h"
#include "WorkCalendar.h"

#include <gtest/gtest.h>

namespace {

// Five slots, each closed by a comma, with "-" for an unused one. The trailing comma belongs to
// the text, since rules are compared character by character.
const QString kWork = "09:00-13:00,14:00-18:00,-,-,-,";
// Each rule is a kind digit followed by its day: 301.05 is kind 3, an annual holiday, on 1 May.
// The text ends without a bar because whatever is appended, such as weekdays(), brings its own.
const QString kHolidays = "|301.01|302.01|307.01|323.02|308.03|301.05|302.05|309.05|312.06|307.11|312.12";
// Weekday rules are a kind digit and a day number from 0 for Monday, so "25" is a free Saturday. A
// case makes Saturday work by passing "05" plus slots.
QString weekdays(const QString &sat = "25", const QString &sun = "26")
{
    QString s;
    for (int w = 0; w < 5; ++w)
        s += "|0" + QString::number(w) + kWork;
    return s + "|" + sat + "|" + sun + "|";
}
QString defaultRules() { return kHolidays + weekdays(); }
QDate d(int y, int m, int day) { return QDate(y, m, day); }

} // namespace

// Ties defaultRules() to the parser: the edits below start from that text, so their expectations
// describe the real default calendar only while this holds.
TEST(CalendarRuleEdit, DefaultRuleTextIsTheParsedOne)
{
    TWorkCalendar c;
    c.CalendarText.clear();
    ASSERT_TRUE(c.ParseCalendar());
    EXPECT_EQ(c.RuleText, defaultRules());
}

TEST(CalendarRuleEdit, KindsAppliedToDaysGiveTheseTexts)
{
    struct Case {
        const char *what;
        int kind;
        QList<QDate> days;
        QString intervals;
        QString expected;
        bool changed;
    };
    const QString empty = CalendarRules::kEmptySlots;
    // Kind 0 or 1 on a day not yet working by that rule copies the slots of the nearest earlier
    // working weekday; on a day that already has the rule it stores the intervals passed in. Hence
    // one Saturday gets Friday's slots, while a second Saturday in the same call finds rule 05
    // present and overwrites it with the empty slots. Annual holidays ignore the year, so 9 May
    // 2007 matches the existing 309.05.
    const Case cases[] = {
        {"Saturday works with Friday's slots", 0, {d(2006, 5, 6)}, empty, kHolidays + weekdays("05" + kWork), true},
        {"two Saturdays: the second takes the pickers' slots", 0, {d(2006, 5, 6), d(2006, 5, 13)}, empty,
         kHolidays + weekdays("05" + empty), true},
        {"working date on an annual holiday: Monday's slots, before the holidays", 1, {d(2006, 5, 9)}, empty,
         "|109.05.2006" + kWork + defaultRules(), true},
        {"working weekday on an annual holiday removes it; Tuesday takes the pickers' slots", 0, {d(2006, 5, 9)},
         empty, QString(kHolidays).remove("|309.05") + "|00" + kWork + "|01" + empty + "|02" + kWork + "|03" + kWork +
                    "|04" + kWork + "|25|26|",
         true},
        {"holiday date", 4, {d(2006, 12, 25)}, empty, "|425.12.2006" + defaultRules(), true},
        {"annual holiday at the end of the holidays", 3, {d(2006, 4, 12)}, empty, kHolidays + "|312.04" + weekdays(),
         true},
        {"annual holiday already there", 3, {d(2007, 5, 9)}, empty, defaultRules(), false},
        {"free weekday on a free weekday", 2, {d(2006, 5, 6)}, empty, defaultRules(), false},
        {"a week of free weekdays", 2, {d(2006, 5, 15), d(2006, 5, 16), d(2006, 5, 17), d(2006, 5, 18), d(2006, 5, 19),
                                         d(2006, 5, 20), d(2006, 5, 21)},
         empty, kHolidays + "|20|21|22|23|24|25|26|", true},
        {"Monday's second slot from 15:00", 0, {d(2006, 5, 15)}, "09:00-13:00,15:00-18:00,-,-,-,",
         kHolidays + "|0009:00-13:00,15:00-18:00,-,-,-," + weekdays().mid(QString("|00" + kWork).size()), true},
        {"one used slot left after Delete in row 2", 0, {d(2006, 5, 15)}, "09:00-13:00,-,-,-,-,",
         kHolidays + "|0009:00-13:00,-,-,-,-," + weekdays().mid(QString("|00" + kWork).size()), true},
    };
    // Each case starts from a fresh default text. The text is compared even where no change is
    // expected, so a false result must also leave it untouched.
    for (const Case &c : cases) {
        QString text = defaultRules();
        EXPECT_EQ(CalendarRules::applyKind(text, c.kind, c.days, c.intervals), c.changed) << c.what;
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

// The edits build on one text, so their order matters. Date rules stay ahead of the annual
// holidays, in the order they were added and not by date: 20 February ends up before 15 January
// once the latter is replaced.
TEST(CalendarRuleEdit, DateRulesReplaceEachOtherAndKeepTheirBlock)
{
    QString text = defaultRules();
    CalendarRules::applyKind(text, 1, {d(2006, 1, 15)}, QString());
    CalendarRules::applyKind(text, 4, {d(2006, 2, 20)}, QString());
    EXPECT_TRUE(text.startsWith("|115.01.2006" + kWork + "|420.02.2006|301.01|")) << qPrintable(text);
    // A holiday date over the working date removes it and goes after the remaining date rules.
    CalendarRules::applyKind(text, 4, {d(2006, 1, 15)}, QString());
    EXPECT_TRUE(text.startsWith("|420.02.2006|415.01.2006|301.01|")) << qPrintable(text);
    // A working date over a holiday date; then its slots follow the pickers.
    CalendarRules::applyKind(text, 1, {d(2006, 2, 20)}, QString());
    // The rule for this date exists since the previous call, so this time the given intervals are
    // stored in it.
    CalendarRules::applyKind(text, 1, {d(2006, 2, 20)}, "08:00-12:00,-,-,-,-,");
    EXPECT_TRUE(text.startsWith("|415.01.2006|120.02.2006" "08:00-12:00,-,-,-,-,|301.01|")) << qPrintable(text);
}

// The search starts on the day before the given weekday and goes backwards, wrapping from Monday
// to Sunday. For Thursday (3) it passes the free 22 and 21 and stops at 00A; Friday's B lies later
// in the week and is not reached first.
TEST(CalendarRuleEdit, NearestEarlierWorkingWeekday)
{
    EXPECT_EQ(CalendarRules::precedingWorkSlots(defaultRules(), 6), kWork); // Sunday: Friday
    EXPECT_EQ(CalendarRules::precedingWorkSlots("|00A|21|22|23|04B|25|26|", 3), "A"); // Thursday: back to Monday
    EXPECT_EQ(CalendarRules::precedingWorkSlots("|20|21|22|23|24|25|06C|", 0), "C");  // Monday wraps to Sunday
    // No working weekday: Sunday gets the default intervals.
    QString text = "|20|21|22|23|24|25|26|";
    CalendarRules::applyKind(text, 0, {d(2006, 5, 7)}, CalendarRules::kEmptySlots);
    EXPECT_EQ(text, "|20|21|22|23|24|25|06" + CalendarRules::kDefaultSlots + "|");
}

TEST(CalendarRuleEdit, PickerSlotText)
{
    // A slot without a begin is written as "-" whatever its end holds: the 01:01 in the second
    // slot must not appear in the text.
    std::array<std::optional<QTime>, 5> begins{QTime(9, 0), std::nullopt, QTime(14, 5), std::nullopt, std::nullopt};
    std::array<QTime, 5> ends{QTime(13, 0), QTime(1, 1), QTime(18, 30), QTime(), QTime()};
    EXPECT_EQ(CalendarRules::slotText(begins, ends, ':'), "09:00-13:00,-,14:05-18:30,-,-,");
    EXPECT_EQ(CalendarRules::usedSlots("09:00-13:00,-,14:05-18:30,-,-,"), "09:00-13:00,14:05-18:30");
    EXPECT_EQ(CalendarRules::usedSlots(CalendarRules::kEmptySlots), "");
}

TEST(CalendarRuleCaptions, CaptionsSortDatedThenAnnualThenWeekdays)
{
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    CalendarRules::CaptionTexts t;
    // Indexed by the rule's kind digit, 0 to 4, so the order of these entries matters.
    t.kinds = {"W", "WD", "F", "A", "H"};
    t.weekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QString text = defaultRules();
    CalendarRules::applyKind(text, 1, {d(2006, 1, 15)}, QString());
    QStringList captions;
    for (const QString &r : CalendarRules::rules(text))
        captions << CalendarRules::ruleCaption(r, t);
    // The leading group number and the year-first date make a plain string sort put captions in
    // calendar order; the date in brackets follows the locale set above.
    EXPECT_EQ(captions.first(), "1.2006.01.15. WD (15/01/2006, 09:00-13:00,14:00-18:00)");
    EXPECT_EQ(captions[1], "2.01.01. A (1 Jan)");
    EXPECT_EQ(captions.last(), "3.7. F (Sun)");
    // Index 12 follows one dated rule and eleven annual holidays. The caption numbers weekdays
    // from 1, the rule text from 0.
    EXPECT_EQ(captions[12], "3.1. W (Mon, 09:00-13:00,14:00-18:00)");
    QStringList sorted = captions;
    sorted.sort();
    EXPECT_EQ(sorted, captions);
    EXPECT_EQ(CalendarRules::ruleCaption("425.12.2006", t), "1.2006.12.25. H (25/12/2006)");
    // 29 February reads as such in every year; the other rules are unaffected.
    EXPECT_EQ(CalendarRules::ruleCaption("329.02", t), "2.02.29. A (29 Feb)");
    // A rule of an unknown kind is shown as its raw text.
    EXPECT_EQ(CalendarRules::ruleCaption("9odd", t), "9odd");
}

TEST(ReplicateSeriesDates, SeriesGiveTheseCopyDates)
{
    using namespace ReplicateSeries;
    // Flags 0 to 11 stand for the months, 12 to 16 for the weeks of the month and 17 to 23 for
    // Monday to Sunday. A daily copy needs its flag set in all three groups.
    std::array<bool, 24> all;
    all.fill(true);
    auto masks = [&](std::initializer_list<int> cleared) {
        std::array<bool, 24> m = all;
        for (int i : cleared)
            m[size_t(i)] = false;
        return m;
    };
    // The weekday flags must be filled too, since without them no day would pass.
    std::array<bool, 24> januaryWeek1{};
    januaryWeek1[0] = true;
    januaryWeek1[12] = true;
    for (int i = 17; i < 24; ++i)
        januaryWeek1[size_t(i)] = true;
    struct Case {
        const char *what;
        QDate p;
        Plan plan;
        std::vector<QDate> dates;
    };
    const QDate mon(2006, 1, 2);
    // Monthly and yearly steps go on from the previous copy, not from the start: 31 January
    // overflows to 3 March and then stays on the 3rd, and 29 February becomes the 28th even in
    // leap year 2008. In the daily cycle, days dropped by a flag still count as "on" days. For
    // January and week 1, 31 January passes by its own month and by the week number of its week,
    // while 1 February fails on the month.
    const Case cases[] = {
        {"single copy to the same date", mon, {0, mon, 0, all, 1, 0}, {mon}},
        {"single copy three days earlier", mon, {0, mon.addDays(-3), 0, all, 1, 0}, {mon.addDays(-3)}},
        {"weekly up to 21 days", mon, {1, mon.addDays(21), Weekly, all, 1, 0},
         {mon.addDays(7), mon.addDays(14), mon.addDays(21)}},
        {"monthly from the 15th", d(2006, 1, 15), {1, d(2006, 4, 15), Monthly, all, 1, 0},
         {d(2006, 2, 15), d(2006, 3, 15), d(2006, 4, 15)}},
        {"monthly from 31 January runs over", d(2006, 1, 31), {1, d(2006, 5, 31), Monthly, all, 1, 0},
         {d(2006, 3, 3), d(2006, 4, 3), d(2006, 5, 3)}},
        {"yearly from 29 February", d(2004, 2, 29), {1, d(2008, 3, 1), Yearly, all, 1, 0},
         {d(2005, 2, 28), d(2006, 2, 28), d(2007, 2, 28), d(2008, 2, 28)}},
        {"daily on 2 off 3", mon, {1, mon.addDays(12), Daily, all, 2, 3},
         {mon.addDays(1), mon.addDays(2), mon.addDays(6), mon.addDays(7), mon.addDays(11), mon.addDays(12)}},
        {"daily every day", mon, {1, mon.addDays(3), Daily, all, 1, 0}, {mon.addDays(1), mon.addDays(2), mon.addDays(3)}},
        {"weekdays only, weekends count in the cycle", d(2006, 1, 5), {1, d(2006, 1, 16), Daily, masks({22, 23}), 2, 1},
         // visited: 6 F, 7 Sa, (8 off), 9 M, 10 Tu, (11), 12 Th, 13 F, (14), 15 Su, 16 M
         {d(2006, 1, 6), d(2006, 1, 9), d(2006, 1, 10), d(2006, 1, 12), d(2006, 1, 13), d(2006, 1, 16)}},
        {"January and week 1: Monday 31 January 2005 is in week 1 of February", d(2005, 1, 29),
         {1, d(2005, 2, 2), Daily, januaryWeek1, 1, 0},
         {d(2005, 1, 31)}},
        {"daily with on 0 makes nothing", mon, {1, mon.addDays(5), Daily, all, 0, 0}, {}},
        {"first step after the end makes nothing", mon, {1, mon.addDays(6), Weekly, all, 1, 0}, {}},
        {"no weekday flag set makes nothing", mon, {1, mon.addDays(9), Daily, masks({17, 18, 19, 20, 21, 22, 23}), 1, 0},
         {}},
    };
    // The shifts are day offsets from the start date, so they can be zero or negative, as in the
    // single copies.
    for (const Case &c : cases) {
        std::vector<QDate> got;
        for (int n : copyShifts(c.p, c.plan))
            got.push_back(c.p.addDays(n));
        EXPECT_EQ(got, c.dates) << c.what;
    }
    int month = 0;
    // A week belongs to the month of its Thursday, here 3 February, so the month returned can
    // differ from the date's own.
    EXPECT_EQ(weekOfMonth(d(2005, 1, 31), &month), 1);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(weekOfMonth(d(2006, 4, 2), &month), 5); // Sunday 2 April: its Thursday is 30 March
    EXPECT_EQ(month, 3);
}
