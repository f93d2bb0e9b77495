// The effective calendar of a folder over a small folder tree, the one-entry cache, and the main window's
// methods over them: day steps with the refusal message, durations converted by the folder's calendar.
#include "CalendarResolve.h"
#include "DbSession.h"
#include "LocaleProvider.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "ResourceCalendarForm.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "ShellFixture.h"

#include <gtest/gtest.h>

namespace {

const QString kRoot = "00001.00002.";
// A: six hours a day, Monday to Saturday; D: four hours a day, Monday to Friday.
const QString kCalA = "1|2|1|0|0|6|30|20||00-,-,-,-,-,|01-,-,-,-,-,|02-,-,-,-,-,|03-,-,-,-,-,|04-,-,-,-,-,|05-,-,-,-,-,|26|";
const QString kCalD = "0|2|2|0|0|4|20|20||00-,-,-,-,-,|01-,-,-,-,-,|02-,-,-,-,-,|03-,-,-,-,-,|04-,-,-,-,-,|25|26|";
const QString kNone = "1|2|1|0|0|8|40|20||20|21|22|23|24|25|26|";

QString id(int n) { return QString("F%1").arg(n, 19, 10, QChar('0')); }

class CalendarFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        db = ShellFixture::schemaSession();
        session = db.get();
        // A (own) > B (NULL) > C (empty); A > D (own); E (NULL) below the root; F deleted below A.
        folder(1, kRoot + "00001.", kCalA);
        folder(2, kRoot + "00001.00001.", QString());
        folder(3, kRoot + "00001.00001.00001.", "");
        folder(4, kRoot + "00001.00002.", kCalD);
        folder(5, kRoot + "00002.", QString());
        folder(6, kRoot + "00001.00003.", kCalD, 1);
    }
    void folder(int n, const QString &path, const QString &calendar, int deleted = 0)
    {
        ShellFixture::addFolder(*db, 0, id(n), path, QString(), 0, deleted);
        setCalendar(n, calendar);
    }
    void setCalendar(int n, const QString &calendar)
    {
        ASSERT_TRUE(session->Exec(SqlText::sql(u"update task_folders set tfworkcalendar=%1 where objgr=0 and tfid=%2",
                                          {calendar.isNull() ? SqlText::raw("NULL") : SqlText::Arg(calendar), id(n)})));
    }
    QString resolve(const QString &tfid)
    {
        QString text, cached;
        EXPECT_TRUE(CalendarResolve::loadTFWorkCalendar(*db, {text, cached}, "DEFAULT", tfid));
        EXPECT_EQ(cached, tfid);
        return text;
    }
    std::unique_ptr<DbSession> db;
    DbSession *session = nullptr; // stays valid when the window takes the session over
};

} // namespace

TEST_F(CalendarFolders, InheritanceWalk)
{
    const QString seedRoot = db->QueryString("select tfworkcalendar from task_folders where objgr=0 and tfpath='00001.00002.'");
    ASSERT_EQ(seedRoot, TWorkCalendar::defaultCalendarText());
    EXPECT_EQ(resolve(id(1)), kCalA);
    EXPECT_EQ(resolve(id(2)), kCalA);   // NULL inherits
    EXPECT_EQ(resolve(id(3)), kCalA);   // empty inherits
    EXPECT_EQ(resolve(id(4)), kCalD);   // its own beats the parent's
    EXPECT_EQ(resolve(id(5)), seedRoot);
    EXPECT_EQ(resolve(id(6)), "DEFAULT"); // deleted folder
    EXPECT_EQ(resolve("missing' or '1'='1"), "DEFAULT");
    // With no calendar on the path the default is used; the group's top folder is never read.
    ASSERT_TRUE(db->Exec("update task_folders set tfworkcalendar=NULL where objgr=0 and tfpath='00001.00002.'"));
    ASSERT_TRUE(db->Exec(SqlText::sql(u"update task_folders set tfworkcalendar=%1 where objgr=0 and tfpath='00001.'", {kCalD})));
    EXPECT_EQ(resolve(id(5)), "DEFAULT");
    // A deleted ancestor's row still passes its calendar on (rows are matched by path).
    ASSERT_TRUE(db->Exec(SqlText::sql(u"update task_folders set tfdeleted=1 where objgr=0 and tfid=%1", {id(1)})));
    EXPECT_EQ(resolve(id(2)), kCalA);
    EXPECT_EQ(resolve(id(1)), "DEFAULT");
}

TEST_F(CalendarFolders, OneEntryCache)
{
    QString text, cached;
    const CalendarResolve::Cache cache{text, cached};
    EXPECT_TRUE(CalendarResolve::loadTFWorkCalendar(*db, cache, "DEFAULT", id(2)));
    EXPECT_EQ(text, kCalA);
    // The second request for the same folder reads nothing: a change in the database is not seen.
    setCalendar(2, kCalD);
    EXPECT_FALSE(CalendarResolve::loadTFWorkCalendar(*db, cache, "DEFAULT", id(2)));
    EXPECT_EQ(text, kCalA);
    // Another folder and back reads again.
    EXPECT_TRUE(CalendarResolve::loadTFWorkCalendar(*db, cache, "DEFAULT", id(5)));
    EXPECT_TRUE(CalendarResolve::loadTFWorkCalendar(*db, cache, "DEFAULT", id(2)));
    EXPECT_EQ(text, kCalD);
    // The twin of the calendar command shares the cache and walks from the path it is given, in its group.
    EXPECT_EQ(CalendarResolve::getTFWorkCalendar(*db, cache, "DEFAULT", 0, id(2), "ignored"), kCalD);
    ShellFixture::addFolder(*db, 1, id(7), "00001.00002.00009.");
    ASSERT_TRUE(db->Exec(SqlText::sql(u"update task_folders set tfworkcalendar=%1 where objgr=1 and tfid=%2", {kCalA, id(7)})));
    EXPECT_EQ(CalendarResolve::getTFWorkCalendar(*db, cache, "DEFAULT", 1, id(7), "00001.00002.00009.00001."), kCalA);
    EXPECT_EQ(cached, id(7));
    EXPECT_EQ(CalendarResolve::getTFWorkCalendar(*db, cache, "DEFAULT", 0, "x", "00001.00009.00009."), "DEFAULT");
}

// ---- the main window's methods ----

class MainCalendar : public CalendarFolders {
protected:
    void SetUp() override
    {
        CalendarFolders::SetUp();
        w = MainWindowFixture::make(std::move(db));
        TestEnv::resetBoxes();
    }
    void TearDown() override { LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    TDateTime at(int y, int m, int d) { return TDateTime::fromDate(QDate(y, m, d)); }
    std::unique_ptr<TFormMain> w;
};

TEST_F(MainCalendar, DaySteps)
{
    bool ok = false;
    // Folder B works six hours a day and rests on Sundays only.
    EXPECT_EQ(w->AddWorkHours(id(2), at(2006, 3, 3), 13, &ok).Value, at(2006, 3, 6).Value);
    EXPECT_TRUE(ok);
    EXPECT_EQ(w->CalendarHolder().HoursPerDay, 6);
    EXPECT_EQ(w->WorkCalendarTFID, id(2));
    EXPECT_EQ(w->SubWorkHours(id(4), at(2006, 3, 6), 5).Value, at(2006, 3, 3).Value);
    EXPECT_EQ(w->CountWorkDays(id(1), at(2006, 3, 3), at(2006, 3, 6)), 2);
    EXPECT_EQ(w->ParseSQLDate("2006-05-09").Value, at(2006, 5, 9).Value);
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty());
}

TEST_F(MainCalendar, RefusedStepShowsItsMessageAndKeepsTheStart)
{
    setCalendar(5, kNone);
    bool ok = true;
    const TDateTime start(at(2006, 3, 3).Value + 0.5);
    EXPECT_EQ(w->AddWorkHours(id(5), start, 8, &ok).Value, start.Value);
    EXPECT_FALSE(ok);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
    EXPECT_EQ(TestEnv::boxes().shown[0].text, "L1440");
    EXPECT_EQ(TestEnv::boxes().shown[0].caption, "L1441");
    EXPECT_EQ(w->SubWorkHours(id(2), at(1, 1, 2), 100, &ok).Value, at(1, 1, 2).Value);
    EXPECT_FALSE(ok);
    ASSERT_EQ(TestEnv::boxes().shown.size(), 2);
    EXPECT_EQ(TestEnv::boxes().shown[1].text, "L1442");
}

TEST_F(MainCalendar, MalformedStoredCalendarFallsBackToTheDefault)
{
    setCalendar(5, "8|40|20||25|26|");
    TestEnv::trace().clear();
    EXPECT_EQ(w->AddWorkHours(id(5), at(2005, 12, 30), 9).Value, at(2006, 1, 3).Value);
    EXPECT_EQ(w->CalendarHolder().HoursPerDay, 8);
    ASSERT_EQ(TestEnv::trace().size(), 1);
    EXPECT_TRUE(TestEnv::trace()[0].startsWith("Work calendar: header item"));
}

TEST_F(MainCalendar, DurationsReadTheFolderCalendar)
{
    LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // Zero and a text in its own unit read no calendar.
    EXPECT_EQ(w->FormatDuration(id(2), duDays, 0, duHours), "0,00 час");
    EXPECT_EQ(w->FormatDuration(id(2), duDays, 2), "2,00 дн ");
    EXPECT_TRUE(w->WorkCalendarTFID.isEmpty());
    EXPECT_EQ(w->FormatDuration(id(2), duDays, 2, duHours), "12,00 час");
    EXPECT_EQ(w->FormatDuration(id(4), duDays, 2, duHours), "8,00 час");
    EXPECT_EQ(w->FormatDuration(id(4), duMonths, 1, duDays), "20,00 дн ");
    EXPECT_EQ(TFormMain::FormatCost(1234.5), "1234,50");
    double cost = 0;
    EXPECT_TRUE(TFormMain::ParseCost("100 руб", cost));
    EXPECT_EQ(cost, 100);

    // A task in days with multiplier 8 whose calendar now says 6 hours a day.
    double value = 0, mul = 8;
    int unit = duDays;
    ASSERT_TRUE(w->ParseDuration("3 дн", id(2), value, mul, unit));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(mul, 8);
    ASSERT_TRUE(w->ParseDuration("5", id(2), value, mul, unit));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(unit, duDays);
    EXPECT_EQ(mul, 8);
    ASSERT_TRUE(w->ParseDuration("3 ч", id(2), value, mul, unit));
    EXPECT_EQ(unit, duHours);
    EXPECT_EQ(mul, 1);
    ASSERT_TRUE(w->ParseDuration("3 дн", id(2), value, mul, unit));
    EXPECT_EQ(unit, duDays);
    EXPECT_EQ(mul, 6);
    ASSERT_TRUE(w->ParseDuration("1 нед", id(4), value, mul, unit));
    EXPECT_EQ(unit, duWeeks);
    EXPECT_EQ(mul, 20);
    ASSERT_TRUE(w->ParseDuration("90 мин", id(4), value, mul, unit));
    EXPECT_EQ(unit, duMinutes);
    EXPECT_DOUBLE_EQ(mul, 1.0 / 60);
    // A refusal changes nothing.
    EXPECT_FALSE(w->ParseDuration("2 день", id(2), value, mul, unit));
    EXPECT_EQ(value, 90);
    EXPECT_EQ(unit, duMinutes);
}

TEST_F(MainCalendar, WindowCacheAndTheCalendarCommandsTwin)
{
    EXPECT_TRUE(w->LoadTFWorkCalendar(id(3)));
    EXPECT_EQ(w->WorkCalendar, kCalA);
    setCalendar(3, kCalD);
    EXPECT_FALSE(w->LoadTFWorkCalendar(id(3)));
    EXPECT_EQ(w->WorkCalendar, kCalA);
    // The twin walks in the group of the module shown and leaves the holder alone.
    const int hoursPerDay = w->CalendarHolder().HoursPerDay;
    w->CurrentObjectGR = 0;
    EXPECT_EQ(w->GetTFWorkCalendar(id(4), kRoot + "00001.00002."), kCalD);
    EXPECT_EQ(w->GetTFWorkCalendar(id(4), "ignored"), kCalD);
    EXPECT_EQ(w->CalendarHolder().HoursPerDay, hoursPerDay);
    EXPECT_TRUE(w->LoadTFWorkCalendar(id(3)));
    EXPECT_EQ(w->WorkCalendar, kCalD);
}

TEST_F(MainCalendar, NewObjectsTakeTheUnitOfTheCalendarParsedLast)
{
    w->MakeTFWorkCalendarCurrent(id(4)); // new durations in days of four hours
    EXPECT_EQ(w->MakeDurUnitsSQL(0), ",2,4,2,4");
    EXPECT_EQ(w->MakeDurUnitsSQL(3), ",1,1,1,1");
    w->MakeTFWorkCalendarCurrent(id(2)); // new durations in hours
    EXPECT_EQ(w->MakeDurUnitsSQL(0), ",1,1,1,1");
}
