#include "AppExit.h"
#include "ColumnLimit.h"
#include "DbSession.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        s = TestEnv::newSession();
        s->ExecSQL("CREATE TABLE n (a double, b double, c varchar(10))");
        s->ExecSQL("INSERT INTO n VALUES (1.25, NULL, 'x'), (NULL, 2, NULL)");
        TestEnv::trace().clear();
    }
    std::unique_ptr<DbSession> s;
};

TEST_F(SessionTest, FirstValueAnswers)
{
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM n WHERE c='none'"), 0);
    EXPECT_EQ(s->QueryInt("SELECT a FROM n WHERE c='none'"), -1);
    EXPECT_DOUBLE_EQ(s->QueryFloat("SELECT a FROM n WHERE c='x'"), 1.25);
    EXPECT_EQ(s->QueryFloat("SELECT a FROM n WHERE c IS NULL"), 0.0);
    EXPECT_EQ(s->QueryString("SELECT c FROM n WHERE a IS NULL"), "");

    double a = -1, b = -1;
    EXPECT_TRUE(s->QueryTwoFloats("SELECT a, b FROM n WHERE c='x'", a, b));
    EXPECT_DOUBLE_EQ(a, 1.25);
    EXPECT_EQ(b, 0.0);
    a = b = -1;
    EXPECT_FALSE(s->QueryTwoFloats("SELECT a, b FROM n WHERE c IS NULL", a, b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);

    int n = -5;
    EXPECT_EQ(s->QueryStringInt("SELECT c, b FROM n WHERE c='x'", n), "x");
    EXPECT_EQ(n, 0);
    n = -5;
    EXPECT_EQ(s->QueryStringInt("SELECT c, b FROM n WHERE a IS NULL", n), "");
    EXPECT_EQ(n, -5);
    EXPECT_TRUE(TestEnv::trace().isEmpty());
}

TEST_F(SessionTest, FailingStatementTracedOnceWithNothingAnswer)
{
    EXPECT_EQ(s->QueryInt("SELECT nothere FROM n"), -1);
    ASSERT_EQ(TestEnv::trace().size(), 1);
    EXPECT_TRUE(TestEnv::trace()[0].startsWith("DB Query error: SELECT nothere FROM n\n"));
    EXPECT_EQ(s->QueryString("SELEC"), "");
    EXPECT_EQ(s->QueryFloat("SELEC"), 0.0);
    s->ExecSQL("UPDATE nothere SET a=1");
    EXPECT_FALSE(s->Exec("UPDATE nothere SET a=1"));
    EXPECT_EQ(TestEnv::trace().size(), 5);
    EXPECT_TRUE(s->Exec("UPDATE n SET a=3 WHERE c='x'"));
    EXPECT_EQ(s->AffectedRows(), 1);
}

// A path that forgets the column's limit gets a refusal from the server, not a text stored cut: one row or many,
// insert, update or a load from a file, the table keeps what it had.
TEST_F(SessionTest, ATextTooLongForItsColumnIsRefusedNotStoredCut)
{
    ASSERT_TRUE(s->Exec("CREATE TABLE lim (k int primary key, v varchar(4)) ENGINE=Aria"));
    ASSERT_TRUE(s->Exec("INSERT INTO lim VALUES (1, 'abcd'), (2, 'жжжж')"));
    EXPECT_FALSE(s->Exec("INSERT INTO lim VALUES (3, 'abcde')"));
    EXPECT_FALSE(s->Exec("INSERT INTO lim VALUES (3, 'ok'), (4, 'жжжжж')"));
    EXPECT_FALSE(s->Exec("UPDATE lim SET v='abcde' WHERE k=1"));
    EXPECT_FALSE(s->Exec("UPDATE lim SET v=concat(v, 'x')"));
    EXPECT_EQ(s->QueryString("SELECT group_concat(k, '=', v ORDER BY k) FROM lim"), "1=abcd,2=жжжж,3=ok")
        << "the row before the refused one of a multi-row insert stays; nothing is cut";
}

// The server cuts excess trailing blanks with a note in every mode (and keeps the rest): a write that leaves such a
// note is reported failed as a text too long is, and a text whose blanks fit is stored with them.
TEST_F(SessionTest, ATextOverItsColumnByTrailingBlanksOnlyFails)
{
    ASSERT_TRUE(s->Exec("CREATE TABLE blanks (k int primary key, v varchar(4), t tinytext) ENGINE=Aria"));
    ASSERT_TRUE(s->Exec("INSERT INTO blanks VALUES (1, 'ab  ', 'x')"));
    EXPECT_EQ(s->QueryString("SELECT concat('[', v, ']') FROM blanks"), "[ab  ]");
    EXPECT_EQ(s->AffectedRows(), 1);
    for (const char *statement : {"INSERT INTO blanks VALUES (2, 'ab   ', 'x')", "UPDATE blanks SET v='abcd ' WHERE k=1",
                                  "UPDATE blanks SET t=concat(repeat('t', 255), ' ') WHERE k=1"}) {
        EXPECT_FALSE(s->Exec(statement)) << statement;
        EXPECT_EQ(s->LastErrno(), 1406u) << statement;
        EXPECT_TRUE(s->LastError().contains("column")) << s->LastError().toStdString();
    }
    EXPECT_TRUE(s->Exec("UPDATE blanks SET v='cd' WHERE k=1"));
    EXPECT_EQ(s->AffectedRows(), 1);
}

// The refusal speaks in the unit that limits the column, as fits counts it: characters for a varchar, bytes for a
// TEXT column (what they mean in Latin and Cyrillic), and the text's length in the same unit.
TEST_F(SessionTest, TheRefusalSaysTheLimitInTheColumnsUnit)
{
    ASSERT_TRUE(s->Exec("CREATE TABLE units (v varchar(255), t text, c varchar(10) character set cp1251) ENGINE=Aria"));
    const QString bytes = "B %1 %2 %4 %3", chars = "C %1 %3";
    const QChar zhe(0x0436);
    const struct {
        const char *column;
        QString text;
        bool fits;
        QString refusal;
    } cases[] = {
        {"v", QString(255, zhe), true, "C 255 255"},
        {"v", QString(300, zhe), false, "C 255 300"},
        {"v", QString(256, 'a'), false, "C 255 256"},
        {"t", QString(32767, zhe) + 'a', true, "B 65535 65535 32767 65535"},
        {"t", QString(32768, zhe), false, "B 65535 65535 32767 65536"},
        {"t", QString(65535, 'a') + ' ', false, "B 65535 65535 32767 65536"},
        {"c", QString(11, zhe), false, "C 10 11"},
    };
    for (const auto &c : cases) {
        const ColumnLimit::Limit l = ColumnLimit::of(*s, "units", c.column);
        EXPECT_EQ(ColumnLimit::fits(c.text, l), c.fits) << c.column << " " << c.text.size();
        EXPECT_EQ(ColumnLimit::refusal(bytes, chars, l, c.text), c.refusal) << c.column << " " << c.text.size();
    }
}

TEST_F(SessionTest, BigSelectsAndCharsetPinned)
{
    EXPECT_EQ(s->QueryInt("SELECT @@SESSION.sql_big_selects"), 1);
    EXPECT_EQ(s->QueryString("SELECT @@character_set_client"), "utf8mb4");
    EXPECT_EQ(s->QueryString("SELECT @@SESSION.sql_mode"), "STRICT_ALL_TABLES");
    // Backslash escapes reach the server as escapes.
    const QString nasty = QStringLiteral("it's a \\ \"quote\"\n\r\x1a and \0 ok; DROP TABLE n; --");
    s->ExecSQL("INSERT INTO n (c) VALUES (" + SqlText::quoted(nasty.left(10)) + ")");
    EXPECT_EQ(s->QueryString("SELECT c FROM n WHERE c=" + SqlText::quoted(nasty.left(10))), nasty.left(10));
    s->ExecSQL("CREATE TABLE w (t text)");
    s->ExecSQL("INSERT INTO w VALUES (" + SqlText::quoted(nasty) + ")");
    EXPECT_EQ(s->QueryString("SELECT t FROM w"), nasty);
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM n"), 3);
    const QString emoji = QStringLiteral("Задача 😀");
    s->ExecSQL("INSERT INTO w VALUES (" + SqlText::quoted(emoji) + ")");
    EXPECT_EQ(s->QueryString("SELECT t FROM w WHERE t LIKE 'З%'"), emoji);
}

TEST_F(SessionTest, LostConnectionEndsWithCodeOne)
{
    s->Close();
    for (auto call : {+[](DbSession &x) { x.QueryInt("SELECT 1"); }, +[](DbSession &x) { x.ExecSQL("SELECT 1"); },
                      +[](DbSession &x) { x.QueryString("SELECT 1"); }}) {
        try {
            call(*s);
            FAIL() << "no exit";
        } catch (const AppExit::Requested &r) {
            EXPECT_EQ(r.code, 1);
        }
    }
}

TEST(SqlText, EscapesAndNumbers)
{
    EXPECT_EQ(SqlText::escape("a'b\\c\"d\ne\rf"), "a\\'b\\\\c\\\"d\\ne\\rf");
    EXPECT_EQ(SqlText::escape(QString(QChar(0)) + QChar(0x1a)), "\\0\\Z");
    EXPECT_EQ(SqlText::number(1.5), "1.5");
    EXPECT_EQ(SqlText::number(-3), "-3");
    EXPECT_TRUE(SqlText::isIdentifier("task_tasks"));
    EXPECT_FALSE(SqlText::isIdentifier("a b"));
    EXPECT_FALSE(SqlText::isIdentifier("a`b"));
    EXPECT_FALSE(SqlText::isIdentifier(""));
    EXPECT_EQ(SqlText::identifier("a`b"), "`a``b`");
}

// Numbers keep their form of 15 significant digits at the edges of whole numbers; a text with nothing to escape
// stays as it is, an empty or null one quotes to ''.
TEST(SqlText, NumbersAndPlainTextsAtTheirEdges)
{
    const std::pair<double, const char *> numbers[] = {
        {0.0, "0"}, {-0.0, "0"}, {-1234567.0, "-1234567"}, {999999999999999.0, "999999999999999"},
        {1e15, "1e+15"}, {-1e15, "-1e+15"}, {1e20, "1e+20"}, {0.1, "0.1"}, {1200.5, "1200.5"}};
    for (const auto &[v, text] : numbers)
        EXPECT_EQ(SqlText::number(v), QString::fromLatin1(text)) << text;
    EXPECT_EQ(SqlText::escape(QStringLiteral("Plain text, 100% \u0444")), QStringLiteral("Plain text, 100% \u0444"));
    EXPECT_EQ(SqlText::quoted(QString()), QStringLiteral("''"));
    EXPECT_FALSE(SqlText::escape(QString()).isNull());
    EXPECT_EQ(SqlText::quoted(QStringLiteral("tab\there")), QStringLiteral("'tab\there'"));
}

// Percent texts survive a statement built in one pass and come back unchanged.
TEST_F(SessionTest, StatementBuilderPastesEachValueOnce)
{
    using SqlText::sql;
    EXPECT_EQ(sql(u"select %1, %2, %3 from t where a like 'x%'", {QStringLiteral("it's"), 5, 2.5}),
              "select 'it\\'s', 5, 2.5 from t where a like 'x%'");
    EXPECT_EQ(sql(u"%2%1%%", {QStringLiteral("%2"), SqlText::raw("c")}), "c'%2'%%");
    EXPECT_EQ(sql(u"%3 %10 %2", {1, 2}), "%3 10 2"); // unknown numbers stay; %10 with two args is %1, "0"

    s->ExecSQL("CREATE TABLE p (id int, t varchar(40))");
    const QStringList texts = {"Plan 50%1", "x %4 y", "%%", "50%", "end%", "%9", "%1%2"};
    for (int i = 0; i < texts.size(); ++i)
        s->ExecSQL(sql(u"insert into p values (%1, %2)", {i, texts[i]}));
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join('\n').toStdString();
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(s->QueryString(sql(u"select t from p where id=%1", {i})), texts[i]);
        EXPECT_EQ(s->QueryInt(sql(u"select id from p where t=%1", {texts[i]})), i);
    }
}
