// Catalog keys and ids, reads and writes of entries, the in-use check, the paste copy, and the tables made
// from catalogs, on a database with the program's seed catalogs.
#include "AttrTypeSettings.h"
#include "AttrTypeStore.h"
#include "CatalogKey.h"
#include "CatalogStore.h"
#include "CatalogTables.h"
#include "DbSession.h"
#include "ShellFixture.h"
#include "SqlText.h"

#include <gtest/gtest.h>

namespace {
// Besides naming a type, this id serves as the pottypeid that binds a next-action catalog to one
// type. The paste test also reads its row in group 0, type group 2, so the seed catalogs must hold
// it.
const QString kTaskType = "20051101000200000001";    // "Задача", protected
const QString kStatusExec = "20020707232105570001";  // protected status of tasks
// A fixed stamp makes every new id predictable. Tests that add several entries pass a different
// millisecond count each time, which keeps the ids apart even where sort numbers repeat in
// different catalogs.
const QString kStamp = "20261215103000";

// The framework builds a new fixture object for each test and calls SetUp first. No TearDown
// undoes the writes, so a test that needs an empty catalog marks its rows as deleted itself.
class CatalogStoreTest : public ::testing::Test {
protected:
    void SetUp() override { s = ShellFixture::schemaSession(); }
    DbSession &db() { return *s; }
    // The condition goes into the SQL as it stands, so callers quote the values themselves.
    // Deleted rows are counted too unless the condition leaves them out. Naming one typeid
    // together with the expected columns gives 1 only when all of them match.
    int count(const QString &where)
    {
        return db().QueryInt("select count(*) from task_types where " + where);
    }
    // Without pot the key means the common catalog of the type group; with it, the catalog bound
    // to that type.
    TCatalogKey key(int g, int tg, const QString &pot = QString())
    {
        TCatalogKey k;
        k.objgr = g;
        k.typegroup = tg;
        k.potTypeId = pot;
        return k;
    }
    // Owns the session and is empty until SetUp has run, so db() must not be called earlier, for
    // instance from a constructor.
    std::unique_ptr<DbSession> s;
};
} // namespace

// A key is written as group, dash, type group, then optionally a colon and the id of the type it
// is bound to. "0-7:20051101000200000001" gives 0, 7 and the id, and text() must give back the
// very same string.
TEST(CatalogKeyTest, KeysReadAndWriteTheirParts)
{
    struct Case {
        const char *text;
        int g, tg;
        const char *pot;
    };
    const Case cases[] = {
        {"0-6", 0, 6, ""},
        {"1-10", 1, 10, ""},
        {"2-11", 2, 11, ""},
        {"0-7:20051101000200000001", 0, 7, "20051101000200000001"},
        {"1-9:20261215103000120042", 1, 9, "20261215103000120042"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TCatalogKey k = TCatalogKey::parse(c.text);
        EXPECT_EQ(k.objgr, c.g);
        EXPECT_EQ(k.typegroup, c.tg);
        // QString treats null and empty as equal here, so this check does not fix which of the two
        // parse leaves for a common catalog.
        EXPECT_EQ(k.potTypeId, QString(c.pot));
        EXPECT_EQ(k.text(), QString(c.text));
    }
    // These lack a number on one side of the dash, have a letter as the group, or have no dash at
    // all.
    for (const char *bad : {"", "-", "x-1", "1-", "12"})
        EXPECT_FALSE(TCatalogKey::parse(bad).valid()) << bad;
}

// An id has 20 digits: the 14 of the stamp, the last two of the milliseconds and the last four of
// the sort number. Milliseconds 123 with number 5 give 23 and 0005; 999 with 12345 give 99 and
// 2345. The fixed width matters because other stored texts put an id directly before free text.
TEST(CatalogKeyTest, NewIdsTakeStampMillisecondsAndSortNumber)
{
    struct Case {
        int ms, n;
        const char *id;
    };
    const Case cases[] = {
        {0, 0, "20261215103000000000"},   {7, 42, "20261215103000070042"},
        {123, 5, "20261215103000230005"}, {999, 12345, "20261215103000992345"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CatalogStore::newTypeId(kStamp, c.ms, c.n), QString(c.id));
}

TEST_F(CatalogStoreTest, AddGoesAfterTheHighestSortNumberOfTheWholeTypeGroup)
{
    // An empty catalog: sort number 0, id ending in 0000.
    db().ExecSQL("update task_types set typedeleted=1 where objgr=1 and typegroup=6");
    // Rows marked as deleted must not raise the sort number. Number 0 and millisecond 5 then give
    // the ending 05 and 0000.
    const QString first = CatalogStore::addEntry(db(), key(1, 6), kStamp, 5, "err");
    EXPECT_EQ(first, kStamp + "050000");
    // A bound entry with order 41 counts for a new common one too.
    db().ExecSQL(SqlText::sql(u"insert into task_types (objgr,typegroup,typeid,typename,typedeleted,typesortorder,"
                              u"pottypeid) values (0,6,'20261215000000000041','bound',0,41,%1)",
                              {kTaskType}));
    // The highest number is now 41, so this entry gets 42, in the id as well as in typesortorder.
    // That holds only while no live seed row of this type group has a number above 41.
    const QString next = CatalogStore::addEntry(db(), key(0, 6), kStamp, 0, "err");
    EXPECT_TRUE(next.endsWith("0042"));
    // The entry comes with a full set of defaults, and a single wrong one turns the count into 0.
    EXPECT_EQ(count("typeid='" + next + "' and typesortorder=42 and pottypeid IS NULL and typename='Новое значение' "
                    "and typeiconc=2 and typeicono=2 and typeprotected=0"),
              1);
    // A bound catalog lists only its own entries; the common one lists none of them.
    const QString bound = CatalogStore::addEntry(db(), key(0, 6, kTaskType), kStamp, 1, "err");
    // The new bound entry got 43, one above the common entry's 42, so it follows the inserted row
    // with 41. The exact list also shows that no common entry slips in.
    QStringList boundIds, commonIds;
    for (const TTypeEntry &e : CatalogStore::catalogEntries(db(), key(0, 6, kTaskType)))
        boundIds << e.id;
    for (const TTypeEntry &e : CatalogStore::catalogEntries(db(), key(0, 6)))
        commonIds << e.id;
    EXPECT_EQ(boundIds, QStringList({"20261215000000000041", bound}));
    EXPECT_TRUE(commonIds.contains(next));
    EXPECT_FALSE(commonIds.contains(bound));
    // A new attribute type: kind 0, default "-", the error message given, with quotes kept.
    const QString attr = CatalogStore::addEntry(db(), key(2, 7), kStamp, 2, "it's \"wrong\"");
    EXPECT_EQ(count("typeid='" + attr + "' and typevaltype=0 and typevaldefaut='-' and typevalformat=0 and "
                    "typevalflags=0 and typevalrowsrc IS NULL and typevalrules IS NULL"),
              1);
    // The message holds both kinds of quote and count takes raw SQL, so it is read back through
    // readEntry instead.
    TTypeEntry e;
    ASSERT_TRUE(CatalogStore::readEntry(db(), 2, 7, attr, e));
    EXPECT_EQ(e.valErrMsg, "it's \"wrong\"");
}

// The check answers with one of three values: protected, in use or free. What counts as a use
// depends on the type group, so each block below takes another group and changes one reference at
// a time.
TEST_F(CatalogStoreTest, InUseCheckByTypeGroup)
{
    using namespace CatalogStore;
    const QString fresh = addEntry(db(), key(0, 4), kStamp, 0, "e");
    EXPECT_EQ(checkInUse(db(), 0, 4, kStatusExec), iuProtected);
    EXPECT_EQ(checkInUse(db(), 0, 4, "19990101000000000000"), iuProtected); // gone counts as protected
    EXPECT_EQ(checkInUse(db(), 0, 4, fresh), iuFree);
    // Referenced by an object, then by a user's default only.
    db().ExecSQL("insert into task_tasks (objgr,tskid,tfid,tskpath,tskstatusid,tskdeleted) values "
                 "(0,'20261215000000000001','20020714175428900002','00001.','" + fresh + "',0)");
    // The reference is the tskstatusid of a live task. Once the task is marked as deleted the same
    // status is free again, so deleted objects do not hold a catalog entry.
    EXPECT_EQ(checkInUse(db(), 0, 4, fresh), iuInUse);
    db().ExecSQL("update task_tasks set tskdeleted=1");
    EXPECT_EQ(checkInUse(db(), 0, 4, fresh), iuFree);
    // The task is still deleted at this point, so only the default in task_settings_default can
    // make the next answer iuInUse.
    db().ExecSQL("update task_settings_default set astype3='" + fresh + "' where objgr=0");
    EXPECT_EQ(checkInUse(db(), 0, 4, fresh), iuInUse);
    // An object type with a bound next action is in use though no object has the type.
    const QString type = addEntry(db(), key(0, 2), kStamp, 1, "e");
    EXPECT_EQ(checkInUse(db(), 0, 2, type), iuFree);
    // The key carries the new type as its pottypeid, and that binding alone turns the answer from
    // free to in use.
    addEntry(db(), key(0, 6, type), kStamp, 2, "e");
    EXPECT_EQ(checkInUse(db(), 0, 2, type), iuInUse);
    // A folder status the user added always counts as in use.
    const QString fs = addEntry(db(), key(0, 11), kStamp, 3, "e");
    // Nothing refers to this entry, which was added just above, so the answer comes from the type
    // group alone.
    EXPECT_EQ(checkInUse(db(), 0, 11, fs), iuInUse);
    // A count that cannot run counts as in use, never as free.
    const QString attr = addEntry(db(), key(0, 7), kStamp, 4, "e");
    // With the table in place the type is free, so the change of answer further down can only come
    // from the failed query.
    EXPECT_EQ(checkInUse(db(), 0, 7, attr), iuFree);
    // While the table has another name, a count on it fails. The name is put back at the end so
    // that later queries find the table again.
    db().ExecSQL("rename table task_attributes to task_attributes_away");
    EXPECT_EQ(checkInUse(db(), 0, 7, attr), iuInUse);
    db().ExecSQL("rename table task_attributes_away to task_attributes");
}

// The flag true moves an entry towards lower sort numbers, false towards higher ones. Neighbours
// are sought within the key's own catalog, although sort numbers are shared by the whole type
// group.
TEST_F(CatalogStoreTest, MoveSwapsWithTheNeighbourOfTheSameCatalog)
{
    // With the old rows out of the way the three entries get 0, 1 and 2 in the order they are
    // added.
    db().ExecSQL("update task_types set typedeleted=1 where objgr=0 and typegroup=6");
    const QString a = CatalogStore::addEntry(db(), key(0, 6), kStamp, 0, "e");
    const QString bound = CatalogStore::addEntry(db(), key(0, 6, kTaskType), kStamp, 1, "e");
    const QString b = CatalogStore::addEntry(db(), key(0, 6), kStamp, 2, "e");
    // b (2) passes over the bound entry (1) and swaps with a (0).
    EXPECT_TRUE(CatalogStore::moveEntry(db(), key(0, 6), b, true, kStamp));
    EXPECT_EQ(count("typeid='" + b + "' and typesortorder=0"), 1);
    EXPECT_EQ(count("typeid='" + a + "' and typesortorder=2"), 1);
    // Only the two swapped numbers change. The bound entry keeps 1, so the order within its own
    // catalog is not disturbed.
    EXPECT_EQ(count("typeid='" + bound + "' and typesortorder=1"), 1);
    // After the swap b is first and a is last in the common catalog. Neither has a neighbour on
    // that side, and the move reports false.
    EXPECT_FALSE(CatalogStore::moveEntry(db(), key(0, 6), b, true, kStamp));
    EXPECT_FALSE(CatalogStore::moveEntry(db(), key(0, 6), a, false, kStamp));
}

// What a copy takes over depends on both type groups: value settings survive only between
// attribute types, while name, icons and command line go into each target tried here.
TEST_F(CatalogStoreTest, PasteCopiesAcrossGroupsAndKeepsValueSettingsBetweenAttributeTypes)
{
    // An attribute type with every setting, a name with an apostrophe, a command line with backslashes.
    db().ExecSQL("insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typeicono,typeprotected,"
                 "typedeleted,typesortorder,typeexecpath,typevaltype,typevaldefaut,typevalerrmsg,typevalrowsrc,"
                 "typevalformat,typevalflags,typevalrules) values (0,8,'20261215000000000099','O''Brien',5,6,1,0,7,"
                 "'C:\\\\x\\\\|!|%s|!|',2,'b','bad','\"a\";\"b\"',1,0,NULL)");
    // The source is type group 8 of group 0 and the target type group 9 of group 1, so both parts
    // of the key change. The result is the id of the copy, or an empty string when nothing was
    // pasted.
    const QString intoAttr = CatalogStore::pasteEntry(db(), 0, 8, "20261215000000000099", key(1, 9), kStamp, 1, "e");
    ASSERT_FALSE(intoAttr.isEmpty());
    TTypeEntry e;
    ASSERT_TRUE(CatalogStore::readEntry(db(), 1, 9, intoAttr, e));
    EXPECT_EQ(e.name, "O'Brien");
    // Four backslashes in the insert become two in the C++ string and one in the SQL value. The
    // copy must keep that one, along with the quote markers in their stored form.
    EXPECT_EQ(e.execPath, "C:\\x\\|!|%s|!|");
    EXPECT_EQ(e.iconC, 5);
    EXPECT_EQ(e.iconO, 6);
    // The source row has typeprotected=1, yet the copy starts unprotected.
    EXPECT_EQ(e.prot, 0);
    EXPECT_EQ(e.valType, "2");
    EXPECT_EQ(e.valDefault, "b");
    EXPECT_EQ(e.valErrMsg, "bad");
    EXPECT_EQ(e.valRowSrc, "\"a\";\"b\"");
    EXPECT_EQ(e.valFormat, "1");
    // A NULL column stays a null string in the copy and does not turn into an empty one.
    EXPECT_TRUE(e.valRules.isNull());
    // Into priorities: name, icons and command line only.
    const QString intoPriorities =
        CatalogStore::pasteEntry(db(), 0, 8, "20261215000000000099", key(2, 3), kStamp, 2, "e");
    ASSERT_TRUE(CatalogStore::readEntry(db(), 2, 3, intoPriorities, e));
    EXPECT_TRUE(e.valType.isEmpty());
    EXPECT_EQ(e.execPath, "C:\\x\\|!|%s|!|");
    // An object type into an attribute catalog gets the settings of a new attribute type.
    const QString typeAsAttr = CatalogStore::pasteEntry(db(), 0, 2, kTaskType, key(0, 7), kStamp, 3, "err");
    ASSERT_TRUE(CatalogStore::readEntry(db(), 0, 7, typeAsAttr, e));
    // The source is no attribute type and has no settings to offer, so the copy gets the values
    // addEntry uses, including the message passed in.
    EXPECT_EQ(e.valType, "0");
    EXPECT_EQ(e.valDefault, "-");
    EXPECT_EQ(e.valErrMsg, "err");
    // The copies follow one another at the end of their catalogs; a gone source pastes nothing.
    EXPECT_EQ(CatalogStore::maxSortOrder(db(), 2, 3), 3);
    EXPECT_TRUE(CatalogStore::pasteEntry(db(), 0, 2, "19990101000000000000", key(0, 7), kStamp, 4, "e").isEmpty());
}

// The table has one slot for each percent from 0 to 100, and the number before the percent sign in
// a result's name picks the slot. Numbers outside the range go to the nearest end, and names
// without a readable number are skipped.
TEST(CatalogTablesTest, ProgressTableFromResultNames)
{
    const char *names[] = {"0%", "50% - half done", "150%", "-10%", "?5%", "", "done", "x%", "100%", " 7 %", "100%"};
    QList<TTypeEntry> rows;
    // Ids follow the position in the list, so r3 is "-10%" and r10 the last "100%". This makes
    // visible which row won a slot.
    for (int i = 0; i < int(std::size(names)); ++i) {
        TTypeEntry e;
        e.id = QString("r%1").arg(i);
        e.name = names[i];
        rows << e;
    }
    const std::array<QString, 101> t = CatalogTables::progressTable(rows);
    EXPECT_EQ(t[0], "r3");   // -10% after 0%
    EXPECT_EQ(t[50], "r1");
    EXPECT_EQ(t[100], "r10"); // the later 100% replaces 150% and the first 100%
    // Blanks around the number do not matter: " 7 %" lands in slot 7.
    EXPECT_EQ(t[7], "r9");
    EXPECT_EQ(t[5], "");
    int filled = 0;
    for (const QString &id : t)
        filled += !id.isEmpty();
    // Only slots 0, 7, 50 and 100 are filled. The gaps between them stay empty and are not filled
    // from a neighbour.
    EXPECT_EQ(filled, 4);
}

// Because progressTable leaves gaps empty, the seed catalog itself must hold a live result for
// each percent.
TEST_F(CatalogStoreTest, SeedResultsFillTheWholeProgressTable)
{
    const std::array<QString, 101> t = CatalogTables::progressTable(CatalogTables::taskResults(db()));
    for (int n = 0; n <= 100; ++n)
        EXPECT_FALSE(t[size_t(n)].isEmpty()) << n;
    EXPECT_EQ(t[100], "20020707232351760002");
}

// A line is the icon, a bar, the 20-digit id and then the name with nothing between the two. The
// name here starts with digits and holds a bar, so searching for the next bar or for the end of
// the digits would cut it wrongly. Only the fixed id length separates them.
TEST_F(CatalogStoreTest, StatusLinesSplitAtTheFixedIdLength)
{
    db().ExecSQL("update task_types set typedeleted=1 where objgr=1 and typegroup=4");
    db().ExecSQL("insert into task_types (objgr,typegroup,typeid,typename,typeiconc,typedeleted,typesortorder) values "
                 "(1,4,'20261215000000000001','12|3 open',NULL,0,0)");
    const QStringList lines = CatalogTables::statusLines(db(), 1);
    // The NULL icon is written as 0, so the line still starts with a number.
    ASSERT_EQ(lines, QStringList({"0|2026121500000000000112|3 open"}));
    const CatalogTables::TStatusLine l = CatalogTables::parseStatusLine(lines[0]);
    EXPECT_EQ(l.icon, 0);
    EXPECT_EQ(l.id, "20261215000000000001");
    EXPECT_EQ(l.name, "12|3 open");
    db().ExecSQL("update task_types set typedeleted=1 where objgr=1 and typegroup=4");
    EXPECT_TRUE(CatalogTables::statusLines(db(), 1).isEmpty());
}

// The sort order is the slot number here, with slots 0 to 99. Unlike progress values, orders out
// of range are dropped and not moved to the nearest end.
TEST(CatalogTablesTest, PrioritiesByOrderAndBoundNextActions)
{
    QList<TTypeEntry> rows;
    for (int order : {0, 100, -1, 5, 5}) {
        TTypeEntry e;
        // The size is taken before the row is appended, so ids count from p0. The two rows with
        // order 5 are p3 and p4, and the later one wins.
        e.id = QString("p%1").arg(rows.size());
        e.sortOrder = order;
        rows << e;
    }
    const std::array<QString, 100> t = CatalogTables::priorityTable(rows);
    EXPECT_EQ(t[0], "p0");
    EXPECT_EQ(t[5], "p4");
    // Order 100 must not end up in the last slot.
    EXPECT_EQ(t[99], "");
    QList<TTypeEntry> actions(3);
    actions[0].id = "a0";
    actions[1].id = "a1";
    actions[1].name = "Call";
    actions[1].potTypeId = kTaskType;
    actions[2].id = "a2";
    actions[2].name = "It's";
    actions[2].potTypeId = kTaskType;
    QString ids, names;
    CatalogTables::boundNextActions(actions, ids, names);
    // Action a0 has no potTypeId and is left out. Each id and each name is followed by its
    // separator, the last one included, so a reader of these lists meets an empty part at the end.
    EXPECT_EQ(ids, "a1,a2,");
    // The apostrophe in "It's" is neither doubled nor escaped, so the separator to split at is the
    // triple bar, not the quote.
    EXPECT_EQ(names, "'Call'|||'It's'|||");
}

// The stored line has a comma before each id, the first one too. Both functions return whether
// anything is chosen, and with nothing chosen the hint falls back to the text for all.
TEST(CatalogTablesTest, FilterLinesAndHints)
{
    const QStringList ids = {"11111111111111111111", "22222222222222222222", "33333333333333333333"};
    const QStringList captions = {"A", "B", "C"};
    QString line, hint;
    // Chosen in any order, the line follows the menu.
    EXPECT_TRUE(CatalogTables::composeFilter(ids, captions, {false, true, true}, "Filter:", "All", line, hint));
    EXPECT_EQ(line, "," + ids[1] + "," + ids[2]);
    EXPECT_EQ(hint, "Filter: B, C");
    EXPECT_FALSE(CatalogTables::composeFilter(ids, captions, {false, false, false}, "Filter:", "All", line, hint));
    EXPECT_EQ(line, "");
    EXPECT_EQ(hint, "Filter: All");
    QList<bool> chosen;
    // The first id in the line is not in the menu and is passed over. The known one still sets its
    // flag, and chosen gets one flag for each menu entry.
    EXPECT_TRUE(CatalogTables::restoreFilter(",99999999999999999999," + ids[2], ids, captions, "Filter:", "All",
                                             chosen, hint));
    EXPECT_EQ(chosen, QList<bool>({false, false, true}));
    EXPECT_EQ(hint, "Filter: C");
    EXPECT_FALSE(CatalogTables::restoreFilter(QString(), ids, captions, "Filter:", "All", chosen, hint));
    EXPECT_EQ(hint, "Filter: All");
}

// In stored texts |!| stands for a double quote and |+| for an apostrophe.
TEST(AttrTypeSettingsTest, MarkersAndItemLists)
{
    EXPECT_EQ(AttrTypeSettings::encodeMarkers("\"%s\" it's"), "|!|%s|!| it|+|s");
    // The closing |+ lacks its last bar, so it is no marker and stays as it is.
    EXPECT_EQ(AttrTypeSettings::decodeMarkers("|!|%s|!| it|+|s |+"), "\"%s\" it's |+");
    // Every text comes back exactly, markers typed as text and bars next to quotes included; stored texts
    // holding a lone bar read as before.
    for (const QString &t : {QString("'!|"), QString("a|!|b"), QString("a|+|b|/|c"), QString("\"|'"), QString("|"),
                             QString("||!"), QString("'!'!|!|"), QString("|||"), QString(), QString("%s plain")}) {
        SCOPED_TRACE(t.toStdString());
        const QString stored = AttrTypeSettings::encodeMarkers(t);
        // Quote-free storage is one half of the rule and exact return the other. A typed "a|!|b"
        // must therefore be stored in some way that tells it from a real marker.
        EXPECT_FALSE(stored.contains('"') || stored.contains('\''));
        EXPECT_EQ(AttrTypeSettings::decodeMarkers(stored), t);
    }
    EXPECT_EQ(AttrTypeSettings::decodeMarkers("a|b || c|"), "a|b || c|");
    bool ok = false;
    EXPECT_EQ(AttrTypeSettings::parseItemList("\"a\";\"b c\"", &ok), QStringList({"a", "b c"}));
    EXPECT_TRUE(ok);
    // Reading stops at the first item without its opening quote: "a" is kept, the rest is dropped
    // and ok turns false. An item that is never closed is not returned at all, while an empty text
    // is a valid list without items.
    EXPECT_EQ(AttrTypeSettings::parseItemList("\"a\";b\"", &ok), QStringList({"a"}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(AttrTypeSettings::parseItemList("\"a", &ok), QStringList());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(AttrTypeSettings::parseItemList("", &ok).isEmpty());
    EXPECT_TRUE(ok);
    // A reference is one digit for the group, 20 digits of folder id and then the path. With just
    // those 21 characters there is no path to return.
    EXPECT_EQ(AttrTypeSettings::referencePath(QString("0") + QString(20, '1')), "");
    EXPECT_EQ(AttrTypeSettings::referencePath(QString("0") + QString(20, '1') + "Top / Sub"), "Top / Sub");
}

// The row numbers are 0 kind, 1 format, 2 rules, 3 row source, 4 default and 5 message. Some rows
// depend on the format as well: kind 10 opens the rules with format 1 but not with 0, while its
// row source opens with both.
TEST(AttrTypeSettingsTest, SettingsRowsOpenByKindAndFormat)
{
    struct Case {
        int row, kind, format;
        bool opens;
    };
    const Case cases[] = {
        {0, 11, 0, true},  {1, 12, 3, true},  {5, 3, 0, true},                       // kind, format, message
        {2, 0, 1, true},   {2, 0, 0, false},  {2, 5, 1, true},  {2, 5, 3, true},     // rules
        {2, 5, 0, false},  {2, 6, 3, true},   {2, 6, 2, false}, {2, 7, 2, true},
        {2, 10, 1, true},  {2, 10, 0, false}, {2, 2, 1, false},
        {3, 2, 1, true},   {3, 2, 0, false},  {3, 8, 0, true},  {3, 9, 0, true},     // row source
        {3, 10, 0, true},  {3, 10, 1, true},  {3, 1, 0, false},
        {4, 0, 0, true},   {4, 10, 0, true},  {4, 11, 0, false}, {4, 12, 0, false},  // default
    };
    for (const Case &c : cases)
        EXPECT_EQ(AttrTypeSettings::rowApplies(c.row, c.kind, c.format), c.opens)
            << c.row << " " << c.kind << " " << c.format;
}

TEST_F(CatalogStoreTest, ValueSettingsWritesAndTheReadsOfTheirEditor)
{
    const QString id = "20261215000000000001";
    ASSERT_TRUE(db().Exec(SqlText::sql(
        u"insert into task_types (objgr,typegroup,typeid,typename,typedeleted,typesortorder,typevaltype,"
        u"typevalformat,typevaldefaut,typevalerrmsg,typevalrowsrc,typevalrules) values "
        u"(1,8,%1,'Phone',0,50,2,1,'a','Wrong!','\"a\";\"b\"','##')",
        {id})));
    // Group, type group and id together name the entry, and a write must match all of them.
    const AttrTypeStore::TEntryRef ref{1, 8, id};
    // A NULL column reads as "<null>", which keeps it apart from an empty text. The column name
    // goes in as raw SQL, the id as a value.
    auto column = [&](const char *c) {
        return db().QueryString(SqlText::sql(u"select ifnull(%1,'<null>') from task_types where typeid=%2",
                                             {SqlText::raw(c), id}));
    };
    // A new kind resets the format and empties default, rules and row source; the error message stays.
    AttrTypeStore::setKind(db(), ref, 6, kStamp);
    EXPECT_EQ(column("typevaltype"), "6");
    EXPECT_EQ(column("typevalformat"), "0");
    for (const char *c : {"typevaldefaut", "typevalrowsrc", "typevalrules"})
        EXPECT_EQ(column(c), "<null>") << c;
    EXPECT_EQ(column("typevalerrmsg"), "Wrong!");
    EXPECT_EQ(column("typelastmodifyed"), kStamp);
    // Texts are stored as typed, the command line with markers; an entry of another group is not touched.
    AttrTypeStore::setText(db(), ref, 4, "it's \"now\"", kStamp);
    // Row 4 is the default. setText keeps the quotes, while setExecPath below replaces them with
    // markers.
    EXPECT_EQ(column("typevaldefaut"), "it's \"now\"");
    AttrTypeStore::setExecPath(db(), ref, "\"%s\" 'x'", kStamp);
    EXPECT_EQ(column("typeexecpath"), "|!|%s|!| |+|x|+|");
    AttrTypeStore::setExecPath(db(), {0, 8, id}, "other", kStamp);
    // The reference used group 0 with the same id, so no row matched and the earlier command line
    // is still there.
    EXPECT_EQ(column("typeexecpath"), "|!|%s|!| |+|x|+|");
    // Texts over their column by trailing blanks only are refused with nothing written; blanks that fit stay.
    EXPECT_FALSE(AttrTypeStore::setExecPath(db(), ref, QString(250, 'p') + QString(6, ' '), kStamp));
    // Trailing blanks count towards the limit: 65530 and 6 make 65536, one more than the 65535
    // that fit. For the command line above, 250 and 6 make 256, while 250 and 5 make 255 and are
    // accepted further down.
    EXPECT_FALSE(AttrTypeStore::setText(db(), ref, 5, QString(65530, 'e') + QString(6, ' '), kStamp));
    EXPECT_FALSE(AttrTypeStore::setText(db(), ref, 3, QString(65535, 'r') + ' ', kStamp));
    EXPECT_EQ(column("typeexecpath"), "|!|%s|!| |+|x|+|");
    EXPECT_EQ(column("typevalerrmsg"), "Wrong!");
    EXPECT_EQ(column("typevalrowsrc"), "<null>");
    EXPECT_TRUE(AttrTypeStore::setExecPath(db(), ref, QString(250, 'p') + QString(5, ' '), kStamp));
    EXPECT_EQ(column("typeexecpath"), QString(250, 'p') + QString(5, ' '));
    EXPECT_TRUE(AttrTypeStore::setText(db(), ref, 5, "Wrong!  ", kStamp));
    EXPECT_EQ(column("typevalerrmsg"), "Wrong!  ");

    // The object names of a referenced folder, each once and sorted; none for a short reference.
    ShellFixture::addFolder(db(), 2, "20261215000000000009", "00001.00002.00007.");
    // The counter gives each task its own id, a T with 19 digits, and its own path. "beta" comes
    // twice to show that names are merged, and "gone" is marked as deleted.
    int n = 0;
    for (const char *name : {"beta", "alpha", "beta", "gone"})
        ASSERT_TRUE(db().Exec(SqlText::sql(
            u"insert into task_tasks (objgr,tfid,tskid,tskpath,tskname,tskdeleted) values (2,%1,%2,%3,%4,%5)",
            {QString("20261215000000000009"), QString("T%1").arg(++n, 19, 10, QChar('0')),
             QString("%1.").arg(n, 5, 10, QChar('0')), name, QString(name) == "gone" ? 1 : 0})));
    // The leading 2 is the group, the next 20 digits are the folder and the rest is the path.
    // Without a path, as in the call below, the reference counts as short although the folder
    // exists.
    EXPECT_EQ(AttrTypeStore::referencedObjectNames(db(), "220261215000000000009Objects / Seven"),
              QStringList({"alpha", "beta"}));
    EXPECT_TRUE(AttrTypeStore::referencedObjectNames(db(), "220261215000000000009").isEmpty());
    // The picker offers the ordinary folders of groups 0 to 2 only.
    ShellFixture::addFolder(db(), 3, "20261215000000000008", "00001.00002.00008.");
    // The flag proves that the folder of group 2 is offered. Without it an empty result would pass
    // the loop unnoticed.
    bool seven = false;
    for (const AttrTypeStore::TFolderRow &f : AttrTypeStore::pickerFolders(db())) {
        EXPECT_TRUE(f.path.startsWith("00001.00002.")) << f.path.toStdString();
        // The folder just added to group 3 has the same path prefix as the ordinary ones, so only
        // its group can keep it out.
        EXPECT_LE(f.objgr, 2);
        seven = seven || f.tfid == "20261215000000000009";
    }
    EXPECT_TRUE(seven);
}

// The result starts with " and " and is meant to follow an existing condition. The brackets keep
// the or-parts together; without them the or would escape the conditions before it.
TEST(CatalogTablesTest, TypeConditionOfTheChosenIds)
{
    // The last id holds an apostrophe, which must come out escaped so that it does not end the SQL
    // string early.
    const QStringList ids = {"20020811140543850004", "20051101000200000001", "x'y"};
    EXPECT_EQ(CatalogTables::typeCondition(ids, {true, false, true}, "tsktypeid"),
              " and (tsktypeid='20020811140543850004' or tsktypeid='x\\'y')");
    EXPECT_EQ(CatalogTables::typeCondition(ids, {false, true, false}, "ttsk.tsktypeid"),
              " and (ttsk.tsktypeid='20051101000200000001')");
    // With nothing chosen no text is added, so the query is not narrowed by type at all.
    EXPECT_EQ(CatalogTables::typeCondition(ids, {false, false, false}, "tsktypeid"), "");
}
