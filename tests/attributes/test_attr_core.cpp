// The attributes core: default attributes of a type, the counter, new ids, the date-time patterns, the editors'
// texts and the split of a type's command template.
#include "AppLaunch.h"
#include "AttrEditText.h"
#include "AttrFixture.h"
#include "AttrStore.h"
#include "DateTimePattern.h"
#include "LocaleProvider.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace AttrFixture;

namespace {
const QString kObjType = "20261215000000000100";
const QString kOtherType = "20261215000000000200";
const QString kTsk = "20261215000000000001";
// The 45 milliseconds matter: they become the two digits after the stamp in a new attribute id.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 20, 30, 45));

// Each call gives a session with the same seven types, so a test can change the rows without
// touching another test's start. The two bound main types are inserted against their sort order,
// which makes a result in insertion order fail.
std::unique_ptr<DbSession> typesDb()
{
    auto db = ShellFixture::schemaSession();
    // Main group (8): two types bound to the object type in sort order 2, 1, a common type, a type of another
    // object type and a deleted one. Additional group (7): a counter bound to the object type.
    addType(*db, {1, 8, "20261215000000000011", "Second", 0, 0, kObjType, "it's C:\\x", "", "", "", 2});
    addType(*db, {1, 8, "20261215000000000012", "First", 6, 1, kObjType, "Now()", "", "", "", 1});
    addType(*db, {1, 8, "20261215000000000013", "Common", 0, 0, "", "c", "", "", "", 0});
    addType(*db, {1, 8, "20261215000000000014", "Other", 0, 0, kOtherType, "o", "", "", "", 0});
    addType(*db, {1, 8, "20261215000000000015", "Gone", 0, 0, kObjType, "g", "", "", "", 0, 1});
    addType(*db, {1, 7, "20261215000000000021", "Number", 3, 0, kObjType, "77", "", "", "", 0});
    // Type group 9 belongs to attribute group 2, as type group 8 belongs to 1 and 7 to 0. The
    // store calls and liveRows take the attribute group, addType the type group.
    addType(*db, {1, 9, "20261215000000000031", "Street", 0, 0, kObjType, "s", "", "", "", 0});
    return db;
}

// Unlike liveRows this does not filter on attrdeleted, and it is fixed to object group 1 and kTsk.
QStringList ids(DbSession &db, int group)
{
    return SchemaFixture::rows(db, SqlText::sql(u"select attrid, attrlastmodifyed from task_attributes where objgr=1 "
                                                u"and tskid=%1 and attrgroup=%2 order by attrsortorder",
                                                {kTsk, group}));
}
} // namespace

TEST(DefaultAttributes, TypeWithTwoBoundTypesThenAgainAfterMoreExist)
{
    // "First" has the default Now() with format 1, which is the long date in the current locale,
    // so the locale must be set before the expected text is made.
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    auto db = typesDb();
    const QString longToday = DateTimePattern::format("dddddd", kNow);
    // Four rows: the two bound main types, the counter and "Street". The common type, the one of
    // another object type and the deleted one add nothing.
    EXPECT_EQ(AttrStore::addAllTypeAttrs(*db, 1, kTsk, kObjType, kNow, {}), 4);
    EXPECT_EQ(liveRows(*db, 1, kTsk, 1), QStringList({longToday + "|20261215000000000012|0",
                                                      "it's C:\\x|20261215000000000011|1"}));
    EXPECT_EQ(liveRows(*db, 1, kTsk, 0), QStringList({"1|20261215000000000021|0"})); // the counter, not "77"
    EXPECT_EQ(liveRows(*db, 1, kTsk, 2).size(), 1);
    // Ids: the stamp, the milliseconds' two digits, the sort order; the stamp column is the id's first 14.
    EXPECT_EQ(ids(*db, 1), QStringList({"20261215102030450000|20261215102030", "20261215102030450001|20261215102030"}));

    // More rows exist (highest sort order 7): the next ones follow, the counter counts on.
    addAttr(*db, 1, kTsk, 1, "20261201000000000007", "x", "20261215000000000013", 7);
    const QDateTime later = kNow.addSecs(60);
    // New rows start one past the highest sort order, 7, and keep the types' own order: "First"
    // gets 8 and "Second" gets 9.
    EXPECT_EQ(AttrStore::addTypeAttrs(*db, 1, 1, kTsk, kObjType, later, {}), 2);
    EXPECT_EQ(AttrStore::addTypeAttrs(*db, 1, 0, kTsk, kObjType, later, {}), 1);
    const QStringList main = liveRows(*db, 1, kTsk, 1);
    ASSERT_EQ(main.size(), 5);
    EXPECT_TRUE(main[3].endsWith("|20261215000000000012|8"));
    EXPECT_TRUE(main[4].endsWith("|20261215000000000011|9"));
    // Sixty seconds later the stamp ends in 102130; the digits 45 stay and the sort order 9 is
    // written as 0009.
    EXPECT_TRUE(ids(*db, 1).last().startsWith("20261215102130450009|"));
    EXPECT_EQ(liveRows(*db, 1, kTsk, 0).last(), "2|20261215000000000021|1");

    // A type without bound attribute types adds nothing.
    EXPECT_EQ(AttrStore::addAllTypeAttrs(*db, 1, kTsk, "20261215000000009999", kNow, {}), 0);
}

TEST(DefaultAttributes, TestAndRemovalLookOnlyAtTheBoundTypesOfTheObjectsGroups)
{
    auto db = typesDb();
    addAttr(*db, 1, kTsk, 1, "20261201000000000001", "c", "20261215000000000013", 0); // common
    addAttr(*db, 1, kTsk, 1, "20261201000000000002", "o", "20261215000000000014", 1); // other object type
    // Both rows are live and in the main group, yet neither type is bound to kObjType, so they do
    // not count as the type's attributes.
    EXPECT_FALSE(AttrStore::hasTypeAttrs(*db, 1, kTsk, kObjType));
    addAttr(*db, 1, kTsk, 2, "20261201000000000003", "s", "20261215000000000031", 0); // bound, address group
    addAttr(*db, 1, kTsk, 1, "20261201000000000004", "b", "20261215000000000011", 2); // bound, main group
    EXPECT_TRUE(AttrStore::hasTypeAttrs(*db, 1, kTsk, kObjType));
    // Removal marks rows as deleted and leaves them in the table, which is why the stamp can still
    // be read by id further down.
    AttrStore::deleteTypeAttrs(*db, 1, kTsk, kObjType, kNow);
    EXPECT_FALSE(AttrStore::hasTypeAttrs(*db, 1, kTsk, kObjType));
    EXPECT_EQ(liveRows(*db, 1, kTsk, 1), QStringList({"c|20261215000000000013|0", "o|20261215000000000014|1"}));
    EXPECT_TRUE(liveRows(*db, 1, kTsk, 2).isEmpty());
    // The row was added with the stamp 20261201000000; the removal replaced it with the time
    // passed in, kNow.
    EXPECT_EQ(db->QueryString("select attrlastmodifyed from task_attributes where attrid='20261201000000000004'"),
              "20261215102030");

    // Tasks have no address groups: a task's address row of a bound type is neither seen nor removed.
    addType(*db, {0, 9, "20261215000000000041", "Addr", 0, 0, kObjType, "", "", "", "", 0});
    addAttr(*db, 0, kTsk, 2, "20261201000000000005", "a", "20261215000000000041", 0);
    EXPECT_FALSE(AttrStore::hasTypeAttrs(*db, 0, kTsk, kObjType));
    AttrStore::deleteTypeAttrs(*db, 0, kTsk, kObjType, kNow);
    EXPECT_EQ(liveRows(*db, 0, kTsk, 2).size(), 1);
}

// The next number is taken over all objects of the object group: the values sit on another object
// than kTsk, and the counter added to kTsk at the end of each round must not fail on them.
TEST(DefaultAttributes, CounterIsTheNumericMaximumOfTheAllDigitValuesPlusOne)
{
    const QString counter = "20261215000000000021";
    // Values compare as numbers of any length, not as text: 10 beats 9, and leading zeros count
    // neither for size nor for length, so 007 gives 8. The two 40-digit values differ only in
    // their last digit, so ordering by the first 35 digits cannot tell them apart; the larger ends
    // in 899 and its successor in 900.
    struct Case {
        QStringList values;
        const char *next;
    } cases[] = {
        {{}, "1"},
        {{"9", "10"}, "11"},
        {{"abc", "", " 12", "12a"}, "1"},     // no all-digit value
        {{"007", "5"}, "8"},
        {{"99999999999", "9999999999"}, "100000000000"}, // past ten characters
        {{"12345678901234567890123", "x"}, "12345678901234567890124"},
        // Past the 35 digits the index orders by: the whole texts decide.
        {{"1234567890123456789012345678901234567899", "1234567890123456789012345678901234567890", "99"},
         "1234567890123456789012345678901234567900"},
        {{"00000000000000000000000000000000000000000000012", "11", "000"}, "13"},
    };
    for (const Case &c : cases) {
        // A new database for each case is needed because the round ends by dropping a column and
        // adding further counter rows.
        auto db = typesDb();
        int n = 0;
        for (const QString &v : c.values)
            addAttr(*db, 1, "20261215000000000009", 0, QString("202612010000000000%1").arg(++n, 2, 10, QChar('0')), v,
                    counter, n);
        // This row and the next hold larger numbers than most cases, so the empty case gives 1
        // only if both are left out.
        addAttr(*db, 1, "20261215000000000009", 0, "20261201000000000099", "500", counter, 99, 1); // deleted
        addAttr(*db, 2, "20261215000000000009", 0, "20261201000000000098", "600", counter, 98);    // other group
        EXPECT_EQ(AttrStore::nextCounterValue(*db, 1, counter), c.next) << c.values.join(",").toStdString();
        // A database whose upgrade could not add the key column reads the values themselves.
        db->ExecSQL("alter table task_attributes drop index idxattrtype, drop column attrcounterkey");
        // The same expected text as before the column was dropped: both ways of reading must
        // agree, long numbers and leading zeros included.
        EXPECT_EQ(AttrStore::nextCounterValue(*db, 1, counter), c.next) << c.values.join(",").toStdString();
        // A non-numeric maximum never stops the other default attributes of the same call.
        EXPECT_EQ(AttrStore::addAllTypeAttrs(*db, 1, kTsk, kObjType, kNow, {}), 4);
    }
}

// Now() is replaced only for the date kind 6 and the time kind 7, and only when the whole default
// text matches, letter case and blanks included. Otherwise the default comes back unchanged.
TEST(DefaultAttributes, DateAndTimeNowOnlyForTheExactText)
{
    LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    auto db = typesDb();
    // The time format picks the pattern: 0 takes the first, with seconds, and 1 the second.
    const AttrStore::TTimePatterns times{"hh:nn:ss", "hh:nn"};
    auto value = [&](const QString &def, int kind, int format, const QString &rules = {}) {
        return AttrStore::defaultValue(*db, 1, "x", def, rules, kind, format, kNow, times);
    };
    EXPECT_EQ(value("Now()", 6, 0), "15.12.2026");
    EXPECT_EQ(value("Now()", 6, 1), DateTimePattern::format("dddddd", kNow));
    // Format 3 takes its date pattern from the type's rules, here "yyyy mm".
    EXPECT_EQ(value("Now()", 6, 3, "yyyy mm"), "2026 12");
    EXPECT_EQ(value("Now()", 7, 0), "10:20:30");
    EXPECT_EQ(value("Now()", 7, 1), "10:20");
    EXPECT_EQ(value("now()", 6, 0), "now()");
    EXPECT_EQ(value("Now() ", 7, 0), "Now() ");
    EXPECT_EQ(value("Now()", 0, 0), "Now()");
    EXPECT_EQ(value("a'b\\c", 12, 0), "a'b\\c");
}

TEST(AttrIds, ATakenIdIsMadeAgainAndKeepsItsStampAndOrder)
{
    auto db = typesDb();
    const QString a = AttrStore::insertAttr(*db, 1, kTsk, 1, "20261215000000000011", "one", 0, kNow);
    // The soft-deleted row still holds its id, so the next insert at the same moment meets a taken
    // one.
    AttrStore::softDelete(*db, 1, 1, kTsk, a, "20261215102030");
    // Same moment, same sort order (the first row is deleted, so the group has no live row).
    const QString b = AttrStore::insertAttr(*db, 1, kTsk, 1, "20261215000000000011", "two", 0, kNow);
    const QString c = AttrStore::insertAttr(*db, 1, kTsk, 1, "20261215000000000011", "three", 0, kNow);
    EXPECT_EQ(a, "20261215102030450000");
    // Only the two millisecond digits step on, from 45 to 46 and then 47. The 14-digit stamp and
    // the four order digits stay, so the id still tells when and where the row was added.
    EXPECT_EQ(b, "20261215102030460000");
    EXPECT_EQ(c, "20261215102030470000");
    EXPECT_EQ(liveRows(*db, 1, kTsk, 1), QStringList({"two|20261215000000000011|0", "three|20261215000000000011|0"}));
    // Both parts keep just their last digits, so the id stays 20 characters long: 123 ms gives 23
    // and sort order 10001 gives 0001.
    EXPECT_EQ(AttrStore::makeAttrId(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 123)), 10001), "20260102030405230001");
}

TEST(DateTimePattern, PatternsInBothLocales)
{
    const QDateTime v(QDate(2026, 3, 7), QTime(14, 5, 9, 42)); // a Saturday
    // One pattern with its text in each locale. A slash stands for the locale's date separator, so
    // dd/mm gives 07.03 in Russian. An am/pm or A/P mark turns the hour to the 12-hour clock, 14
    // to 2. Quoted text is copied without its quotes, and an empty pattern works like "c".
    struct Case {
        const char *pattern, *english, *russian;
    } cases[] = {
        {"d dd", "7 07", "7 07"},
        {"m mm yy yyyy", "3 03 26 2026", "3 03 26 2026"},
        {"h hh n nn s ss", "14 14 5 05 9 09", "14 14 5 05 9 09"},
        {"hh:mm", "14:05", "14:05"},        // m after an hour is the minute
        {"hh:nn dd/mm", "14:05 07/03", "14:05 07.03"},
        {"h:nn am/pm", "2:05 pm", "2:05 pm"},
        {"h:nn A/P", "2:05 P", "2:05 P"},
        {"z zzz", "42 042", "42 042"},
        {"ddd, dddd", "Sat, Saturday", "сб, суббота"},
        {"d mmm, mmmm", "7 Mar, March", "7 мар., марта"},
        {"'d' \"mm\" yyyy", "d mm 2026", "d mm 2026"},
        {"ddddd", "07/03/2026", "07.03.2026"},
        {"t", "14:05", "14:05"},
        {"tt", "14:05:09", "14:05:09"},
        {"c", "07/03/2026 14:05:09", "07.03.2026 14:05:09"},
        {"", "07/03/2026 14:05:09", "07.03.2026 14:05:09"},
        {"Q-#", "Q-#", "Q-#"},
    };
    // The formatter has no locale argument; it follows LocaleProvider, so the whole table runs
    // once after each switch.
    for (int lang = 0; lang < 2; ++lang) {
        LocaleProvider::setLocale(lang == 0 ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                            : QLocale(QLocale::Russian, QLocale::Russia));
        for (const Case &c : cases)
            EXPECT_EQ(DateTimePattern::format(c.pattern, v), QString::fromUtf8(lang == 0 ? c.english : c.russian))
                << c.pattern << " " << lang;
    }
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // The long date is compared with Qt's own text because its wording comes from Qt's locale
    // data, not from a fixed pattern.
    EXPECT_EQ(DateTimePattern::format("dddddd", v), QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                        .toString(v.date(), QLocale::LongFormat));
    // Half past midnight is hour 0, which the 12-hour clock shows as 12.
    EXPECT_EQ(DateTimePattern::format("h am/pm", QDateTime(QDate(2026, 1, 1), QTime(0, 30))), "12 am");
}

TEST(AttrEditText, MasksNumbersAndTheirCommittedTexts)
{
    // The mask has three parts split by semicolons: the mask itself, whether literals are stored,
    // and the character shown for an empty place.
    const AttrEditText::TMask m = AttrEditText::parseMask("!99/99/0000;0;_");
    // The digit signs swap: here 0 is a required digit and 9 an optional one, while in a Qt input
    // mask 9 is required and 0 optional. The leading "!" is dropped.
    EXPECT_EQ(m.qtMask, "00/00/9999;_");
    EXPECT_FALSE(m.keepLiterals);
    EXPECT_EQ(AttrEditText::maskText(m, "15/12/2026"), "15122026");
    const AttrEditText::TMask k = AttrEditText::parseMask("(000) LL-aa;1; ");
    EXPECT_EQ(k.qtMask, "(999) AA-nn; ");
    // With the flag 1 the brackets, the blank and the dash stay in the stored text, but the
    // unfilled place at the end is cut off.
    EXPECT_EQ(AttrEditText::maskText(k, "(123) AB-c "), "(123) AB-c");

    auto accepts = [](const QString &pattern, const QString &text) {
        // The pattern must cover the whole text; unanchored, "fg" would pass as base 16 on its "f"
        // alone.
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
    };
    EXPECT_TRUE(accepts(AttrEditText::integerPattern(16), "ff09"));
    EXPECT_FALSE(accepts(AttrEditText::integerPattern(16), "fg"));
    EXPECT_FALSE(accepts(AttrEditText::integerPattern(2), "102"));
    EXPECT_TRUE(accepts(AttrEditText::integerPattern(10), "-120"));
    const AttrEditText::TNumberFormat f1 = AttrEditText::numberFormat(1, "3", u',');
    EXPECT_TRUE(accepts(AttrEditText::numberPattern(f1), "1 234,567"));
    EXPECT_FALSE(accepts(AttrEditText::numberPattern(f1), "1 234,5678"));
    // Format 1 drops the thousands blanks before storing, so "1 234,56" becomes "1234,56"; format
    // 2 stores the text as typed.
    EXPECT_EQ(AttrEditText::numberCommitText(1, "1 234,56"), "1234,56");
    EXPECT_EQ(AttrEditText::numberCommitText(2, "1 234,56"), "1 234,56");
    // The rules are read by position: 0 decimals, then ' between the thousands, and the symbol EUR
    // after the dot.
    const AttrEditText::TNumberFormat f2 = AttrEditText::numberFormat(2, "0'.EUR", u',');
    EXPECT_EQ(f2.decimals, 0);
    EXPECT_EQ(f2.thousands, "'");
    EXPECT_EQ(f2.symbol, "EUR");
    EXPECT_TRUE(accepts(AttrEditText::numberPattern(f2), "1'234 EUR"));
    EXPECT_EQ(AttrEditText::numberFormat(2, "x", u',').decimals, 2); // no digit first: two decimals
    EXPECT_FALSE(AttrEditText::numberFormat(0, "3", u',').currency);
}

TEST(AppLaunch, TemplatesSplitByTheirOwnQuotingAndTheValueIsOneArgument)
{
    // The value holds blanks, quotes, shell characters and even the template's own marks |!| and
    // %s. Splitting after the value is put in, or replacing twice, would break it up or change it.
    const QString v = "a b; rm -rf $(x) `y` \"q\" 'p' |!| %s";
    // Both |!| and |+| keep text with blanks together, as in "/opt/my app/run" and "a b". A
    // template that is just %s, quoted or not, means the desktop's handler. A %s inside a longer
    // word is replaced in place and the word stays one argument. An unclosed mark or an empty
    // template gives None.
    struct Case {
        const char *templ;
        AppLaunch::TCommand::Kind kind;
        const char *program;
        QStringList args;
    } cases[] = {
        {"%s", AppLaunch::TCommand::OpenDefault, "", {}},
        {"  |!|%s|!| ", AppLaunch::TCommand::OpenDefault, "", {}},
        {"editor --line 3 %s", AppLaunch::TCommand::Run, "editor", {"--line", "3", v}},
        {"|!|/opt/my app/run|!| -o |+|a b|+| %s", AppLaunch::TCommand::Run, "/opt/my app/run", {"-o", "a b", v}},
        {"browser http://h/?q=%s&x", AppLaunch::TCommand::Run, "browser", {"http://h/?q=" + v + "&x"}},
        {"prog |!|unclosed %s", AppLaunch::TCommand::None, "", {}},
        {"", AppLaunch::TCommand::None, "", {}},
    };
    for (const Case &c : cases) {
        const AppLaunch::TCommand cmd = AppLaunch::build(c.templ, v);
        EXPECT_EQ(cmd.kind, c.kind) << c.templ;
        EXPECT_EQ(cmd.program, c.program) << c.templ;
        EXPECT_EQ(cmd.arguments, c.args) << c.templ;
        if (c.kind == AppLaunch::TCommand::OpenDefault)
            EXPECT_EQ(cmd.target, v);
    }
}

TEST(AppLaunch, AValueWithShellCharactersMakesOnlyItsOneArgument)
{
    QTemporaryDir dir;
    // The name has no slash, so it is a valid file name as a whole; a shell would cut it at ";"
    // and run the touch commands.
    const QString name = "x;touch evil&&echo $(touch evil2) `touch evil3` |+|";
    QString error;
    ASSERT_TRUE(AppLaunch::start(AppLaunch::build("/usr/bin/touch %s", dir.path() + "/" + name), &error))
        << error.toStdString();
    QElapsedTimer t;
    t.start();
    // The wait polls for the file, up to ten seconds, because a successful start does not mean the
    // program has finished its work.
    while (!QFile::exists(dir.path() + "/" + name) && t.elapsed() < 10000)
        QThread::msleep(20);
    // Files made by wrongly run commands could appear a little later than the expected one, so
    // they get time before the check.
    QThread::msleep(100);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList({name}));
    // The names in the embedded commands are relative, so a shell would create them in the working
    // directory, not in dir.
    EXPECT_FALSE(QFile::exists("evil"));
    EXPECT_FALSE(QFile::exists("evil2"));
    // A program that does not exist is reported.
    EXPECT_FALSE(AppLaunch::start(AppLaunch::build("/nonexistent/program %s", "v"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(OpenListItems, OwnItemsThenEachValueInUseOnceWhateverItsLetterCaseSorted)
{
    auto db = ShellFixture::schemaSession();
    const QString list = "20261216000000000041", other = "20261216000000000042";
    int n = 0;
    // The rows go into attribute group 8, and the defaults put them live in object group 1, the
    // group asked for below.
    auto value = [&](const QString &text, const QString &type, int objgr = 1, int deleted = 0) {
        addAttr(*db, objgr, QStringLiteral("2026121600000000%1").arg(++n, 4, 10, QLatin1Char('0')), 8,
                QStringLiteral("2026121600000001%1").arg(n, 4, 10, QLatin1Char('0')), text, type, 0, deleted);
    };
    value("ALPHA", list);       // an own item in other letter case
    value("gamma", list);
    value("Gamma", list);       // the same value again
    value("delta", list);
    value("ёЛКА", list);        // an own item, Cyrillic
    value(u8"\u212A", list);    // the Kelvin sign, folding to the own item "k"
    value("Ярмарка", list);
    value("", list);
    value("deleted", list, 1, 1);
    value("other group", list, 0);
    value("other type", other);
    const QStringList items = AttrStore::openListItems(*db, 1, list, {"Beta", "alpha", "Ёлка", "k"});
    // Seven are the four own items plus gamma, delta and Ярмарка. ALPHA, ёЛКА and the Kelvin sign
    // fold into own items, whose spelling wins; the empty, deleted, other-group and other-type
    // rows fall out.
    ASSERT_EQ(items.size(), 7) << items.join(u'|').toStdString();
    EXPECT_EQ(items.mid(0, 3), QStringList({"alpha", "Beta", "delta"}));
    // Both gamma and Gamma are in use and neither is an own item, so the test leaves open which
    // spelling is kept.
    EXPECT_EQ(items[3].toLower(), "gamma");
    // The order follows character codes, not the alphabet: small ё has a higher code than я, so
    // Ёлка comes after Ярмарка.
    EXPECT_EQ(items.mid(4), QStringList({"k", "Ярмарка", "Ёлка"}));
}

TEST(OpenListItems, SortedInQStringsOrderWithoutLetterCaseTiesIncluded)
{
    // Texts that tie without letter case, prefixes, letters folding apart from their lower case, and texts
    // beyond the basic plane (compared by QString itself).
    const QStringList seeds = {"b", "B", "a", "AB c", "ab", "", "ß", u8"\u1E9E", u8"\u03A3", u8"\u03C3", u8"\u03C2",
                               u8"\u0130", "i", "I", "Ёж", "ёж", "яр", u8"\U0001F600a", u8"\U0001F600B",
                               u8"\U00010400", u8"\U00010428", "10", "9", "_x", "[x", "Zed", "zed"};
    QStringList texts;
    // Steps of 7 through the 27 seeds visit each seed once per round, and the added i / size
    // shifts every round by one. Each third text gets one of the first five seeds appended, which
    // makes prefixes and longer ties.
    for (int i = 0; i < 400; ++i)
        texts << seeds[(i * 7 + i / seeds.size()) % seeds.size()] + (i % 3 ? QString() : seeds[i % 5]);
    QStringList expected = texts;
    // Texts that differ only in letter case compare as equal here, and std::sort promises no order
    // for them. The final comparison is exact, so sortWithoutCase must leave such ties just as
    // this call does for the same input.
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    AttrStore::sortWithoutCase(texts);
    EXPECT_EQ(texts, expected);
}
