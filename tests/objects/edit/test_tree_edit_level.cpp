// The level commands over the real server: up and down among siblings with deleted rows and subtrees, the level
// sort by its keys, the sequential renumbering and the key texts.
#include "FolderFixture.h"
#include "QtPrint.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TreeEditLevel.h"

#include <gtest/gtest.h>

using namespace TreeEdit;
using FolderFixture::addObject;

namespace {
// The 345 milliseconds are there to be dropped: the stamp the commands write has whole seconds, so
// this moment must come out in the tables as 20240305140709.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9, 345));
const QString kStamp = "20240305140709";
const QString kF = "00001.00002.00001.";

// Gives each test its own schema with one folder and one user, and the checks shared by the level
// commands. The tests find objects by id, because the paths are what the commands change.
class TreeEditLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::trace().clear();
        s = FolderFixture::newSchemaSession();
        f = FolderFixture::addFolder(*s, 0, kF);
        scope.objgr = 0;
        scope.currentUid = 7;
        scope.settingsUserId = "0007";
        // The rights go to user 7, the same uid as scope.currentUid and the one stamped() looks
        // for; the three have to be changed together.
        FolderFixture::grantAll(*s, 7);
    }
    QString add(const QString &path, int deleted = 0) { return addObject(*s, 0, f, path, deleted); }
    // Looks the row up by id alone, without a filter on the deleted flag, so it also tells where a
    // deleted sibling or descendant went.
    QString pathOf(const QString &id)
    {
        return s->QueryString(SqlText::sql(u"select tskpath from task_tasks where tskid=%1", {id}));
    }
    // True only if both the time and the user of the last change are those of the command under
    // test. A row the command left alone fails this, which is how the tests tell written rows from
    // untouched ones.
    bool stamped(const QString &id)
    {
        return s->QueryInt(SqlText::sql(u"select count(*) from task_tasks where tskid=%1 and tsklastmodifyed=%2 and "
                                        u"tsklmuid=7",
                                        {id, kStamp})) == 1;
    }
    // Rules that must hold in the whole table after any level command, for deleted rows as well as
    // live ones.
    void expectSound()
    {
        // The root path and the level are derived from the path, at six characters a segment:
        // 00005.00001. must have root path .00005. and level 12 div 6 = 2. A command that rewrites
        // tskpath alone breaks this.
        EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskrootpath<>concat('.', left(tskpath, "
                              "length(tskpath)-6)) or tsklevel<>length(tskpath) div 6"),
                  0);
        EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tsktfpath in ('00002.','00003.')"), 0);
        // No record with an id of 200 or above may remain under group 1000 once a command has
        // returned.
        EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid>=200"), 0);
        // Paths are unique within a folder, and a deleted row occupies its path too. The grouping
        // includes tfid because two folders may both hold a 00001.
        EXPECT_EQ(s->QueryInt("select count(*) from (select tskpath from task_tasks group by tfid, tskpath having "
                              "count(*)>1) d"),
                  0);
    }
    std::unique_ptr<DbSession> s;
    QString f;
    TUserScope scope;
};

} // namespace

// The level holds a at 1, deleted x at 2, c at 3 and deleted y at 4. Moving c up skips x and swaps
// the numbers 3 and 1 between c and a, so x and y keep both their places and their old stamps.
TEST_F(TreeEditLevelTest, UpAndDownExchangeLiveSiblingsPastDeletedOnesWithTheirSubtrees)
{
    const QString p = "00005.";
    add(p);
    const QString a = add(p + "00001."), aChild = add(p + "00001.00001."), aGone = add(p + "00001.00001.00001.", 1);
    const QString x = add(p + "00002.", 1), xChild = add(p + "00002.00001.");
    const QString c = add(p + "00003."), cChild = add(p + "00003.00002.");
    const QString y = add(p + "00004.", 1);
    const QString other = add("00006.00001.");

    LevelResult r = moveInLevel(*s, scope, f, liveIdAtPath(*s, 0, f, p + "00003."), true, kNow);
    EXPECT_TRUE(r.done);
    EXPECT_FALSE(r.refusal.shown());
    EXPECT_EQ(r.path, p + "00001.");
    EXPECT_EQ(pathOf(c), p + "00001.");
    EXPECT_EQ(pathOf(cChild), p + "00001.00002.");
    EXPECT_EQ(pathOf(a), p + "00003.");
    EXPECT_EQ(pathOf(aChild), p + "00003.00001.");
    EXPECT_EQ(pathOf(aGone), p + "00003.00001.00001.");
    EXPECT_EQ(pathOf(x), p + "00002.");
    EXPECT_EQ(pathOf(xChild), p + "00002.00001.");
    EXPECT_EQ(pathOf(y), p + "00004.");
    EXPECT_EQ(pathOf(other), "00006.00001.");
    // The deleted grandchild aGone is in the list because a subtree moves with its deleted rows;
    // left behind, it would lie under the path that c's subtree now takes.
    for (const QString &id : {a, aChild, aGone, c, cChild})
        EXPECT_TRUE(stamped(id)) << id.toStdString();
    for (const QString &id : {x, xChild, y, other})
        EXPECT_FALSE(stamped(id)) << id.toStdString();
    expectSound();

    // The first live object cannot go up, the last one (only a deleted sibling after it) cannot go down.
    r = moveInLevel(*s, scope, f, liveIdAtPath(*s, 0, f, p + "00001."), true, kNow);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.refusal.text, 205);
    EXPECT_EQ(r.refusal.caption, 206);
    r = moveInLevel(*s, scope, f, liveIdAtPath(*s, 0, f, p + "00003."), false, kNow);
    EXPECT_EQ(r.refusal.text, 207);
    EXPECT_EQ(r.refusal.caption, 208);
    EXPECT_EQ(pathOf(a), p + "00003.");

    // Down is the mirror: the moved object takes its partner's number.
    r = moveInLevel(*s, scope, f, liveIdAtPath(*s, 0, f, p + "00001."), false, kNow);
    EXPECT_EQ(pathOf(c), p + "00003.");
    EXPECT_EQ(pathOf(cChild), p + "00003.00002.");
    EXPECT_EQ(pathOf(aGone), p + "00001.00001.00001.");
    expectSound();
}

namespace {
struct SortCase {
    // Each of a, b and c is the SET part of an update, so a case can fill several columns at once.
    // In the order text the position is the new number: "cab" puts c at 00001., a at 00002. and b
    // at 00003.
    const char *label;
    int mode;
    const char *a, *b, *c; // columns of the siblings 00001., 00002. and 00004. (00003. is deleted)
    const char *order;     // the live siblings in their new order
};
} // namespace

TEST_F(TreeEditLevelTest, SortOrdersTheLevelByItsKeyAndKeepsDeletedSiblingsLast)
{
    // Catalog: priorities of sort order 3 and 5, statuses 1 and 2, types 7 and 8 (a deleted entry counts).
    const char *catalog = "insert into task_types (objgr,typegroup,typeid,typesortorder,typedeleted) values "
                          "(0,3,'P3',3,0),(0,3,'P5',5,0),(0,3,'PN',NULL,0),(0,4,'S1',1,0),(0,4,'S2',2,0),"
                          "(0,2,'T7',7,0),(0,2,'T8',8,1)";
    // Ties differ by mode: equal names swap when descending, while equal statuses and types keep
    // their order even when reversed. The direction words differ too: tlsStatusUp puts S2 first,
    // but tlsStatusUpPriorityDown puts S1 first.
    const SortCase cases[] = {
        {"name A to Z, case ignored", tlsNameDown, "tskname='b'", "tskname='C'", "tskname='a'", "cab"},
        {"name Z to A", tlsNameUp, "tskname='b'", "tskname='C'", "tskname='a'", "bac"},
        {"equal names keep their order ascending", tlsNameDown, "tskname='x'", "tskname='X'", "tskname='x'", "abc"},
        {"equal names swap descending", tlsNameUp, "tskname='x'", "tskname='X'", "tskname='x'", "cba"},
        {"a name before a longer one", tlsNameDown, "tskname='ab'", "tskname='a'", "tskname='abc'", "bac"},
        {"digits as characters", tlsNameDown, "tskname='9'", "tskname='10'", "tskname='2'", "bca"},
        {"only 100 characters count", tlsNameUp, "tskname=concat(repeat('q',100),'a')",
         "tskname=concat(repeat('q',100),'z')", "tskname='a'", "bac"},
        {"dates, undated last", tlsDatesDown, "tskpdateb=NULL", "tskpdateb='2024-05-01'", "tskpdateb='2024-04-30'",
         "cba"},
        {"dates descending, undated first", tlsDatesUp, "tskpdateb='2024-04-01'", "tskpdateb=NULL",
         "tskpdateb='2024-05-01'", "bca"},
        {"a zero date before every date", tlsDatesDown, "tskpdateb='2024-01-01'", "tskpdateb='0000-00-00'",
         "tskpdateb='1900-01-01'", "bca"},
        {"begin time, then the end", tlsDatesDown, "tskpdateb='2024-01-01', tskptimeb='10:00:00'",
         "tskpdateb='2024-01-01', tskptimeb='09:00:00', tskpdatee='2024-02-01'",
         "tskpdateb='2024-01-01', tskptimeb='09:00:00', tskpdatee='2024-01-15'", "cba"},
        {"priority, no catalog row lowest", tlsPriorityDown, "tskpriorityid='P5'", "tskpriorityid='ZZ'",
         "tskpriorityid='P3'", "bca"},
        {"priority reversed", tlsPriorityUp, "tskpriorityid='P3'", "tskpriorityid='P5'", "tskpriorityid='PN'",
         "bac"},
        {"status", tlsStatusDown, "tskstatusid='S2'", "tskstatusid='S1'", "tskstatusid='S2'", "bac"},
        {"status reversed", tlsStatusUp, "tskstatusid='S1'", "tskstatusid='S2'", "tskstatusid='S1'", "bac"},
        {"status, then priority", tlsStatusUpPriorityDown, "tskstatusid='S2', tskpriorityid='P3'",
         "tskstatusid='S1', tskpriorityid='P5'", "tskstatusid='S1', tskpriorityid='P3'", "cba"},
        {"status reversed, then priority", tlsStatusDownPriorityDown, "tskstatusid='S1', tskpriorityid='P3'",
         "tskstatusid='S2', tskpriorityid='P5'", "tskstatusid='S2', tskpriorityid='P3'", "cba"},
        {"type, deleted entry counted", tlsTypeDown, "tsktypeid='T8'", "tsktypeid='T7'", "tsktypeid='T7'", "bca"},
        {"type reversed", tlsTypeUp, "tsktypeid='T7'", "tsktypeid='T8'", "tsktypeid='T7'", "bac"},
    };
    for (const SortCase &k : cases) {
        SCOPED_TRACE(k.label);
        s->ExecSQL("delete from task_tasks");
        s->ExecSQL("delete from task_types");
        s->ExecSQL(catalog);
        const QString p = "00005.";
        add(p);
        const QString a = add(p + "00001."), b = add(p + "00002."), x = add(p + "00003.", 1), c = add(p + "00004.");
        const QString cChild = add(p + "00004.00003."), cGone = add(p + "00004.00003.00001.", 1);
        const QString other = add("00006.00001."), before = add("00004.");
        // Clears the names the fixture gave, so that only the columns of the case decide. It has
        // to run before the loop below, which sets names in some cases.
        s->ExecSQL("update task_tasks set tskname=NULL");
        for (auto [id, set] : {std::pair{a, k.a}, std::pair{b, k.b}, std::pair{c, k.c}})
            ASSERT_TRUE(s->Exec("update task_tasks set " + QString(set) + " where tskid='" + id + "'"));
        // The object passed in only selects the level, here through b; the returned path is b's
        // place after the sort.
        const LevelResult r = sortLevel(*s, scope, f, liveIdAtPath(*s, 0, f, p + "00002."), k.mode, kNow);
        ASSERT_TRUE(r.done) << TestEnv::trace().join("\n").toStdString();
        const QMap<QChar, QString> ids{{'a', a}, {'b', b}, {'c', c}};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pathOf(ids[QChar(k.order[i])]), p + QString("0000%1.").arg(i + 1)) << k.order[i];
        EXPECT_EQ(r.path, pathOf(b));
        // The deleted sibling gives up 00003. to a live one and is numbered after all three.
        EXPECT_EQ(pathOf(x), p + "00004.");
        EXPECT_EQ(pathOf(cChild), pathOf(c) + "00003.");
        EXPECT_EQ(pathOf(cGone), pathOf(c) + "00003.00001.");
        // The sort stamps an object even if its number stays: in the case with order "abc", a
        // remains at 00001. and must still be stamped. Renumbering, tested further down, leaves
        // such rows alone.
        EXPECT_TRUE(stamped(a) && stamped(cGone) && stamped(x));
        EXPECT_EQ(pathOf(other), "00006.00001.");
        EXPECT_FALSE(stamped(other) || stamped(before));
        expectSound();
    }
}

// Objects at level one have no parent object, so the folder alone bounds the level. The second
// folder holds the same path 00001., which a sort not limited by folder would touch.
TEST_F(TreeEditLevelTest, SortAtLevelOneReordersTheWholeFolderOnly)
{
    const QString b = add("00002."), bChild = add("00002.00001."), a = add("00005.");
    s->ExecSQL("update task_tasks set tskname='b' where tskid='" + b + "'");
    s->ExecSQL("update task_tasks set tskname='a' where tskid='" + a + "'");
    const QString g = FolderFixture::addFolder(*s, 0, "00001.00002.00002.");
    const QString elsewhere = addObject(*s, 0, g, "00001.");
    EXPECT_TRUE(sortLevel(*s, scope, f, liveIdAtPath(*s, 0, f, "00002."), tlsNameDown, kNow).done);
    EXPECT_EQ(pathOf(a), "00001.");
    EXPECT_EQ(pathOf(b), "00002.");
    EXPECT_EQ(pathOf(bChild), "00002.00001.");
    EXPECT_EQ(pathOf(elsewhere), "00001.");
    EXPECT_FALSE(stamped(elsewhere));
    expectSound();
}

// Live objects are numbered first and deleted ones after them: a goes from 2 to 1, c from 7 to 2,
// and x from 4 to 3 although it stood before c. The child keeps its 00009., since only the one
// level is renumbered.
TEST_F(TreeEditLevelTest, RenumberingClosesTheGapsAndWritesOnlyWhatMoves)
{
    const QString p = "00003.";
    add(p);
    const QString a = add(p + "00002."), x = add(p + "00004.", 1), c = add(p + "00007."), cChild = add(p + "00007.00009.");
    LevelResult r = renumberLevel(*s, scope, f, liveIdAtPath(*s, 0, f, p + "00007."), kNow);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.path, p + "00002.");
    EXPECT_EQ(pathOf(a), p + "00001.");
    EXPECT_EQ(pathOf(c), p + "00002.");
    EXPECT_EQ(pathOf(cChild), p + "00002.00009.");
    EXPECT_EQ(pathOf(x), p + "00003.");
    EXPECT_TRUE(stamped(cChild) && stamped(x));
    expectSound();

    // Numbered in order already: nothing is written.
    s->ExecSQL("update task_tasks set tsklastmodifyed='20000101000000'");
    r = renumberLevel(*s, scope, f, liveIdAtPath(*s, 0, f, p + "00001."), kNow);
    EXPECT_TRUE(r.done);
    // The old date serves as a marker: one row written by the second call would carry another date
    // and be counted.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tsklastmodifyed<>'20000101000000'"), 0);
}

TEST(TreeEditLevelKeys, KeyTexts)
{
    SortKeyRow r;
    r.hasPriority = true;
    r.prioritySort = 5;
    // Keys are compared as text, so the number is padded to three digits. The reversed mode takes
    // it from 999, so 5 gives 994 and an ascending sort yields the descending order.
    EXPECT_EQ(levelSortKey(tlsPriorityDown, r), "005");
    EXPECT_EQ(levelSortKey(tlsPriorityUp, r), "994");
    r.prioritySort = 0; // a catalog row without a sort order
    EXPECT_EQ(levelSortKey(tlsPriorityUp, r), "999");
    r.hasPriority = false;
    // Without a catalog row the key is empty in the reversed mode too, and an empty text sorts
    // before any number.
    EXPECT_EQ(levelSortKey(tlsPriorityUp, r), "");
    r.pdateb = "2024-03-05";
    r.pdatebNull = false;
    r.ptimebNull = false;
    r.ptimeb = "07:08:09";
    // Begin date and time are followed by end date and time, 28 digits in all. A missing end is
    // filled with nines, which places it after every real date.
    EXPECT_EQ(levelSortKey(tlsDatesDown, r), "20240305070809" "99999999" "999999");
    r.name = "ab";
    // Padding with blanks to 100 characters puts "ab" before "abc", as a blank sorts before a
    // letter.
    EXPECT_EQ(levelSortKey(tlsNameDown, r), QString("ab").leftJustified(100));
}
