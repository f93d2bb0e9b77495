/*
 * Runs statements on the embedded server and checks what the query objects and the connection
 * object hand back. The fixture gives each of its tests a session with a small table, and the
 * tests walk it through the session's query objects: open a statement, step with Next until Eof,
 * read fields by name, close. Error messages land in the trace list of the test environment, which
 * the fixture empties first so that tests can count them. The later tests use a connection object
 * directly and look at its return values and its connected flags.
 */
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "TestEnv.h"
#include "Tmysqlqueryunit.h"

#include <gtest/gtest.h>

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        // Cleared before the tables are made, so a failing setup statement would also show up in
        // the tests that expect an empty or one-entry trace.
        TestEnv::trace().clear();
        s = TestEnv::newSession();
        s->ExecSQL("CREATE TABLE t (id int, Name varchar(20), v varchar(20), f double)");
        // Row 1 has a number followed by letters, row 2 is NULL in all but its id, row 3 has a
        // number after a space.
        s->ExecSQL("INSERT INTO t VALUES (1,'один','12ab',1.5),(2,NULL,NULL,NULL),(3,'три',' -7',2e3)");
    }
    std::unique_ptr<DbSession> s;
};

TEST_F(QueryTest, WalksRowsAndReadsFieldsByName)
{
    TMySQLQuery &q = *s->Query4;
    q.SQL.clear();
    q.SQL << "SELECT id, Name, v, f FROM t" << "ORDER BY id";
    q.Open();
    // Each added line ends in CR LF, the last one too.
    EXPECT_EQ(q.Text, "SELECT id, Name, v, f FROM t\r\nORDER BY id\r\n");
    ASSERT_FALSE(q.Eof);
    EXPECT_EQ(q.RecordCount, 3);
    EXPECT_EQ(q.FieldCount, 4);
    // Names are kept in lower case, "Name" as "name", and a lookup ignores case, so "NAME" finds
    // it as well.
    EXPECT_EQ(q.FieldNames, QStringList({"id", "name", "v", "f"}));
    EXPECT_EQ(q.FieldByName("NAME").AsString(), "один");
    EXPECT_EQ(q.FieldByName("v").AsInteger(), 12);
    EXPECT_DOUBLE_EQ(q.FieldByName("f").AsFloat(), 1.5);
    EXPECT_FALSE(q.FieldByName("v").IsNull());
    // An unknown column reads as empty or 0 and leaves no message, so a misspelt name goes
    // unnoticed.
    EXPECT_EQ(q.FieldByName("missing").AsString(), "");
    EXPECT_EQ(q.FieldByName("missing").AsInteger(), 0);
    q.Next();
    // NULL reads as "", 0 and 0.0; IsNull is what tells it from a real empty or zero value.
    EXPECT_TRUE(q.FieldByName("name").IsNull());
    EXPECT_EQ(q.FieldByName("name").AsString(), "");
    EXPECT_EQ(q.FieldByName("v").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("f").AsFloat(), 0.0);
    q.Next();
    EXPECT_EQ(q.FieldByName("v").AsInteger(), -7);
    EXPECT_DOUBLE_EQ(q.FieldByName("f").AsFloat(), 2000.0);
    // This step leaves the third and last row; a further Next stays at the end.
    q.Next();
    EXPECT_TRUE(q.Eof);
    q.Next();
    EXPECT_TRUE(q.Eof);
    EXPECT_EQ(q.FieldByName("id").AsString(), "");
    q.Close();
    EXPECT_EQ(q.FieldCount, 0);
    EXPECT_TRUE(q.FieldNames.isEmpty());
    EXPECT_TRUE(TestEnv::trace().isEmpty());
}

TEST_F(QueryTest, OneAccessorPerQuery)
{
    TMySQLQuery &q = *s->Query1;
    q.OpenSQL("SELECT id, Name FROM t WHERE id=1");
    TMySQLQuery::TMySQLField &a = q.FieldByName("id");
    TMySQLQuery::TMySQLField &b = q.FieldByName("name");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.AsString(), "один"); // re-targeted by the second lookup
    q.Close();
}

TEST_F(QueryTest, FailingAndEmptyStatements)
{
    TMySQLQuery &q = *s->Query2;
    q.OpenSQL("SELECT nope FROM t");
    EXPECT_TRUE(q.Eof);
    ASSERT_EQ(TestEnv::trace().size(), 1);
    // The statement's own CR LF comes first, then one more line feed, then the server's message.
    EXPECT_TRUE(TestEnv::trace()[0].startsWith("DB Query error: SELECT nope FROM t\r\n\n"));
    EXPECT_TRUE(TestEnv::trace()[0].contains("Unknown column"));
    q.Close();

    q.OpenSQL("SELECT id FROM t WHERE id>100");
    EXPECT_TRUE(q.Eof);
    // With no rows the column names stay empty too, although the statement names a column.
    EXPECT_TRUE(q.FieldNames.isEmpty());
    q.Close();
    q.OpenSQL("UPDATE t SET v='x' WHERE id=100"); // no result set at all
    EXPECT_TRUE(q.Eof);
    EXPECT_FALSE(q.HasResult);
    EXPECT_EQ(TestEnv::trace().size(), 1);
}

// Rows kept packed read as the cells of the same statement: NULL apart from empty, zero bytes and long texts
// kept whole, the cells of a NULL's neighbours in place, through the block and through the cursor alike.
TEST_F(QueryTest, PackedRowsReadAsTheCellsOfTheSameStatement)
{
    // Row 4 has an empty Name, not NULL, and a zero byte inside v; row 5 has 20 letters that take
    // 40 bytes in UTF-8, next to a NULL.
    s->ExecSQL("INSERT INTO t VALUES (4,'',concat('a',char(0),'b'),0),(5,repeat('ж',20),NULL,-0.25)");
    const QString sql = "SELECT id, Name, v, f, NULL AS n FROM t ORDER BY id";
    TMySQLQuery cells(s->DBConnection), packed(s->DBConnection);
    cells.OpenSQL(sql);
    // Set before opening: the rows then go to Packed, and Result stays empty.
    packed.PackRows = true;
    packed.OpenSQL(sql);
    ASSERT_TRUE(cells.Result);
    ASSERT_TRUE(packed.Packed);
    EXPECT_FALSE(packed.Result);
    EXPECT_EQ(packed.RecordCount, 5);
    EXPECT_EQ(packed.FieldNames, cells.FieldNames);
    const TMySQLPackedResult &p = *packed.Packed;
    ASSERT_EQ(p.rowCount(), 5);
    ASSERT_EQ(p.columnCount(), 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const TMySQLResult::Cell &cell = cells.Result->rows[size_t(r)][size_t(c)];
            EXPECT_EQ(p.isNull(r, c), cell.null) << r << ',' << c;
            EXPECT_EQ(p.value(r, c), cell.value) << r << ',' << c;
            // A zero byte follows each value, beyond its size.
            EXPECT_EQ(p.value(r, c).constData()[p.value(r, c).size()], '\0') << r << ',' << c;
        }
    // The length 3 is given because a plain literal would end at the zero byte, after "a".
    EXPECT_EQ(p.value(3, 2), QByteArray("a\0b", 3));
    // Rows and columns count from 0, so 5 is just past the end; cells outside the block are NULL
    // and empty.
    EXPECT_TRUE(p.isNull(5, 0) && p.isNull(0, 5) && p.isNull(-1, 0));
    EXPECT_TRUE(p.value(0, -1).isEmpty());

    int rows = 0;
    for (; !packed.Eof; packed.Next(), cells.Next(), ++rows) {
        ASSERT_FALSE(cells.Eof);
        for (const QString &name : cells.FieldNames) {
            EXPECT_EQ(packed.FieldByName(name).AsBytes(), cells.FieldByName(name).AsBytes()) << rows << ' ' << name.toStdString();
            EXPECT_EQ(packed.FieldByName(name).IsNull(), cells.FieldByName(name).IsNull()) << rows << ' ' << name.toStdString();
            EXPECT_EQ(packed.FieldByName(name).AsString(), cells.FieldByName(name).AsString()) << rows << ' ' << name.toStdString();
        }
        // Unlike a cell outside the block, an unknown name does not count as NULL.
        EXPECT_FALSE(packed.FieldByName("nosuch").IsNull());
    }
    EXPECT_EQ(rows, 5);
    EXPECT_TRUE(cells.Eof);
    EXPECT_TRUE(packed.FieldByName("id").AsBytes().isEmpty());
    packed.Close();
    EXPECT_FALSE(packed.Packed);

    packed.OpenSQL("SELECT id FROM t WHERE id>100");
    // An empty result set still sets HasResult, though no block is kept; the UPDATE above, with no
    // result set, leaves it false.
    EXPECT_TRUE(packed.HasResult);
    EXPECT_FALSE(packed.Packed);
}

TEST_F(QueryTest, NestedQueriesHoldResultsTogether)
{
    TMySQLQuery &outer = *s->Query1;
    TMySQLQuery &inner = *s->Query2;
    outer.OpenSQL("SELECT id FROM t ORDER BY id");
    int sum = 0;
    while (!outer.Eof) {
        // Opening the inner query must not disturb the outer one's row: ids 1, 2, 3 give 10 + 20 +
        // 30 = 60.
        inner.OpenSQL(QString("SELECT id*10 AS x FROM t WHERE id=%1").arg(outer.FieldByName("id").AsInteger()));
        sum += inner.FieldByName("x").AsInteger();
        inner.Close();
        outer.Next();
    }
    outer.Close();
    EXPECT_EQ(sum, 60);
}

TEST(MySQLDB, QueriesOnTheEmbeddedServer)
{
    const QString name = TestEnv::newDatabase();
    TMySQLDB db(QString(), "root", QString(), name);
    EXPECT_EQ(db.ProbeServer(), 0); // not connected
    ASSERT_TRUE(db.Connect());
    EXPECT_TRUE(db.DBConnected);
    EXPECT_TRUE(db.ServerConnected);
    db.ExecSQL("CREATE TABLE p (a varchar(10), b varchar(10))");
    db.ExecSQL("INSERT INTO p VALUES ('x', NULL), ('  42z', 'y')");
    struct Case {
        const char *sql;
        // -1 stands for no row, for NULL and for a failed statement alike, while text without a
        // leading number gives 0. "  42z" gives 42: leading spaces are skipped and reading stops
        // at the letter.
        int answer;
    } ints[] = {
        {"SELECT COUNT(*) FROM p WHERE a='none'", 0},
        {"SELECT a FROM p WHERE a='none'", -1},
        {"SELECT b FROM p WHERE a='x'", -1},
        {"SELECT a FROM p WHERE b='y'", 42},
        {"SELECT a FROM p WHERE a='x'", 0},
        {"SELECT broken FROM", -1},
    };
    for (const Case &c : ints)
        EXPECT_EQ(db.QueryInt(c.sql), c.answer) << c.sql;
    EXPECT_EQ(db.QueryString("SELECT a FROM p WHERE b='y'"), "  42z");
    EXPECT_EQ(db.QueryString("SELECT b FROM p WHERE a='x'"), "");
    // The two values are joined by a bar and NULL counts as empty, hence "x|"; without a row even
    // the bar is absent.
    EXPECT_EQ(db.QueryPair("SELECT a, b FROM p WHERE a='x'"), "x|");
    EXPECT_EQ(db.QueryPair("SELECT a, b FROM p WHERE a='zz'"), "");
}

TEST(MySQLDB, ProbeServerLooksForVantrelDatabases)
{
    TMySQLDB db(QString(), "root", QString(), QString());
    ASSERT_TRUE(db.ConnectServer());
    // A database left by an earlier run would turn the first answer into 2.
    db.ExecSQL("DROP DATABASE IF EXISTS vantrel_probe");
    db.ExecSQL("CREATE DATABASE IF NOT EXISTS Vantrel_Probe");
    EXPECT_EQ(db.ProbeServer(), 1); // compared case-sensitively
    db.ExecSQL("CREATE DATABASE vantrel_probe");
    EXPECT_EQ(db.ProbeServer(), 2);
    db.ExecSQL("DROP DATABASE vantrel_probe");
    db.ExecSQL("DROP DATABASE Vantrel_Probe");
}

TEST(MySQLDB, ConnectFailureAndDoubleClose)
{
    TMySQLDB db(QString(), "root", QString(), "no_such_database_here");
    EXPECT_FALSE(db.Connect());
    // A failed Connect leaves no handle, closing twice does no harm, and the same object can then
    // connect to the server without choosing a database.
    EXPECT_EQ(db.Handle, nullptr);
    EXPECT_FALSE(db.DBConnected);
    db.Close();
    db.Close();
    EXPECT_TRUE(db.ConnectServer());
    EXPECT_TRUE(db.ServerConnected);
    EXPECT_FALSE(db.DBConnected);
    db.Close();
    EXPECT_FALSE(db.ServerConnected);
}

TEST(MySQLDB, OptimizeTablesReconnects)
{
    const QString name = TestEnv::newDatabase();
    TMySQLDB db(QString(), "root", QString(), name);
    ASSERT_TRUE(db.Connect());
    db.ExecSQL("CREATE TABLE task_alarms (a int)");
    db.ExecSQL("INSERT INTO task_alarms VALUES (1)");
    db.OptimizeTables();
    // After optimizing, the same object must still be connected to its database and find the row.
    EXPECT_TRUE(db.DBConnected);
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM task_alarms"), 1);
}
