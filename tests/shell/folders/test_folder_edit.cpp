// Adding and deleting folders, the rights row of a creator, folder properties and the expanded state of
// objects, on a database with the program's schema.
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "LevelExpand.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "UserRights.h"

#include <gtest/gtest.h>

using namespace FolderEdit;

namespace {
// The milliseconds matter: their last two digits, 45, become part of the folder ids expected
// below.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9, 345));
// The two ids end up in tftypeid and tfstatusid. The name carries quotes and a backslash, so any
// statement that does not quote it properly fails or stores something else.
const NewFolder kNew{"20051101000100000001", "20051101001100000001", "New 'folder' \\"};

// Opens a schema session for every test; the tests add the folders and objects they need through
// FolderFixture.
class FolderEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        s = FolderFixture::newSchemaSession();
    }
    QString path(const QString &id) { return s->QueryString("select tfpath from task_folders where tfid=" + SqlText::quoted(id)); }
    // Reads the first integer of any query, so the tests use it for single flags as well as for
    // counts.
    int count(const QString &sql) { return s->QueryInt(sql); }
    std::unique_ptr<DbSession> s;
    // Has the path 00001.00002., so folders added below it start at 00001.00002.00001. on level 3.
    const QString kOrdinaryRoot = "20020714175428900002";
    const QString kTop = "20051101000000000001";
};
} // namespace

TEST(FolderIds, StampAndId)
{
    EXPECT_EQ(stamp(kNow), "20240305140709");
    // An id has 20 digits: the 14 of the stamp, the last two of the milliseconds and the last four
    // of the number. 345 ms and 3 give 45 and 0003; 7 ms and 123456 give 07 and 3456.
    EXPECT_EQ(newFolderId(kNow, 3), "20240305140709450003");
    EXPECT_EQ(newFolderId(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 7)), 123456), "20240102030405073456");
}

TEST_F(FolderEditTest, SubfolderNumbersCountDeletedFolders)
{
    const AddResult first = addSubfolder(*s, 0, kOrdinaryRoot, kNew, kNow);
    ASSERT_EQ(first.outcome, AddOutcome::Added);
    EXPECT_EQ(first.path, "00001.00002.00001.");
    EXPECT_EQ(first.id, "20240305140709450001");
    const AddResult second = addSubfolder(*s, 0, kOrdinaryRoot, kNew, kNow.addSecs(1));
    EXPECT_EQ(second.path, "00001.00002.00002.");
    // The deleted row keeps its path, so the next folder must get number 3. Giving out 2 again
    // would put two rows on the same path.
    s->ExecSQL("update task_folders set tfdeleted=1 where tfid=" + SqlText::quoted(second.id));
    EXPECT_EQ(addSubfolder(*s, 0, kOrdinaryRoot, kNew, kNow.addSecs(2)).path, "00001.00002.00003.");
    // The row as written: name stored as typed, '-' description and filter, expanded, live, level.
    EXPECT_EQ(s->QueryString("select concat(tfname,'|',tfcomment,'|',tffilter,'|',tfprotected,tfexpanded,tfdeleted,'|',"
                             "tflevel,'|',tftypeid,'|',tfstatusid,'|',tflastmodifyed) from task_folders where tfid=" +
                             SqlText::quoted(first.id)),
              "New 'folder' \\|-|-|010|3|20051101000100000001|20051101001100000001|20240305140709");
    // A subfolder writes no rights row.
    EXPECT_EQ(count("select count(*) from task_fupermission where tfid like '2024%'"), 0);
}

TEST_F(FolderEditTest, RefusedAdds)
{
    // Level 39 takes a subfolder, level 40 silently none.
    QString p39 = "00001.00002.";
    // Each level takes six characters, five digits and a dot, so 234 characters are level 39 and
    // the 240 checked below are level 40.
    while (p39.size() < 234)
        p39 += "00001.";
    const QString id39 = FolderFixture::addFolder(*s, 0, p39);
    const AddResult deep = addSubfolder(*s, 0, id39, kNew, kNow);
    ASSERT_EQ(deep.outcome, AddOutcome::Added);
    EXPECT_EQ(deep.path.size(), 240);
    EXPECT_EQ(addSubfolder(*s, 0, deep.id, kNew, kNow).outcome, AddOutcome::Ignored);

    // The top folder takes no folder below it and, like the ordinary root, none beside it. An id
    // that is not in the table gives Gone.
    EXPECT_EQ(addSubfolder(*s, 0, kTop, kNew, kNow).outcome, AddOutcome::TopFolder);
    EXPECT_EQ(addFolderInLevel(*s, 0, kOrdinaryRoot, kNew, kNow).outcome, AddOutcome::BesideRoot);
    EXPECT_EQ(addFolderInLevel(*s, 0, kTop, kNew, kNow).outcome, AddOutcome::BesideRoot);
    EXPECT_EQ(addSubfolder(*s, 0, "20000000000000000000", kNew, kNow).outcome, AddOutcome::Gone);

    // A level whose next number would pass 99999 takes no more folders.
    const QString last = FolderFixture::addFolder(*s, 0, "00001.00002.99999.");
    // Asked from a folder inside the level or from its parent, the answer is the same, because
    // both would need number 100000, which does not fit into five digits.
    EXPECT_EQ(addFolderInLevel(*s, 0, last, kNew, kNow).outcome, AddOutcome::LevelFull);
    EXPECT_EQ(addSubfolder(*s, 0, kOrdinaryRoot, kNew, kNow).outcome, AddOutcome::LevelFull);
    // A length of 18 selects level 3 alone. The only row there is the one numbered 99999, so
    // neither refused call has inserted anything.
    EXPECT_EQ(count("select count(*) from task_folders where tfpath like '00001.00002.%' and length(tfpath)=18"), 1);

    // The text follows the outcome and the caption follows the command: 169 for a subfolder, 171
    // for a folder in the level. Ignored yields -1 for both, as there is nothing to show.
    struct Case {
        AddOutcome outcome;
        bool subfolder;
        int text, caption;
    } cases[] = {{AddOutcome::TopFolder, true, 168, 169}, {AddOutcome::BesideRoot, false, 170, 171},
                 {AddOutcome::LevelFull, false, 165, 171}, {AddOutcome::LevelFull, true, 165, 169},
                 {AddOutcome::Gone, true, 1851, 169},      {AddOutcome::Failed, false, 1852, 171},
                 {AddOutcome::Ignored, true, -1, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(addMessage(c.outcome, c.subfolder).text, c.text);
        EXPECT_EQ(addMessage(c.outcome, c.subfolder).caption, c.caption);
    }
}

TEST_F(FolderEditTest, FolderInLevelIsLastAndCreatorGetsHisRights)
{
    // The gaps are deliberate: counting the rows would give a number that is too low. Numbers are
    // padded to five digits, so 5 becomes 00005.
    for (int n : {1, 5, 10})
        FolderFixture::addFolder(*s, 0, QString("00001.00002.%1.").arg(n, 5, 10, QChar('0')));
    // Deleted, but the highest number in its level, so the new folder must become 13 and not 11.
    FolderFixture::addFolder(*s, 0, "00001.00002.00012.", 1);
    const QString sub = FolderFixture::addFolder(*s, 0, "00001.00002.00010.00007.");
    // This folder lies inside number 10 and is added after 00007, so the next number there must
    // come from the highest one, giving 8, and not from the last row inserted.
    const QString tenth = FolderFixture::addFolder(*s, 0, "00001.00002.00010.00003.");
    Q_UNUSED(sub);
    // The map leads from id to path; key() searches it backwards for the id of folder 10.
    const AddResult r = addFolderInLevel(*s, 0, FolderFixture::folderPaths(*s, 0).key("00001.00002.00010."), kNew, kNow);
    ASSERT_EQ(r.outcome, AddOutcome::Added);
    EXPECT_EQ(r.path, "00001.00002.00013.");
    EXPECT_EQ(addFolderInLevel(*s, 0, tenth, kNew, kNow).path, "00001.00002.00010.00008.");

    // The mask 1 | 8 | 16 sets bv, be and bp. The expected digits read grid 0, uid 7, then 1, 0,
    // 0, 1, 1 for the rights, and 0 for not deleted.
    ASSERT_TRUE(UserRights::addFolderRightsRow(*s, {0, 0, 7}, r.id, 1 | 8 | 16, "20240305140709"));
    EXPECT_EQ(s->QueryString("select concat(grid,uid,bv,bc,bd,be,bp,fudeleted,'|',fulastmodifyed) from task_fupermission "
                             "where tfid=" + SqlText::quoted(r.id)),
              "07100110|20240305140709");
    // With user 0 the call reports success but writes no row, as the count that follows shows.
    EXPECT_TRUE(UserRights::addFolderRightsRow(*s, {0, 0, 0}, "20240305140709459999", 31, "20240305140709"));
    EXPECT_EQ(count("select count(*) from task_fupermission where tfid='20240305140709459999'"), 0);
    // The opposite mask, 2 | 4, sets bc and bd alone, so the two calls together cover all five
    // rights.
    ASSERT_TRUE(UserRights::addObjectRightsRow(*s, {0, 0, 7}, r.id, "T0000000000000000001", 2 | 4, "20240305140709"));
    EXPECT_EQ(s->QueryString("select concat(uid,bv,bc,bd,be,bp,tudeleted) from task_tupermission"), "7011000");
}

TEST_F(FolderEditTest, DeleteAsksOnceAndCascades)
{
    // A: two live subfolders (one deleted between), objects, dependents; B: objects only; C: empty.
    const QString a = FolderFixture::addFolder(*s, 0, "00001.00002.00001.");
    const QString a1 = FolderFixture::addFolder(*s, 0, "00001.00002.00001.00001.");
    FolderFixture::addFolder(*s, 0, "00001.00002.00001.00002.", 1);
    FolderFixture::addFolder(*s, 0, "00001.00002.00001.00003.");
    const QString b = FolderFixture::addFolder(*s, 0, "00001.00002.00002.");
    const QString c = FolderFixture::addFolder(*s, 0, "00001.00002.00003.");
    const QString keep = FolderFixture::addFolder(*s, 0, "00001.00002.00010.");
    // The object lies in the subfolder and not in A itself, so its rows are flagged only if the
    // delete works through the whole branch.
    const QString oa = FolderFixture::addObject(*s, 0, a1, "00001.");
    const QString ob = FolderFixture::addObject(*s, 0, b, "00001.");
    const QString ok = FolderFixture::addObject(*s, 0, keep, "00001.");
    const QString q = [](const QString &v) { return SqlText::quoted(v); }(oa);
    s->ExecSQL("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrdeleted) values (0," + q + ",0,'A1',0)");
    s->ExecSQL("insert into task_tupermission values (0," + SqlText::quoted(a1) + "," + q + ",0,3,1,0,0,0,0,'x',0)");
    s->ExecSQL("insert into task_ulink values (0," + SqlText::quoted(a1) + "," + q + ",0,3,'x',0)");
    // The two links have oa once as the parent and once as the child; a delete that looked at one
    // side only would leave a live link behind.
    s->ExecSQL("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values (0,'k'," +
               SqlText::quoted(ok) + ",0,'a'," + q + ",0)");
    s->ExecSQL("insert into task_plink (objgr,tfid,tskid,pobjgr,ptfid,ptskid,pldeleted) values (0,'a'," + q +
               ",0,'k'," + SqlText::quoted(ok) + ",0)");
    s->ExecSQL("insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values (0," + q + ",0,0,1,0)");
    s->ExecSQL("insert into task_fupermission values (0," + SqlText::quoted(a1) + ",0,3,1,1,1,1,1,'x',0)");
    // The same user has rights on a folder that stays; this row must not be flagged.
    s->ExecSQL("insert into task_fupermission values (0," + SqlText::quoted(keep) + ",0,3,1,1,1,1,1,'x',0)");

    std::vector<int> asked;
    // Builds the callback for the question: it notes the text line it was asked with and gives a
    // fixed answer. The list is captured by reference and the answer by value, because the
    // parameter is gone once the lambda has been returned.
    auto answer = [&](bool yes) { return [&asked, yes](int line) { asked.push_back(line); return yes; }; };

    // No changes nothing.
    EXPECT_EQ(deleteFolder(*s, {0, 0, 5}, a, 0, answer(false), kNow), DeleteOutcome::Cancelled);
    // The one deleted folder is the one the test itself added as deleted.
    EXPECT_EQ(count("select count(*) from task_folders where tfdeleted=1"), 1);
    EXPECT_EQ(deleteFolder(*s, {0, 0, 5}, a, 0, answer(true), kNow), DeleteOutcome::Deleted);
    // The pattern ends in a percent sign that also matches nothing, so A itself is covered along
    // with its subfolders.
    EXPECT_EQ(count("select count(*) from task_folders where tfpath like '00001.00002.00001.%' and tfdeleted=0"), 0);
    // The user 5 of the scope and the stamp of kNow must be written together with the deleted
    // flag.
    EXPECT_EQ(s->QueryString("select concat(tskdeleted,'|',tsklmuid,'|',tsklastmodifyed) from task_tasks where tskid=" + q),
              "1|5|20240305140709");
    // Every query must give 1. The two links add up to 2, hence the minus one. The last text ends
    // with an open quote, which the loop completes with the id of a1.
    for (const char *t : {"select attrdeleted from task_attributes", "select tudeleted from task_tupermission",
                          "select uldeleted from task_ulink", "select sum(pldeleted)-1 from task_plink",
                          "select tadeleted from task_alarms",
                          "select fudeleted from task_fupermission where uid=3 and tfid='"})
        EXPECT_EQ(count(QString(t) + (QString(t).endsWith('\'') ? a1 + "'" : QString())), 1) << t;
    EXPECT_EQ(count("select fudeleted from task_fupermission where uid=3 and tfid=" + SqlText::quoted(keep)), 0);
    EXPECT_EQ(count("select tskdeleted from task_tasks where tskid=" + SqlText::quoted(ok)), 0);

    EXPECT_EQ(deleteFolder(*s, {0, 0, 5}, b, 0, answer(true), kNow), DeleteOutcome::Deleted);
    EXPECT_EQ(count("select tskdeleted from task_tasks where tskid=" + SqlText::quoted(ob)), 1);
    EXPECT_EQ(deleteFolder(*s, {0, 0, 5}, c, 0, answer(true), kNow), DeleteOutcome::Deleted);
    EXPECT_EQ(count("select tfdeleted from task_folders where tfid=" + SqlText::quoted(c)), 1);
    // The question depends on the content: 172 for A with its live subfolders, asked twice because
    // the first answer was no, 174 for B with objects only, and 1290 for the empty C.
    EXPECT_EQ(asked, (std::vector<int>{172, 172, 174, 1290}));

    asked.clear();
    // The 1 in place of the 0 passed before makes the delete refuse, and it must do so before the
    // question is asked.
    EXPECT_EQ(deleteFolder(*s, {0, 0, 5}, keep, 1, answer(true), kNow), DeleteOutcome::Protected);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(count("select tfdeleted from task_folders where tfid=" + SqlText::quoted(keep)), 0);
}

TEST_F(FolderEditTest, DeleteCutShortIsCompletedAtStartOrBeforeTheNextDelete)
{
    const QString a = FolderFixture::addFolder(*s, 0, "00001.00002.00001.");
    const QString a1 = FolderFixture::addFolder(*s, 0, "00001.00002.00001.00001.");
    const QString b = FolderFixture::addFolder(*s, 0, "00001.00002.00002.");
    const QString c = FolderFixture::addFolder(*s, 0, "00001.00002.00003.");
    // Folders a1 and b each get one object with one attribute and one alarm, so the counts below
    // tell which of the two branches has been worked through.
    for (const QString &f : {a1, b}) {
        const QString o = SqlText::quoted(FolderFixture::addObject(*s, 0, f, "00001."));
        s->ExecSQL("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrdeleted) values (0," + o + ",0,'A1',0)");
        s->ExecSQL("insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values (0," + o + ",0,0,1,0)");
    }
    const auto yes = [](int) { return true; };
    const QString liveAlarms = "select count(*) from task_alarms where tadeleted=0";
    // Counts the records of unfinished deletes. One must remain after a delete is cut short, and
    // none once it has been completed.
    const QString records = "select count(*) from task_properties where objgr=1000 and objid=110";
    // The flagging of the alarms fails: the objects and folders are flagged already, the record stays.
    ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_flag BEFORE UPDATE ON task_alarms FOR EACH ROW BEGIN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='full'; END"));
    EXPECT_EQ(deleteFolder(*s, {0, 0, 5}, a, 0, yes, kNow), DeleteOutcome::CutShort);
    EXPECT_EQ(count("select tfdeleted from task_folders where tfid=" + SqlText::quoted(a1)), 1);
    // Both alarms are still live: that of A because its update failed, that of B because its
    // folder has not been touched.
    EXPECT_EQ(count(liveAlarms), 2);
    EXPECT_EQ(count(records), 1);
    // The repair at start completes it.
    s->ExecSQL("DROP TRIGGER fail_flag");
    // Returns how many unfinished deletes it completed.
    EXPECT_EQ(repairParkedFolders(*s), 1);
    EXPECT_EQ(count(liveAlarms), 1);
    EXPECT_EQ(count(records), 0);
    // The attribute left is that of the object in B, so the repair has stayed within A.
    EXPECT_EQ(count("select count(*) from task_attributes where attrdeleted=0"), 1);

    // Cut short again on B; the next delete (of C) completes B's first.
    ASSERT_TRUE(s->Exec("CREATE TRIGGER fail_flag BEFORE UPDATE ON task_alarms FOR EACH ROW BEGIN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='full'; END"));
    EXPECT_EQ(deleteFolder(*s, {0, 0, 5}, b, 0, yes, kNow), DeleteOutcome::CutShort);
    EXPECT_EQ(count(liveAlarms), 1);
    s->ExecSQL("DROP TRIGGER fail_flag");
    // C is empty, so the drop of live alarms from 1 to 0 can only come from finishing B's delete.
    EXPECT_EQ(deleteFolder(*s, {0, 0, 5}, c, 0, yes, kNow), DeleteOutcome::Deleted);
    EXPECT_EQ(count(liveAlarms), 0);
    EXPECT_EQ(count(records), 0);
    EXPECT_EQ(count("select count(*) from task_folders where tfdeleted=0 and tfid in (" + SqlText::quoted(a) + "," +
                    SqlText::quoted(b) + "," + SqlText::quoted(c) + ")"),
              0);
}

TEST_F(FolderEditTest, PropertiesAndExpandedState)
{
    const QString a = FolderFixture::addFolder(*s, 0, "00001.00002.00001.");
    // The quote and the backslash must come back unchanged from readFolder, just as they were
    // given.
    ASSERT_EQ(setFolderColumn(*s, TUserScope{}, a, "tfname", "O'Neil \\ x", "20240305140709"), ColumnWrite::Written);
    setFolderExpanded(*s, 0, a, true);
    const FolderRow row = readFolder(*s, 0, a);
    ASSERT_TRUE(row.found);
    EXPECT_EQ(row.name, "O'Neil \\ x");
    EXPECT_EQ(row.path, "00001.00002.00001.");
    // The leading 1 is the expanded flag; the stamp after it is the one given when the name was
    // written.
    EXPECT_EQ(s->QueryString("select concat(tfexpanded,tflastmodifyed) from task_folders where tfid=" + SqlText::quoted(a)),
              "120240305140709");
    EXPECT_FALSE(readFolder(*s, 0, "none").found);
}

TEST_F(FolderEditTest, LevelMenusAndExpandToLevel)
{
    const QString f = FolderFixture::addFolder(*s, 0, "00001.00002.00001.");
    const QString other = FolderFixture::addFolder(*s, 0, "00001.00002.00002.");
    // Listed in path order, so the digit at each position of expanded() belongs to the path at the
    // same position here.
    const QStringList paths{"00001.", "00001.00001.", "00001.00001.00001.", "00001.00002.", "00002.",
                            "00002.00001.", "00002.00001.00001.", "00002.00001.00001.00001."};
    // The fourth object is deleted; it stays in the strings because expanded() does not filter on
    // the flag.
    for (const QString &p : paths)
        FolderFixture::addObject(*s, 0, f, p, p == "00001.00002." ? 1 : 0);
    // Has a path that also occurs in the first folder, so a statement that forgot the folder would
    // change it too.
    FolderFixture::addObject(*s, 0, other, "00001.00001.");
    auto expanded = [&] {
        return s->QueryString("select group_concat(tskexpanded order by tskpath separator '') from task_tasks where tfid=" +
                              SqlText::quoted(f));
    };
    auto set = [&](const QString &p, LevelExpand::Part part, bool v) { LevelExpand::setExpanded(*s, 0, f, p, part, v); };
    using LevelExpand::Part;
    set("", Part::All, true);
    EXPECT_EQ(expanded(), "11111111");
    // The current level of a level-2 object: its siblings, deleted ones too, and no other parent's objects.
    set("00001.00001.", Part::Level, false);
    EXPECT_EQ(expanded(), "10101111");
    // A level-1 object's level is the object alone.
    set("00002.", Part::Level, false);
    EXPECT_EQ(expanded(), "10100111");
    set("00002.00001.00001.00001.", Part::Top, false);
    // Top covers the whole branch of the level-1 ancestor: 00002. and the three objects below it,
    // the last four digits.
    EXPECT_EQ(expanded(), "10100000");
    set("00001.00001.", Part::Sublevel, true);
    // Sublevel takes in the object itself and what lies below it, here the second and third
    // digits.
    EXPECT_EQ(expanded(), "11100000");
    EXPECT_EQ(s->QueryInt("select tskexpanded from task_tasks where tfid=" + SqlText::quoted(other)), 0);
    // No stamp is written.
    EXPECT_EQ(count("select count(*) from task_tasks where tsklastmodifyed<>'20050101000000'"), 0);

    // The cases build on each other's state. Level n expands the objects above it and collapses
    // those on it or deeper: 2 leaves only the two level-1 objects open, and 4 opens all but the
    // single object on level 4. Requests of 5 and 0 are brought back to 4 and 1 and change
    // nothing.
    struct Case {
        int n;
        int value;
        bool changed;
        const char *after;
    } cases[] = {
        {5, 4, false, "11100000"}, // deeper than the deepest level: the box shows the deepest
        {2, 2, true, "10001000"},
        {1, 1, true, "00000000"},
        {0, 1, false, "00000000"},
        {4, 4, true, "11111110"},
    };
    for (const Case &c : cases) {
        const LevelExpand::LevelResult r = LevelExpand::expandToLevel(*s, 0, f, c.n);
        EXPECT_EQ(r.value, c.value) << c.n;
        EXPECT_EQ(r.changed, c.changed) << c.n;
        EXPECT_EQ(expanded(), c.after) << c.n;
    }
    // Without a folder there are no levels to compare with, so the requested number comes back as
    // it was.
    const LevelExpand::LevelResult none = LevelExpand::expandToLevel(*s, 0, "", 3);
    EXPECT_FALSE(none.changed);
    EXPECT_EQ(none.value, 3);
}
