// Rows read in place on the database thread: over a bare handle (RowRead) and a chunk at a time over a private
// connection (RowStream).
#include "DbSession.h"
#include "DbThread.h"
#include "PrivateConnection.h"
#include "RowRead.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Checks that cells keep NULL, empty text and raw bytes distinct, and that early stops and failing
// statements show in the return values. SetUp gives each test a session with the same three-row
// table. The tests over a bare handle go through onDb, gather what they read into locals and check
// most of it afterwards. The stream test opens its own connection to the same database by name,
// which is why db is kept beside the session.
class RowReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = TestEnv::newSession(&db);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->Exec("CREATE TABLE r (id int, t varchar(20), b blob)"));
        // The doubled backslash leaves \0 for the server to unescape, so row 2 holds the three
        // bytes x, NUL, y. Row 3 is empty where rows 1 and 2 have a NULL.
        ASSERT_TRUE(s->Exec("INSERT INTO r VALUES (1,'один',NULL),(2,NULL,'x\\0y'),(3,'','')"));
    }
    // Runs fn on the database thread with the session's handle.
    template <class F> void onDb(F &&fn)
    {
        // Callers capture locals by reference and read them right after this returns, so fn must
        // have finished by then.
        DbThread::call([&] { fn(s->DBConnection); });
    }
    QString db;
    std::unique_ptr<DbSession> s;
};

TEST_F(RowReadTest, CellsKeepNullEmptyAndBytesApart)
{
    struct Seen {
        std::vector<bool> null;
        std::vector<QByteArray> bytes;
        QString text;
    };
    std::vector<Seen> rows;
    bool ok = false;
    onDb([&](auto *h) {
        ok = RowRead::each(h, "select id, t, b from r order by id", [&](const RowRead::Row &r) {
            Seen seen;
            for (unsigned i = 0; i < r.columns; ++i) {
                seen.null.push_back(r.null(i));
                seen.bytes.push_back(r.bytes(i).toByteArray());
            }
            seen.text = r.text(1);
            rows.push_back(seen);
            return true;
        });
    });
    ASSERT_TRUE(ok);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, QString::fromUtf8("один"));
    EXPECT_EQ(rows[0].null, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(rows[1].null[1]);
    EXPECT_TRUE(rows[1].text.isNull());
    // The length is given because a QByteArray made from the bare literal would end at the NUL and
    // hold only x.
    EXPECT_EQ(rows[1].bytes[2], QByteArray("x\0y", 3));
    EXPECT_EQ(rows[2].null, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(rows[2].text.isEmpty());
    EXPECT_FALSE(rows[2].text.isNull());
}

TEST_F(RowReadTest, ColumnStopAndFailures)
{
    QStringList col, bad;
    QString error, columnError;
    int seen = 0;
    bool stopped = true, failed = true, tooFar = true;
    long long changed = 0, refused = 0;
    onDb([&](auto *h) {
        EXPECT_TRUE(RowRead::column(h, "select id, t from r order by id", col, nullptr, 1));
        // Columns count from 0, so index 1 is past the only column of this query.
        tooFar = RowRead::column(h, "select id from r", bad, &columnError, 1);
        RowRead::Result res = RowRead::select(h, "select id from r order by id");
        // Row 1 gives 1 < 2 and goes on, row 2 gives 2 < 2 and stops, so row 3 is never visited
        // and each returns false.
        stopped = res.each([&](const RowRead::Row &) { return ++seen < 2; });
        failed = RowRead::each(h, "select nothing from r", [](const RowRead::Row &) { return true; }, &error);
        // Comes after the reads, which expect the old texts; ids 1 and 2 match, hence 2.
        changed = RowRead::exec(h, "update r set t='z' where id<3");
        refused = RowRead::exec(h, "update nowhere set t='z'");
    });
    ASSERT_EQ(col.size(), 3);
    EXPECT_EQ(col[0], QString::fromUtf8("один"));
    EXPECT_TRUE(col[1].isNull());
    EXPECT_FALSE(col[2].isNull());
    EXPECT_FALSE(tooFar);
    EXPECT_TRUE(columnError.contains("no column")) << columnError.toStdString();
    EXPECT_FALSE(stopped);
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(error.contains("nothing")) << error.toStdString();
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(refused, -1);
}

TEST_F(RowReadTest, StreamReadsAChunkAtATimeToTheEnd)
{
    PrivateConnection c;
    ASSERT_TRUE(c.open({QString(), QStringLiteral("root"), QString(), db, 0})) << c.lastError().toStdString();
    RowStream rows(c, "select id, t from r order by id");
    ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
    EXPECT_EQ(rows.names(), QStringList({"id", "t"}));
    EXPECT_EQ(rows.quoted(), (std::vector<bool>{false, true}));
    QStringList ids;
    auto take = [&](const RowRead::Row &r) {
        ids << r.text(0);
        return true;
    };
    EXPECT_TRUE(rows.next(2, take));
    EXPECT_EQ(ids, QStringList({"1", "2"}));
    EXPECT_FALSE(rows.atEnd());
    // A row refused stops the chunk there; the next chunk goes on after it.
    EXPECT_FALSE(rows.next(2, [](const RowRead::Row &) { return false; }));
    // The refused row 3 was used up, so this chunk finds no row, leaves ids alone and still
    // succeeds.
    EXPECT_TRUE(rows.next(2, take));
    EXPECT_TRUE(rows.atEnd());
    EXPECT_TRUE(rows.next(2, take));
    EXPECT_EQ(ids, QStringList({"1", "2"}));

    RowStream wrong(c, "select nothing from r");
    EXPECT_FALSE(wrong.ok());
    EXPECT_TRUE(wrong.error().contains("nothing")) << wrong.error().toStdString();
}

} // namespace
