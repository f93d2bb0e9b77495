// Object tree editing over the real server: level gaps and their repair, adding, opening, soft deletion with its
// cascade, the subtree copy and a move cut short by a failing insert.
#include "FolderFixture.h"
#include "QtPrint.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TreeEdit.h"
#include "TreeEditLevel.h"
#include "Tmysqlqueryunit.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

using namespace TreeEdit;
using FolderFixture::addObject;

namespace {
// Operations get this fixed moment instead of the clock, so stamps can be compared as exact text.
// The milliseconds are not part of kStamp; they show only in new ids, which take their last two
// digits, 45 of 345.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9, 345));
const QString kStamp = "20240305140709";
const QString kF = "00001.00002.00001.";

// Runs a query and returns the first column of its rows as text, in the order the query gives.
// Tests that need several columns join them in SQL with concat_ws, so one list entry stands for
// one row.
QStringList column(DbSession &db, const QString &sql)
{
    TMySQLQuery q(db.DBConnection);
    q.SQL << sql;
    db.OpenQuery(q);
    QStringList out;
    // The index is set once after opening; it selects the column, while Next moves the row under
    // it.
    q.Field.Index = 0;
    for (; !q.Eof; q.Next())
        out << q.Field.AsString();
    return out;
}

// Base fixture: a session on a schema of its own, one folder f at path kF, and a scope for user 7
// in object group 0 with all rights granted. Derived fixtures must call this SetUp first, since
// their rows need s and f.
class TreeEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::trace().clear();
        // Each SetUp call replaces the session with a new one and reassigns f, so ids kept from an
        // earlier call do not belong to the new database. One test below relies on this and calls
        // SetUp a second time.
        s = FolderFixture::newSchemaSession();
        f = FolderFixture::addFolder(*s, 0, kF);
        scope.objgr = 0;
        scope.currentUid = 7;
        scope.settingsUserId = "0007";
        FolderFixture::grantAll(*s, 7);
    }
    // Inserts a row directly through the fixture and returns its id; no level gap is opened and no
    // neighbour moves. TreeEdit has an addObject too, and the arguments choose between them: an
    // object group number second means the fixture's, a scope second means the code under test.
    QString add(const QString &path, int deleted = 0) { return addObject(*s, 0, f, path, deleted); }
    // "id path rootpath deleted" of every object of the folder, in path order.
    QStringList rows(const QString &columns = "tskpath, tskrootpath, tskdeleted")
    {
        // The column list goes in raw, the folder id as a value. concat_ws leaves out NULLs
        // without a trace, so a column that may be NULL needs ifnull in the list, or the later
        // values seem to shift left.
        return column(*s, SqlText::sql(u"select concat_ws(' ', tskid, %1) from task_tasks where objgr=0 and "
                                       u"tfid=%2 order by tskpath, tskid",
                                       {SqlText::raw(columns), f}));
    }
    QString pathOf(const QString &id)
    {
        return s->QueryString(SqlText::sql(u"select tskpath from task_tasks where tskid=%1", {id}));
    }
    // Renumbering can move rows out of their folder for a while under these two paths. After a
    // finished or repaired operation the count must be 0, otherwise objects are missing from their
    // folder.
    int parked() { return s->QueryInt("select count(*) from task_tasks where tsktfpath in ('00002.','00003.')"); }
    std::unique_ptr<DbSession> s;
    QString f;
    TUserScope scope;
};

// ---- level gaps ----

struct GapCase {
    const char *name;
    // The reference and the expected gap are single level segments; the test puts the parent path
    // 00004. in front of them.
    const char *ref;
    // Side of the reference on which the gap opens: 0 before it, 1 after it, 2 at the end of the
    // live objects whatever the reference is.
    int where;
    const char *gap;
    const char *a, *b, *c, *x; // new paths of 00001., 00003., 00007. and the deleted 00002.
};

// Runs each case on a freshly built level and checks three things: the new numbers, the tails of
// the descendants, and that no trace of the renumbering stays behind in the rows or the
// properties.
TEST_F(TreeEditTest, LevelGapRenumbersLiveThenDeletedSiblingsWithSubtrees)
{
    // The level starts with live 1, 3, 7 and deleted 2. Live objects are numbered from 1 without
    // holes, the gap takes its own number among them, and deleted ones follow. Before 00003. this
    // gives 1 to 1, gap 2, 3 to 3, 7 to 4 and deleted 2 to 5. A reference that is not live counts
    // as the end, so the gap is 4.
    const GapCase cases[] = {
        {"before the middle", "00003.", 0, "00002.", "00001.", "00003.", "00004.", "00005."},
        {"after the last", "00007.", 1, "00004.", "00001.", "00002.", "00003.", "00005."},
        {"after the first", "00001.", 1, "00002.", "00001.", "00003.", "00004.", "00005."},
        {"at the end", "00003.", 2, "00004.", "00001.", "00002.", "00003.", "00005."},
        {"reference not live", "00002.", 0, "00004.", "00001.", "00002.", "00003.", "00005."},
    };
    for (const GapCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so the rows of the previous case must go; the counts below
        // cover the whole table.
        s->ExecSQL("delete from task_tasks");
        const QString p = "00004.";
        const QString parent = add(p);
        const QString a = add(p + "00001."), b = add(p + "00003."), c7 = add(p + "00007."), x = add(p + "00002.", 1);
        // Descendants keep the tail of their path and swap only the sibling's segment, even where
        // the object between is absent, as for 00003.00001.00002. The deleted 00003.00002. lies
        // one level lower, so it follows its parent and is not ordered among the deleted siblings.
        const QString bChild = add(p + "00003.00001.00002."), xChild = add(p + "00002.00001."),
                      bDeleted = add(p + "00003.00002.", 1);
        // An object under another parent, which must keep its path.
        const QString other = add("00005.00001.");
        const QString gap = openLevelGap(*s, scope, p + c.ref, f, kF, c.where, kNow);
        EXPECT_EQ(gap, p + c.gap) << TestEnv::trace().join("\n").toStdString();
        EXPECT_EQ(pathOf(a), p + c.a);
        EXPECT_EQ(pathOf(b), p + c.b);
        EXPECT_EQ(pathOf(c7), p + c.c);
        EXPECT_EQ(pathOf(x), p + c.x);
        EXPECT_EQ(pathOf(bChild), p + c.b + "00001.00002.");
        EXPECT_EQ(pathOf(xChild), p + c.x + "00001.");
        EXPECT_EQ(pathOf(bDeleted), p + c.b + "00002.");
        EXPECT_EQ(pathOf(parent), p);
        EXPECT_EQ(pathOf(other), "00005.00001.");
        // Every touched row: rootpath of its new path, the operation's stamp and user, back in the folder.
        EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskrootpath<>concat('.', left(tskpath, "
                              "length(tskpath)-6))"),
                  0);
        // Nine rows exist and eight carry the stamp in each case, also those whose number stays
        // the same. In the first case 00001. and 00003. keep their paths and are stamped
        // nevertheless.
        EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tsklastmodifyed='" + kStamp + "' and tsklmuid=7"), 8);
        EXPECT_EQ(s->QueryInt("select tskdeleted from task_tasks where tskid='" + x + "'"), 1);
        EXPECT_EQ(parked(), 0);
        // Checks both folder fields, because parking changes the folder id as well as the folder
        // path of a row.
        EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tfid<>'" + f + "' or tsktfpath<>'" + kF + "'"), 0);
        // The returned path must be free for the caller to insert at, so not even a deleted object
        // may hold it.
        EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskpath='" + gap + "'"), 0);
        // The record that describes a running renumbering has to be gone once it is complete; a
        // record left here would be taken up by the next repair.
        EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid>=200"), 0);
    }
}

TEST_F(TreeEditTest, LevelGapAtLevelOneTakesTheWholeFolder)
{
    // At level one there is no parent path to narrow the search, so the siblings are the top
    // objects of the folder. Before 00002. the gap becomes 1, 00002. stays 2 with its child, and
    // 00009. closes up to 3. The root path of a top object is a single dot.
    const QString a = add("00002."), aa = add("00002.00005."), b = add("00009.");
    EXPECT_EQ(openLevelGap(*s, scope, "00002.", f, kF, 0, kNow), "00001.");
    EXPECT_EQ(pathOf(a), "00002.");
    EXPECT_EQ(pathOf(aa), "00002.00005.");
    EXPECT_EQ(pathOf(b), "00003.");
    EXPECT_EQ(s->QueryString("select tskrootpath from task_tasks where tskid='" + b + "'"), ".");
}

TEST_F(TreeEditTest, LevelGapPastTheLastNumberIsRefusedUntouched)
{
    // A full level: 99999 numbers taken, one of them by a deleted object.
    QStringList values;
    // The letter X and 19 digits make a 20 character id, five digits and a dot make the path: n =
    // 7 gives 00007., the deleted one. Deleted objects keep a number of their own after
    // renumbering, so this one frees no place.
    for (int n = 1; n <= kMaxLevelNumber; ++n)
        values << QString("(0,'%1','X%2','%3.','%4',1,'.',%5)")
                      .arg(f)
                      .arg(n, 19, 10, QChar('0'))
                      .arg(n, 5, 10, QChar('0'))
                      .arg(kF)
                      .arg(n == 7 ? 1 : 0);
    // Sends the 99999 rows in 20 statements of up to 5000 rows, which keeps each statement
    // moderate in size; mid cuts the last one to the 4999 that remain.
    for (int i = 0; i < values.size(); i += 5000)
        ASSERT_TRUE(s->Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsklevel,tskrootpath,"
                            "tskdeleted) values " + values.mid(i, 5000).join(',')));
    // Snapshot of ids and paths together, so that two objects exchanging numbers would be noticed
    // as well.
    const QString full = rows("tskpath").join('|');
    Message m;
    // An empty path is the sign of refusal and the message tells why. Callers have to test for it
    // before they build a path from the result.
    EXPECT_TRUE(openLevelGap(*s, scope, "00005.", f, kF, 1, kNow, &m).isEmpty());
    EXPECT_EQ(m.text, kLevelFull.text);
    EXPECT_EQ(rows("tskpath").join('|'), full);
    EXPECT_EQ(parked(), 0);
    // Adding meets the same limit in all three of these placements, whether it needs a gap or the
    // number after the last one, and must pass the refusal on without inserting.
    for (AddPlace p : {AddPlace::LevelEnd, AddPlace::After, AddPlace::FolderRoot}) {
        const AddResult r = addObject(*s, scope, f, kF, "00005.", p, {}, kNow);
        EXPECT_FALSE(r.added);
        EXPECT_EQ(r.refusal.text, kLevelFull.text);
    }
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks"), kMaxLevelNumber);
}

TEST_F(TreeEditTest, RenumberingCutShortIsPutBackAtStart)
{
    // Before 00002. the gap takes number 1, so a keeps 2 and b moves from 4 to 3. That leaves
    // exactly one row that has to change its number.
    const QString p = "00001.";
    add(p);
    const QString a = add(p + "00002."), b = add(p + "00004."), ac = add(p + "00002.00001.");
    // The release into the folder fails: the rows stay parked at their new paths under the record.
    ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_release BEFORE UPDATE ON task_tasks FOR EACH ROW BEGIN "
                        "IF @fail_release = 1 AND OLD.tsktfpath IN ('00002.','00003.') AND NEW.tsktfpath NOT IN "
                        "('00002.','00003.') THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='cut'; END IF; END"));
    // The trigger reads a session variable, so the fault is switched on and off without dropping
    // the trigger. It fires only when a row leaves the parking paths; moving rows into parking
    // still succeeds.
    s->ExecSQL("SET @fail_release=1");
    // This setting lives outside the fixture and must be turned back right after the call, or
    // later tests would run with it. The check in between is an EXPECT, which does not leave the
    // function, so the reset is reached when it fails too.
    renumberThroughParking(true);
    EXPECT_TRUE(openLevelGap(*s, scope, p + "00002.", f, kF, 0, kNow).isEmpty());
    renumberThroughParking(false);
    EXPECT_EQ(parked(), 1); // b alone changes its number
    s->ExecSQL("SET @fail_release=0");
    // The parked row already has its new path, so the repair finishes the renumbering instead of
    // undoing it: b ends at 00003. and not at its former 00004.
    EXPECT_EQ(repairParkedObjects(*s), 1);
    EXPECT_EQ(parked(), 0);
    EXPECT_EQ(pathOf(a), p + "00002.");
    EXPECT_EQ(pathOf(b), p + "00003.");
    EXPECT_EQ(pathOf(ac), p + "00002.00001.");
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tfid<>'" + f + "' or tsktfpath<>'" + kF + "' or "
                          "tskrootpath<>concat('.', left(tskpath, length(tskpath)-6))"),
              0);
    // Repair can be repeated: with nothing parked it reports 0 and changes nothing.
    EXPECT_EQ(repairParkedObjects(*s), 0);

    // A renumbering cut short while parking goes back to where it was.
    ASSERT_TRUE(s->Exec("replace into task_properties (objgr,objid,s1,s2,s3) values (1000,200,'" + f + "','" + kF +
                        "','0" + kStamp + "0007')"));
    // Builds the halfway state by hand: the old path is kept in tskrootpath while tskpath already
    // shows another number. The server assigns from left to right in a single table update, so
    // tskrootpath must come first to receive the old path and not 00001.00009.
    s->ExecSQL("update task_tasks set tskrootpath=tskpath, tskpath='00001.00009.', tsktfpath='00003.', tfid='" + kStamp +
               "010007' where tskid='" + b + "'");
    EXPECT_EQ(repairParkedObjects(*s), 1);
    // The number comes back from the saved old path; 00001.00009. was never completed and must not
    // survive.
    EXPECT_EQ(pathOf(b), p + "00003.");
    EXPECT_EQ(parked(), 0);
}

// ---- ids ----

TEST(TreeEditIds, RecordIdKeepsTheLastDigits)
{
    // An id has 20 characters: 14 of date and time, the last two digits of the milliseconds and
    // the last four of the counter. 345 ms and 12345 give 45 and 2345, so counters that differ by
    // 10000 give the same ending.
    EXPECT_EQ(makeTskId(kNow, 12345), kStamp + "45" + "2345");
    EXPECT_EQ(makeTskId(QDateTime(kNow.date(), QTime(1, 2, 3, 7)), 7), "20240305010203" "07" "0007");
    EXPECT_EQ(makeTskId(3).size(), 20);
    // The limit applies to the length of each list. 'a','b' takes 7 characters; adding the third
    // value would make 11, more than 8, so it starts a list of its own.
    EXPECT_EQ(inLists({"a", "b", "c"}, 8), QStringList({"'a','b'", "'c'"}));
}

// ---- adding ----

TEST_F(TreeEditTest, AddingPlacesNewObjectsAtTheirPaths)
{
    // The apostrophe in the name proves that texts are quoted on their way into the statement. The
    // first pair of durUnits, 2 and 4, is what the row below shows as plan unit and multiplier.
    NewObject o;
    o.typeId = "20051101000200000001";
    o.statusId = "S0000000000000000001";
    o.name = "It's new";
    o.durUnits = ",2,4,2,4";
    // An empty folder: 00001. at level 1.
    AddResult r = addObject(*s, scope, f, kF, QString(), AddPlace::FolderRoot, o, kNow);
    ASSERT_TRUE(r.added);
    EXPECT_EQ(r.path, "00001.");
    EXPECT_EQ(r.id, kStamp + "45" + "0001");
    // Checks values the caller never set: the comment is stored as a dash, the object starts
    // expanded and without children, and the plan date is NULL, which ifnull makes visible.
    EXPECT_EQ(rows("tskpath, tskrootpath, tsklevel, tskname, tskcomment, tsktypeid, tskstatusid, tskexpanded, "
                   "tskhaschildren, tsklastmodifyed, tsklmuid, tskpdurunitsid, tskpdurunitsmul, "
                   "ifnull(tskpdateb,'null')"),
              QStringList({r.id + " 00001. . 1 It's new - 20051101000200000001 S0000000000000000001 1 0 " + kStamp +
                           " 7 2 4 null"}));
    const QString first = r.id;
    // After, before and at the level's end, one above a deleted last number.
    const QString deleted = add("00002.", 1);
    // Each further call runs one second later, so its stamp can be told from the earlier ones. The
    // gap after 00001. is 2, which pushes the deleted object to 3.
    r = addObject(*s, scope, f, kF, "00001.", AddPlace::After, o, kNow.addSecs(1));
    EXPECT_EQ(r.path, "00002.");
    EXPECT_EQ(pathOf(deleted), "00003.");
    const QString after = r.id;
    // Now the gap is 1: first moves to 2, after to 3 and the deleted object to 4.
    r = addObject(*s, scope, f, kF, "00001.", AddPlace::Before, o, kNow.addSecs(2));
    EXPECT_EQ(r.path, "00001.");
    EXPECT_EQ(pathOf(first), "00002.");
    EXPECT_EQ(pathOf(after), "00003.");
    // Adding at the end renumbers nothing: it takes the number after the highest one in use, and
    // the deleted object holds 4, so the result is 5.
    r = addObject(*s, scope, f, kF, "00001.", AddPlace::LevelEnd, o, kNow.addSecs(3));
    EXPECT_EQ(r.path, "00005.");
    // A child of an object without children, which becomes an open parent.
    r = addObject(*s, scope, f, kF, "00002.", AddPlace::Child, o, kNow.addSecs(4));
    // The object at 00002. is first by now. Its stamp is expected four seconds after kNow,
    // 14:07:09 becoming 14:07:13, because gaining a child changes the parent row as well.
    EXPECT_EQ(r.path, "00002.00001.");
    EXPECT_EQ(s->QueryString("select concat_ws(' ', tskhaschildren, tskexpanded, tsklastmodifyed) from task_tasks "
                             "where tskid='" + first + "'"),
              "1 1 20240305140713");
    EXPECT_EQ(s->QueryString("select tskrootpath from task_tasks where tskid='" + r.id + "'"), ".00002.");
    EXPECT_EQ(parked(), 0);
}

TEST_F(TreeEditTest, AddingIsRefusedOutsideOrdinaryFoldersAndBelowLevel30)
{
    // The folder's own path decides whether objects may be added. None of these three is accepted,
    // although all rights are granted and the folders exist and are empty.
    for (const QString &path : {QString("00001.00002."), QString("00001.00001.00001."), QString("00001.00003.")}) {
        const QString other = FolderFixture::addFolder(*s, 0, path);
        const AddResult r = addObject(*s, scope, other, path, QString(), AddPlace::FolderRoot, {}, kNow);
        EXPECT_FALSE(r.added) << path.toStdString();
        EXPECT_EQ(r.refusal.text, 195);
        EXPECT_EQ(r.refusal.caption, 196);
    }
    // Thirty segments are the deepest level allowed, so a child would be at level 31. This refusal
    // has no message to show; the caller can tell it only by the added flag.
    QString deep;
    for (int i = 0; i < 30; ++i)
        deep += "00001.";
    add(deep);
    const AddResult r = addObject(*s, scope, f, kF, deep, AddPlace::Child, {}, kNow);
    EXPECT_FALSE(r.added);
    EXPECT_FALSE(r.refusal.shown());
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks"), 1);
}

TEST_F(TreeEditTest, NewContactGetsMainAddressChannelAndExtraAttributes)
{
    const QString contactType = "20000525020707192001";
    int order = 0;
    // The last row repeats group 8 but is marked deleted, so it must give no attribute. Elements
    // of a braced list are evaluated from left to right, so the increment in the second element is
    // done before the later ones read order.
    for (int group : {8, 9, 10, 7, 8})
        ASSERT_TRUE(s->Exec(SqlText::sql(u"insert into task_types (objgr,typegroup,typeid,typename,typedeleted,"
                                         u"typesortorder,pottypeid,typevaldefaut) values (1,%1,%2,'a',%3,%4,%5,%6)",
                                         {group, QString("A%1").arg(++order, 19, 10, QChar('0')), order == 5 ? 1 : 0,
                                          order, contactType, QString("v'%1").arg(order)})));
    // Contacts live in object group 1, so the scope is copied with that group, and the folder and
    // its rights are created there too.
    TUserScope c = scope;
    c.objgr = 1;
    const QString folder = FolderFixture::addFolder(*s, 1, kF);
    ASSERT_TRUE(FolderFixture::grantAll(*s, 7, folder, 1));
    NewObject o;
    o.typeId = contactType;
    const AddResult r = addObject(*s, c, folder, kF, QString(), AddPlace::FolderRoot, o, kNow);
    ASSERT_TRUE(r.added);
    // Type groups 7, 8, 9 and 10 become attribute groups 0, 1, 2 and 3. The default value of the
    // type becomes the attribute's name, and attrid is built like an object id with counter 0,
    // hence the ending 450000.
    EXPECT_EQ(column(*s, "select concat_ws(' ', attrgroup, attrtypeid, attrname, attrsortorder, attrid) from "
                         "task_attributes where tskid='" + r.id + "' order by attrgroup"),
              QStringList({"0 A0000000000000000004 v'4 0 " + kStamp + "450000",
                           "1 A0000000000000000001 v'1 0 " + kStamp + "450000",
                           "2 A0000000000000000002 v'2 0 " + kStamp + "450000",
                           "3 A0000000000000000003 v'3 0 " + kStamp + "450000"}));
    // A task gets main and additional ones only.
    EXPECT_EQ(addTypeAttributes(*s, 0, "none", "T", kNow), 0);
}

// ---- opening ----

TEST_F(TreeEditTest, OpeningExpandsCollapsedLiveAncestorsOnly)
{
    // The chain mixes the cases: top is live and collapsed, mid is deleted, low is already open,
    // and obj is the target itself.
    const QString top = add("00001."), mid = add("00001.00001.", 1), low = add("00001.00001.00001."),
                  obj = add("00001.00001.00001.00001.");
    s->ExecSQL("update task_tasks set tskexpanded=0");
    s->ExecSQL("update task_tasks set tskexpanded=1 where tskid='" + low + "'");
    EXPECT_EQ(prepareGoto(*s, scope, 0, f, obj, QString(), kNow), "00001.00001.00001.00001.");
    // Just top is opened and stamped. The deleted mid stays collapsed, low keeps its old stamp
    // because nothing changed, and the target is not its own ancestor.
    EXPECT_EQ(column(*s, "select concat_ws(' ', tskexpanded, tsklastmodifyed) from task_tasks order by tskpath"),
              QStringList({"1 " + kStamp, "0 20050101000000", "1 20050101000000", "0 20050101000000"}));
    // False means nothing was written: the first call finds the live ancestors open already, the
    // second asks for a top object, which has no ancestors.
    EXPECT_FALSE(expandAncestors(*s, scope, 0, f, "00001.00001.00001.00001.", kNow));
    EXPECT_FALSE(expandAncestors(*s, scope, 0, f, "00001.", kNow));
    Q_UNUSED(top);
    Q_UNUSED(mid);
}

// ---- deleting ----

class DeleteTest : public TreeEditTest {
protected:
    // Builds a parent with the branch a, its live child a1 and deleted child a2, and an object
    // outside the branch. These four get one live row in each dependent table; parent gets none
    // and so can never appear in the lists of flagged rows.
    void SetUp() override
    {
        TreeEditTest::SetUp();
        parent = add("00001.");
        // Runs while parent is the only row, so no other object is marked as having children here.
        s->ExecSQL("update task_tasks set tskhaschildren=1");
        a = add("00001.00001.");
        a1 = add("00001.00001.00001.");
        a2 = add("00001.00001.00002.", 1);
        outside = add("00002.");
        for (const QString &id : {a, a1, a2, outside}) {
            s->ExecSQL(SqlText::sql(u"insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrdeleted) "
                                    u"values (0,%1,1,'A',%1,0)",
                                    {id}));
            s->ExecSQL(SqlText::sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,tudeleted) values "
                                    u"(0,%1,%2,0,3,1,0)",
                                    {f, id}));
            s->ExecSQL(SqlText::sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values (0,%1,%2,0,3,0)",
                                    {f, id}));
            s->ExecSQL(SqlText::sql(u"insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values (0,%1,0,3,1,0)",
                                    {id}));
        }
        // The four links cover each position relative to the branch: leaving it, entering it,
        // wholly outside it and wholly inside it.
        link(a, outside);
        link(outside, a1);
        link(outside, outside);
        link(a1, a);
    }
    void link(const QString &from, const QString &to)
    {
        s->ExecSQL(SqlText::sql(u"insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values "
                                u"(0,%1,%2,0,%1,%3,0)",
                                {f, from, to}));
    }
    // Deleted dependents per table with the stamp, "table: ids".
    QStringList flagged()
    {
        // The stamp is part of the condition, so rows flagged at another time are not counted as
        // the work of the operation under test.
        QStringList out;
        const char *const tables[][3] = {{"task_attributes", "attrdeleted", "attrlastmodifyed"},
                                         {"task_tupermission", "tudeleted", "tulastmodifyed"},
                                         {"task_ulink", "uldeleted", "ullastmodifyed"},
                                         {"task_alarms", "tadeleted", "talastmodifyed"}};
        for (const auto &t : tables)
            out << QString(t[0]) + ": " +
                       column(*s, QString("select tskid from %1 where %2=1 and %3='%4' order by tskid")
                                      .arg(t[0], t[1], t[2], kStamp))
                           .join(',');
        out << "links: " + column(*s, "select concat(tskid, '>', ptskid) from task_plink where pldeleted=1 and "
                                      "pllastmodifyed='" + kStamp + "' order by tskid, ptskid")
                               .join(',');
        return out;
    }
    QString parent, a, a1, a2, outside;
};

TEST_F(DeleteTest, SubtreeTakesItsDependentsAndClearsTheParent)
{
    // Deletion goes by path, so a2, deleted earlier, is stamped again and its dependents, still
    // live until now, are flagged as well. The parent is stamped too, since it loses its last live
    // child.
    EXPECT_FALSE(deleteSubtree(*s, scope, f, "00001.00001.", kNow).shown());
    EXPECT_EQ(rows("tskdeleted, tsklastmodifyed, tsklmuid"),
              QStringList({parent + " 0 " + kStamp + " 7", a + " 1 " + kStamp + " 7", a1 + " 1 " + kStamp + " 7",
                           a2 + " 1 " + kStamp + " 7", outside + " 0 20050101000000 0"}));
    EXPECT_EQ(s->QueryInt("select tskhaschildren from task_tasks where tskid='" + parent + "'"), 0);
    const QString all = QStringList({a, a1, a2}).join(',');
    // A link is flagged when either end lies in the branch, so three of the four go; only the link
    // of outside to itself remains.
    EXPECT_EQ(flagged(), QStringList({"task_attributes: " + all, "task_tupermission: " + all, "task_ulink: " + all,
                                      "task_alarms: " + all,
                                      "links: " + a + ">" + outside + "," + a1 + ">" + a + "," + outside + ">" + a1}));
    EXPECT_EQ(s->QueryInt("select count(*) from task_plink where pldeleted=0"), 1); // outside's own link
}

TEST_F(DeleteTest, DeleteCommandFlagsTheObjectAloneWithoutLiveChildren)
{
    // a1 alone: its sibling a2 was deleted before, so a loses its last live child; a2 is not under a1's path.
    EXPECT_FALSE(hasLiveChildren(*s, 0, kF, "00001.00001.00001."));
    // Deleted children do not count: a has a live child in a1 alone.
    EXPECT_TRUE(hasLiveChildren(*s, 0, kF, "00001.00001."));
    // With false the object is flagged alone, without walking its subtree. The parent named in the
    // result is a, whose remaining child a2 is already deleted.
    const DeleteResult r = deleteObject(*s, scope, f, kF, a1, "00001.00001.00001.", false, kNow);
    EXPECT_TRUE(r.parentCleared);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskdeleted=1"), 2);
    EXPECT_EQ(s->QueryInt("select tskhaschildren from task_tasks where tskid='" + a + "'"), 0);
    EXPECT_EQ(flagged().mid(0, 1), QStringList({"task_attributes: " + a1}));
}

TEST_F(DeleteTest, AFailedFlaggingLeavesTheDependentsOfLiveObjects)
{
    // The server refuses to flag live objects; the objects flagged before may still take their dependents.
    ASSERT_TRUE(s->Exec("CREATE TRIGGER keep_live BEFORE UPDATE ON task_tasks FOR EACH ROW BEGIN IF NEW.tskdeleted=1 "
                        "AND OLD.tskdeleted=0 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='busy'; END IF; END"));
    // Counts what must survive: the attributes and alarms of a and a1, and the links. The rows of
    // a2 are left out on purpose, because that object was deleted before and may lose its
    // dependents.
    const auto liveDependents = [&] {
        return s->QueryInt("select count(*) from task_attributes where attrdeleted=0 and tskid in ('" + a + "','" + a1 +
                           "')") +
               s->QueryInt("select count(*) from task_alarms where tadeleted=0 and tskid in ('" + a + "','" + a1 + "')") +
               s->QueryInt("select count(*) from task_plink where pldeleted=0");
    };
    const int before = liveDependents();
    deleteSubtree(*s, scope, f, "00001.00001.", kNow);
    // Four live objects remain: parent, a, a1 and outside.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskdeleted=0"), 4);
    EXPECT_EQ(liveDependents(), before);
    // Both forms of the command are tried, with the subtree and for the object alone, as each must
    // hold back the dependents when the object itself was not flagged.
    deleteObject(*s, scope, f, kF, a, "00001.00001.", true, kNow);
    deleteObject(*s, scope, f, kF, a1, "00001.00001.00001.", false, kNow);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskdeleted=0"), 4);
    EXPECT_EQ(liveDependents(), before);
}

// ---- copying ----

class CopyTest : public DeleteTest {
protected:
    // Adds what a copy has to carry: dates, notes, an alarm and a link from another object group.
    // The target folder holds a live 00003. and a deleted 00004., so a copy at its top level must
    // come out as 00005.
    void SetUp() override
    {
        DeleteTest::SetUp();
        // After both levels of escaping the stored name is na'me followed by one backslash, the
        // two characters that would break a copy written with unquoted text.
        s->ExecSQL("update task_tasks set tskpdateb='2024-03-01', tskptimeb='09:30:00', tskname='na\\'me\\\\' where "
                   "tskid='" + a + "'");
        s->ExecSQL("insert into task_notes (objgr,tskid,tsknotes,tsknotetext) values (0,'" + a + "','{rtf}','plain')");
        s->ExecSQL("update task_alarms set tadate='2024-03-02', tamsg='m\\'s' where tskid='" + a + "'");
        s->ExecSQL("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values (1,'C',"
                   "'CONTACT',0,'" + f + "','" + a + "',0)");
        dst = FolderFixture::addFolder(*s, 0, "00001.00002.00002.");
        target = addObject(*s, 0, dst, "00003.");
        addObject(*s, 0, dst, "00004.", 1);
    }
    // Finds the id of an object in the target folder by its path there; new ids are not known
    // beforehand.
    QString copyOf(const QString &name) { return s->QueryString("select tskid from task_tasks where tfid='" + dst + "' and tskpath='" + name + "'"); }
    QString dst, target;
};

TEST_F(CopyTest, CopyCarriesDependentsAndTurnsInnerLinksToTheCopies)
{
    // The counter is passed by reference and goes on from the value given: the two copied objects
    // take 50 and 51, and 52 is left for the next operation.
    int seq = 50;
    const CopyResult r = copySubtree(*s, scope, f, "00001.00001.", dst, "00003.", "00001.00002.00002.", tpInLevel, -3,
                                     seq, kNow);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.rows, 2); // the deleted a2 stays behind
    EXPECT_EQ(r.newPath, "00005.");
    EXPECT_EQ(seq, 52);
    const QString ca = copyOf("00005."), ca1 = copyOf("00005.00001.");
    EXPECT_EQ(r.newId, ca);
    EXPECT_TRUE(r.newId.endsWith("0050"));
    // The shift of -3 crosses the leap day: 2024-03-01 becomes 2024-02-27. The time of day stays,
    // a missing end date stays NULL, and the level and root path follow the new place.
    EXPECT_EQ(s->QueryString("select concat_ws(' ', tskname, tskpdateb, tskptimeb, ifnull(tskpdatee,'null'), "
                             "tskrootpath, tsklevel, tsktfpath, tsklastmodifyed) from task_tasks where tskid='" + ca + "'"),
              "na'me\\ 2024-02-27 09:30:00 null . 1 00001.00002.00002. " + kStamp);
    EXPECT_EQ(s->QueryString("select concat_ws(' ', tsknotes, tsknotetext) from task_notes where tskid='" + ca + "'"),
              "{rtf} plain");
    // Alarm dates move by the same shift as the plan dates, here from 2024-03-02 to 2024-02-28.
    EXPECT_EQ(s->QueryString("select concat_ws(' ', tadate, tamsg, tadeleted) from task_alarms where tskid='" + ca + "'"),
              "2024-02-28 m's 0");
    for (const char *table : {"task_attributes", "task_tupermission", "task_ulink"})
        EXPECT_EQ(s->QueryInt(QString("select count(*) from %1 where tskid in ('%2','%3')").arg(table, ca, ca1)), 2)
            << table;
    // Links: live ones as before among the sources, among the copies and with the outside; the rows between a
    // copy and a source flagged.
    auto links = [&](int deleted) {
        // Ids are replaced by short names before sorting, so the expected order depends on the
        // names and not on the generated ids.
        QStringList out = column(*s, QString("select concat(tskid, '>', ptskid) from task_plink where pldeleted=%1")
                                         .arg(deleted));
        out.replaceInStrings(ca1, "CA1").replaceInStrings(ca, "CA").replaceInStrings(a1, "A1").replaceInStrings(a, "A")
            .replaceInStrings(outside, "OUT");
        out.sort();
        return out;
    };
    // The inner link A1>A is matched by CA1>CA. A link with one end outside the subtree keeps that
    // end, so OUT>A1 gains OUT>CA1 and CONTACT>A gains CONTACT>CA; OUT>OUT has no end in the
    // subtree and is not doubled.
    EXPECT_EQ(links(0), QStringList({"A1>A", "A>OUT", "CA1>CA", "CA>OUT", "CONTACT>A", "CONTACT>CA", "OUT>A1", "OUT>CA1",
                                     "OUT>OUT"}));
    EXPECT_EQ(links(1), QStringList({"A1>CA", "CA1>A"}));
}

// A series of copies in one operation: each at the next number of the level with its own day shift, as single
// copies one after another would be; past the level's last number only the copies that fit are made.
TEST_F(CopyTest, SeriesOfCopiesTakeTheNextNumbersWithTheirShifts)
{
    int seq = 1;
    // Each shift counts from the source and not from the previous copy: 2024-03-01 with 1, 7 and
    // 30 gives March 2, 8 and 31. Three copies of two live objects make six rows.
    const CopyResult r = replicateSubtree(*s, scope, f, "00001.00001.", kF, {1, 7, 30}, seq, kNow);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.copies, 3);
    EXPECT_EQ(r.rows, 6);
    EXPECT_EQ(column(*s, "select concat_ws(' ', tskpath, tskpdateb, tskdeleted) from task_tasks where tfid='" + f +
                             "' and tskpath like '00001.0000_.' and tskpath<>'00001.00001.' order by tskpath"),
              QStringList({"00001.00002. 2024-03-02 0", "00001.00003. 2024-03-08 0", "00001.00004. 2024-03-31 0"}));
    EXPECT_EQ(column(*s, "select tadate from task_alarms where tadeleted=0 and tskid in (select tskid from task_tasks "
                         "where tskpath in ('00001.00002.','00001.00003.','00001.00004.')) order by tadate"),
              QStringList({"2024-03-03", "2024-03-09", "2024-04-01"}));
    // The child of the source itself is counted along with those of the three copies.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tfid='" + f + "' and tskpath like '00001.0000_.00001.' "
                          "and tskdeleted=0"),
              4);
    EXPECT_EQ(s->QueryInt("select count(distinct tskid) from task_tasks"), s->QueryInt("select count(*) from task_tasks"));

    // Moves the last copy to 99998 so that one number is left on the level. Of three requested
    // copies the first gets 99999 and stays; the result is then incomplete and gives the reason.
    s->ExecSQL("update task_tasks set tskpath='00001.99998.' where tskpath='00001.00004.'");
    const CopyResult full = replicateSubtree(*s, scope, f, "00001.00001.", kF, {1, 2, 3}, seq, kNow);
    EXPECT_FALSE(full.complete);
    EXPECT_EQ(full.copies, 1);
    EXPECT_EQ(full.refusal.text, kLevelFull.text);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskpath='00001.99999.' and tskdeleted=0"), 1);
}

TEST_F(CopyTest, PlacementsLandAtTheEndOfTheirLevel)
{
    int seq = 9;
    // Placed as a child, the copy starts its ids again from 1 and ignores the 9 passed in; after
    // one object the counter stands at 2. The new parent is opened and marked as having children.
    CopyResult r = copySubtree(*s, scope, f, "00002.", dst, "00003.", "00001.00002.00002.", tpChild, 0, seq, kNow);
    EXPECT_EQ(r.newPath, "00003.00001.");
    EXPECT_EQ(seq, 2);
    EXPECT_EQ(s->QueryString("select concat(tskhaschildren, tskexpanded) from task_tasks where tskid='" + target + "'"),
              "11");
    r = copySubtree(*s, scope, f, "00002.", dst, QString(), "00001.00002.00002.", tpFolderRoot, 0, seq, kNow);
    EXPECT_EQ(r.newPath, "00005."); // after the deleted 00004.
    // Past 30 levels: refused before anything is written.
    QString deep;
    // The target is at level 29, so the top of the copy would fit at 30, but its child would need
    // 31. The whole subtree has to be measured before the first row is written.
    for (int i = 0; i < 29; ++i)
        deep += "00001.";
    addObject(*s, 0, dst, deep);
    const int before = s->QueryInt("select count(*) from task_tasks");
    r = copySubtree(*s, scope, f, "00001.00001.", dst, deep, "00001.00002.00002.", tpChild, 0, seq, kNow);
    EXPECT_EQ(r.refusal.text, kTooDeep.text);
    EXPECT_TRUE(r.newId.isEmpty());
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks"), before);
}

// A shift that would carry a plan, fact or alarm date of the subtree out of the years 1 to 9999 is refused
// before anything is written; the last day itself is reached.
TEST_F(CopyTest, ShiftedDatesOutsideTheYearsAreRefusedWritingNothing)
{
    // The dates are set on a1, the child, so the check has to look beyond the top object.
    // 9999-12-20 plus 12 days leaves the year 9999, while plus 11 lands exactly on 9999-12-31 and
    // is allowed.
    struct Case {
        const char *table, *column, *value;
        int shift;
        bool refused;
    } cases[] = {
        {"task_tasks", "tskpdatee", "9999-12-20", 12, true},
        {"task_tasks", "tskfdateb", "0001-01-05", -10, true},
        {"task_alarms", "tadate", "9999-12-31", 1, true},
        {"task_tasks", "tskpdatee", "9999-12-20", 11, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value + " " + std::to_string(c.shift));
        s->ExecSQL(QString("update %1 set %2='%3' where tskid='%4'").arg(c.table, c.column, c.value, a1));
        const int tasks = s->QueryInt("select count(*) from task_tasks");
        const int alarms = s->QueryInt("select count(*) from task_alarms");
        int seq = 1;
        const CopyResult r = copySubtree(*s, scope, f, "00001.00001.", dst, "00003.", "00001.00002.00002.", tpInLevel,
                                         c.shift, seq, kNow);
        EXPECT_EQ(r.complete, !c.refused);
        if (c.refused) {
            EXPECT_EQ(r.refusal.text, kDateRange.text);
            EXPECT_EQ(s->QueryInt("select count(*) from task_tasks"), tasks);
            EXPECT_EQ(s->QueryInt("select count(*) from task_alarms"), alarms);
        } else {
            // The child keeps its number 00001. below the new path, which is how the copy of a1 is
            // found.
            EXPECT_EQ(s->QueryString(QString("select %1 from task_tasks where tskid='%2'")
                                         .arg(c.column, copyOf(r.newPath + "00001."))),
                      "9999-12-31");
        }
        EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskpdatee='0000-00-00' or tskfdateb='0000-00-00'"),
                  0);
        // Clears the date again, so that the next case is judged by its own value alone.
        s->ExecSQL(QString("update %1 set %2=NULL where tskid='%3'").arg(c.table, c.column, a1));
    }
}

TEST_F(CopyTest, NewIdsPassOverTheIdsOfStoredObjects)
{
    // Another folder holds every id a child copy with counter 1 can be given in the next minute, each with notes
    // of its own. The window is wide so that a loaded machine still copies inside it.
    constexpr int kSeconds = 60;
    const QString other = FolderFixture::addFolder(*s, 0, "00001.00002.00003.");
    // The occupied ids start at the real time and not at kNow, because they have to meet the ids
    // given while the copy runs.
    const QDateTime start = QDateTime::currentDateTime();
    QStringList values, notes;
    for (int sec = 0; sec < kSeconds; ++sec)
        for (int ms = 0; ms < 100; ++ms) {
            const QString id = start.addSecs(sec).toString("yyyyMMddhhmmss") + QString("%1").arg(ms, 2, 10, QChar('0')) +
                               "0001";
            // Gives the 6000 objects different paths, from 00001. for the first to 06000. for
            // second 59 with 99.
            const QString path = QString("%1.").arg(ms + 100 * sec + 1, 5, 10, QChar('0'));
            values << QString("(0,'%1','%2','%3',0)").arg(other, id, path);
            notes << QString("(0,'%1','x','kept')").arg(id);
        }
    ASSERT_TRUE(s->Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tskdeleted) values " + values.join(',')));
    ASSERT_TRUE(s->Exec("insert into task_notes (objgr,tskid,tsknotes,tsknotetext) values " + notes.join(',')));
    int seq = 1;
    const CopyResult r = copySubtree(*s, scope, f, "00001.00001.", dst, "00003.", "00001.00002.00002.", tpChild, 0, seq, kNow);
    ASSERT_TRUE(r.complete);
    // The copy ran inside the window the fixture filled; past it the test shows nothing.
    ASSERT_LT(start.secsTo(QDateTime::currentDateTime()), kSeconds);
    // A reused id would show up in two ways: as a second object with that id, or as notes mixed
    // with the foreign object's. The copy must have the source's notes, and all 6000 foreign ones
    // must still be there.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskid='" + r.newId + "'"), 1);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskid in (select tskid from task_tasks where tfid='" +
                          other + "') and tfid<>'" + other + "'"),
              0);
    EXPECT_EQ(s->QueryString("select tsknotes from task_notes where tskid='" + r.newId + "'"), "{rtf}");
    EXPECT_EQ(s->QueryInt("select count(*) from task_notes where tsknotetext='kept'"), 100 * kSeconds);
}

// Every column of every row that copies, a series and a move write, against the rows the engine wrote when it
// built each row's values itself (tests/objects/edit/data/copy_rows.txt). Ids read as the folder and path of
// their object; NULLs as \N.
class CopyRowsTest : public CopyTest {
protected:
    void SetUp() override
    {
        CopyTest::SetUp();
        // NULL texts and numbers, times, every date, a protected object with its own units.
        s->ExecSQL("update task_tasks set tsktypeid=NULL, tskname=NULL, tskpduration=NULL, tskfcost=2.5, "
                   "tskprotected=1, tskexpanded=NULL, tskptimee='18:45:10', tskfdateb='2023-12-31', "
                   "tskfdatee='2024-02-29', tskpdatee='2024-01-01', tskpdurunitsid=NULL, tskfdurunitsmul=1.25 where "
                   "tskid='" + a1 + "'");
        // The comment contains a line break, which the dump has to escape to keep one row on one
        // line.
        s->ExecSQL("update task_tasks set tskcomment='c\\nd', tskresultid='R', tskresult='r', tsknextaction='n', "
                   "tskpcost=12.75 where tskid='" + a + "'");
        // One attribute has NULL name, type and order, one is filled, and the third is deleted,
        // which shows how each kind is treated by a copy.
        s->ExecSQL("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid,attrsortorder,"
                   "attrdeleted) values (0,'" + a1 + "',2,'B',NULL,NULL,NULL,0),(0,'" + a1 + "',3,'C','x','T',4,0),"
                   "(0,'" + a1 + "',4,'D','gone','T',5,1)");
        s->ExecSQL("insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,tastatus,tamsg,"
                   "tadeleted) values (0,'" + a1 + "',0,3,2,1,'2024-02-28','07:00:00',2,1,NULL,0),(0,'" + a1 +
                   "',0,3,3,2,NULL,NULL,0,0,'no date',0)");
        s->ExecSQL("insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,tudeleted) values "
                   "(0,'" + f + "','" + a + "',1,0,0,1,1,0,1,0)");
        // Adds a link from the subtree to a contact and one from parent object to child, the
        // opposite direction of the existing a1 to a, with both a number and a NULL in
        // plresultstatus.
        s->ExecSQL("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted,plresultstatus) values "
                   "(0,'" + f + "','" + a1 + "',1,'C','CONTACT',0,3),(0,'" + f + "','" + a + "',0,'" + f + "','" + a1 +
                   "',0,NULL)");
        s->ExecSQL("insert into task_notes (objgr,tskid,tsknotes,tsknotetext) values (0,'" + a1 + "',NULL,'only text')");
    }
    // The rows of the tables a copy writes, ids as "folder:path", each table's rows sorted.
    QStringList dump()
    {
        // Generated ids differ between runs, so each is replaced by the letter of its folder and
        // its path. The two folder ids must be in the table first, since the labels of the objects
        // are built from them.
        QHash<QString, QString> label{{f, "F"}, {dst, "D"}};
        TMySQLQuery ids(s->DBConnection);
        ids.SQL << "select tskid, tfid, tskpath from task_tasks";
        s->OpenQuery(ids);
        for (const auto &row : ids.Result->rows)
            label.insert(QString::fromUtf8(row[0].value),
                         label.value(QString::fromUtf8(row[1].value)) + ":" + QString::fromUtf8(row[2].value));
        QStringList out;
        for (const char *t : {"task_tasks", "task_notes", "task_attributes", "task_tupermission", "task_ulink",
                              "task_plink", "task_alarms", "task_properties"}) {
            // Selecting all columns brings any new column of these tables into the comparison, so
            // a schema change also needs new expected rows.
            TMySQLQuery q(s->DBConnection);
            q.SQL << QString("select * from %1").arg(t);
            s->OpenQuery(q);
            QStringList rows;
            for (const auto &row : q.Result ? q.Result->rows : decltype(q.Result->rows)()) {
                QStringList cells;
                for (size_t c = 0; c < row.size(); ++c) {
                    const QString v = QString::fromUtf8(row[c].value);
                    // Cells whose whole value is a known id become its label, others stay as they
                    // are. NULL is written as \N, which keeps it apart from an empty text.
                    cells << q.FieldNames.value(qsizetype(c)) + "=" + (row[c].null ? "\\N" : label.value(v, v));
                }
                rows << QString(t) + " " + cells.join(' ').replace('\n', "\\n");
            }
            // The query asks for no order and the server promises none, so the rows are sorted
            // before they are compared.
            rows.sort();
            out << rows;
        }
        return out;
    }
};

TEST_F(CopyRowsTest, EveryColumnOfTheCopiesIsWrittenAsBefore)
{
    // The steps build on each other and must keep their order. The third copies 00001. with the
    // series made before it and lands at 00005. in the target folder, the fourth copies the first
    // member of that series, and the move then goes below the 00005. just made.
    int seq = 1;
    ASSERT_TRUE(replicateSubtree(*s, scope, f, "00001.00001.", kF, {1, -2, 40}, seq, kNow).complete);
    ASSERT_TRUE(copySubtree(*s, scope, f, "00001.00001.", dst, "00003.", "00001.00002.00002.", tpChild, 0, seq, kNow)
                    .complete);
    ASSERT_TRUE(copySubtree(*s, scope, f, "00001.", dst, "00003.", "00001.00002.00002.", tpInLevel, 3, seq, kNow)
                    .complete);
    ASSERT_TRUE(copySubtree(*s, scope, f, "00001.00002.", dst, QString(), "00001.00002.00002.", tpFolderRoot, 0, seq,
                            kNow)
                    .complete);
    ASSERT_TRUE(moveSubtree(*s, scope, f, "00002.", dst, "00005.", "00001.00002.00002.", tpChild, seq, kNow).complete);
    const QString golden = QStringLiteral(VANTREL_SOURCE_DIR "/tests/objects/edit/data/copy_rows.txt");
    const QStringList got = dump();
    QFile file(golden);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList want = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Stops at different sizes, since the loop below indexes both lists by the same number.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]);
}

// A daily series written in runs, as the replicate command writes it, leaves every row and column that the
// same copies made one at a time leave, and its ids end in the same counters.
TEST_F(CopyRowsTest, ASeriesInRunsWritesTheRowsOfCopiesMadeOneAtATime)
{
    // Ten shifts in runs of four make runs of 4, 4 and 2, so the last run is a short one.
    const std::vector<int> shifts{1, 2, 3, 4, 5, 8, 9, 10, 11, 12};
    // The rows written, and "folder:path counter" of every object a copy made.
    const auto written = [&] {
        QStringList out = dump();
        // Built anew on each call, because the second SetUp replaces f and dst. Ids of fixture
        // rows start with T and are left out; for the copies the last four characters of the id,
        // the counter, are compared too.
        const QHash<QString, QString> label{{f, "F"}, {dst, "D"}};
        for (const QString &row : column(*s, "select concat_ws(' ', tfid, tskpath, right(tskid, 4)) from task_tasks "
                                             "where tskid not like 'T%' order by tfid, tskpath")) {
            const QString folder = row.section(' ', 0, 0);
            out << label.value(folder, folder) + ":" + row.section(' ', 1);
        }
        return out;
    };
    int seq = 1;
    for (size_t at = 0; at < shifts.size(); at += 4) {
        const std::vector<int> run(shifts.begin() + qsizetype(at),
                                   shifts.begin() + qsizetype(std::min(shifts.size(), at + 4)));
        ASSERT_TRUE(replicateSubtree(*s, scope, f, "00001.00001.", kF, run, seq, kNow).complete);
    }
    const int seqInRuns = seq;
    const QStringList inRuns = written();

    SetUp(); // the same rows in a database of their own
    seq = 1;
    // Each single copy goes to the end of the source's own level, the place the series takes as
    // well, so numbers and counters must match: two objects per copy advance the counter by 20 in
    // both ways.
    for (const int n : shifts)
        ASSERT_TRUE(copySubtree(*s, scope, f, "00001.00001.", f, "00001.00001.", kF, tpInLevel, n, seq, kNow).complete);
    EXPECT_EQ(seq, seqInRuns);
    const QStringList oneByOne = written();
    // 10 copies of two objects, each with its dependents, and no id given twice.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tskid not like 'T%' and tskdeleted=0"), 20);
    EXPECT_EQ(s->QueryInt("select count(distinct tskid) from task_tasks"), s->QueryInt("select count(*) from task_tasks"));
    ASSERT_EQ(inRuns.size(), oneByOne.size());
    for (qsizetype i = 0; i < inRuns.size(); ++i)
        EXPECT_EQ(inRuns[i], oneByOne[i]);
}

// Numbers are copied as stored: a cost that prints in 15 digits as another number keeps its last bits.
TEST_F(CopyTest, NumbersKeepEveryBit)
{
    // The exponents make the server calculate in doubles; plain 0.1+0.2 would be exact decimals.
    // The double sum is 0.30000000000000004, which 15 digits print as 0.3, so a copy passed
    // through such text would lose the difference.
    s->ExecSQL("update task_tasks set tskpcost=0.1e0+0.2e0, tskfduration=1e0/3e0 where tskid='" + a + "'");
    int seq = 1;
    const CopyResult r = copySubtree(*s, scope, f, "00001.00001.", dst, "00003.", "00001.00002.00002.", tpChild, 0, seq, kNow);
    ASSERT_TRUE(r.complete);
    // Compares the columns inside the server, without any conversion to text. The last condition
    // makes sure that the stored value really differs from 0.3, otherwise the test would prove
    // nothing.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks c join task_tasks o on o.tskid='" + a + "' where c.tskid='" +
                          r.newId + "' and c.tskpcost=o.tskpcost and c.tskfduration=o.tskfduration and "
                          "c.tskpcost<>0.3e0"),
              1);
}

TEST_F(CopyTest, MoveCutShortByAFailingInsertKeepsTheSource)
{
    ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_copy BEFORE INSERT ON task_alarms FOR EACH ROW BEGIN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='full'; END"));
    // The objects are copied before the alarm insert fails, so the fault hits a half written copy.
    // The source may be flagged only after a complete copy, and here it must stay untouched.
    int seq = 1;
    const CopyResult r = moveSubtree(*s, scope, f, "00001.00001.", dst, "00003.", "00001.00002.00002.", tpChild, seq, kNow);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.refusal.text, kCopyFailed.text);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tfid='" + f + "' and tskdeleted=0"), 4);
    EXPECT_EQ(s->QueryInt("select count(*) from task_alarms where tadeleted=1"), 0);
    // The rows written before the failure are no live half subtree: flagged, with their dependents.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tfid='" + dst + "' and tskdeleted=0"), 1);
    // These three are the copies of a and a1 and the 00004. that was deleted from the start; the
    // live one counted before is the target.
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tfid='" + dst + "' and tskdeleted=1"), 3);
    EXPECT_EQ(s->QueryInt("select count(*) from task_attributes where attrdeleted=0 and tskid in (select tskid from "
                          "task_tasks where tfid='" + dst + "' and tskdeleted=1)"),
              0);
    // No record of the move may stay behind, or it would describe an operation that has already
    // been taken back.
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid=300"), 0);
    // Without the fault the move flags the source.
    s->ExecSQL("DROP TRIGGER fail_copy");
    // The same move is repeated over the flagged remains of the first try and must complete in
    // spite of them. Then only parent and outside are live in the source folder.
    const CopyResult m = moveSubtree(*s, scope, f, "00001.00001.", dst, "00003.", "00001.00002.00002.", tpChild, seq, kNow);
    EXPECT_TRUE(m.complete);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tfid='" + f + "' and tskdeleted=0"), 2);
}

} // namespace
