// Rights of users on folders and objects, computed from permission rows on the real server.
#include "FolderFixture.h"
#include "SqlText.h"
#include "UserRights.h"

#include <gtest/gtest.h>

using namespace UserRights;

TEST(UserRightsPaths, PathListAndRowBits)
{
    EXPECT_EQ(pathList("00001.00002.00005."), "'00001.00002.00005.','00001.00002.','00001.'");
    EXPECT_EQ(pathList("00001."), "'00001.'");
    EXPECT_EQ(pathList(""), "");

    struct Case {
        int bv, bc, bd, be, bp, bits;
    } cases[] = {
        {1, 1, 1, 1, 1, All}, {0, 1, 0, 0, 0, Create}, {1, 0, 0, 1, 0, View | Edit},
        {2, 0, -1, 0, 0, 0},  // only the value 1 grants
        {0, 0, 0, 0, 1, Permissions},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowBits(c.bv, c.bc, c.bd, c.be, c.bp), c.bits) << c.bv << c.bc << c.bd << c.be << c.bp;

    Table t{};
    t[99] = 5;
    EXPECT_EQ(entry(t, 99), 5);
    EXPECT_EQ(entry(t, 100), 0);
    EXPECT_EQ(entry(t, -1), 0);
}

class UserRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = FolderFixture::newSchemaSession();
        a = FolderFixture::addFolder(*s, 0, "00001.00002.00001.");
        a1 = FolderFixture::addFolder(*s, 0, "00001.00002.00001.00001.");
        b = FolderFixture::addFolder(*s, 0, "00001.00002.00002.");
        folderRow(1, kOrdinaryRoot, 0, 0, 0, 1, 0);
        folderRow(1, a1, 1, 0, 0, 0, 0);
        folderRow(2, a, 0, 1, 0, 0, 0);
        folderRow(3, a, 1, 1, 1, 1, 1, 1); // soft-deleted
        folderRow(4, a, 2, 0, 0, 0, 0);    // not the value 1
        folderRow(150, a, 1, 1, 1, 1, 1);  // a uid without a table entry
        o1 = FolderFixture::addObject(*s, 0, a, "00001.");
        o1a = FolderFixture::addObject(*s, 0, a, "00001.00001.");
        objectRow(2, a, o1, 0, 0, 1, 0, 0);
        objectRow(3, a, o1a, 0, 0, 0, 1, 0);
        objectRow(4, a, o1, 1, 1, 1, 1, 1, 1); // soft-deleted
    }
    void folderRow(int uid, const QString &tfid, int v, int c, int d, int e, int p, int deleted = 0)
    {
        ASSERT_TRUE(s->Exec(QString("insert into task_fupermission values (0,%1,0,%2,%3,%4,%5,%6,%7,'20050101000000',%8)")
                                .arg(SqlText::quoted(tfid)).arg(uid).arg(v).arg(c).arg(d).arg(e).arg(p).arg(deleted)));
    }
    void objectRow(int uid, const QString &tfid, const QString &tskid, int v, int c, int d, int e, int p,
                   int deleted = 0)
    {
        ASSERT_TRUE(s->Exec(QString("insert into task_tupermission values (0,%1,%2,0,%3,%4,%5,%6,%7,%8,'20050101000000',%9)")
                                .arg(SqlText::quoted(tfid), SqlText::quoted(tskid)).arg(uid).arg(v).arg(c).arg(d).arg(e)
                                .arg(p).arg(deleted)));
    }
    const QString kOrdinaryRoot = "20020714175428900002";
    std::unique_ptr<DbSession> s;
    QString a, a1, b, o1, o1a;
};

TEST_F(UserRightsTest, FolderRightsOfAllUsers)
{
    struct Case {
        const char *path;
        int currentUid;
        int rights[5];  // uids 0..4
        int grants[5];
        int current;
    } cases[] = {
        // Rows of the folder and of every folder above it; nothing is taken away further down.
        {"00001.00002.00001.00001.", 1, {All, View | Edit, Create, 0, 0}, {All, View | Edit, Create, 0, 0}, View | Edit},
        {"00001.00002.00002.", 2, {All, Edit, 0, 0, 0}, {All, Edit, 0, 0, 0}, 0},
        {"00001.00002.", 0, {All, Edit, 0, 0, 0}, {All, Edit, 0, 0, 0}, All},
        // The search-results folder gives the current user the view right, without a row.
        {"00001.00003.", 2, {All, 0, View, 0, 0}, {All, 0, 0, 0, 0}, View},
        // A uid beyond the table keeps its rights aside.
        {"00001.00002.00001.", 150, {All, Edit, Create, 0, 0}, {All, Edit, Create, 0, 0}, All},
        {"", 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        const Grants g = folderRights(*s, {0, 0, c.currentUid}, c.path, true);
        for (int uid = 0; uid < 5; ++uid) {
            EXPECT_EQ(g.rights[uid], c.rights[uid]) << c.path << " uid " << uid;
            EXPECT_EQ(g.grantBits[uid], c.grants[uid]) << c.path << " uid " << uid;
        }
        for (int uid = 5; uid < kUsers; ++uid)
            EXPECT_EQ(g.rights[uid], 0) << c.path << " uid " << uid;
        EXPECT_EQ(g.current, c.current) << c.path;
    }
    // Without the search-results rule (the folder part of object rights) the view right is not given.
    EXPECT_EQ(folderRights(*s, {0, 0, 2}, "00001.00003.", false).rights[2], 0);
}

TEST_F(UserRightsTest, ObjectRightsAndTheCurrentUser)
{
    Grants g = folderRights(*s, {0, 0, 3}, "00001.00002.00001.", false);
    g.grantBits.fill(0);
    addObjectRows(*s, {0, 0, 3}, a, "00001.00001.", g);
    EXPECT_EQ(g.rights[2], Create | Delete); // the folder's create and the parent object's delete
    EXPECT_EQ(g.grantBits[2], Delete);
    EXPECT_EQ(g.rights[3], Edit);            // the object row only; the deleted rows count for nothing
    EXPECT_EQ(g.grantBits[3], Edit);
    EXPECT_EQ(g.current, Edit);
    EXPECT_EQ(g.rights[4], 0);

    struct Case {
        int uid;
        const char *tskpath;
        int folder, object;
    } cases[] = {
        {2, "00001.00001.", Create, Create | Delete},
        {2, "00001.", Create, Create | Delete},
        {3, "00001.00001.", 0, Edit},
        {3, "00001.", 0, 0},
        {1, "00001.00001.", Edit, Edit},
        {150, "00001.", All, All},
        {0, "00001.", All, All},
    };
    for (const Case &c : cases) {
        const Scope sc{0, 0, c.uid};
        EXPECT_EQ(currentUserFolderRights(*s, sc, "00001.00002.00001."), c.folder) << c.uid;
        EXPECT_EQ(currentUserObjectRights(*s, sc, a, "00001.00002.00001.", c.tskpath), c.object) << c.uid << c.tskpath;
    }

    // The administrator holds on a folder only what his rows grant, on an object all five.
    s->ExecSQL("update task_fupermission set fudeleted=1 where objgr=0 and uid=0");
    EXPECT_EQ(currentUserFolderRights(*s, {0, 0, 0}, "00001.00002.00001."), 0);
    EXPECT_EQ(currentUserObjectRights(*s, {0, 0, 0}, a, "00001.00002.00001.", "00001."), All);
    EXPECT_EQ(folderRights(*s, {0, 0, 0}, "00001.00002.00001.", true).rights[0], 0);
}

TEST_F(UserRightsTest, UserNamesStayInsideTheTable)
{
    for (int uid : {1, 2, 150})
        s->ExecSQL(QString("insert into task_users values (0,%1,'user %1','u%1','x','20050101000000',0)").arg(uid));
    s->ExecSQL("insert into task_users values (0,5,'gone','g','x','20050101000000',1)");
    s->ExecSQL("insert into task_users values (1,7,'other group','o','x','20050101000000',0)");
    NameTable names;
    names[9] = "kept";
    int maxUid = 0;
    loadUserNames(*s, 0, names, maxUid);
    EXPECT_EQ(names[0], QString::fromUtf8("Администратор"));
    EXPECT_EQ(names[2], "user 2");
    EXPECT_TRUE(names[5].isEmpty());
    EXPECT_TRUE(names[7].isEmpty());
    EXPECT_EQ(names[9], "kept");
    EXPECT_EQ(maxUid, 2);
}

TEST_F(UserRightsTest, OneWriterGrantsRemovesAndTogglesFolderRows)
{
    const Scope sc{0, 0, 1};
    const QString stamp = "20240305140709";
    auto row = [&](int uid) {
        return s->QueryString("select concat(bv,bc,bd,be,bp,fudeleted,'|',fulastmodifyed) from task_fupermission "
                              "where objgr=0 and grid=0 and tfid=" + SqlText::quoted(b) + " and uid=" +
                              QString::number(uid));
    };
    // A user without a row gets a new live one; a deleted row comes back with the new bits, no second row.
    EXPECT_FALSE(hasFolderRow(*s, sc, b, 5, false));
    ASSERT_TRUE(grantFolderRights(*s, sc, b, 5, View | Edit, stamp));
    EXPECT_TRUE(hasFolderRow(*s, sc, b, 5, false));
    EXPECT_EQ(row(5), "100100|20240305140709");
    ASSERT_TRUE(deleteFolderRow(*s, sc, b, 5, "20240305140710"));
    EXPECT_TRUE(hasFolderRow(*s, sc, b, 5, true));
    EXPECT_EQ(row(5), "100101|20240305140710");
    ASSERT_TRUE(grantFolderRights(*s, sc, b, 5, Create, "20240305140711"));
    EXPECT_EQ(row(5), "010000|20240305140711");
    EXPECT_EQ(s->QueryInt("select count(*) from task_fupermission where uid=5"), 1);

    // One bit at a time, each by its column; a value that is not one right changes nothing.
    ASSERT_TRUE(setFolderRight(*s, sc, b, 5, Permissions, true, stamp));
    ASSERT_TRUE(setFolderRight(*s, sc, b, 5, Create, false, stamp));
    EXPECT_EQ(row(5), "000010|20240305140709");
    EXPECT_FALSE(setFolderRight(*s, sc, b, 5, View | Edit, true, stamp));
    EXPECT_EQ(row(5), "000010|20240305140709");
    EXPECT_EQ(currentUserFolderRights(*s, {0, 0, 5}, "00001.00002.00002."), Permissions);

    // A hostile id is a value, not SQL.
    EXPECT_FALSE(hasFolderRow(*s, sc, "x' or '1'='1", 5, false));
}
