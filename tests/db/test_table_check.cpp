// A swap of a table by RENAME TABLE cut short by the end of the server's process: the table's files split
// between two names, as a kill leaves them, are made whole before the server opens them again.
#include "DbSession.h"
#include "TableCheck.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Move {
    const char *from, *to;
};
struct CutSwap {
    const char *name;
    std::vector<Move> moves; // file moves the cut left done
    int rows;                // rows of t once mended: 3 the old table's, 2 the new copy's
};

class CutSwapTest : public ::testing::TestWithParam<CutSwap> {};

TEST_P(CutSwapTest, TheTableIsWholeAgainAndTheCheckFindsNoDamage)
{
    QString db;
    auto s = TestEnv::newSession(&db);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->Exec("CREATE TABLE t (id int PRIMARY KEY, v varchar(20), KEY iv (v)) ENGINE=Aria"));
    ASSERT_TRUE(s->Exec("INSERT INTO t VALUES (1,'a'),(2,'b'),(3,'c')"));
    ASSERT_TRUE(s->Exec("CREATE TABLE t_packnew LIKE t"));
    ASSERT_TRUE(s->Exec("INSERT INTO t_packnew VALUES (1,'a'),(3,'c')"));
    ASSERT_TRUE(s->Exec("FLUSH TABLES"));
    QDir d(TestEnv::programDir() + "data/" + db);
    for (const Move &m : GetParam().moves)
        ASSERT_TRUE(d.rename(m.from, m.to)) << m.from;

    const TableCheck::SplitTables split = TableCheck::mendCutSwaps(TestEnv::programDir() + "data");
    ASSERT_TRUE(s->Exec("FLUSH TABLES"));
    const TableCheck::Result r = TableCheck::checkDatabase(*s, db);

    EXPECT_TRUE(r.damaged.isEmpty()) << r.damaged.join(',').toStdString();
    EXPECT_TRUE(r.failed.isEmpty());
    EXPECT_EQ(s->QueryInt("SELECT count(*) FROM t"), GetParam().rows);
    EXPECT_EQ(s->QueryInt("SELECT count(*) FROM t WHERE v='c'"), 1); // its index answers
    const QStringList left = d.entryList({"t_pack*"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
    EXPECT_TRUE(split.failed.isEmpty());
    if (GetParam().moves.size() > 1 || QString(GetParam().moves[0].to).startsWith("t_packold"))
        EXPECT_EQ(split.mended, QStringList{db + ".t"});
}

INSTANTIATE_TEST_SUITE_P(
    Kills, CutSwapTest,
    ::testing::Values(
        // The table's own files moved aside one by one: the index went, the data and definition did not.
        CutSwap{"AsideIndexOnly", {{"t.MAI", "t_packold.MAI"}}, 3},
        CutSwap{"AsideAllButDefinition", {{"t.MAI", "t_packold.MAI"}, {"t.MAD", "t_packold.MAD"}}, 3},
        // The table moved aside whole, the new copy half moved in.
        CutSwap{"InIndexOnly",
                {{"t.frm", "t_packold.frm"}, {"t.MAD", "t_packold.MAD"}, {"t.MAI", "t_packold.MAI"},
                 {"t_packnew.MAI", "t.MAI"}},
                2},
        CutSwap{"InAllButDefinition",
                {{"t.frm", "t_packold.frm"}, {"t.MAD", "t_packold.MAD"}, {"t.MAI", "t_packold.MAI"},
                 {"t_packnew.MAI", "t.MAI"}, {"t_packnew.MAD", "t.MAD"}},
                2},
        // A new copy cut while it was made, with no definition: the server cannot drop it by name.
        CutSwap{"NewCopyWithoutDefinition", {{"t_packnew.frm", "../removed-t_packnew.frm"}}, 3}),
    [](const ::testing::TestParamInfo<CutSwap> &i) { return std::string(i.param.name); });

} // namespace
