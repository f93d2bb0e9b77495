// The rights a performer unit gives its members, over a small unit tree: members found on the unit or its nearest
// live ancestor with members, rows granted, kept and revoked; and the link and user-link writes beside them.
#include "LinkStore.h"
#include "PerformerRights.h"
#include "QtPrint.h"
#include "SchemaFixture.h"
#include "ShellFixture.h"
#include "SqlText.h"

#include <gtest/gtest.h>

using SqlText::sql;

namespace {
const QString kUnits = "20261210000000000013";
const QString kOtherUnits = "20261210000000000003";
const QString kTasks = "20261210000000000000";

QString id(int n) { return QStringLiteral("202612110000000%1").arg(n, 5, 10, QLatin1Char('0')); }

class PerformerRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ShellFixture::schemaSession();
        ShellFixture::addFolder(*db, 0, kTasks, "00001.00002.00001.");
        ShellFixture::addFolder(*db, 3, kUnits, "00001.00002.00001.");
        ShellFixture::addFolder(*db, 3, kOtherUnits, "00001.00002.00002.");
        // The tree: unit n at its path, deleted or not, with its user links (uid, deleted).
        struct Unit {
            int n;
            QString tfid, path;
            int deleted;
            std::vector<std::pair<int, int>> users;
        };
        const Unit units[] = {
            {1, kUnits, "00001.", 0, {{5, 0}, {7, 0}, {6, 1}}},
            {11, kUnits, "00001.00001.", 0, {}},
            {12, kUnits, "00001.00002.", 0, {{8, 1}}},  // its only member left
            {121, kUnits, "00001.00002.00001.", 0, {}},
            {2, kUnits, "00002.", 0, {}},               // a top unit without members
            {4, kUnits, "00004.", 0, {{10, 0}}},
            {41, kUnits, "00004.00001.", 1, {{11, 0}}}, // deleted
            {411, kUnits, "00004.00001.00001.", 0, {}},
            {5, kUnits, "00005.", 0, {{7, 0}}},
            {90, kOtherUnits, "00001.", 0, {{12, 0}}},   // same path, another folder
            {91, kOtherUnits, "00001.00001.", 0, {}},
        };
        for (const Unit &u : units) {
            ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tskdeleted,"
                                     u"tsklevel) values (3,%1,%2,%3,'00001.00002.',%4,%5,%6)",
                                     {u.tfid, id(u.n), u.path, QStringLiteral("unit %1").arg(u.n), u.deleted,
                                      int(u.path.size() / 6)})));
            for (auto [uid, deleted] : u.users)
                ASSERT_TRUE(db->Exec(sql(u"insert into task_ulink (objgr,tfid,tskid,grid,uid,ullastmodifyed,uldeleted) "
                                         u"values (3,%1,%2,0,%3,'20250101000000',%4)",
                                         {u.tfid, id(u.n), uid, deleted})));
        }
    }
    // uid|bits|deleted|stamp of the rows on task t.
    QStringList rows(const QString &t)
    {
        return SchemaFixture::rows(*db, sql(u"select uid, concat(bv,bc,bd,be,bp), tudeleted, tulastmodifyed from "
                                            u"task_tupermission where objgr=0 and tfid=%1 and tskid=%2 order by uid",
                                            {kTasks, t}));
    }
    void grant(int unit, const QString &t, const QString &stamp = "20261211100000")
    {
        PerformerRights::update(*db, 0, false, kUnitFolderOf(unit), id(unit), 0, kTasks, t, stamp);
    }
    static QString kUnitFolderOf(int unit) { return unit == 90 || unit == 91 ? kOtherUnits : kUnits; }
    std::unique_ptr<DbSession> db;
};
} // namespace

TEST_F(PerformerRightsTest, MembersComeFromTheUnitOrItsNearestLiveAncestorInItsFolder)
{
    struct Case {
        int unit;
        QList<int> members;
    };
    const Case cases[] = {
        {1, {5, 7}},     // the removed member does not count
        {11, {5, 7}},    // from the parent
        {121, {5, 7}},   // the parent's only member was removed: the grandparent's
        {2, {}},         // top unit without members
        {411, {10}},     // the deleted parent is passed over, its member too
        {91, {12}},      // the other folder keeps to its own units
    };
    for (const Case &c : cases) {
        PerformerRights::TMembers m = PerformerRights::unitMembers(*db, kUnitFolderOf(c.unit), id(c.unit));
        std::sort(m.uids.begin(), m.uids.end());
        EXPECT_FALSE(m.failed) << c.unit;
        EXPECT_EQ(m.uids, c.members) << c.unit;
    }
}

TEST_F(PerformerRightsTest, GrantGivesAllRightsAndKeepsALiveRowAsItIs)
{
    const QString t = id(1000);
    ASSERT_TRUE(db->Exec(sql(u"insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,tulastmodifyed,"
                             u"tudeleted) values (0,%1,%2,0,5,1,0,0,0,0,'20250101000000',0),"
                             u"(0,%1,%2,0,7,0,0,0,0,0,'20250101000000',1)",
                             {kTasks, t})));
    grant(11, t);
    // uid 5 keeps its view-only row; the removed row of uid 7 is revived with every right.
    EXPECT_EQ(rows(t), QStringList({"5|10000|0|20250101000000", "7|11111|0|20261211100000"}));

    const QString u = id(1001);
    grant(2, u);
    EXPECT_TRUE(rows(u).isEmpty());
    grant(411, u);
    EXPECT_EQ(rows(u), QStringList({"10|11111|0|20261211100000"}));
}

TEST_F(PerformerRightsTest, RevokeKeepsTheRowsAnotherLinkedUnitStillGives)
{
    const QString t = id(1002);
    // The task is performed by unit 1 (members 5, 7) and unit 5 (member 7).
    for (int unit : {1, 5}) {
        ASSERT_EQ(LinkStore::writeLink(*db, 0, kTasks, t, 3, kUnits, id(unit), QString(), "20261211090000"),
                  LinkStore::TLinkWrite::Written);
        grant(unit, t);
    }
    EXPECT_EQ(rows(t), QStringList({"5|11111|0|20261211100000", "7|11111|0|20261211100000"}));
    ASSERT_TRUE(LinkStore::removeLink(*db, 0, kTasks, t, 3, kUnits, id(1), "20261211110000"));
    PerformerRights::update(*db, 0, true, kUnits, id(1), 0, kTasks, t, "20261211110000");
    EXPECT_EQ(rows(t), QStringList({"5|11111|1|20261211110000", "7|11111|0|20261211100000"}));
    // A member without a live row: nothing is written.
    PerformerRights::update(*db, 0, true, kUnits, id(1), 0, kTasks, t, "20261211120000");
    EXPECT_EQ(rows(t), QStringList({"5|11111|1|20261211110000", "7|11111|0|20261211100000"}));
    // With the last link gone, the last rights go too.
    ASSERT_TRUE(LinkStore::removeLink(*db, 0, kTasks, t, 3, kUnits, id(5), "20261211130000"));
    PerformerRights::update(*db, 0, true, kUnits, id(5), 0, kTasks, t, "20261211130000");
    EXPECT_EQ(rows(t), QStringList({"5|11111|1|20261211110000", "7|11111|1|20261211130000"}));
}

TEST_F(PerformerRightsTest, AFailedMemberQueryGrantsNothing)
{
    ASSERT_TRUE(db->Exec("rename table task_ulink to task_ulink_gone"));
    const PerformerRights::TMembers m = PerformerRights::unitMembers(*db, kUnits, id(11));
    EXPECT_TRUE(m.failed);
    EXPECT_TRUE(m.uids.isEmpty());
    grant(11, id(1003));
    EXPECT_TRUE(rows(id(1003)).isEmpty());
}

TEST_F(PerformerRightsTest, ALinkWrittenTwiceIsRefusedAndARemovedOneRevived)
{
    const QString t = id(1004);
    auto link = [&] {
        return SchemaFixture::rows(*db, sql(u"select pldeleted, pllastmodifyed, plresultstatus from task_plink where "
                                            u"tskid=%1",
                                            {t}));
    };
    using LinkStore::TLinkWrite;
    EXPECT_EQ(LinkStore::writeLink(*db, 0, kTasks, t, 0, kTasks, id(2000), QString(), "20261211090000"),
              TLinkWrite::Written);
    EXPECT_EQ(LinkStore::writeLink(*db, 0, kTasks, t, 0, kTasks, id(2000), "20020707233414110001", "20261211100000"),
              TLinkWrite::Exists);
    EXPECT_EQ(link(), QStringList({"0|20261211090000|<null>"}));
    ASSERT_TRUE(LinkStore::removeLink(*db, 0, kTasks, t, 0, kTasks, id(2000), "20261211110000"));
    EXPECT_EQ(LinkStore::writeLink(*db, 0, kTasks, t, 0, kTasks, id(2000), "20020707233414110001", "20261211120000"),
              TLinkWrite::Written);
    EXPECT_EQ(link(), QStringList({"0|20261211120000|20020707233414110001"}));
}
