// Which folders a user sees: rights rows, the search-results folder and the folder-status filter.
#include "DbSession.h"
#include "FolderTreeRows.h"
#include "QuietQuery.h"
#include "ShellFixture.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace FolderTree;

namespace {
QStringList pathsOf(const QList<TFolderRow> &rows)
{
    QStringList out;
    for (const TFolderRow &r : rows)
        out << r.tfpath;
    return out;
}

QStringList allPaths(const TTreeLoad &t)
{
    QStringList out;
    for (const auto &s : t.subtrees)
        out += pathsOf(s);
    return out;
}

// Group 0 of the seed: top "00001.", filters "00001.00001." with three filter folders, ordinary root
// "00001.00002.", search results "00001.00003."; user 0 holds a rights row on the top folder.
class FolderTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ShellFixture::schemaSession();
        using ShellFixture::addFolder;
        addFolder(*db, 0, "A0000000000000000001", "00001.00002.00001.", "S1", 1);
        addFolder(*db, 0, "A0000000000000000002", "00001.00002.00001.00001.", "S2");
        addFolder(*db, 0, "A0000000000000000003", "00001.00002.00002.", "S2");
        addFolder(*db, 0, "A0000000000000000004", "00001.00002.00002.00001.", "S1");
        addFolder(*db, 0, "A0000000000000000005", "00001.00002.00003.", "", 0, 1); // deleted
        addFolder(*db, 1, "B0000000000000000001", "00001.00002.00001.", "S1");     // another group
    }
    std::unique_ptr<DbSession> db;
};
} // namespace

TEST_F(FolderTreeTest, TopFolderRightsShowTheWholeTree)
{
    const TTreeLoad t = load(*db, {0, 0, 0}, QString());
    EXPECT_EQ(t.roots, QStringList({"00001."}));
    // The list's folders: every live folder of the group, none deleted, none of another group.
    const QString folders = userTaskFolders(*db, {0, 0, 0});
    EXPECT_TRUE(folders.startsWith("concat(ttsk.tfid) IN (")) << folders.toStdString();
    EXPECT_TRUE(folders.contains("'A0000000000000000003'"));
    EXPECT_FALSE(folders.contains("A0000000000000000005"));
    EXPECT_FALSE(folders.contains("B0000000000000000001"));
    EXPECT_EQ(allPaths(t), QStringList({"00001.", "00001.00001.", "00001.00001.00001.", "00001.00001.00002.",
                                        "00001.00001.00003.", "00001.00002.", "00001.00002.00001.",
                                        "00001.00002.00001.00001.", "00001.00002.00002.", "00001.00002.00002.00001.",
                                        "00001.00003."}));
    const TFolderRow &first = t.subtrees[0][6];
    EXPECT_EQ(first.tfid, "A0000000000000000001");
    EXPECT_EQ(first.tfexpanded, 1);
    EXPECT_EQ(first.typeiconc, 643);
    EXPECT_EQ(first.typeicono, 646);
}

TEST_F(FolderTreeTest, RightsRowsDecideTheRoots)
{
    using ShellFixture::addRights;
    // User 5: a folder and one of its subfolders, another folder with all bits cleared, a deleted row, a filter folder.
    addRights(*db, 0, "A0000000000000000001", 5);
    addRights(*db, 0, "A0000000000000000002", 5);
    addRights(*db, 0, "A0000000000000000004", 5, 0);
    addRights(*db, 0, "A0000000000000000003", 5, 31, 1);
    addRights(*db, 0, "20020718123348940002", 5); // "00001.00001.00002.", a filter folder
    addRights(*db, 1, "B0000000000000000001", 5); // another group's row
    const TTreeLoad t = load(*db, {0, 0, 5}, QString());
    EXPECT_EQ(t.roots, QStringList({"00001.00001.00002.", "00001.00002.00001.", "00001.00002.00002.00001.", "00001.00003."}));
    // The list's folders: the live folders under the held ordinary folders, by id.
    EXPECT_EQ(userTaskFolders(*db, {0, 0, 5}),
              "concat(ttsk.tfid) IN ('A0000000000000000001','A0000000000000000002','A0000000000000000004')");
    ASSERT_EQ(t.subtrees.size(), 4);
    EXPECT_EQ(pathsOf(t.subtrees[0]), QStringList({"00001.00001.00002."}));
    EXPECT_EQ(pathsOf(t.subtrees[1]), QStringList({"00001.00002.00001.", "00001.00002.00001.00001."}));
    EXPECT_EQ(pathsOf(t.subtrees[2]), QStringList({"00001.00002.00002.00001."}));
    EXPECT_EQ(pathsOf(t.subtrees[3]), QStringList({"00001.00003."}));
}

TEST_F(FolderTreeTest, NoRightsShowOnlyTheSearchResults)
{
    const TTreeLoad t = load(*db, {0, 0, 7}, QString());
    EXPECT_EQ(t.roots, QStringList({"00001.00003."}));
    EXPECT_TRUE(userTaskFolders(*db, {0, 0, 7}).isEmpty());
    EXPECT_EQ(allPaths(t), QStringList({"00001.00003."}));

    // A failing rights query gives the same: the search results only, and nothing traced for it.
    ASSERT_TRUE(db->Exec("rename table task_fupermission to fu_gone"));
    TestEnv::trace().clear();
    const TTreeLoad f = load(*db, {0, 0, 0}, QString());
    EXPECT_EQ(f.roots, QStringList({"00001.00003."}));
    EXPECT_TRUE(userTaskFolders(*db, {0, 0, 0}).isEmpty());
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();
}

// The list's folders are the live folders under a live folder the user holds a rights row on, by their paths
// as they stand: the same set as the pair join of rights folders and folders gives, over a tree of nested and
// deleted folders, rights rows on deleted folders, deleted rights rows, other users' rows and filter folders.
TEST_F(FolderTreeTest, ListFoldersAreThoseUnderAHeldLiveFolder)
{
    using ShellFixture::addFolder;
    using ShellFixture::addRights;
    // Under A1 ("00001.00002.00001."): a deleted folder with a live child; under the deleted A5 a live child that
    // a rights row on A5 does not open; a deep chain under A3 with a held folder in its middle.
    addFolder(*db, 0, "C0000000000000000001", "00001.00002.00001.00002.", "", 0, 1);
    addFolder(*db, 0, "C0000000000000000002", "00001.00002.00001.00002.00001.", "");
    addFolder(*db, 0, "C0000000000000000003", "00001.00002.00003.00001.", "");
    addFolder(*db, 0, "C0000000000000000004", "00001.00002.00002.00002.", "");
    addFolder(*db, 0, "C0000000000000000005", "00001.00002.00002.00002.00001.", "");
    addFolder(*db, 0, "C0000000000000000006", "00001.00002.00002.00002.00001.00001.", "");
    addFolder(*db, 0, "C0000000000000000007", "00001.00002.00004.", "");
    addFolder(*db, 0, "C0000000000000000008", "00001.00002.00004.00001.", "");
    const struct {
        int uid;
        QStringList held, deletedRows;
    } cases[] = {
        {5, {"A0000000000000000001"}, {}},
        {6, {"A0000000000000000005", "C0000000000000000005"}, {"C0000000000000000007"}},
        {7, {"C0000000000000000006", "A0000000000000000003", "C0000000000000000008"}, {}},
        {8, {"20020718123348940002", "C0000000000000000001", "A0000000000000000002", "A0000000000000000001"}, {}},
        {9, {"C0000000000000000004", "A0000000000000000004", "C0000000000000000007"}, {"A0000000000000000003"}},
        {10, {}, {"A0000000000000000001"}},
    };
    for (const auto &c : cases) {
        for (const QString &id : c.held)
            addRights(*db, 0, id, c.uid);
        for (const QString &id : c.deletedRows)
            addRights(*db, 0, id, c.uid, 31, 1);
    }
    addRights(*db, 1, "B0000000000000000001", 6);
    for (const auto &c : cases) {
        std::vector<QStringList> pairs;
        ASSERT_TRUE(QuietQuery::select(
            db->DBConnection,
            QString("select distinct f.tfid from task_folders r, task_fupermission fu, task_folders f where "
                    "r.objgr=0 and fu.objgr=0 and f.objgr=0 and fu.tfid=r.tfid and fu.grid=0 and fu.uid=%1 and "
                    "fu.fudeleted=0 and r.tfdeleted=0 and (r.tfpath='00001.' or r.tfpath like '00001.00002.%') and "
                    "f.tfdeleted=0 and left(f.tfpath, length(r.tfpath))=r.tfpath order by f.tfpath")
                .arg(c.uid),
            &pairs));
        QStringList expected;
        for (const QStringList &p : pairs)
            expected << "'" + p.value(0) + "'";
        const QString got = userTaskFolders(*db, {0, 0, c.uid});
        EXPECT_EQ(got, expected.isEmpty() ? QString() : "concat(ttsk.tfid) IN (" + expected.join(',') + ")")
            << "user " << c.uid;
    }
    // Spelled out for two of them: the live folder under a deleted one of the held A1 is in, the child of the
    // deleted A5 is not.
    EXPECT_EQ(userTaskFolders(*db, {0, 0, 5}), "concat(ttsk.tfid) IN ('A0000000000000000001','A0000000000000000002',"
                                               "'C0000000000000000002')");
    EXPECT_EQ(userTaskFolders(*db, {0, 0, 6}), "concat(ttsk.tfid) IN ('C0000000000000000005','C0000000000000000006')");
}

TEST_F(FolderTreeTest, StatusFilterRowByRow)
{
    const QString cond = statusCondition({"S1", "S2"});
    EXPECT_EQ(cond, " and (tfstatusid='S1' or tfstatusid='S2')");
    EXPECT_EQ(statusCondition({}), "");
    EXPECT_EQ(statusCondition({"a'b"}), " and (tfstatusid='a\\'b')");

    const TTreeLoad s1 = load(*db, {0, 0, 0}, statusCondition({"S1"}));
    // The seed folders carry another status; a folder without status is left out as well.
    EXPECT_EQ(allPaths(s1), QStringList({"00001.00002.00001.", "00001.00002.00002.00001."}));
    // The filtered parents are gone; each shown folder becomes a top node of its root.
    EXPECT_EQ(parentIndexes(s1.subtrees[0]), QList<int>({-1, -1}));

    const TTreeLoad s2 = load(*db, {0, 0, 0}, statusCondition({"S2"}));
    EXPECT_EQ(allPaths(s2), QStringList({"00001.00002.00001.00001.", "00001.00002.00002."}));
}

TEST(FolderTreeRoots, TopMostPathsAndParents)
{
    EXPECT_EQ(topMostPaths({"00001.00002.", "00001.00002.00001.", "00001.00002.00001.00005.", "00001.00003."}),
              QStringList({"00001.00002.", "00001.00003."}));
    EXPECT_EQ(topMostPaths({"00001.00002.00001.", "00001.00002.000010"}), QStringList({"00001.00002.00001.", "00001.00002.000010"}));
    EXPECT_EQ(treeRoots({"00001."}), QStringList({"00001."}));
    EXPECT_EQ(treeRoots({"00001.00003."}), QStringList({"00001.00003."}));
    EXPECT_EQ(treeRoots({"00001.00002.00004."}), QStringList({"00001.00002.00004.", "00001.00003."}));

    QList<TFolderRow> rows;
    for (const char *p : {"00001.00002.", "00001.00002.00001.", "00001.00002.00001.00001.", "00001.00002.00002.",
                          "00001.00002.00002.00001.00001."})
        rows << TFolderRow{QString(), p};
    // The last one's parent is filtered out: it goes under its nearest shown ancestor.
    EXPECT_EQ(parentIndexes(rows), QList<int>({-1, 0, 1, 0, 3}));
}

TEST_F(FolderTreeTest, QueryBuilderPickerShowsOrdinaryFoldersOnly)
{
    EXPECT_EQ(pathsOf(queryBuilderRows(*db, {0, 0, 0})),
              QStringList({"00001.00002.", "00001.00002.00001.", "00001.00002.00001.00001.", "00001.00002.00002.",
                           "00001.00002.00002.00001."}));
    ShellFixture::addRights(*db, 0, "20020718123348940002", 6);
    ShellFixture::addRights(*db, 0, "A0000000000000000003", 6);
    EXPECT_EQ(pathsOf(queryBuilderRows(*db, {0, 0, 6})), QStringList({"00001.00002.00002.", "00001.00002.00002.00001."}));
}

TEST_F(FolderTreeTest, QuietSelectTellsRowsAndFailuresWithoutTrace)
{
    TestEnv::trace().clear();
    EXPECT_TRUE(QuietQuery::hasRows(db->DBConnection, "select tfid from task_folders where objgr=0"));
    EXPECT_FALSE(QuietQuery::hasRows(db->DBConnection, "select tfid from task_folders where objgr=99"));
    EXPECT_FALSE(QuietQuery::hasRows(db->DBConnection, "select nothing from no_table"));
    EXPECT_FALSE(QuietQuery::hasRows(nullptr, "select 1"));
    std::vector<QStringList> rows;
    EXPECT_TRUE(QuietQuery::select(db->DBConnection, "select 'a', NULL, 3", &rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], QStringList({"a", "", "3"}));
    EXPECT_TRUE(TestEnv::trace().isEmpty());
}
