// The new-database package: statement grouping of its two readers, the ZIP layer, and a new database
// made from the package on the embedded server.
#include "QtPrint.h"
#include "DbHooks.h"
#include "DbThread.h"
#include "Dbsqlwork2unit.h"
#include "SchemaFixture.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"
#include "Win1251.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace SchemaFixture;

TEST(PackageReaders, SchemaScriptGroupsAtCreateTableLines)
{
    // Five lines: a CREATE TABLE line, two lines that continue it, an empty line, a second CREATE TABLE.
    const QByteArray five = "CREATE TABLE a (\r\n  x int\r\n)\r\n\r\nCREATE TABLE b (y int)";
    EXPECT_EQ(NewDatabase::schemaStatements(five), QStringList({"CREATE TABLE a (\n  x int\n)", "CREATE TABLE b (y int)"}));
    // Lines before the first CREATE TABLE form their own statement; CR and LF also end lines;
    // the match is case-sensitive.
    EXPECT_EQ(NewDatabase::schemaStatements("SET x=1\rcreate table c (z int)\nCREATE TABLE d (w int)\n"),
              QStringList({"SET x=1\ncreate table c (z int)", "CREATE TABLE d (w int)"}));
    EXPECT_TRUE(NewDatabase::schemaStatements("").isEmpty());
}

TEST(PackageReaders, ArchiveMemberGroupsAtInsertLines)
{
    struct Case {
        QString member;
        int count;
        QStringList statements;
    } cases[] = {
        {"0\r\n", 0, {}},
        {"0\r\ninsert into t (a) VALUES (1)\r\n", 0, {}}, // a count of 0 runs nothing
        {"x\r\ninsert into t (a) VALUES (1)\r\n", 0, {}},
        {"2\r\ninsert into t (a) VALUES (1)\r\ninsert into t (a) VALUES (2)\r\n", 2,
         {"insert into t (a) VALUES (1)", "insert into t (a) VALUES (2)"}},
        // A raw LF inside a value comes back as CR LF; an empty line adds a CR LF; the count does not limit.
        {"1\r\ninsert into t (a) VALUES ('x\nINSERT INTO y')\r\n\r\ninsert into t (a) VALUES (3)", 1,
         {"insert into t (a) VALUES ('x\r\nINSERT INTO y')\r\n", "insert into t (a) VALUES (3)"}},
        // A NUL byte ends the text.
        {QString("1\r\ninsert into t (a) VALUES (1)\r\n") + QChar(0) + "insert into t (a) VALUES (9)", 1,
         {"insert into t (a) VALUES (1)"}},
    };
    for (const Case &c : cases) {
        int n = -7;
        EXPECT_EQ(NewDatabase::memberStatements(c.member, &n), c.statements) << c.member.toStdString();
        EXPECT_EQ(n, c.count) << c.member.toStdString();
    }
}

TEST(ZipLayer, MembersRoundTripAndUnsafeNamesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.zip");
    {
        ZipArchive z;
        ASSERT_TRUE(z.open(path, ZipArchive::Create));
        EXPECT_TRUE(z.add("one.sql", "1\r\n"));
        EXPECT_TRUE(z.add("sub/two.bin", QByteArray("\x00\xff\x10", 3)));
        EXPECT_TRUE(z.add("one.sql", "replaced"));
        for (const char *bad : {"../x", "/etc/passwd", "a/../../b", "c:\\x", "a\\b", "", "a//b", "./a"})
            EXPECT_FALSE(z.add(bad, "x")) << bad;
        ASSERT_TRUE(z.close());
    }
    ZipArchive z;
    ASSERT_TRUE(z.open(path, ZipArchive::ReadOnly));
    EXPECT_EQ(z.members(), QStringList({"one.sql", "sub/two.bin"}));
    QByteArray data;
    ASSERT_TRUE(z.read("one.sql", data));
    EXPECT_EQ(data, "replaced");
    ASSERT_TRUE(z.read("sub/two.bin", data));
    EXPECT_EQ(data, QByteArray("\x00\xff\x10", 3));
    EXPECT_FALSE(z.read("missing", data));
    EXPECT_FALSE(z.read("one.sql", data, 3)); // larger than allowed
    EXPECT_EQ(z.size("one.sql"), 8);
    EXPECT_EQ(z.size("sub/two.bin"), 3);
    EXPECT_EQ(z.size("missing"), -1);

    EXPECT_EQ(ZipArchive::pathInside("/tmp/f", "a/b.txt"), "/tmp/f/a/b.txt");
    EXPECT_EQ(ZipArchive::pathInside("/tmp/f", "../b.txt"), "");

    QFile junk(dir.filePath("junk.zip"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip archive at all");
    junk.close();
    ZipArchive j;
    EXPECT_FALSE(j.open(junk.fileName(), ZipArchive::ReadOnly));
    EXPECT_FALSE(j.errorString().isEmpty());
}

TEST(PackageFiles, HoldTheSchemaScriptAndAnArchiveOfTheSeed)
{
    ZipArchive tsf;
    ASSERT_TRUE(tsf.open(VANTREL_BIN_DIR "/db.tsf", ZipArchive::ReadOnly));
    QByteArray script;
    ASSERT_TRUE(tsf.read("db.sql", script));
    const QStringList statements = NewDatabase::schemaStatements(script);
    ASSERT_EQ(statements.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(statements[i].startsWith("CREATE TABLE " + NewDatabase::tableNames()[i] + " ("));

    ZipArchive dbz;
    ASSERT_TRUE(dbz.open(VANTREL_BIN_DIR "/db.dbz", ZipArchive::ReadOnly));
    QByteArray header;
    ASSERT_TRUE(dbz.read("task_id.sql", header));
    const QStringList h = Win1251::splitLines(Win1251::decode(header));
    ASSERT_EQ(h.size(), 5);
    EXPECT_EQ(h[0], ".1.0");
    EXPECT_EQ(h[2], ""); // no token: imported without a check
    EXPECT_EQ(h[3], ""); // no UID: every new database gets its own
    EXPECT_EQ(h[4], "1.2.1102");
    int total = 0;
    for (const QString &t : NewDatabase::tableNames()) {
        QByteArray m;
        ASSERT_TRUE(dbz.read(t + ".sql", m)) << t.toStdString();
        EXPECT_TRUE(m.endsWith("\r\n"));
        int n = 0;
        const QStringList st = NewDatabase::memberStatements(Win1251::decode(m), &n);
        EXPECT_EQ(st.size(), n) << t.toStdString();
        total += n;
    }
    EXPECT_EQ(h[1].toInt(), total);
}

TEST(PackageReaders, SingleRowInsertsOfOneTableAreJoinedInOrder)
{
    const QString a = "insert into t (a,b) VALUES ";
    struct Case {
        QStringList in;
        qsizetype maxChars;
        QStringList out;
    } cases[] = {
        {{a + "(1,'x')", a + "(2,'y')", a + "(3,NULL)"}, 1000, {a + "(1,'x'),(2,'y'),(3,NULL)"}},
        // Another table or other columns start a statement of their own; the order stays.
        {{a + "(1,2)", "insert into u (a,b) VALUES (3,4)", a + "(5,6)", "insert into t (b,a) VALUES (7,8)"},
         1000,
         {a + "(1,2)", "insert into u (a,b) VALUES (3,4)", a + "(5,6)", "insert into t (b,a) VALUES (7,8)"}},
        // Quotes and parentheses inside values do not end the row.
        {{a + "(1,'a), (b')", a + "(2,'it\\'s (')", a + "(3,\"q)\")"}, 1000,
         {a + "(1,'a), (b'),(2,'it\\'s (')," + "(3,\"q)\")"}},
        // Anything but exactly one row after the prefix is left alone, and the next row does not join it.
        {{a + "(1,2),(3,4)", a + "(5,6)"}, 1000, {a + "(1,2),(3,4)", a + "(5,6)"}},
        {{a + "(1,2) ON DUPLICATE KEY UPDATE b=VALUES(b)", a + "(5,6)"}, 1000,
         {a + "(1,2) ON DUPLICATE KEY UPDATE b=VALUES(b)", a + "(5,6)"}},
        {{a + "(1,'open", a + "(5,6)"}, 1000, {a + "(1,'open", a + "(5,6)"}},
        {{"UPDATE t SET a=1", a + "(5,6)", a + "(7,8)"}, 1000, {"UPDATE t SET a=1", a + "(5,6),(7,8)"}},
        // The length bound starts a new statement.
        {{a + "(1,2)", a + "(3,4)", a + "(5,6)"}, a.size() + 11, {a + "(1,2),(3,4)", a + "(5,6)"}},
        {{}, 1000, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NewDatabase::batchedInserts(c.in, c.maxChars), c.out) << c.in.join(" | ").toStdString();
}

class PackageDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::trace().clear();
        name = QStringLiteral("pk_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    }
    void TearDown() override
    {
        TMySQLDB server(QString(), "root", QString(), QString());
        if (server.ConnectServer())
            server.ExecSQL("DROP DATABASE IF EXISTS " + SqlText::identifier(name));
    }
    std::unique_ptr<DbSession> open()
    {
        auto s = std::make_unique<DbSession>();
        s->DBName = name;
        s->DBUser = "root";
        return s->Open() ? std::move(s) : nullptr;
    }
    QString name;
    static inline int counter = 0;
};

TEST_F(PackageDatabase, MissingDatabaseIsMadeWithEveryTableAndSeedRow)
{
    ASSERT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Created);
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(rows(*s, "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() "
                       "AND ENGINE='Aria' ORDER BY TABLE_NAME"),
              NewDatabase::tableNames());
    EXPECT_EQ(s->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=1"), "Версия 1.2.1102, Vantrel");
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_properties WHERE objgr=1000 AND objid=0"), 1);
    EXPECT_EQ(s->QueryString("SELECT ulogin FROM task_users WHERE grid=0 AND uid=0"), "admin");
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_settings_default"), 5);
    EXPECT_EQ(s->QueryInt("SELECT COUNT(DISTINCT objgr) FROM task_folders WHERE tfpath='00001.'"), 5);
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_types WHERE objgr=0 AND typegroup=5"), 102);

    // Every fixed id of the seed list is there, in its table and group.
    QFile ids(sourceFile("src/db/schema/ids.md"));
    ASSERT_TRUE(ids.open(QIODevice::ReadOnly));
    static const QRegularExpression row(R"(^\| (\d{20}) \| (task_\w+) \| (\d) \|)");
    int checked = 0;
    for (const QString &line : QString::fromUtf8(ids.readAll()).split('\n')) {
        const auto m = row.match(line);
        if (!m.hasMatch())
            continue;
        const QString col = m.captured(2) == "task_types" ? "typeid" : "tfid";
        EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM " + m.captured(2) + " WHERE objgr=" + m.captured(3) + " AND " +
                              col + "='" + m.captured(1) + "'"),
                  1)
            << line.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 200);
    EXPECT_FALSE(TestEnv::trace().join("\n").contains("DB Query error")) << TestEnv::trace().join("\n").toStdString();

    // A second start finds it and leaves it alone.
    s->ExecSQL("UPDATE task_users SET uname='kept' WHERE uid=0");
    EXPECT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Existing);
    EXPECT_EQ(s->QueryString("SELECT uname FROM task_users WHERE uid=0"), "kept");
}

// The rows go in under a write lock of the package's tables: afterwards the session that filled the database
// reaches tables outside them again, and every row is there.
TEST_F(PackageDatabase, FillingLetsGoOfItsTableLocks)
{
    {
        TMySQLDB server(QString(), "root", QString(), QString());
        ASSERT_TRUE(server.ConnectServer());
        server.ExecSQL("CREATE DATABASE " + SqlText::identifier(name));
    }
    auto s = open();
    ASSERT_TRUE(s);
    ASSERT_TRUE(NewDatabase::fillDatabase(*s, package()));
    EXPECT_TRUE(s->Exec("CREATE TABLE outside_the_package (a int) ENGINE=Aria"));
    EXPECT_TRUE(s->Exec("INSERT INTO outside_the_package VALUES (1)"));
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM mysql.plugin"), 0);
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_types WHERE objgr=0 AND typegroup=5"), 102);
    EXPECT_FALSE(TestEnv::trace().join("\n").contains("DB Query error")) << TestEnv::trace().join("\n").toStdString();
}

TEST_F(PackageDatabase, EmptyDatabaseIsFilledAndMissingPackageLeavesItEmptyWithATrace)
{
    NewDatabase::Package none = package();
    QTemporaryDir empty;
    none.folder = empty.path() + "/";
    EXPECT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), none), NewDatabase::Outcome::Incomplete);
    EXPECT_TRUE(TestEnv::trace().join("\n").contains(none.folder + "db.tsf"));
    auto s = open();
    ASSERT_TRUE(s); // the program can still connect
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"), 0);

    // The next start with the package present fills the database that has no tables.
    EXPECT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Created);
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"), 14);
}

// An archive without a table member, or with a row the table refuses (a repeated key among rows that go in
// together), makes no database that a later start would take for complete.
TEST_F(PackageDatabase, ArchiveWithoutATableMemberOrWithARefusedRowIsIncomplete)
{
    QByteArray users;
    {
        ZipArchive src;
        ASSERT_TRUE(src.open(VANTREL_BIN_DIR "/db.dbz", ZipArchive::ReadOnly));
        ASSERT_TRUE(src.read("task_users.sql", users));
    }
    const QList<QByteArray> lines = users.split('\n');
    ASSERT_GE(lines.size(), 2);
    // The administrator's row, then a first row of its own, then the administrator's again.
    const QByteArray admin = lines[1].trimmed();
    const QByteArray other = QByteArray(admin).replace("VALUES (0,0,", "VALUES (0,7,");
    ASSERT_NE(other, admin);
    const QByteArray repeated = "3\r\n" + admin + "\r\n" + other + "\r\n" + admin + "\r\n";
    struct Case {
        QByteArray usersMember; // empty: left out
        const char *trace;
    } cases[] = {{{}, "lacks task_users.sql"}, {repeated, "Duplicate entry"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trace);
        TestEnv::trace().clear();
        QTemporaryDir dir;
        ASSERT_TRUE(QFile::copy(VANTREL_BIN_DIR "/db.tsf", dir.filePath("db.tsf")));
        {
            ZipArchive src, dst;
            ASSERT_TRUE(src.open(VANTREL_BIN_DIR "/db.dbz", ZipArchive::ReadOnly));
            ASSERT_TRUE(dst.open(dir.filePath("db.dbz"), ZipArchive::Create));
            for (const QString &m : src.members()) {
                QByteArray data;
                ASSERT_TRUE(src.read(m, data));
                if (m == "task_users.sql")
                    data = c.usersMember;
                if (!data.isEmpty()) {
                    ASSERT_TRUE(dst.add(m, data));
                }
            }
            ASSERT_TRUE(dst.close());
        }
        NewDatabase::Package p = package();
        p.folder = dir.path() + "/";
        EXPECT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), p), NewDatabase::Outcome::Incomplete);
        EXPECT_TRUE(TestEnv::trace().join("\n").contains(c.trace)) << TestEnv::trace().join("\n").toStdString();
        auto s = open();
        ASSERT_TRUE(s);
        // Not left as if complete: the tables the package made are gone, so the next start makes it again.
        EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"), 0);
        EXPECT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Created);
        EXPECT_EQ(s->QueryString("SELECT ulogin FROM task_users WHERE grid=0 AND uid=0"), "admin");
        s->ExecSQL("DROP DATABASE " + SqlText::identifier(name));
    }
}

// A database left half-made by an earlier program (tables, no version row or administrator) is made again
// while it holds no object; with objects it is left alone and named as damaged.
TEST_F(PackageDatabase, HalfMadeDatabaseIsMadeAgainUnlessItHoldsObjects)
{
    ASSERT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Created);
    auto s = open();
    ASSERT_TRUE(s);
    s->ExecSQL("DELETE FROM task_users");
    s->ExecSQL("DELETE FROM task_properties");
    NewDatabase::Missing m;
    EXPECT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package(), &m), NewDatabase::Outcome::Remade);
    EXPECT_TRUE(m.versionRow);
    EXPECT_TRUE(m.administrator);
    EXPECT_FALSE(NewDatabase::missingRows(*s).any());
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_types WHERE objgr=0 AND typegroup=5"), 102); // not twice

    s->ExecSQL("INSERT INTO task_tasks (objgr,tfid,tskid,tskpath,tsklevel,tskname,tskdeleted) VALUES "
               "(0,'20020714175428900002','20990101000000000001','00001.',1,'kept',0)");
    s->ExecSQL("UPDATE task_users SET udeleted=1 WHERE uid=0");
    EXPECT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package(), &m), NewDatabase::Outcome::Damaged);
    EXPECT_FALSE(m.versionRow);
    EXPECT_TRUE(m.administrator);
    EXPECT_EQ(s->QueryString("SELECT tskname FROM task_tasks"), "kept");
}

// A database whose tables the server cannot read is not taken for a half-made one: nothing is dropped.
TEST_F(PackageDatabase, UnreadableTablesAreNotTakenForAnEmptyDatabase)
{
    ASSERT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Created);
    {
        auto s = open();
        ASSERT_TRUE(s);
        s->ExecSQL("INSERT INTO task_tasks (objgr,tfid,tskid,tskpath,tsklevel,tskname,tskdeleted) VALUES "
                   "(0,'20020714175428900002','20990101000000000001','00001.',1,'kept',0)");
        s->ExecSQL("INSERT INTO task_folders (objgr,tfid,tfpath,tfname,tfdeleted,tflevel) VALUES "
                   "(0,'20990101000000000002','00001.00009.','mine',0,2)");
        s->ExecSQL("FLUSH TABLES");
    }
    const QString folder = TestEnv::programDir() + "data/" + name + "/";
    for (const char *t : {"task_properties", "task_users", "task_tasks"}) {
        QFile f(folder + t + ".frm");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << t;
        f.write("not a table definition");
    }
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_tasks"), -1); // the server cannot read it
    EXPECT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Damaged);
    EXPECT_EQ(s->QueryString("SELECT tfname FROM task_folders WHERE tfid='20990101000000000002'"), "mine");
}

// Made ahead on the database thread, the database's outcome and trace wait for the start-up sequence, which
// takes them once and only for the same database; a failed statement there is traced for it, not at once.
TEST_F(PackageDatabase, DatabaseMadeAheadIsTakenOnceForTheSameValues)
{
    QStringList got;
    const auto keep = [&got](const QString &t) { got << t; };
    DbThread::call([&] { NewDatabase::ensureAhead(name, "root", QString(), VANTREL_BIN_DIR "/"); });
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();
    EXPECT_EQ(NewDatabase::takeAhead(name, "root", QString(), keep), NewDatabase::Outcome::Created);
    EXPECT_EQ(got, QStringList({"New database " + name + " made from the package"}));
    EXPECT_EQ(NewDatabase::takeAhead(name, "root", QString(), keep), std::nullopt);
    auto s = open();
    ASSERT_TRUE(s);
    EXPECT_FALSE(NewDatabase::missingRows(*s).any());

    // For other values the sequence makes its own; the entries are written all the same.
    QTemporaryDir empty;
    got.clear();
    DbThread::call([&] { NewDatabase::ensureAhead(name + "_x", "root", QString(), empty.path() + "/"); });
    EXPECT_EQ(NewDatabase::takeAhead(name, "root", QString(), keep), std::nullopt);
    EXPECT_TRUE(got.join("\n").contains(empty.path() + "/db.tsf")) << got.join("\n").toStdString();
    s->ExecSQL("DROP DATABASE IF EXISTS " + SqlText::identifier(name + "_x"));

    got.clear();
    DbThread::call([&] {
        const DbHooks::TraceHere here(keep);
        EXPECT_FALSE(s->Exec("SELEC 1"));
    });
    EXPECT_EQ(got.size(), 1);
    EXPECT_TRUE(TestEnv::trace().isEmpty());
    EXPECT_FALSE(s->Exec("SELEC 2"));
    EXPECT_EQ(got.size(), 1);
    EXPECT_EQ(TestEnv::trace().size(), 1);
}

namespace {
// Every table of the session's database as the server defines it, and every row of it (sorted), with the
// database UID (made from the clock) left out.
QStringList contents(DbSession &db)
{
    QStringList out;
    for (const QString &t : NewDatabase::tableNames()) {
        out << rows(db, "SHOW CREATE TABLE " + t);
        QStringList r = rows(db, "SELECT * FROM " + t);
        if (t == "task_properties")
            for (QString &line : r)
                if (line.startsWith("1000|0|"))
                    line = line.section('|', 0, 2) + "|<uid>|" + line.section('|', 4);
        r.sort();
        out << r;
    }
    return out;
}
} // namespace

// The first start's normalisation of a database just made from the package, which leaves the start-up
// repairs out, leaves it exactly as a run of those repairs would, with its identity and the administrator's
// token as the package gives it.
TEST_F(PackageDatabase, NewDatabaseAfterItsFirstNormalisationNeedsNoRepair)
{
    ASSERT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Created);
    auto s = open();
    ASSERT_TRUE(s);
    const QString token = s->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2");
    QString ini = "1.2.7.32";
    int iconsMain = 1, iconsQBuilder = 1;
    SchemaUpgrade::Context ctx;
    ctx.digest = [](const QString &login, const QString &stored) { return "digest(" + login + "|" + stored + ")"; };
    ctx.madeFromPackage = NewDatabase::takeMadeFromPackage(name);
    EXPECT_TRUE(ctx.madeFromPackage);
    EXPECT_FALSE(NewDatabase::takeMadeFromPackage(name)); // once
    const SchemaUpgrade::Identity id = SchemaUpgrade::normalize(*s, {&ini, &iconsMain, &iconsQBuilder}, ctx);
    EXPECT_EQ(id.DBVersion, SchemaUpgrade::currentVersion());
    EXPECT_EQ(id.DBUID.size(), 14);
    EXPECT_EQ(id.DBAdminToken, token);
    EXPECT_EQ(s->QueryString("SELECT s2 FROM task_properties WHERE objgr=1000 AND objid=0"), id.DBUID);
    const QStringList made = contents(*s);
    ASSERT_GT(made.size(), 250);
    SchemaUpgrade::runFixups(*s);
    EXPECT_EQ(contents(*s), made);
    // Found again, it is not taken for a new one.
    ASSERT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package()), NewDatabase::Outcome::Existing);
    EXPECT_FALSE(NewDatabase::takeMadeFromPackage(name));
    EXPECT_FALSE(TestEnv::trace().join("\n").contains("DB Query error")) << TestEnv::trace().join("\n").toStdString();
}
