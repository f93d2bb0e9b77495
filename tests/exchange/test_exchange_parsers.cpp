// The cell parsers of the imports and the reading rules of the MS Outlook files, under a comma and a point
// decimal locale.
#include "DateText.h"
#include "ImportParsers.h"
#include "LocaleProvider.h"
#include "OutlookCsv.h"
#include "OutlookImport.h"
#include "OutlookWords.h"

#include <gtest/gtest.h>

namespace {

// The destructor sets the United Kingdom locale and not the one found on entry, so a nested scope
// would not give the outer locale back. Each test that depends on a locale opens its own scope.
struct LocaleScope {
    explicit LocaleScope(const QLocale &l) { LocaleProvider::setLocale(l); }
    ~LocaleScope() { LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
};

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kBritish(QLocale::English, QLocale::UnitedKingdom);

TEST(ImportParsers, NumbersKeepDigitsAndTheDecimalSeparator)
{
    struct Case {
        const char *text;
        char separator;
        double expected;
    };
    // What is neither a digit nor the given separator is dropped, so with a comma "12.5" reads as
    // 125 and "-15" as 15, while with a point "1,234.50" reads as 1234.5. Text that is no number
    // after that, such as "1,2,3", a lone comma or an empty cell, gives 0 and no error.
    const Case cases[] = {
        {"1 234,50 руб.", ',', 1234.5}, {"-15", ',', 15}, {"12,5 ч", ',', 12.5}, {"12.5", ',', 125},
        {"1,2,3", ',', 0},          {"", ',', 0},       {"abc", ',', 0},     {",", ',', 0},
        {"1,234.50", '.', 1234.5},  {"5,5", '.', 55},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ImportParsers::textToNumber(QString::fromUtf8(c.text), QChar(c.separator)), c.expected)
            << c.text;
}

TEST(ImportParsers, DatesInTheShortFormAroundASeparatorAndAsWords)
{
    const LocaleScope scope(kRussian);
    // "17 июль" names no year and takes the current one, so its expected date has to be worked out
    // at run time.
    const int year = QDate::currentDate().year();
    struct Case {
        const char *text;
        QDate expected; // invalid: no date
    };
    // The month word has to match in case: "март" is read, "МАРТ" is not. Three numbers with
    // spaces between them are no date, and a day the month lacks is refused instead of rolling
    // over, so 31.02.2006 does not become the 3rd of March.
    const Case cases[] = {
        {"05.03.2006", QDate(2006, 3, 5)},
        {"5.3.2006", QDate(2006, 3, 5)},
        {"05.03.06", QDate(2006, 3, 5)},
        {"05.03.2006 9:30", QDate(2006, 3, 5)},
        {"пн 05.03.2006", QDate(2006, 3, 5)},
        {"5 март 2006", QDate(2006, 3, 5)},
        {"2006 март 5", QDate(2006, 3, 5)},
        {"'5 март 2006", QDate(2006, 3, 5)},
        {"5 март 2006 г.", QDate(2006, 3, 5)},
        {"17 июль", QDate(year, 7, 17)},
        {"5 МАРТ 2006", QDate()},
        {"1 2 2006", QDate()},
        {"no date", QDate()},
        {"31.02.2006", QDate()},
        {"31 февраль 2006", QDate()},
        {"", QDate()},
    };
    for (const Case &c : cases) {
        const auto d = ImportParsers::readDate(QString::fromUtf8(c.text));
        if (c.expected.isValid()) {
            // This has to stop the test, since the next line dereferences the optional.
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(*d, c.expected) << c.text;
        } else {
            // The streamed message is evaluated only when the expectation fails, that is when d
            // holds a date, so the dereference is valid there.
            EXPECT_FALSE(d.has_value()) << c.text << " gave " << d->toString().toStdString();
        }
    }
    // The odd time of day makes the two fallbacks distinguishable: a date that was read comes back
    // at midnight, even when the text carries 10:00, while unreadable text returns this moment
    // with its 19:05:07.
    const QDateTime now(QDate(2026, 12, 15), QTime(19, 5, 7));
    EXPECT_EQ(ImportParsers::textToDate(QStringLiteral("05.03.2006 10:00"), now), QDateTime(QDate(2006, 3, 5), QTime(0, 0)));
    EXPECT_EQ(ImportParsers::textToDate(QStringLiteral("nothing"), now), now) << "no date: the current moment, not midnight";
}

// A two-digit year is the one within 50 years of today in every way a date is read: 99 is 1999, 00 is 2000 and
// 38 is 2038 (for runs up to 2048), as LibreOffice Calc writes them by default.
TEST(ImportParsers, TwoDigitYearsLandWithinFiftyYearsOfToday)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const QLocale *locale;
        const char *text;
        QDate expected;
    };
    const Case cases[] = {
        {&us, "12/31/99", QDate(1999, 12, 31)},          {&us, "1/1/00", QDate(2000, 1, 1)},
        {&us, "6/30/38", QDate(2038, 6, 30)},            {&us, "12/31/2099", QDate(2099, 12, 31)},
        {&kRussian, "31.12.99", QDate(1999, 12, 31)},     {&kRussian, "29.02.00", QDate(2000, 2, 29)},
        {&kRussian, "01.01.38", QDate(2038, 1, 1)},       {&kRussian, "31.12.99 23:59", QDate(1999, 12, 31)},
        {&kRussian, "пт 31.12.99", QDate(1999, 12, 31)},  {&kRussian, "31 декабря 99", QDate(1999, 12, 31)},
        {&kRussian, "1 январь 00", QDate(2000, 1, 1)},    {&kRussian, "1 январь '38", QDate(2038, 1, 1)},
        {&kBritish, "31/12/99", QDate(1999, 12, 31)},     {&kBritish, "31 Dec 99", QDate(1999, 12, 31)},
    };
    for (const Case &c : cases) {
        // The locale has to be set before the text is read, and it is reset at the end of each
        // pass, so rows for different locales can stand in any order.
        const LocaleScope scope(*c.locale);
        EXPECT_EQ(ImportParsers::readDate(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
    // The edge of the window, on a fixed day: fifty years back stays, a day earlier goes a century on.
    const QDate today(2026, 12, 17);
    // Counted from 17 December 2026, 17 December 1976 is exactly fifty years back and still
    // belongs to the window. The 16th is one day outside it, so the same 76 becomes 2076. The
    // decision therefore needs month and day, not the year alone.
    EXPECT_EQ(TwoDigitYear(76, 12, 17, today), 1976);
    EXPECT_EQ(TwoDigitYear(76, 12, 16, today), 2076);
    EXPECT_EQ(TwoDigitYear(0, 2, 29, today), 2000);
    // The century follows the day passed in: from 2060 the year 1999 is 61 years back, so 99 means
    // 2099.
    EXPECT_EQ(TwoDigitYear(99, 12, 31, QDate(2060, 1, 1)), 2099);
}

// Dates go into statements as yyyy-MM-dd, four digits of year and two of month and day, in every year.
TEST(ImportParsers, DatesAreStoredInTheirIsoForm)
{
    const std::pair<QDate, const char *> cases[] = {{QDate(2006, 3, 5), "2006-03-05"}, {QDate(987, 11, 29), "0987-11-29"},
                                                    {QDate(1, 1, 1), "0001-01-01"},    {QDate(9999, 12, 31), "9999-12-31"},
                                                    {QDate(2026, 10, 17), "2026-10-17"}};
    for (const auto &[d, text] : cases)
        EXPECT_EQ(ImportParsers::isoDate(d), QString::fromLatin1(text)) << text;
    // Years that do not fit four digits have no fixed text here; the result only has to equal what
    // Qt's own formatting gives.
    for (const QDate &d : {QDate(10000, 1, 2), QDate(-5, 6, 7)})
        EXPECT_EQ(ImportParsers::isoDate(d), d.toString(QStringLiteral("yyyy-MM-dd")));
}

TEST(ImportParsers, DatesOfTheBritishForm)
{
    const LocaleScope scope(kBritish);
    EXPECT_EQ(ImportParsers::readDate(QStringLiteral("05/03/2006")), QDate(2006, 3, 5));
    EXPECT_EQ(ImportParsers::readDate(QStringLiteral("5 March 2006")), QDate(2006, 3, 5));
    // Points are read under the Russian locale but refused here, because the separator of the
    // short form comes from the current locale.
    EXPECT_FALSE(ImportParsers::readDate(QStringLiteral("05.03.2006")).has_value());
}

TEST(ImportParsers, TimesAndPredecessorReferences)
{
    const LocaleScope scope(kRussian);
    EXPECT_EQ(ImportParsers::readTime(QStringLiteral("9:30")), QTime(9, 30));
    EXPECT_EQ(ImportParsers::readTime(QStringLiteral("09:30:45")), QTime(9, 30, 45));
    EXPECT_FALSE(ImportParsers::readTime(QStringLiteral("25:00")).has_value());
    EXPECT_FALSE(ImportParsers::readTime(QStringLiteral("noon")).has_value());

    const QString code = QStringLiteral("FS (finish-to-start)");
    struct Case {
        const char *text;
        int expected;
    };
    // Only a row number alone or one followed by the "FS" that starts the code counts; a lag after
    // it is ignored, so "12FS+2 days" gives 12. Other link kinds such as "12SS", a code without a
    // number and a number too large for an int all give 0, the value for no predecessor.
    const Case cases[] = {{"12", 12}, {"", 0}, {"12FS", 12}, {"12FS+2 days", 12}, {"12SS", 0}, {"FS", 0},
                          {"99999999999", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ImportParsers::textToPredecessorRow(QString::fromUtf8(c.text), code), c.expected) << c.text;
}

TEST(ImportParsers, CompletionIsRoundedToWholePercent)
{
    // A point is accepted as the decimal sign even when the separator is a comma, unlike in
    // textToNumber, which would drop it. Cutting the product off instead of rounding it would give
    // 56.
    EXPECT_EQ(ImportParsers::fractionToPercent(QStringLiteral("0.57"), u','), 57) << "0.57 * 100 is 56.99...";
    EXPECT_EQ(ImportParsers::fractionToPercent(QStringLiteral("1.000"), u'.'), 100);
    EXPECT_EQ(ImportParsers::fractionToPercent(QStringLiteral("0,500"), u','), 50);
    EXPECT_EQ(ImportParsers::fractionToPercent(QStringLiteral("x"), u'.'), 0);
}

TEST(OutlookCsv, RowsAreReadByNameWithQuotesAndLineBreaks)
{
    // This header fixes the order of the values in each row, whatever the order of columns in the
    // file. "Extra" is not in it and is left out of the result.
    const QString expected = QStringLiteral("\"Subject\",\"Notes\",\"Priority\"");
    const QStringList lines{
        QStringLiteral("\"Priority\",\"Extra\",\"Subject\",\"Notes\""),
        QStringLiteral("\"High\",\"x\",\"Say \"\"hi\"\", then go\",\"first"),
        QStringLiteral("second\""),
        QStringLiteral(",,plain,last"),
        QStringLiteral("\"Low\""),
    };
    const OutlookCsv::Table t = OutlookCsv::read(lines, expected);
    ASSERT_EQ(t.error, OutlookCsv::ReadError::None);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].values, QStringList({"Say \"hi\", then go", "first%br%second", "High"}));
    EXPECT_EQ(t.rows[0].line, 2);
    EXPECT_EQ(t.rows[1].values, QStringList({"plain", "last", ""}));
    EXPECT_EQ(t.rows[1].line, 4);
    EXPECT_EQ(t.rows[2].values, QStringList({"", "", "Low"})) << "a short row leaves the other columns empty";
}

TEST(OutlookCsv, RefusalsAndTheUnclosedQuote)
{
    const QString expected = QStringLiteral("\"Subject\",\"Notes\"");
    EXPECT_EQ(OutlookCsv::read({expected}, expected).error, OutlookCsv::ReadError::TooShort);
    EXPECT_EQ(OutlookCsv::read({QStringLiteral("\"Notes\""), QStringLiteral("\"a\"")}, expected).error,
              OutlookCsv::ReadError::NoFirstColumn);
    const OutlookCsv::Table t = OutlookCsv::read(
        {expected, QStringLiteral("\"a\",\"b\""), QStringLiteral("\"c,never closed"), QStringLiteral("\"d\",\"e\"")},
        expected);
    EXPECT_EQ(t.error, OutlookCsv::ReadError::UnclosedQuote);
    EXPECT_EQ(t.errorLine, 3);
    EXPECT_TRUE(t.rows.empty());
    EXPECT_EQ(OutlookCsv::refusalText(QStringLiteral("Separated by \"%fd%\". Required:"), QStringLiteral("Known:"), expected),
              QStringLiteral("Separated by \",\". Required: \"Subject\". Known: \"Subject\",\"Notes\""));
}

TEST(OutlookWords, PriorityWordsBothWays)
{
    OutlookWords::Words w;
    w.low = "Low";
    w.normal = "Normal";
    w.high = "High";
    // The lists run from the highest priority to the lowest, and the word depends on the side of
    // the middle an entry lies on. Of three, "b" is the middle and Normal; four have no middle, so
    // "b" is High and "c" Low. A single or unknown entry is Normal.
    const QStringList three{"a", "b", "c"}, four{"a", "b", "c", "d"}, one{"a"};
    EXPECT_EQ(OutlookWords::priorityWord(w, three, "a"), "High");
    EXPECT_EQ(OutlookWords::priorityWord(w, three, "b"), "Normal");
    EXPECT_EQ(OutlookWords::priorityWord(w, three, "c"), "Low");
    EXPECT_EQ(OutlookWords::priorityWord(w, four, "b"), "High");
    EXPECT_EQ(OutlookWords::priorityWord(w, four, "c"), "Low");
    EXPECT_EQ(OutlookWords::priorityWord(w, one, "a"), "Normal");
    EXPECT_EQ(OutlookWords::priorityWord(w, three, "zz"), "Normal");
    // The way back takes the ends of the list: Low gives the last entry and High the first. Normal
    // gives the default passed in, not the middle entry "b", and so does an empty list.
    EXPECT_EQ(OutlookWords::priorityOfWord(w, three, "Low", "dflt"), "c");
    EXPECT_EQ(OutlookWords::priorityOfWord(w, three, "High", "dflt"), "a");
    EXPECT_EQ(OutlookWords::priorityOfWord(w, three, "Normal", "dflt"), "dflt");
    EXPECT_EQ(OutlookWords::priorityOfWord(w, {}, "Low", "dflt"), "dflt");
    EXPECT_EQ(OutlookWords::fill("%n% of %m%", {{"%n%", "%m%"}, {"%m%", "2"}}), "%m% of 2") << "one pass";
}

TEST(OutlookImport, NearestResultEntry)
{
    const std::vector<std::pair<QString, QString>> results{
        {"r0", "0%"}, {"r25", "25%"}, {"r50", "50%"}, {"r75", "75%"}, {"r100", "100%"}};
    struct Case {
        int percent;
        const char *expected;
    };
    // The entry chosen is the highest one not above the percentage, not the closest: 70 gives
    // "r50" although 75 is only 5 away. A value over 100, such as 150, gives no entry.
    const Case cases[] = {{60, "r50"}, {70, "r50"}, {80, "r75"}, {5, "r0"}, {150, ""}, {25, "r25"}};
    for (const Case &c : cases)
        EXPECT_EQ(OutlookImport::nearestResult(results, c.percent), QString::fromUtf8(c.expected)) << c.percent;
    // The list is deliberately out of order, 0 and 100 first and then 1 to 99, so an exact match
    // must be found wherever it stands.
    std::vector<std::pair<QString, QString>> every{{"r0", "0%"}, {"r100", "100%"}};
    for (int i = 1; i < 100; ++i)
        every.emplace_back(QStringLiteral("r%1").arg(i), QStringLiteral("%1%").arg(i));
    for (int n = 1; n < 100; ++n)
        EXPECT_EQ(OutlookImport::nearestResult(every, n), QStringLiteral("r%1").arg(n));
}

} // namespace
