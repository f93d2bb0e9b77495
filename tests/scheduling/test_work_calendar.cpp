// Calendar texts: the default, a parse of every header item, malformed texts falling back to the default, and
// the day rules with their precedence.
#include "TestEnv.h"
#include "WorkCalendar.h"

#include <gtest/gtest.h>

namespace {

TDateTime day(int y, int m, int d) { return TDateTime::fromDate(QDate(y, m, d)); }

TWorkCalendar parsed(const QString &text)
{
    TWorkCalendar c;
    c.CalendarText = text;
    EXPECT_TRUE(c.ParseCalendar()) << text.toStdString();
    return c;
}

const QString kWeekdays = "0009:00-13:00,14:00-18:00,-,-,-,|0109:00-13:00,14:00-18:00,-,-,-,|"
                          "0209:00-13:00,14:00-18:00,-,-,-,|0309:00-13:00,14:00-18:00,-,-,-,|"
                          "0409:00-13:00,14:00-18:00,-,-,-,|25|26|";

} // namespace

TEST(WorkCalendar, EmptyTextParsesAsTheDefault)
{
    TWorkCalendar c;
    EXPECT_EQ(c.HoursPerDay, 0);
    EXPECT_TRUE(c.ParseCalendar());
    EXPECT_EQ(c.CalendarText, TWorkCalendar::defaultCalendarText());
    EXPECT_EQ(c.HoursPerDay, 8);
    EXPECT_EQ(c.HoursPerWeek, 40);
    EXPECT_EQ(c.DaysPerMonth, 20);
    EXPECT_EQ(c.HoursPerMonth, 160);
    EXPECT_EQ(c.HoursPerYear, 1920);
    EXPECT_EQ(c.RecalcMethod, srmAutoDays);
    EXPECT_EQ(c.ParentEffortUnit, duDays);
    EXPECT_EQ(c.DefaultEffortUnit, duHours);
    EXPECT_EQ(c.CostMethod, cmNone);
    EXPECT_EQ(c.HourCost, 0.0);
    EXPECT_TRUE(c.RuleText.startsWith("|301.01|"));
    EXPECT_EQ(c.ComposeCalendar(), TWorkCalendar::defaultCalendarText());
}

TEST(WorkCalendar, EveryHeaderItemAndHoursPerUnit)
{
    TWorkCalendar c = parsed("0|3|5|1|150|6|30|21||26|");
    EXPECT_EQ(c.RecalcMethod, srmNone);
    EXPECT_EQ(c.ParentEffortUnit, duWeeks);
    EXPECT_EQ(c.DefaultEffortUnit, duYears);
    EXPECT_EQ(c.CostMethod, cmByEffort);
    EXPECT_EQ(c.HourCost, 150.0);
    EXPECT_EQ(c.RuleText, "|26|");
    const double hours[] = {1.0 / 60.0, 1, 6, 30, 126, 1512};
    for (int u = 0; u < 6; ++u)
        EXPECT_EQ(c.HoursPerUnit(u), hours[u]) << u;
    EXPECT_EQ(c.HoursPerUnit(6), 0.0);
    EXPECT_EQ(c.ComposeCalendar(), "0|3|5|1|150|6|30|21||26|");
}

TEST(WorkCalendar, MalformedTextsFallBackToTheDefaultAndAreTraced)
{
    const QString cases[] = {
        "abc",                                // no header
        "1|2|1|0|0|8|40|",                    // seven items
        "1|2|1|0|0|x|40|20||25|",             // not a number
        "1|2|1|0|0||40|20||25|",              // empty item
        "8|40|20||0009:00-13:00,-,-,-,-,|",   // the older three-item header
        "1|2|1|0|0|0|40|20||",                // no hours in a day
        "1|2|1|0|0|25|40|20||",               // more hours than a day has
        "1|9|1|0|0|8|40|20||",                // no such unit
        "-1|2|1|0|0|8|40|20||",               // a sign
        "1|2|1|0|0|8|40|99999999999||",       // too long a number
        "1|2|1|0|zz|8|40|20||",               // hour cost
    };
    TestEnv::resetBoxes(); // the trace hooks
    for (const QString &text : cases) {
        TestEnv::trace().clear();
        TWorkCalendar c;
        c.CalendarText = text;
        EXPECT_FALSE(c.ParseCalendar()) << text.toStdString();
        EXPECT_EQ(c.CalendarText, text);
        EXPECT_EQ(c.HoursPerDay, 8) << text.toStdString();
        EXPECT_EQ(c.DaysPerMonth, 20);
        EXPECT_EQ(c.HoursPerYear, 1920);
        EXPECT_EQ(c.RuleText, TWorkCalendar::defaultCalendarText().mid(TWorkCalendar::defaultCalendarText().indexOf("||") + 1));
        ASSERT_EQ(TestEnv::trace().size(), 1) << text.toStdString();
        EXPECT_TRUE(TestEnv::trace().first().startsWith("Work calendar: header item")) << TestEnv::trace().first().toStdString();
    }
}

TEST(WorkCalendar, DefaultDayRules)
{
    TWorkCalendar c = parsed(QString());
    struct Case {
        TDateTime date;
        bool work;
        QString rule;
    };
    const Case cases[] = {
        {day(2007, 1, 1), false, "301.01"},                             // Monday, annual holiday
        {day(2006, 3, 15), true, "0209:00-13:00,14:00-18:00,-,-,-,"},   // ordinary Wednesday
        {day(2006, 3, 6), true, "0009:00-13:00,14:00-18:00,-,-,-,"},    // Monday
        {day(2006, 3, 4), false, "25"},                                 // Saturday
        {day(2006, 3, 5), false, "26"},                                 // Sunday
        {day(2006, 5, 1), false, "301.05"},                             // Monday, 1 May
        {day(2010, 5, 1), false, "301.05"},                             // Saturday, 1 May: the holiday comes first
        {TDateTime(day(2006, 3, 15).Value + 0.75), true, "0209:00-13:00,14:00-18:00,-,-,-,"}, // the time is ignored
    };
    for (const Case &k : cases) {
        EXPECT_EQ(c.IsWorkDay(k.date), k.work) << k.date.date().toString().toStdString();
        EXPECT_EQ(c.FindDayRule(k.date), k.rule) << k.date.date().toString().toStdString();
    }
}

TEST(WorkCalendar, DateRulesOverrideAnnualHolidaysAndWeekdays)
{
    TWorkCalendar c = parsed("1|2|1|0|0|8|40|20||101.01.2007-,-,-,-,-,|404.01.2007|104.03.2006-,-,-,-,-,|329.02|301.01|"
                             "00-,-,-,-,-,|" + kWeekdays.mid(kWeekdays.indexOf('|') + 1));
    EXPECT_TRUE(c.IsWorkDay(day(2007, 1, 1)));   // working date before the annual holiday
    EXPECT_FALSE(c.IsWorkDay(day(2008, 1, 1)));  // only in that year
    EXPECT_FALSE(c.IsWorkDay(day(2007, 1, 4)));  // Thursday, holiday date
    EXPECT_TRUE(c.IsWorkDay(day(2006, 3, 4)));   // Saturday, working date
    EXPECT_EQ(c.FindDayRule(day(2006, 3, 4)), "104.03.2006-,-,-,-,-,");
    EXPECT_TRUE(c.IsWorkDay(day(2006, 3, 6)));   // Monday: a weekday rule with every slot empty still works
    EXPECT_FALSE(c.IsWorkDay(day(2008, 2, 29))); // Friday, 29 February of a leap year
    EXPECT_TRUE(c.IsWorkDay(day(2007, 3, 1)));   // no 29 February in 2007: its neighbour is untouched
    EXPECT_TRUE(c.IsWorkDay(day(2007, 2, 28)));
}

TEST(WorkCalendar, RulesWithoutAWorkingDayAndItemsOfNoKind)
{
    TWorkCalendar none = parsed("1|2|1|0|0|8|40|20||20|21|22|23|24|25|26|");
    for (int d = 0; d < 14; ++d)
        EXPECT_FALSE(none.IsWorkDay(day(2006, 3, 1 + d)));
    // Items that are no rule, or too short to name a day, are passed over; a missing rule means a free day.
    TWorkCalendar odd = parsed("1|2|1|0|0|8|40|20||9xyz|0|1.03.2006|3ab.01|4|02|");
    EXPECT_TRUE(odd.IsWorkDay(day(2006, 3, 1)));  // Wednesday by "02"
    EXPECT_EQ(odd.FindDayRule(day(2006, 3, 1)), "02");
    EXPECT_FALSE(odd.IsWorkDay(day(2006, 3, 2)));
    EXPECT_EQ(odd.FindDayRule(day(2006, 3, 2)), QString());
}

TEST(WorkCalendar, RuleTextChangedDirectlyIsReadAnew)
{
    TWorkCalendar c = parsed(QString());
    EXPECT_FALSE(c.IsWorkDay(day(2006, 3, 4)));
    c.RuleText = "|05|";
    EXPECT_TRUE(c.IsWorkDay(day(2006, 3, 4)));
    EXPECT_FALSE(c.IsWorkDay(day(2006, 3, 6)));
    c.RuleText += "00-,-,-,-,-,|";
    EXPECT_TRUE(c.IsWorkDay(day(2006, 3, 6)));
    c.CalendarText.clear();
    c.ParseCalendar();
    EXPECT_FALSE(c.IsWorkDay(day(2006, 3, 4)));
}
