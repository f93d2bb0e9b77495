#include "DateText.h"
#include "LocaleProvider.h"

#include <gtest/gtest.h>

class DateTextTest : public ::testing::Test {
protected:
    void SetUp() override { LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
};

TEST_F(DateTextTest, RoundTripsOfADay)
{
    const TDateTime d = SQLTextToDate("2006-03-05");
    EXPECT_EQ(d.date(), QDate(2006, 3, 5));
    EXPECT_EQ(d.time(), QTime(0, 0));
    EXPECT_EQ(DateToSQLText(d), "2006-03-05");
    EXPECT_EQ(DateToDotText(d), "05.03.2006");
    EXPECT_EQ(DateToDisplayText(d), "05.03.2006");
    // Only positions count, not the separators.
    EXPECT_EQ(SQLTextToDate("2006/03/05").date(), QDate(2006, 3, 5));
    // The platform date number of a known day.
    EXPECT_DOUBLE_EQ(TDateTime::fromDate(QDate(2000, 1, 1)).Value, 36526.0);
}

// The one database form of a day, written digit by digit for the years 1 to 9999.
TEST_F(DateTextTest, DatabaseFormOfEveryYear)
{
    const std::pair<QDate, const char *> cases[] = {{QDate(2006, 3, 5), "2006-03-05"}, {QDate(987, 11, 29), "0987-11-29"},
                                                    {QDate(1, 1, 1), "0001-01-01"},    {QDate(9999, 12, 31), "9999-12-31"},
                                                    {QDate(), ""}};
    for (const auto &[d, text] : cases) {
        EXPECT_EQ(DateToSQLText(d), QString::fromLatin1(text)) << text;
        EXPECT_EQ(DateToSQLText(d), d.toString(QStringLiteral("yyyy-MM-dd"))) << text;
    }
    for (const QDate &d : {QDate(10000, 1, 2), QDate(-5, 6, 7)})
        EXPECT_EQ(DateToSQLText(d), d.toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(DateTextTest, EmptyOrZeroDateIsNow)
{
    for (const char *t : {"0000-00-00", "", "2006-03"}) {
        const TDateTime before = TDateTime::now();
        const TDateTime d = SQLTextToDate(QString::fromLatin1(t));
        EXPECT_GE(d.Value, before.Value - 1e-6) << t;
        EXPECT_LE(d.Value, TDateTime::now().Value + 1e-6) << t;
    }
}

TEST_F(DateTextTest, BadPartsRaiseConversionError)
{
    EXPECT_THROW(SQLTextToDate("2006-13-05"), EConvertError);
    EXPECT_THROW(SQLTextToDate("20x6-03-05"), EConvertError);
    EXPECT_THROW(DotTextToDisplayText("31.02.2006"), EConvertError);
    EXPECT_THROW(DotTextToDayMonth("aa.03.2006"), EConvertError);
}

TEST_F(DateTextTest, DotTexts)
{
    EXPECT_EQ(DotTextToDisplayText("05.03.2006"), "05.03.2006");
    EXPECT_EQ(DotTextToDisplayText("5.03.2006"), "5.03.2006"); // 9 characters: unchanged
    EXPECT_EQ(DotTextToDayMonth("05.03.2006"), "5 " + QLocale(QLocale::Russian).monthName(3, QLocale::ShortFormat));
    EXPECT_EQ(DotTextToDayMonth("x"), "x");
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DateToDisplayText(SQLTextToDate("2006-03-05")), "3/5/06");
    EXPECT_EQ(DotTextToDayMonth("05.03.2006"), "5 Mar");
}

TEST_F(DateTextTest, TextBeforeComma)
{
    EXPECT_EQ(TextBeforeComma("05.03.2006, 10:00"), "05.03.2006");
    EXPECT_EQ(TextBeforeComma("no comma"), "no comma");
    EXPECT_EQ(TextBeforeComma(",x"), "");
}

TEST(DateValue, MomentsRoundTripOnBothSidesOfTheEpoch)
{
    // Before 30 December 1899 the number is negative and the time of day still counts forwards from
    // midnight: -1.25 is 29 December 1899 06:00.
    const struct {
        QDateTime moment;
        double value;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 28), QTime(18, 0)), -2.75},
        {QDateTime(QDate(1899, 12, 30), QTime(6, 0)), 0.25},
        {QDateTime(QDate(2006, 3, 5), QTime(12, 0)), 38781.5},
    };
    for (const auto &c : cases) {
        const TDateTime v = TDateTime::fromDateTime(c.moment);
        EXPECT_DOUBLE_EQ(v.Value, c.value) << c.moment.toString().toStdString();
        EXPECT_EQ(v.toDateTime(), c.moment) << c.value;
        EXPECT_EQ(TDateTime(c.value).toDateTime(), c.moment) << c.value;
    }
}
