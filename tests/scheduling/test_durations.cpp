// Durations and costs as texts in both decimal-separator locales: formatting, conversion between units, and
// the parsers' acceptances and refusals.
#include "DurationText.h"
#include "LocaleProvider.h"

#include <gtest/gtest.h>

namespace {

// Each test runs twice, once for each value of the bool parameter, which SetUp turns into a
// Russian (comma) or British (point) locale before it parses the work calendar. The tables of
// cases are written once, with a comma, and t() adapts their texts to the locale of the run. The
// locale set through LocaleProvider outlives a test, so TearDown puts the British one back.
class Durations : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        comma = GetParam();
        LocaleProvider::setLocale(comma ? QLocale(QLocale::Russian, QLocale::Russia)
                                        : QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The conversions expected below rest on 8 hours a day, 40 a week and 21 days a month: 1
        // month is 21 * 8 = 168 hours, 1 year 12 * 21 = 252 days.
        cal.CalendarText = "1|2|1|0|0|8|40|21||26|";
        ASSERT_TRUE(cal.ParseCalendar());
    }
    void TearDown() override { LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    // A text written with "," as the separator, in the form of the locale under test.
    QString t(const char *text) const
    {
        QString s = QString::fromUtf8(text);
        // Every comma is swapped, so the malformed "1,5,0 ч" stays malformed as "1.5.0 ч" in the
        // point run.
        return comma ? s : s.replace(u',', u'.');
    }
    bool comma = true;
    TWorkCalendar cal;
};

} // namespace

TEST_P(Durations, FormattingAndConversion)
{
    using namespace DurationText;
    struct Case {
        double value;
        int unit, toUnit;
        const char *text;
    };
    // The value is converted first and then printed with the target unit's label; the space that
    // ends "дн " is part of the expected text.
    const Case cases[] = {
        {2, duDays, duHours, "16,00 час"},  {12, duHours, duDays, "1,50 дн "},    {90, duMinutes, duHours, "1,50 час"},
        {3, duHours, duMinutes, "180,00 мин"}, {1, duMonths, duHours, "168,00 час"}, {1, duYears, duDays, "252,00 дн "},
        {80, duHours, duWeeks, "2,00 нед"},  {1, duWeeks, duMinutes, "2400,00 мин"}, {1234.5, duHours, duHours, "1234,50 час"},
        {-2, duDays, duDays, "-2,00 дн "},  {1.0 / 3, duHours, duHours, "0,33 час"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(durationText(convert(cal, k.value, k.unit, k.toUnit), k.toUnit), t(k.text)) << k.text;
    EXPECT_EQ(numberText(1234.5), t("1234,50"));
    EXPECT_EQ(numberText(-2), t("-2,00"));
    // A value that rounds to zero must lose its minus sign too.
    EXPECT_EQ(numberText(-0.001), t("0,00"));
    EXPECT_EQ(numberText(1e7), t("10000000,00"));
}

TEST_P(Durations, ParseDuration)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
        int unit;
    };
    // Unit -1 stands for a number given without a unit. "2 м" is minutes while "2 ме" is already
    // months, and a blank is accepted after the text but not before it.
    const Case cases[] = {
        {"5", true, 5, -1},        {"5 ", true, 5, -1},        {"0", true, 0, -1},
        {",5", true, 0.5, -1},     {"5,", true, 5, -1},        {"1,5 ч", true, 1.5, duHours},
        {"5ч", true, 5, duHours},  {"5 Ч", true, 5, duHours},  {"5 ЧАС", true, 5, duHours},
        {"5 часов", true, 5, duHours}, {"2 м", true, 2, duMinutes}, {"2 мин", true, 2, duMinutes},
        {"2 ме", true, 2, duMonths}, {"2 месяцев", true, 2, duMonths}, {"3 д", true, 3, duDays},
        {"3 дн", true, 3, duDays}, {"3 дня", true, 3, duDays},  {"3 дней", true, 3, duDays},
        {"1 н", true, 1, duWeeks}, {"1 г", true, 1, duYears},   {"1 год\t", true, 1, duYears},
        {"2 день", false, 0, 0},   {"1,5,0 ч", false, 0, 0},   {" 5 ч", false, 0, 0},
        {"-5 ч", false, 0, 0},     {"5 h", false, 0, 0},       {"5 ч.", false, 0, 0},
        {"", false, 0, 0},         {",", false, 0, 0},         {"ч", false, 0, 0},
        {"5 ч ас", false, 0, 0},   {"5e3", false, 0, 0},
    };
    for (const Case &k : cases) {
        // No case expects -7, so finding it afterwards proves that a refused text leaves both
        // outputs untouched.
        double value = -7;
        int unit = -7;
        EXPECT_EQ(DurationText::parseDuration(t(k.text), value, unit), k.ok) << k.text;
        if (k.ok) {
            EXPECT_DOUBLE_EQ(value, k.value) << k.text;
            EXPECT_EQ(unit, k.unit) << k.text;
        } else {
            EXPECT_EQ(value, -7) << k.text;
            EXPECT_EQ(unit, -7) << k.text;
        }
    }
    // The other locale's separator is no separator.
    double value = 0;
    int unit = 0;
    // The text skips t() on purpose, to keep the wrong separator for the locale.
    EXPECT_FALSE(DurationText::parseDuration(comma ? "1.5 ч" : "1,5 ч", value, unit));
}

TEST_P(Durations, ParseCost)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // Reading ends at the first space, so "1 000" gives 1, whereas a second sign or separator, as
    // in "5-3", refuses the whole text.
    const Case cases[] = {
        {"100 руб", true, 100}, {"1 000", true, 1},  {"-50", true, -50}, {",5", true, 0.5}, {"-,5", true, -0.5},
        {"12,25", true, 12.25}, {"7,", true, 7},     {"5-3", false, 0},  {"", false, 0},    {" 100", false, 0},
        {"-", false, 0},        {",", false, 0},     {"5-", false, 0},   {"1,2,3", false, 0}, {"руб", false, 0},
    };
    for (const Case &k : cases) {
        double value = -7;
        EXPECT_EQ(DurationText::parseCost(t(k.text), value), k.ok) << k.text;
        EXPECT_DOUBLE_EQ(value, k.ok ? k.value : -7) << k.text;
    }
}

TEST_P(Durations, LetterAndDigitCharacters)
{
    // ё and Ё lie outside the contiguous Unicode range of а to я, so they need checking by
    // themselves.
    for (QChar c : QString("azAZяЯёЁаА"))
        EXPECT_TRUE(DurationText::isLetterChar(c)) << int(c.unicode());
    // ß, é and Ї are letters in Unicode, yet must be refused here.
    for (QChar c : QString("0. -_ßéЇ\u00a0"))
        EXPECT_FALSE(DurationText::isLetterChar(c)) << int(c.unicode());
    for (QChar c : QString("0123456789"))
        EXPECT_TRUE(DurationText::isDigitChar(c));
    // U+0663 is an Arabic-Indic digit: only ASCII digits count.
    for (QChar c : QString("a.,\u0663"))
        EXPECT_FALSE(DurationText::isDigitChar(c));
}

INSTANTIATE_TEST_SUITE_P(Separators, Durations, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Comma" : "Point"; });
