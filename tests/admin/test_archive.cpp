// Database archives, the replacement of a database's tables by an archive or another database, and new
// databases from the package, on the real embedded server (and the network server where one runs).
#include "DbArchive.h"
#include "DbSession.h"
#include "DbThread.h"
#include "DbTransfer.h"
#include "SchemaFixture.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "Win1251.h"
#include "ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mysql.h>
#include <sys/stat.h>

using Connection = PrivateConnection;
using DbTransfer::Error;
using Params = PrivateConnection::Params;

namespace {

// A text no escaping slip survives: quotes, backslashes, CR LF, lone CR, lone LF, NUL, Ctrl-Z, Cyrillic and
// characters outside the basic plane, and a line that looks like the start of a row statement.
QByteArray trickyText()
{
    // The text is built in pieces because a QByteArray made from a C string ends at the first NUL,
    // so the NUL has to be appended as a single character and the rest after it.
    QByteArray t("it's a \"test\" \\ back\\slash\r\nCR LF, lone LF\nlone CR\rNUL:");
    t.append('\0');
    t.append("end \x1a ");
    // The bytes from F0 on spell two characters that take four bytes each in UTF-8, so a column or
    // connection limited to three-byte characters would fail on them or change them.
    t.append(QString::fromUtf8("Задача \xF0\x9D\x84\x9E \xF0\x9F\x98\x80").toUtf8());
    t.append("\ninsert into task_notes (objgr) VALUES (1)");
    return t;
}

// Parameters for the embedded server: no host and port 0, where network() gives both. An empty db
// opens a connection without a current database, as the tests that create and drop databases need.
Params embedded(const QString &db) { return Params{QString(), QStringLiteral("root"), QString(), db, 0}; }

Params network(const QString &db)
{
    return Params{QStringLiteral("127.0.0.1"), TestEnv::networkUser(), TestEnv::networkPassword(), db,
                  TestEnv::networkPort()};
}

// Every row of every table of the connection, each cell as raw bytes (NULL apart), rows sorted.
QMap<QString, QList<QByteArray>> snapshot(Connection &c)
{
    // The result maps a table name to its sorted rows, so two databases compare with a plain ==
    // and a difference in one cell is enough to make them unequal.
    QMap<QString, QList<QByteArray>> out;
    // The list does not depend on the connection, so a table the server has beyond it is not
    // compared. That is why the tests look for staging tables separately with leftovers().
    QStringList tables = DbArchive::tables();
    for (const QString &t : tables) {
        QList<QByteArray> rows;
        const QByteArray sql = ("select * from " + t).toUtf8();
        MYSQL *h = c.handle();
        // The lambda fills rows through a reference to a local, so this relies on call() returning
        // only after the lambda has run. The sort below already needs the complete list.
        DbThread::call([&] {
            // A failed query becomes a single "<error>" row instead of ending the test here, so a
            // table that is missing on one side only shows up as a difference between the
            // snapshots.
            if (mysql_real_query(h, sql.constData(), sql.size()) != 0) {
                rows << QByteArray("<error>");
                return;
            }
            MYSQL_RES *res = mysql_store_result(h);
            const unsigned n = mysql_num_fields(res);
            while (MYSQL_ROW r = mysql_fetch_row(res)) {
                // The cell lengths must be fetched again for each row. Without them a cell would
                // end at its first NUL, and trickyText() has one in the middle.
                const unsigned long *len = mysql_fetch_lengths(res);
                QByteArray row;
                for (unsigned i = 0; i < n; ++i) {
                    // Hex keeps the cells unambiguous: a value can contain neither the '|'
                    // separator nor the text "<null>". An empty text gives "|" and NULL gives
                    // "<null>|", so the two stay different.
                    row.append(r[i] ? QByteArray(r[i], len[i]).toHex() : QByteArray("<null>"));
                    row.append('|');
                }
                rows << row;
            }
            mysql_free_result(res);
        });
        // A select without an order by may return rows in any order, and a table filled by an
        // import need not return them as its source does. Sorting leaves only the content to
        // compare.
        std::sort(rows.begin(), rows.end());
        out[t] = rows;
    }
    return out;
}

QStringList leftovers(Connection &c)
{
    QStringList names;
    // The underscores are escaped because LIKE takes a bare one for any character. The pattern
    // finds names such as task_alarms_packnew and task_types_packold, but none of the plain
    // tables.
    c.queryColumn(QStringLiteral("SHOW TABLES LIKE 'task\\_%\\_pack%'"), names);
    return names;
}

// The rows that exercise every column kind, written into the database of the connection.
void addTrickyRows(Connection &c)
{
    // The same escaped text goes into a note and into an alarm, so two tables carry it through
    // each export, import and copy. An ASSERT that fails in this helper leaves only the helper,
    // and the calling test goes on.
    QByteArray text = trickyText();
    QByteArray esc;
    DbArchive::appendEscaped(esc, text.constData(), text.size());
    ASSERT_TRUE(c.execBytes("insert into task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed,tsknotetext) values "
                            "(0,'20200101000000000001','" + esc + "','20200101000000','')"))
        << c.lastError().toStdString();
    ASSERT_TRUE(c.execBytes("insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,taaction,"
                            "tastatus,tamsg) values (0,'20200101000000000001',0,0,1,0,'2021-02-03','04:05:06',0,0,'" +
                            esc + "')"))
        << c.lastError().toStdString();
    // The counterpart of the row before: NULL as date and time next to an empty text. A transfer
    // that mixed up NULL and '' would change this row. A later test finds it again by its taid of
    // 2.
    ASSERT_TRUE(c.exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tadate,tatime,tamsg) values "
                       "(0,'20200101000000000002',0,0,2,NULL,NULL,'')"));
}

// Gives each test two databases of its own, both made from the package. The one behind a also
// holds the tricky rows, so a and b differ until an import or a copy makes them equal.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture returns the session and writes the database's name through the pointer, so
        // both calls must come before the connections are opened with those names.
        src = SchemaFixture::packageDatabase(&srcName);
        dst = SchemaFixture::packageDatabase(&dstName);
        ASSERT_TRUE(src && dst);
        ASSERT_TRUE(a.open(embedded(srcName)));
        ASSERT_TRUE(b.open(embedded(dstName)));
        addTrickyRows(a);
        // Only the path is set here. No file exists until a test exports or writes one, and the
        // temporary folder takes everything in it away at the end.
        file = dir.filePath("db.dbz");
    }
    // Members are destroyed in reverse order, so the sessions declared here outlive the
    // connections a and b declared below them. Moving them down would end a session while a
    // connection to its database is still open.
    std::unique_ptr<DbSession> src, dst;
    QString srcName, dstName;
    Connection a, b;
    QTemporaryDir dir;
    QString file;

    // The archive with one member replaced (or removed when content is null).
    void rewrite(const QString &member, const QByteArray *content)
    {
        // Reads every member into memory, changes the one named and writes a new archive under the
        // same path. A name the archive does not have is added. A failed ASSERT in here returns to
        // the calling test, which continues.
        ZipArchive in;
        ASSERT_TRUE(in.open(file, ZipArchive::ReadOnly));
        QMap<QString, QByteArray> members;
        for (const QString &m : in.members()) {
            QByteArray d;
            ASSERT_TRUE(in.read(m, d));
            members[m] = d;
        }
        // The reader lets go of the file before it is deleted and written anew. By now everything
        // needed from it is in the map.
        in.discard();
        if (content)
            members[member] = *content;
        else
            members.remove(member);
        QFile::remove(file);
        ZipArchive out;
        ASSERT_TRUE(out.open(file, ZipArchive::Create));
        // The map is sorted by name, so the new archive holds its members in name order, whatever
        // order the export wrote them in. The imports that follow have to find members by name.
        for (auto it = members.begin(); it != members.end(); ++it)
            ASSERT_TRUE(out.add(it.key(), it.value()));
        ASSERT_TRUE(out.close());
    }
};

} // namespace

// Checks how one cell becomes SQL text from three inputs: its bytes, whether it is NULL, and
// whether its column type takes quotes.
TEST(ArchiveFormat, ValueTextsByColumnKind)
{
    // An empty value depends on the column kind: quoted it is '', unquoted it becomes NULL,
    // because an empty number has no SQL form. The cases with an explicit size, 7 and 4 bytes,
    // count CR, LF and NUL as single bytes, and a NUL would otherwise end the value early.
    struct Case {
        QByteArray value;
        bool null, quoted;
        QByteArray text;
    } cases[] = {
        {"", true, true, "NULL"},        {"", false, true, "''"},       {"", false, false, "NULL"},
        {"", true, false, "NULL"},       {"12.5", false, false, "12.5"}, {"a'b\\c", false, true, "'a\\'b\\\\c'"},
        {QByteArray("x\r\ny\nz\r", 7), false, true, "'x\\r\\ny\\nz\\r'"},
        {QByteArray("n\0l\x1a", 4), false, true, "'n\\0l\\Z'"},
    };
    for (const Case &c : cases) {
        QByteArray out;
        DbArchive::appendValue(out, c.value.constData(), c.value.size(), c.null, c.quoted);
        EXPECT_EQ(out, c.text) << c.value.toStdString();
    }
    // These answers are what the quoted argument above stands for: texts and dates are written in
    // quotes, whole and floating numbers bare.
    EXPECT_TRUE(RowRead::isQuotedType(MYSQL_TYPE_VAR_STRING));
    EXPECT_TRUE(RowRead::isQuotedType(MYSQL_TYPE_DATE));
    EXPECT_FALSE(RowRead::isQuotedType(MYSQL_TYPE_LONG));
    EXPECT_FALSE(RowRead::isQuotedType(MYSQL_TYPE_DOUBLE));
}

// parseRow() both checks a statement and rewrites its values into one normal form. The cases cover
// what passes, with the tuple it becomes, and the reason given for each kind of refusal.
TEST(ArchiveFormat, OnlyRowStatementsOfTheMembersTableAreAccepted)
{
    // The names are in lower case, yet TAMSG is accepted below, so column names are matched
    // without regard to case. upwd is left out on purpose to serve as an unknown column.
    const QSet<QString> known{"objgr", "tskid", "tamsg", "taid"};
    using E = DbArchive::RowError;
    // The tuple is not a copy of the input: blanks between values go, so "(-1.5e3, NULL)" becomes
    // "(-1.5e3,NULL)", and 'it''s' becomes 'it\'s'. A column named twice counts as unknown, text
    // after the closing bracket as not an insert, and a statement that ends inside its values as a
    // bad value.
    struct Case {
        QByteArray statement;
        E error;
        QByteArray tuple;
    } cases[] = {
        {"insert into task_alarms (objgr,tskid,tamsg) VALUES (1,'a','x\\'y')", E::None, "(1,'a','x\\'y')"},
        {"insert into task_alarms (objgr, tamsg) values (-1.5e3, NULL)", E::None, "(-1.5e3,NULL)"},
        {"insert into task_alarms (objgr,tamsg) VALUES (1,'it''s\r\nraw')", E::None, "(1,'it\\'s\\r\\nraw')"},
        {"insert into task_alarms (TAMSG) VALUES ('\\Z\\0\\\"')", E::None, "('\\Z\\0\\\"')"},
        // Texts not as the writer escapes them are escaped again: a \t escape, a raw double quote.
        {"insert into task_alarms (tamsg) VALUES ('a\\tb\\\\')", E::None, "('a\tb\\\\')"},
        {"insert into task_alarms (tamsg,tskid) VALUES ('p\"q','\\\\')", E::None, "('p\\\"q','\\\\')"},
        {"delete from task_alarms", E::NotInsert, ""},
        {"insert into task_users (objgr) VALUES (1)", E::WrongTable, ""},
        {"insert into task_alarms (upwd) VALUES ('x')", E::UnknownColumn, ""},
        {"insert into task_alarms (objgr,objgr) VALUES (1,2)", E::UnknownColumn, ""},
        {"insert into task_alarms (objgr,taid) VALUES (1)", E::ColumnCount, ""},
        {"insert into task_alarms (objgr) VALUES (now())", E::BadValue, ""},
        {"insert into task_alarms (objgr) VALUES ((select 1))", E::BadValue, ""},
        {"insert into task_alarms (objgr) VALUES (1); drop table task_users", E::NotInsert, ""},
        {"insert into task_alarms (objgr) VALUES (1) on duplicate key update objgr=2", E::NotInsert, ""},
        {"insert into task_alarms (tamsg) VALUES ('unterminated", E::BadValue, ""},
        {"insert into task_alarms (objgr,tskid) VALUES (1,'a'", E::BadValue, ""},
        {"insert into task_alarms (objgr) VALUES (0x41)", E::BadValue, ""},
    };
    for (const Case &c : cases) {
        QStringList cols;
        QByteArray tuple;
        EXPECT_EQ(DbArchive::parseRow(c.statement, "task_alarms", known, cols, tuple), c.error) << c.statement.toStdString();
        // The tuple is compared only for an accepted statement. What it holds after a refusal is
        // left open here, so callers should not use it then.
        if (c.error == E::None) {
            EXPECT_EQ(tuple, c.tuple) << c.statement.toStdString();
        }
    }
}

// The values a row statement stands for, as the import binds them: texts unescaped in either form, numbers as
// written, NULL apart; a statement refused leaves the rows read before as they were.
TEST(ArchiveFormat, RowValuesAreTheBytesTheStatementStandsFor)
{
    const QSet<QString> known{"objgr", "tskid", "tamsg", "taid"};
    // One parser serves all the statements of this test, as it would for the rows of one member.
    // It is bound to a single table and its known columns.
    DbArchive::RowParser parser("task_alarms", known);
    DbArchive::RowValues values;
    struct Case {
        QByteArray statement;
        QList<QByteArray> cells; // "<null>" for NULL
    } cases[] = {
        {"insert into task_alarms (objgr,tskid,tamsg) VALUES (1,'a','x\\'y\\\\z')", {"1", "a", "x'y\\z"}},
        {"insert into task_alarms (objgr,tamsg) values (-1.5e3, NULL)", {"-1.5e3", "<null>"}},
        {"insert into task_alarms (objgr,tamsg) VALUES (2,'it''s\r\nraw')", {"2", "it's\r\nraw"}},
        {"insert into task_alarms (tamsg,tskid) VALUES ('\\Z\\0\\r\\n\\\"','')", {QByteArray("\x1a\0\r\n\"", 5), ""}},
        {"insert into task_alarms (tamsg) VALUES ('a\\tb\\%')", {"a\tb\\%"}},
    };
    for (const Case &c : cases) {
        // Parsed rows are added to what values already holds, so it has to be emptied for each
        // case. Otherwise rows would be 2 after the second one.
        values.clear();
        ASSERT_EQ(parser.parse(c.statement, values), DbArchive::RowError::None) << c.statement.toStdString();
        ASSERT_EQ(values.rows, 1);
        ASSERT_EQ(values.cells.size(), size_t(c.cells.size())) << c.statement.toStdString();
        for (qsizetype i = 0; i < c.cells.size(); ++i) {
            // A cell holds no text itself, only an offset and a length into the shared bytes. A
            // cell can therefore be read only together with the RowValues it came from, and not
            // after a clear().
            const DbArchive::RowValues::Cell &cell = values.cells[size_t(i)];
            // NULL is decided by the flag and not by the length: an empty text also has length 0
            // but must come back as "". In the last case \t turns into a tab while \% keeps its
            // backslash, as in MySQL's own string rules.
            const QByteArray got = cell.null ? QByteArray("<null>") : values.bytes.mid(cell.offset, cell.length);
            EXPECT_EQ(got, c.cells[i]) << c.statement.toStdString() << " cell " << i;
        }
    }
    // Whole numbers of up to 18 digits also as their values; any other number only as its text.
    struct Number {
        // Eighteen digits fit a qint64 whatever they are, while nineteen nines exceed its maximum
        // of 9223372036854775807. So the limit can be a count of digits, with no overflow check.
        // "1.0" and "2e3" are not whole although their values are.
        const char *text;
        bool whole;
        qint64 value;
    } numbers[] = {{"12", true, 12}, {"-7", true, -7}, {"+0", true, 0}, {"007", true, 7},
                   {"999999999999999999", true, 999999999999999999}, {"9999999999999999999", false, 0},
                   {"1.0", false, 0}, {"2e3", false, 0}};
    for (const Number &n : numbers) {
        values.clear();
        ASSERT_EQ(parser.parse(QByteArray("insert into task_alarms (objgr) VALUES (") + n.text + ")", values),
                  DbArchive::RowError::None) << n.text;
        EXPECT_EQ(values.cells[0].whole, n.whole) << n.text;
        // The text is kept as written even when the value is known too: "007" has the value 7 but
        // its bytes stay "007". A column that stores text must receive those three characters.
        EXPECT_EQ(values.bytes, QByteArray(n.text));
        if (n.whole) {
            EXPECT_EQ(values.cells[0].value, n.value) << n.text;
        }
    }
    values.clear();
    ASSERT_EQ(parser.parse("insert into task_alarms (objgr,tamsg) VALUES (3,'kept')", values), DbArchive::RowError::None);
    // From here on values is not cleared: the two refused statements must leave this row alone.
    // Both fail only after some of their values have been read, the first at its third value and
    // the second at now(), so the parser has to take back what it had added.
    const QByteArray kept = values.bytes;
    EXPECT_EQ(parser.parse("insert into task_alarms (objgr,tamsg) VALUES (4,'lost',5)", values),
              DbArchive::RowError::ColumnCount);
    EXPECT_EQ(parser.parse("insert into task_alarms (objgr,tamsg) VALUES (4,now())", values), DbArchive::RowError::BadValue);
    EXPECT_EQ(values.rows, 1);
    EXPECT_EQ(values.cells.size(), 2u);
    EXPECT_EQ(values.bytes, kept);
}

// Covers the parts of the archive format outside the row statements: cutting a member into
// statements, reading the header member, finding a version in a text, and telling the two
// encodings apart.
TEST(ArchiveFormat, MemberLinesAndHeaders)
{
    qint64 n = 0;
    std::vector<DbArchive::Statement> st;
    // A lone LF inside a value continues the statement; an LF followed by CR gives an empty line between.
    ASSERT_TRUE(DbArchive::splitMember("2\r\ninsert into t (a) VALUES ('x\ny')\r\ninsert into t (a) VALUES ('p\n\rq')\r\n",
                                       n, st));
    EXPECT_EQ(n, 2);
    ASSERT_EQ(st.size(), 2u);
    // The physical lines of a statement are joined with CR LF, whatever separated them before. A
    // raw lone LF in a value thus comes back as CR LF, and the LF CR of the second value as two
    // line ends. Escaped line ends are not affected, since they never split a line.
    EXPECT_EQ(st[0].text, "insert into t (a) VALUES ('x\r\ny')");
    EXPECT_EQ(st[0].line, 2);
    EXPECT_EQ(st[1].text, "insert into t (a) VALUES ('p\r\n\r\nq')");
    EXPECT_EQ(st[1].line, 4);
    // n and st are the ones from the call before, so this also shows that splitMember() empties
    // the list instead of adding to it.
    ASSERT_TRUE(DbArchive::splitMember("0\r\n", n, st));
    EXPECT_TRUE(st.empty());
    // A member whose first line is not a number is refused as a whole, even if a good statement
    // follows.
    EXPECT_FALSE(DbArchive::splitMember("x\r\ninsert into t (a) VALUES (1)\r\n", n, st));

    DbArchive::Header h;
    // A first line that starts with a dot is the format tag, and count, token, uid and version
    // follow in that order. Lines after the fifth are ignored.
    ASSERT_TRUE(DbArchive::parseHeader(".1.0\r\n42\r\nTOKEN\r\nUID1\r\n1.2.0923\r\nextra\r\n", h));
    EXPECT_EQ(h.formatTag, ".1.0");
    EXPECT_EQ(h.recordCount, 42);
    EXPECT_EQ(h.adminToken, "TOKEN");
    EXPECT_EQ(h.dbUid, "UID1");
    EXPECT_EQ(h.dbVersion, "1.2.0923");
    // Without a tag the first line is already the count, and only the token after it is used; "x"
    // and "y" are not taken as uid and version. h still holds UID1 and 1.2.0923 from the call
    // before, so the empty results show that parseHeader() resets them.
    ASSERT_TRUE(DbArchive::parseHeader("17\r\nTOK\r\nx\r\ny\r\n", h));
    EXPECT_EQ(h.formatTag, ".0.0");
    EXPECT_EQ(h.recordCount, 17);
    EXPECT_EQ(h.adminToken, "TOK");
    EXPECT_TRUE(h.dbUid.isEmpty() && h.dbVersion.isEmpty());
    // A count alone is too short for a header, and in the next line a tagged header fails because
    // "many" is not a number.
    EXPECT_FALSE(DbArchive::parseHeader("17\r\n", h));
    EXPECT_FALSE(DbArchive::parseHeader(".1.0\r\nmany\r\nT\r\nU\r\nV\r\n", h));

    // The version is recognised only with a comma after it: the same text without one gives an
    // empty result. The comma alone does not suffice either, as "a,b" shows.
    EXPECT_EQ(DbArchive::versionFromText("Версия 1.2.0923, build"), "1.2.0923");
    EXPECT_EQ(DbArchive::versionFromText("Версия 1.2.0923"), "");
    EXPECT_EQ(DbArchive::versionFromText("a,b"), "");
    // An older archive in Windows-1251 is read as such; UTF-8 stays.
    EXPECT_EQ(DbArchive::memberUtf8(Win1251::encode("Папка")), QString("Папка").toUtf8());
    EXPECT_EQ(DbArchive::memberUtf8(QString("Папка").toUtf8()), QString("Папка").toUtf8());
}

// The header is read in the encoding it is written in, also when its Windows-1251 bytes happen to be valid
// UTF-8 ("Рё" is D0 B8, which UTF-8 reads as "и").
TEST(ArchiveFormat, HeaderTextsComeBackAsWritten)
{
    struct Case {
        const char *token, *uid, *version;
    };
    // The uid of the second case is made of the characters that the UTF-8 bytes of "Папка" show in
    // Windows-1251. A reader that tried UTF-8 first would return "Папка" instead. The third case
    // is the opposite one, and the last shows that empty lines still count as fields.
    const Case cases[] = {
        {"ABCDEF0123", "UID1", "1.2.0923"},
        {"Рё", "РџР°РїРєР°", "1.2.0923"},   // valid UTF-8 as Windows-1251 bytes
        {"Папка", "Задачи", "1.2.0923"},     // not valid UTF-8 as Windows-1251 bytes
        {"Рё|Р°", "РёРёРё", "Рё"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        DbArchive::Header h;
        h.formatTag = DbArchive::formatTag();
        h.recordCount = 12;
        h.adminToken = QString::fromUtf8(c.token);
        h.dbUid = QString::fromUtf8(c.uid);
        h.dbVersion = QString::fromUtf8(c.version);
        const QByteArray text = DbArchive::headerText(h);
        // A fresh header for each case, so a field that parseHeader() failed to set shows up as
        // empty and not as the value of an earlier case.
        DbArchive::Header back;
        ASSERT_TRUE(DbArchive::parseHeader(text, back)) << c.uid;
        EXPECT_EQ(back.adminToken, h.adminToken) << c.token;
        EXPECT_EQ(back.dbUid, h.dbUid) << c.uid;
        EXPECT_EQ(back.dbVersion, h.dbVersion) << c.version;
        EXPECT_EQ(back.recordCount, 12);
    }
}

// The main path from end to end: export from a, a look into the file and its header, import into
// b, and a comparison of both databases by their raw bytes.
TEST_F(ArchiveTest, RoundTripGivesEveryTableBackByteForByte)
{
    const auto before = snapshot(a);
    const DbTransfer::Result out = DbTransfer::exportArchive(a, file);
    ASSERT_TRUE(out.ok()) << out.describe().toStdString();
    // The archive holds whole tables, the users among them, so nobody but the owner may read the
    // file. The masked permission bits must be zero for group and others alike.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    ZipArchive zip;
    ASSERT_TRUE(zip.open(file, ZipArchive::ReadOnly));
    QByteArray notes;
    ASSERT_TRUE(zip.read("task_notes.sql", notes));
    // Every statement on one physical line: the count and one line per row.
    const qint64 noteRows = a.queryInt("select count(*) from task_notes");
    // The tricky note contains CR LF itself, but escaped, so it adds no physical line. With n rows
    // there are n + 1 line ends, one for the count and one for each row.
    EXPECT_EQ(notes.count("\r\n"), noteRows + 1);
    EXPECT_TRUE(notes.startsWith(QByteArray::number(noteRows) + "\r\n"));
    zip.discard();

    DbArchive::Header h;
    ASSERT_TRUE(DbTransfer::readHeader(file, h));
    EXPECT_EQ(h.formatTag, ".1.0");
    // The header's count covers the records of all tables together. It has to agree with the
    // number the export reports, and the import below has to arrive at the same one.
    EXPECT_EQ(h.recordCount, out.records);
    EXPECT_EQ(h.dbUid, a.queryString("select s2 from task_properties where objgr=1000 and objid=0"));

    // A guard for the comparison after the import: if both databases were equal already, an import
    // that did nothing would pass.
    ASSERT_NE(snapshot(b), before);
    const DbTransfer::Result in = DbTransfer::importArchive(b, file, {});
    ASSERT_TRUE(in.ok()) << in.describe().toStdString();
    EXPECT_EQ(in.records, out.records);
    EXPECT_EQ(snapshot(b), before);
    EXPECT_TRUE(leftovers(b).isEmpty()) << leftovers(b).join(' ').toStdString();
    // The value is read through the connection as a text, in addition to the raw snapshot. It is
    // valid Unicode throughout, so going through QString and back to UTF-8 loses nothing.
    EXPECT_EQ(QByteArray(b.queryString("select tsknotes from task_notes where tskid='20200101000000000001'").toUtf8()),
              trickyText());
}

// An export must not cost the user the archive that is already there. The failures are provoked in
// two ways: by a table the server cannot read and by a folder that does not exist.
TEST_F(ArchiveTest, ExportOverAnExistingFileKeepsItWhenTheExportFails)
{
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    // With one table gone the export meets a server error while reading. The old file has to
    // survive that, so it may be replaced only after everything has been read and written.
    ASSERT_TRUE(a.exec("drop table task_ulink"));
    const DbTransfer::Result r = DbTransfer::exportArchive(a, file);
    EXPECT_EQ(r.error, Error::Server);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old content");
    // The partial output must go as well. Otherwise each failed export would leave a file with the
    // .part ending next to the archive.
    EXPECT_FALSE(QFile::exists(file + ".part"));
    // From here the exports come from b, because a no longer has all its tables and would fail
    // with a server error before the path matters.
    EXPECT_EQ(DbTransfer::exportArchive(b, dir.filePath("no/such/folder/x.dbz")).error, Error::WriteFailed);
    // A good export replaces the old file.
    ASSERT_TRUE(DbTransfer::exportArchive(b, file).ok());
    DbArchive::Header h;
    EXPECT_TRUE(DbTransfer::readHeader(file, h));
}

// Each case spoils one member of a good archive and expects the matching error, an unchanged
// target and no staging tables. An import may therefore touch the real tables only once all
// members have been read and accepted.
TEST_F(ArchiveTest, CraftedArchivesAreRefusedWithNothingChanged)
{
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());
    // rewrite() changes the archive in place, so an untouched copy is kept and every case starts
    // again from it.
    const QString good = file + ".good";
    ASSERT_TRUE(QFile::copy(file, good));
    QByteArray alarms;
    {
        ZipArchive z;
        ASSERT_TRUE(z.open(file, ZipArchive::ReadOnly));
        ASSERT_TRUE(z.read("task_alarms.sql", alarms));
    }
    const qint64 rows = a.queryInt("select count(*) from task_alarms");
    // The same statements under a count raised by one. With the two rows from addTrickyRows() the
    // member announces 3 and holds 2, which must be reported as truncated and not imported as far
    // as it goes.
    const QByteArray more = QByteArray::number(rows + 1) + alarms.mid(alarms.indexOf("\r\n"));
    struct Case {
        const char *name;
        QString member;
        // The four cases of a text that is too long each pass the limit by exactly one: 65536
        // bytes where a text column takes 65535, and 256 characters where the name takes 255. The
        // blank-padded ones reach the same totals as 250 + 6 and 65534 + 2.
        QByteArray content;
        // When this is set the member is taken out and content is not used.
        bool remove;
        Error error;
        // The line the error must name, or 0 when the case does not check it. For the appended
        // statement it is that of the last genuine row, rows + 1, and not that of the added text.
        int line;
    } cases[] = {
        {"foreign statement", "task_alarms.sql", "1\r\ndelete from task_users\r\n", false, Error::BadStatement, 2},
        {"foreign statement appended", "task_alarms.sql", alarms + "update task_users set upwd=''\r\n", false,
         Error::BadStatement, int(rows) + 1},
        {"foreign table", "task_alarms.sql",
         "1\r\ninsert into task_users (grid,uid,ulogin) VALUES (0,9,'intruder')\r\n", false, Error::BadStatement, 2},
        {"unknown column", "task_notes.sql", "1\r\ninsert into task_notes (objgr,secret) VALUES (0,'x')\r\n", false,
         Error::BadStatement, 2},
        {"missing member", "task_tasks.sql", {}, true, Error::MissingMember, 0},
        {"truncated member", "task_alarms.sql", more, false, Error::Truncated, 0},
        {"cut statement", "task_alarms.sql", "1\r\ninsert into task_alarms (objgr,tskid) VALUES (0,'200", false,
         Error::BadStatement, 2},
        {"no header", "task_id.sql", {}, true, Error::NotArchive, 0},
        {"count not a number", "task_folders.sql", "many\r\n", false, Error::BadStatement, 1},
        {"server refuses a row", "task_alarms.sql",
         "1\r\ninsert into task_alarms (objgr,tskid,grid,uid,taid) VALUES (0,NULL,0,0,1)\r\n", false, Error::Server, 0},
        // A hand-edited member, or one from a database with wider columns: a text over its column is refused,
        // never stored cut; one byte or one character over the limit is enough.
        {"a text one byte over its column", "task_alarms.sql",
         "1\r\ninsert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) VALUES (0,'x',0,0,1,'" +
             QByteArray(65536, 'a') + "')\r\n",
         false, Error::TooLong, 0},
        {"a name one character over its column", "task_users.sql",
         "1\r\ninsert into task_users (grid,uid,uname,ulogin) VALUES (0,0,'admin','" + QByteArray(256, 'a') +
             "')\r\n",
         false, Error::TooLong, 0},
        // The server cuts trailing blanks with a note only: over by blanks alone is refused all the same.
        {"a login over its column by trailing blanks only", "task_users.sql",
         "1\r\ninsert into task_users (grid,uid,uname,ulogin) VALUES (0,0,'admin','" + QByteArray(250, 'a') +
             QByteArray(6, ' ') + "')\r\n",
         false, Error::TooLong, 0},
        {"a text over its column by trailing blanks only", "task_alarms.sql",
         "1\r\ninsert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) VALUES (0,'x',0,0,1,'" +
             QByteArray(65534, 'a') + QByteArray(2, ' ') + "')\r\n",
         false, Error::TooLong, 0},
    };
    const auto before = snapshot(b);
    for (const Case &c : cases) {
        // QFile::copy() does not overwrite, so the archive of the previous case has to go first.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(good, file));
        rewrite(c.member, c.remove ? nullptr : &c.content);
        const DbTransfer::Result r = DbTransfer::importArchive(b, file, {});
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.describe().toStdString();
        if (c.line) {
            EXPECT_EQ(r.line, c.line) << c.name;
        }
        // Checked after every case and not just once at the end, so a change is blamed on the case
        // that made it. All cases share the one snapshot, since none of them may alter b.
        EXPECT_EQ(snapshot(b), before) << c.name;
        EXPECT_TRUE(leftovers(b).isEmpty()) << c.name;
    }
    // Not a ZIP at all; no file.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("plain text");
    }
    EXPECT_EQ(DbTransfer::importArchive(b, file, {}).error, Error::NotArchive);
    EXPECT_EQ(DbTransfer::importArchive(b, dir.filePath("none.dbz"), {}).error, Error::NoFile);
    // A refused header touches nothing either.
    EXPECT_EQ(DbTransfer::importArchive(b, good, [](const DbArchive::Header &) { return false; }).error,
              Error::Refused);
    // One comparison for the last three attempts: a file that is no archive, a missing file, and a
    // header that the caller's check turned down.
    EXPECT_EQ(snapshot(b), before);
}

TEST_F(ArchiveTest, AStopBetweenStagingAndSwapLeavesTheOldTables)
{
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());
    const auto before = snapshot(b);
    // The first two stops come after different tables have been staged, so some are ready and
    // others are not. The third comes when all are staged and only the swap is left; it concerns
    // no single table, and the name passed is empty.
    for (auto [step, table] : {std::pair{DbTransfer::Step::TableStaged, QString("task_tasks")},
                               std::pair{DbTransfer::Step::TableStaged, QString("task_users")},
                               std::pair{DbTransfer::Step::BeforeSwap, QString()}}) {
        // The callback is asked at each step and ends the run by returning true. Comparing the
        // table as well makes it stop at exactly one point instead of at the first table staged.
        const auto stop = [step, table](DbTransfer::Step s, const QString &t) { return s == step && t == table; };
        EXPECT_EQ(DbTransfer::importArchive(b, file, {}, {}, stop).error, Error::Stopped);
        EXPECT_EQ(snapshot(b), before) << table.toStdString();
        EXPECT_TRUE(leftovers(b).isEmpty());
        // The same stop is given to a direct copy, which has to keep the same promise as the
        // import: old tables in place, nothing left over.
        EXPECT_EQ(DbTransfer::copyDatabase(a, b, {}, stop).error, Error::Stopped);
        EXPECT_EQ(snapshot(b), before) << table.toStdString();
    }
    // Staging tables that a killed run left behind do not stop the next run.
    ASSERT_TRUE(b.exec("create table task_alarms_packnew like task_alarms"));
    ASSERT_TRUE(b.exec("create table task_types_packold like task_types"));
    // Both names are taken when this import starts, one with the ending of a new table and one
    // with that of an old table. It has to remove them before it can use them, and the check below
    // finds neither afterwards.
    ASSERT_TRUE(DbTransfer::importArchive(b, file, {}).ok());
    EXPECT_EQ(snapshot(b), snapshot(a));
    EXPECT_TRUE(leftovers(b).isEmpty());
}

TEST_F(ArchiveTest, CopyBetweenEmbeddedDatabasesAndProgress)
{
    // total starts at -1, a number the copy cannot report, so a callback that is never called
    // cannot be mistaken for an empty database.
    qint64 total = -1, done = 0;
    int tables = 0;
    bool finished = false;
    DbTransfer::Progress p;
    p.total = [&](qint64 t) { total = t; };
    p.tableStart = [&](int, qint64) { ++tables; };
    p.rows = [&](int, qint64 d) { done = std::max(done, d); };
    p.finished = [&] { finished = true; };
    const DbTransfer::Result r = DbTransfer::copyDatabase(a, b, p);
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(snapshot(b), snapshot(a));
    // tableStart must be called for empty tables too: a freshly made database has some, and a
    // display that counts tables would otherwise stop short of the end.
    EXPECT_EQ(tables, 14);
    EXPECT_EQ(total, r.records);
    EXPECT_TRUE(finished);
    // One database is never copied onto itself.
    Connection again;
    // A second connection to the database that a is using. The copy must recognise the database
    // itself, because comparing the connection objects would find two different ones.
    ASSERT_TRUE(again.open(embedded(srcName)));
    EXPECT_EQ(DbTransfer::copyDatabase(a, again).error, Error::SameDatabase);
}

// The server's INSERT ... SELECT cuts a text from a wider column to its length mod 65,536 without a word: a target
// of the older schema gets the upgrade's wider columns first, and a wider source column whose texts pass the
// target's is refused by table and column, with nothing changed.
TEST_F(ArchiveTest, CopyIntoAnOlderOrNarrowerTargetNeverCuts)
{
    // 70007 bytes are more than a text column holds. Cut to the length mod 65536, only 4471 of
    // them would be left, which the length check after the copy would show.
    const QByteArray search(70007, 'w');
    ASSERT_TRUE(a.execBytes("insert into task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed,tsknotetext) values "
                            "(0,'20200101000000000003','x','20200101000000','" + search + "')"));
    // Narrows b's column to text, as in the older schema. The copy is expected to widen it to
    // mediumtext before it brings the rows in.
    ASSERT_TRUE(b.exec("alter table task_notes modify tsknotetext text"));
    DbTransfer::Result r = DbTransfer::copyDatabase(a, b);
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(b.queryInt("select octet_length(tsknotetext) from task_notes where tskid='20200101000000000003'"),
              70007);
    // The length alone does not say how the text came to fit. The column type shows that the
    // definition was upgraded and that it stays so after the swap.
    EXPECT_EQ(b.queryString("select data_type from information_schema.columns where table_schema=database() and "
                            "table_name='task_notes' and column_name='tsknotetext'"),
              "mediumtext");
    EXPECT_EQ(snapshot(b), snapshot(a));

    // A source column wider than the target's: its texts that fit are copied, one that does not refuses the copy.
    ASSERT_TRUE(a.exec("alter table task_alarms modify tamsg mediumtext"));
    // 65535 bytes is the most a text column holds, so this value must still pass although its
    // source column is wider. Texts are judged by their actual length and not by the column's
    // type.
    ASSERT_TRUE(a.exec("update task_alarms set tamsg=repeat('m', 65535) where taid=2"));
    r = DbTransfer::copyDatabase(a, b);
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(b.queryInt("select octet_length(tamsg) from task_alarms where taid=2"), 65535);
    // Both values are 65536 bytes long, one by a letter and one by a trailing blank. Taken mod
    // 65536 that is 0, so a silent cut would store an empty text. The blank must count like any
    // other character.
    for (const char *over : {"repeat('m', 65536)", "concat(repeat('m', 65535), ' ')"}) {
        ASSERT_TRUE(a.exec(QString("update task_alarms set tamsg=%1 where taid=2").arg(over)));
        // Taken anew in each round, and after the successful copy above, so b is compared with
        // what it held just before the refused copy.
        const auto before = snapshot(b);
        r = DbTransfer::copyDatabase(a, b);
        EXPECT_EQ(r.error, Error::TooLong) << over << ": " << r.describe().toStdString();
        EXPECT_EQ(r.table, "task_alarms") << over;
        EXPECT_TRUE(r.detail.contains("tamsg")) << r.detail.toStdString();
        EXPECT_EQ(snapshot(b), before) << over;
        EXPECT_TRUE(leftovers(b).isEmpty()) << over;
    }
}

// Repeats copy, stop and archive with a server reached over the network as target and as source.
// It needs a running server and is skipped without one, unless the environment says that one must
// be there.
TEST_F(ArchiveTest, CopyOntoTheNetworkServer)
{
    Connection server;
    if (!server.open(network(QString()))) {
        // With the variable set a missing server is a failure, so a run that is meant to cover the
        // network cannot pass by skipping this test.
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no network server on port " << TestEnv::networkPort();
        GTEST_SKIP() << "no network server";
    }
    // The process id keeps the names of two test runs on the same server apart.
    const QString n1 = QString("vantrelcopy%1a").arg(QCoreApplication::applicationPid());
    const QString n2 = QString("vantrelcopy%1b").arg(QCoreApplication::applicationPid());
    for (const QString &n : {n1, n2}) {
        // Ids are reused in time, so a database of this name may still exist from an earlier run.
        // The result is not checked because usually there is nothing to drop.
        server.exec("DROP DATABASE IF EXISTS " + n);
        // utf8mb4 is needed for the four-byte characters in trickyText(). MySQL's three-byte utf8
        // cannot store them, and the comparison with a would fail.
        ASSERT_TRUE(server.exec("CREATE DATABASE " + n + " DEFAULT CHARACTER SET utf8mb4"));
        auto s = TestEnv::networkSession(n);
        ASSERT_TRUE(s);
        ASSERT_TRUE(NewDatabase::fillDatabase(*s, SchemaFixture::package()));
    }
    Connection na, nb;
    ASSERT_TRUE(na.open(network(n1)));
    ASSERT_TRUE(nb.open(network(n2)));
    // Embedded to network, then network to network.
    DbTransfer::Result r = DbTransfer::copyDatabase(a, na);
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(snapshot(na), snapshot(a));
    r = DbTransfer::copyDatabase(na, nb);
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(snapshot(nb), snapshot(a));
    // Stopped before the swap: the network target keeps its tables.
    const auto before = snapshot(nb);
    // b is still a plain package database here while nb holds the rows of a, so a swap that took
    // place despite the stop would show in the snapshot.
    EXPECT_EQ(DbTransfer::copyDatabase(b, nb, {}, [](DbTransfer::Step s, const QString &) {
                  return s == DbTransfer::Step::BeforeSwap;
              }).error,
              Error::Stopped);
    EXPECT_EQ(snapshot(nb), before);
    EXPECT_TRUE(leftovers(nb).isEmpty());
    // An archive of a network database reads back into an embedded one.
    ASSERT_TRUE(DbTransfer::exportArchive(nb, file).ok());
    ASSERT_TRUE(DbTransfer::importArchive(b, file, {}).ok());
    EXPECT_EQ(snapshot(b), snapshot(a));
    // The connections to the two databases are closed before these are dropped. The drops go
    // through server, which has none of them as its current database.
    na.close();
    nb.close();
    for (const QString &n : {n1, n2})
        server.exec("DROP DATABASE " + n);
}

TEST(NewDatabaseRun, TheStemIsAddedOnce)
{
    // The stem stays as it is only if the name starts with it and something follows: "vantrel2" is
    // kept, but "vantrel" alone becomes "vantrelvantrel". Case counts, so "Vantrel2" gets the
    // stem, and so does "2vantrel", where it stands at the end.
    const std::pair<const char *, const char *> cases[] = {
        {"Test1", "vantrelTest1"}, {"vantrel2", "vantrel2"}, {"vantrelvantrel2", "vantrelvantrel2"},
        {"vantrel", "vantrelvantrel"}, {"Vantrel2", "vantrelVantrel2"}, {"2vantrel", "vantrel2vantrel"},
    };
    for (const auto &[typed, name] : cases)
        EXPECT_EQ(DbTransfer::newDatabaseName(typed), name) << typed;
}

// Follows a database from its creation through refused names and a missing package to its
// deletion. The steps build on each other: the refusals need the database made first, and the last
// drop removes it.
TEST(NewDatabaseRun, CreatesFromThePackageAndNeverReusesAName)
{
    Connection server;
    ASSERT_TRUE(server.open(embedded(QString())));
    // The folder is passed with its closing slash, here and for the empty folder further down.
    const QString folder = QStringLiteral(VANTREL_BIN_DIR "/");
    const QString typed = QString("Made%1").arg(QCoreApplication::applicationPid());
    DbTransfer::CreateResult r = DbTransfer::createDatabase(server, typed, folder);
    ASSERT_EQ(r.error, DbTransfer::CreateError::None) << r.detail.toStdString() << r.import.describe().toStdString();
    EXPECT_EQ(r.dbName, "vantrel" + typed);
    Connection made;
    ASSERT_TRUE(made.open(embedded(r.dbName)));
    // The row for grid 0 and uid 0 comes from the package, so finding exactly one shows that the
    // tables were filled and not merely created.
    EXPECT_EQ(made.queryInt("select count(*) from task_users where grid=0 and uid=0"), 1);
    EXPECT_GT(made.queryInt("select count(*) from task_folders"), 0);
    EXPECT_TRUE(leftovers(made).isEmpty());
    // A marker row that the package does not have. If a later attempt created the database again
    // under this name, the row would be gone.
    made.exec("insert into task_alarms (objgr,tskid,grid,uid,taid) values (0,'x',0,0,77)");
    // The same name in any letter case is refused and the database keeps its rows.
    for (const QString &again : {typed, typed.toLower(), typed.toUpper(), "vantrel" + typed})
        EXPECT_EQ(DbTransfer::createDatabase(server, again, folder).error, DbTransfer::CreateError::Exists);
    EXPECT_EQ(made.queryInt("select count(*) from task_alarms where taid=77"), 1);
    // One example each of a blank, an underscore, letters outside Latin, punctuation with a second
    // statement, and an empty name. Each must be refused as a bad name, so none gets as far as the
    // server.
    for (const QString &bad : {QString("a b"), QString("a_b"), QString("Тест"), QString("x;drop"), QString()})
        EXPECT_EQ(DbTransfer::createDatabase(server, bad, folder).error, DbTransfer::CreateError::BadName);
    // Without the package nothing is left behind.
    QTemporaryDir empty;
    // A name not used so far, so the failure can come only from the missing package and not from a
    // database that already exists.
    const QString other = typed + "b";
    EXPECT_EQ(DbTransfer::createDatabase(server, other, empty.path() + "/").error, DbTransfer::CreateError::Package);
    QStringList names;
    ASSERT_TRUE(server.queryColumn("SHOW DATABASES", names));
    // The refusal must leave no empty database behind, since the name would then be reported as
    // taken at the next try.
    EXPECT_FALSE(names.contains("vantrel" + other));
    // Deleting: never the current database, never a name outside the program's.
    Connection current;
    ASSERT_TRUE(current.open(embedded(r.dbName)));
    QString error;
    // current is a separate connection that has the database open. Passing it is what makes the
    // drop refuse, and with a null pointer the same name is dropped further down.
    EXPECT_FALSE(DbTransfer::dropDatabase(server, r.dbName, &current, &error));
    EXPECT_FALSE(DbTransfer::dropDatabase(server, "mysql", nullptr, &error));
    // The name begins with the stem but goes on with a backtick and a second statement. The stem
    // alone is therefore no sufficient check; the rest of the name has to be examined too.
    EXPECT_FALSE(DbTransfer::dropDatabase(server, "vantrel`; drop database mysql", nullptr, &error));
    current.close();
    made.close();
    EXPECT_TRUE(DbTransfer::dropDatabase(server, r.dbName, nullptr, &error)) << error.toStdString();
    // names still holds the earlier list, in which this database was present. The last check
    // therefore relies on queryColumn() replacing the content of the list and not adding to it.
    ASSERT_TRUE(server.queryColumn("SHOW DATABASES", names));
    EXPECT_FALSE(names.contains(r.dbName));
}

// The statements of one member are read with the column list of the one before kept when its text repeats: a
// list that changes is read again and starts a new batch, a repeated list still counts its values.
TEST(ArchiveFormat, RepeatedColumnListsAreReadOnceAndChangesAreSeen)
{
    const QSet<QString> known{"objgr", "tskid", "taid"};
    // The steps share this one parser and their order matters, because columnsChanged() refers to
    // the last list that was accepted.
    DbArchive::RowParser parser("task_alarms", known);
    // A refused statement does not disturb the kept list: after the unknown and the repeated
    // column, "(objgr,tskid)" still counts as unchanged. The list with blanks and capitals comes
    // back as "objgr,tskid,taid". For refused steps only the error is checked, so their other
    // fields are fillers.
    struct Step {
        const char *statement;
        DbArchive::RowError error;
        bool changed;
        const char *columns, *tuple;
    } steps[] = {
        {"insert into task_alarms (objgr,tskid) VALUES (0,'a')", DbArchive::RowError::None, true, "objgr,tskid", "(0,'a')"},
        {"insert into task_alarms (objgr,tskid) VALUES (1,'b')", DbArchive::RowError::None, false, "objgr,tskid", "(1,'b')"},
        {"insert into task_alarms (objgr,tskid) VALUES (1,'b',2)", DbArchive::RowError::ColumnCount, false, "", ""},
        {"insert into task_alarms (objgr, tskid ,TAID) VALUES (0,'c',3)", DbArchive::RowError::None, true,
         "objgr,tskid,taid", "(0,'c',3)"},
        {"insert into task_alarms (objgr,tskid) VALUES (0,'d')", DbArchive::RowError::None, true, "objgr,tskid", "(0,'d')"},
        {"insert into task_alarms (objgr,secret) VALUES (0,'e')", DbArchive::RowError::UnknownColumn, false, "", ""},
        {"insert into task_alarms (objgr,tskid,objgr) VALUES (0,'e',1)", DbArchive::RowError::UnknownColumn, false, "", ""},
        {"insert into task_alarms (objgr,tskid) VALUES (0,'f')", DbArchive::RowError::None, false, "objgr,tskid", "(0,'f')"},
        {"insert into task_alarms (objgr,tskid) x VALUES (0,'g')", DbArchive::RowError::NotInsert, false, "", ""},
        {"insert into task_alarms (objgr tskid) VALUES (0,'g')", DbArchive::RowError::NotInsert, false, "", ""},
        {"insert into task_alarms (objgr,tskid VALUES (0,'g')", DbArchive::RowError::NotInsert, false, "", ""},
        {"insert into task_notes (objgr,tskid) VALUES (0,'g')", DbArchive::RowError::WrongTable, false, "", ""},
    };
    for (const Step &s : steps) {
        QByteArray tuple;
        EXPECT_EQ(parser.parse(s.statement, tuple), s.error) << s.statement;
        // After a refusal the change flag, the columns and the tuple belong to no accepted row, so
        // they are not looked at.
        if (s.error != DbArchive::RowError::None)
            continue;
        EXPECT_EQ(parser.columnsChanged(), s.changed) << s.statement;
        EXPECT_EQ(parser.columns().join(','), s.columns) << s.statement;
        EXPECT_EQ(tuple, s.tuple) << s.statement;
    }
}

// A member whose rows name different columns: each row lands with its own values, whatever the batch.
TEST_F(ArchiveTest, RowsWithChangingColumnListsLandWithTheirOwnValues)
{
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());
    const QByteArray alarms = "4\r\n"
                              "insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) VALUES (0,'m1',0,0,1,'one')\r\n"
                              "insert into task_alarms (objgr,tskid,grid,uid,taid) VALUES (0,'m2',0,0,2)\r\n"
                              "insert into task_alarms (objgr,tskid,grid,uid,taid) VALUES (0,'m3',0,0,3)\r\n"
                              "insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) VALUES (0,'m4',0,0,4,'four')\r\n";
    // The rest of the archive stays as exported, because an import needs every member to be
    // present.
    rewrite("task_alarms.sql", &alarms);
    const DbTransfer::Result r = DbTransfer::importArchive(b, file, {});
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    QStringList got;
    // concat() gives NULL as soon as one part is NULL, so tamsg is replaced by the word first.
    // Rows m2 and m3 have no tamsg in their lists and must show NULL, not the 'one' of the row
    // before them.
    ASSERT_TRUE(b.queryColumn("select concat(tskid,'|',taid,'|',ifnull(tamsg,'NULL')) from task_alarms order by tskid", got));
    EXPECT_EQ(got, QStringList({"m1|1|one", "m2|2|NULL", "m3|3|NULL", "m4|4|four"}));
    // The keys built after the fill answer as before.
    EXPECT_EQ(b.queryInt("select count(*) from task_alarms force index (primary) where objgr=0 and tskid='m3'"), 1);
}

// A table of many rows is staged without its keys and outside the engine's log, and swapped in only once its
// keys are back: the rows, the definition (keys and engine options alike) and a sound check come back, from an
// archive and from another database; a repeated key among them is refused with nothing changed.
TEST_F(ArchiveTest, ALargeTableComesBackWithItsOwnDefinitionAndKeys)
{
    // A table of the ten digits made on the fly. Joined five times, one for each decimal place, it
    // gives the numbers 0 to 99999, of which the insert keeps the first 12000.
    const QString digits = "(select 0 d union all select 1 union all select 2 union all select 3 union all select 4 "
                           "union all select 5 union all select 6 union all select 7 union all select 8 union all "
                           "select 9)";
    ASSERT_TRUE(a.exec("insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname,attrtypeid) select 0,"
                       "lpad(n,20,'0'),n%3,'a',concat('value ',n),if(n%2,'T1',NULL) from (select "
                       "u.d+10*t.d+100*h.d+1000*k.d+10000*m.d n from " +
                       digits + " u," + digits + " t," + digits + " h," + digits + " k," + digits +
                       " m) s where n<12000"))
        << a.lastError().toStdString();
    // The count is exact only if the table was empty before, which the count of 12001 used for the
    // doubled member below depends on.
    ASSERT_EQ(a.queryInt("select count(*) from task_attributes"), 12000);
    auto definition = [](Connection &c) {
        QStringList d;
        // SHOW CREATE TABLE returns the table's name and then its definition, so column 1, counted
        // from 0, is the one wanted.
        c.queryColumn("SHOW CREATE TABLE task_attributes", d, 1);
        return d.value(0);
    };
    auto sound = [](Connection &c) {
        QStringList status;
        c.queryColumn("CHECK TABLE task_attributes", status, 3);
        // CHECK TABLE may report several messages, and the overall result comes last, in column 3.
        // If there is no row at all, value(-1) gives an empty text, which does not pass as "OK".
        return status.value(status.size() - 1);
    };
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());

    // A repeated key: the server refuses it when the keys are rebuilt, before anything is swapped.
    QByteArray attrs;
    {
        ZipArchive z;
        ASSERT_TRUE(z.open(file, ZipArchive::ReadOnly));
        ASSERT_TRUE(z.read("task_attributes.sql", attrs));
    }
    const QByteArray good = file.toUtf8() + ".good";
    ASSERT_TRUE(QFile::copy(file, QString::fromUtf8(good)));
    const qsizetype first = attrs.indexOf("\r\n") + 2;
    // The first row statement with its line end: it starts after the count line and runs to the
    // next CR LF inclusive.
    const QByteArray row = attrs.mid(first, attrs.indexOf("\r\n", first) + 2 - first);
    // The count is raised to 12001 to match the added row. With the old count the member would not
    // agree with its own number, and the import would not get as far as the repeated key.
    const QByteArray doubled = "12001\r\n" + attrs.mid(first) + row;
    rewrite("task_attributes.sql", &doubled);
    const auto before = snapshot(b);
    // The definition is taken from b before any import, because the target must keep its own keys
    // and options and not merely end up with some that work.
    const QString ownDefinition = definition(b);
    const DbTransfer::Result refused = DbTransfer::importArchive(b, file, {});
    EXPECT_EQ(refused.error, Error::Server) << refused.describe().toStdString();
    EXPECT_EQ(refused.table, "task_attributes");
    EXPECT_EQ(snapshot(b), before);
    EXPECT_TRUE(leftovers(b).isEmpty());

    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(good), file));
    const DbTransfer::Result r = DbTransfer::importArchive(b, file, {});
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(snapshot(b), snapshot(a));
    EXPECT_EQ(definition(b), ownDefinition);
    EXPECT_EQ(sound(b), "OK");
    // attrtypeid is 'T1' for odd n and NULL for even n, so half of the 12000 rows match. The
    // condition also shows that the NULLs did not turn into texts.
    EXPECT_EQ(b.queryInt("select count(*) from task_attributes where objgr=0 and attrtypeid='T1'"), 6000);
    EXPECT_TRUE(leftovers(b).isEmpty());

    // After the import b already equals a. Emptying the table makes sure that the rows found after
    // the copy were brought by the copy.
    ASSERT_TRUE(b.exec("delete from task_attributes"));
    const DbTransfer::Result copied = DbTransfer::copyDatabase(a, b);
    ASSERT_TRUE(copied.ok()) << copied.describe().toStdString();
    EXPECT_EQ(snapshot(b), snapshot(a));
    EXPECT_EQ(definition(b), ownDefinition);
    EXPECT_EQ(sound(b), "OK");
}

// A table of some thousand rows, more than one statement takes and fewer than are staged without keys, comes
// back whole, from an archive and from another database.
TEST_F(ArchiveTest, ATableOfSomeThousandRowsComesBackWhole)
{
    const QString digits = "(select 0 d union all select 1 union all select 2 union all select 3 union all select 4 "
                           "union all select 5 union all select 6 union all select 7 union all select 8 union all "
                           "select 9)";
    // Four places give 0 to 9999, of which 6000 are kept. The padded numbers begin with zeros, so
    // they cannot collide with the tricky rows, whose tskid starts with 2020.
    ASSERT_TRUE(a.exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) select 0,lpad(n,20,'0'),0,0,n%7,"
                       "concat('alarm ',n) from (select u.d+10*t.d+100*h.d+1000*k.d n from " +
                       digits + " u," + digits + " t," + digits + " h," + digits + " k) s where n<6000"))
        << a.lastError().toStdString();
    // 6000 new rows and the two from addTrickyRows().
    ASSERT_EQ(a.queryInt("select count(*) from task_alarms"), 6002);
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());
    const DbTransfer::Result r = DbTransfer::importArchive(b, file, {});
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(snapshot(b), snapshot(a));
    // Counting through the primary key shows that the key covers all rows, which a plain scan of
    // the table would not tell.
    EXPECT_EQ(b.queryInt("select count(*) from task_alarms force index (primary) where objgr=0"), 6002);

    ASSERT_TRUE(b.exec("delete from task_alarms"));
    const DbTransfer::Result copied = DbTransfer::copyDatabase(a, b);
    ASSERT_TRUE(copied.ok()) << copied.describe().toStdString();
    EXPECT_EQ(snapshot(b), snapshot(a));
}

namespace {

// A plain row i of task_alarms in the archive's own statement form.
QByteArray plainAlarm(int i)
{
    // tskid is the row's number padded to 20 digits, so it is unique for each i. It begins with a
    // digit, by which caseRows() tells these rows from the special ones.
    return "insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) VALUES (0,'" +
           QByteArray::number(i).rightJustified(20, '0') + "',0,0,1,'row " + QByteArray::number(i) + "')";
}

// A member of task_alarms made by hand: the rows given, then plain ones up to count.
QByteArray alarmsMember(const QList<QByteArray> &rows, int count)
{
    QByteArray m = QByteArray::number(count) + "\r\n";
    for (const QByteArray &r : rows)
        m += r + "\r\n";
    // The plain rows continue the numbering after the given ones, so i is the row's position in
    // the member. One given row and a count of 12000 lead to plain rows 1 to 11999.
    for (int i = int(rows.size()); i < count; ++i)
        m += plainAlarm(i) + "\r\n";
    return m;
}

// Every column of the rows of task_alarms whose tskid does not begin with a digit, as raw bytes, NULL apart.
QStringList caseRows(Connection &c)
{
    QStringList rows;
    // concat_ws() leaves out NULL arguments, which would shift the later fields, so each column
    // that may be NULL gets an 'N'. That letter is no hex digit and cannot be confused with a text
    // shown in hex.
    c.queryColumn("select concat_ws('|',hex(objgr),hex(tskid),grid,uid,taid,ifnull(taevent,'N'),ifnull(tadate,'N'),"
                  "ifnull(tatime,'N'),ifnull(hex(tamsg),'N'),ifnull(hex(talastmodifyed),'N')) from task_alarms where "
                  "tskid not rlike '^[0-9]' order by hex(tskid)",
                  rows);
    return rows;
}

// The server reads files for a load only from this folder, so the pipes appear here, and this is
// where the tests look for any left behind.
QString fileFolder(Connection &c) { return c.queryString("select @@secure_file_priv"); }

} // namespace

// A member of many rows goes in by one statement the server reads from a pipe: every value lands as the same
// member of a few rows gives it, row statement by row statement (texts with tabs, backslashes, NUL, line ends,
// "\N" as text, NULL, numbers written otherwise than the server would, values the server converts or cuts).
TEST_F(ArchiveTest, ALargeMemberLandsAsTheSameRowsGoInByStatements)
{
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());
    QByteArray tricky;
    // trickyText() is called twice and returns a new array each time. Both live until the end of
    // the statement, so the pointer stays valid during the call.
    DbArchive::appendEscaped(tricky, trickyText().constData(), trickyText().size());
    const QByteArray head = "insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tadate,tatime,tamsg,"
                            "talastmodifyed) VALUES ";
    // Each tskid starts with a letter, so caseRows() will find these rows among the plain ones.
    // They name the same columns through head and differ only in the form of their values.
    const QList<QByteArray> rows = {
        head + "(0,'c01',0,0,1,0,'2021-02-03','04:05:06','" + tricky + "','20210101000000')",
        head + "(0,'c02',0,0,1,0,NULL,NULL,'tab\there \\\\N and a last \\\\',NULL)",
        head + "(0,'c03',0,0,1,0,NULL,NULL,'\\\\N',NULL)",
        head + "(0,'c04',0,0,1,NULL,NULL,NULL,NULL,NULL)",
        head + "(0,'c05',0,0,1,0,NULL,NULL,'','')",
        head + "(0,'c06',007,-3,+07,1.5,NULL,NULL,'numbers',NULL)",
        head + "(0,'c07',0,0,1,0,NULL,NULL,'it''s \\t tab \\b',NULL)",
        head + "(0,'c10',0,0,1,0,20210203,40506,'" + QString::fromUtf8("Ж \xF0\x9F\x98\x80").toUtf8() + "',NULL)",
        head + "(0,'c11',0,0,1,0,NULL,NULL,+007,-0)",
    };
    const QByteArray few = alarmsMember(rows, int(rows.size()));
    rewrite("task_alarms.sql", &few);
    DbTransfer::Result r = DbTransfer::importArchive(b, file, {});
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    // The result of the small import serves as the expected value for the large one. The few
    // direct checks that follow make sure that this reference is itself right.
    const QStringList byStatements = caseRows(b);
    ASSERT_EQ(byStatements.size(), rows.size());
    EXPECT_EQ(QByteArray(b.queryString("select tamsg from task_alarms where tskid='c01'").toUtf8()), trickyText());
    // The two characters \N are ordinary text here, while in the input of a server load they stand
    // for NULL. A backslash at the very end could likewise swallow the field separator, so both
    // have to be escaped on the way.
    EXPECT_EQ(b.queryString("select tamsg from task_alarms where tskid='c02'"), "tab\there \\N and a last \\");
    EXPECT_EQ(b.queryInt("select count(*) from task_alarms where tskid='c04' and tamsg is null and taevent is null"), 1);

    // Filled up with rows of the same column list, so that the whole member is one load.
    QList<QByteArray> filled = rows;
    for (int i = int(rows.size()); i < 12000; ++i)
        filled << head + "(0,'" + QByteArray::number(i).rightJustified(20, '0') + "',0,0,1,0,NULL,NULL,'row " +
                      QByteArray::number(i) + "',NULL)";
    const QByteArray many = alarmsMember(filled, 12000);
    rewrite("task_alarms.sql", &many);
    const QString folder = fileFolder(b);
    // With an empty name QDir would mean the current folder, and the check for leftover pipes
    // would look in the wrong place.
    ASSERT_FALSE(folder.isEmpty());
    r = DbTransfer::importArchive(b, file, {});
    ASSERT_TRUE(r.ok()) << r.describe().toStdString();
    EXPECT_EQ(caseRows(b), byStatements);
    EXPECT_EQ(b.queryInt("select count(*) from task_alarms"), 12000);
    EXPECT_EQ(b.queryString("select tamsg from task_alarms where tskid='00000000000000011999'"), "row 11999");
    EXPECT_EQ(b.queryInt("select count(*) from task_alarms force index (primary) where objgr=0"), 12000);
    EXPECT_TRUE(leftovers(b).isEmpty());
    // A pipe is neither a regular file nor a folder, so Qt lists it only with the System flag.
    // Files alone would miss it.
    EXPECT_TRUE(QDir(folder).entryList(QDir::System | QDir::Files).isEmpty());

    // Values the strict server cannot store as written (an empty date, letters an ASCII column cannot hold, a
    // date and time that do not exist, a stamp longer than its column) are refused by both ways in, and the tables stay as they were.
    const auto before = snapshot(b);
    for (const QByteArray &bad : {head + "(0,'c05',0,0,1,0,'','','','')",
                                  head + "(0,'" + QString::fromUtf8("Задача").toUtf8() + "',0,0,1,0,NULL,NULL,'not ascii id',NULL)",
                                  head + "(0,'c09',0,0,1,0,'2021-13-45','25:61:00','bad date',NULL)",
                                  head + "(0,'c09',0,0,1,0,NULL,NULL,'long stamp','202101010000001234')"}) {
        // The same bad row is tried alone and at the head of a large member. Only the refusal and
        // the unchanged tables are compared, since the kind of error is not fixed here.
        for (const int count : {1, 12000}) {
            QList<QByteArray> some{bad};
            for (int i = 1; i < count; ++i)
                some << plainAlarm(i);
            const QByteArray member = alarmsMember(some, count);
            rewrite("task_alarms.sql", &member);
            const DbTransfer::Result refused = DbTransfer::importArchive(b, file, {});
            EXPECT_FALSE(refused.ok()) << bad.toStdString() << " " << count;
            EXPECT_EQ(snapshot(b), before) << bad.toStdString() << " " << count;
            EXPECT_TRUE(leftovers(b).isEmpty());
        }
    }
}

// A large member that fails partway, or whose rows change their column list, leaves nothing behind: no staging
// table, no pipe (a pipe a killed run left goes too), the old rows when it fails, every row when it does not.
TEST_F(ArchiveTest, ALargeMemberThatFailsOrChangesItsColumnsPartway)
{
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());
    const QString good = file + ".good";
    ASSERT_TRUE(QFile::copy(file, good));
    const QString folder = fileFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    const QByteArray stale = QFile::encodeName(QDir(folder).filePath("load-1-1.pipe"));
    // The pipe exists before the first import of the loop below, and the folder is checked after
    // each case, so the very first one has to remove it.
    ASSERT_EQ(mkfifo(stale.constData(), 0600), 0);

    // Besides lacking tamsg, this list has its columns in another order. taid must become 2 and
    // uid 5; values taken by position in the old list would land in the wrong columns.
    const QByteArray fewer = "insert into task_alarms (objgr,tskid,taid,uid,grid) VALUES (0,'changed',2,5,0)";
    const QByteArray bad = "insert into task_alarms (objgr,tskid,grid,uid,taid) VALUES (0,'bad',0,0,x)";
    // The tskid is that of plain row 100 and the other key values match too, so the member reads
    // well from start to end and only the server can object.
    const QByteArray twice = "insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) VALUES "
                             "(0,'00000000000000000100',0,0,1,'again')";
    struct Case {
        const char *name;
        int at; // the row (0-based) replaced
        QByteArray row;
        Error error;
        int line;
    } cases[] = {
        {"columns change at the second row", 1, fewer, Error::None, 0},
        {"columns change at the last row", 11999, fewer, Error::None, 0},
        {"a bad value partway", 11000, bad, Error::BadStatement, 11002},
        {"a repeated key", 11000, twice, Error::Server, 0},
    };
    // b's own content as an archive. The cases that succeed replace b's tables, and this brings
    // them back for the next one.
    const QString own = dir.filePath("own.dbz");
    ASSERT_TRUE(DbTransfer::exportArchive(b, own).ok());
    const auto before = snapshot(b);
    for (const Case &c : cases) {
        QList<QByteArray> rows;
        for (int i = 0; i < c.at; ++i)
            rows << plainAlarm(i);
        // The special row takes the place of plain row at, and alarmsMember() continues with at +
        // 1, so the member has 12000 rows in every case.
        rows << c.row;
        const QByteArray member = alarmsMember(rows, 12000);
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(good, file));
        rewrite("task_alarms.sql", &member);
        const DbTransfer::Result r = DbTransfer::importArchive(b, file, {});
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.describe().toStdString();
        EXPECT_EQ(r.line, c.line) << c.name;
        if (c.error == Error::None) {
            EXPECT_EQ(b.queryInt("select count(*) from task_alarms"), 12000) << c.name;
            EXPECT_EQ(b.queryString("select concat(taid,'|',uid,'|',ifnull(tamsg,'NULL')) from task_alarms where "
                                    "tskid='changed'"),
                      "2|5|NULL")
                << c.name;
            EXPECT_EQ(b.queryString("select tamsg from task_alarms where tskid='00000000000000000000'"), "row 0") << c.name;
            ASSERT_TRUE(DbTransfer::importArchive(b, own, {}).ok());
        }
        // Holds for both outcomes: a failed import must have changed nothing, and after a
        // successful one b has just been restored from its own archive.
        EXPECT_EQ(snapshot(b), before) << c.name;
        EXPECT_TRUE(leftovers(b).isEmpty()) << c.name;
        EXPECT_TRUE(QDir(folder).entryList(QDir::System | QDir::Files).isEmpty()) << c.name;
    }
}

namespace {

// Rows enough to make alarms, attributes and notes large members, loaded side by side.
void addManyRows(Connection &c, int rows)
{
    QStringList alarms, attributes, notes;
    // Sends the collected tuples as one insert and empties the list for the next batch. A failed
    // ASSERT in the lambda leaves only the lambda.
    auto flush = [&](QStringList &tuples, const char *head) {
        if (!tuples.isEmpty()) {
            ASSERT_TRUE(c.exec(QString::fromLatin1(head) + tuples.join(u','))) << c.lastError().toStdString();
        }
        tuples.clear();
    };
    for (int i = 0; i < rows; ++i) {
        const QString id = QString::number(i).rightJustified(20, u'0');
        alarms << "(0,'" + id + "',0,0,1,'alarm " + QString::number(i) + "')";
        attributes << "(0,'" + id + "',1,'" + id + "','value\\t" + QString::number(i) + "')";
        // The texts vary from 2 to 301 characters, 0 to 299 letters and then the two characters
        // \N. They give a load both short and longer values and an ending that must not be read as
        // NULL.
        notes << "(0,'" + id + "','" + QString(u'n').repeated(i % 300) + "\\\\N')";
        // The three lists grow together, so the length of one decides for all. The second
        // condition sends the rest when the number of rows is not a multiple of 500.
        if (alarms.size() == 500 || i + 1 == rows) {
            flush(alarms, "insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) values ");
            flush(attributes, "insert into task_attributes (objgr,tskid,attrgroup,attrid,attrname) values ");
            flush(notes, "insert into task_notes (objgr,tskid,tsknotes) values ");
        }
    }
}

// Sets the number of side-by-side loads for as long as the object lives. The setting is global, so
// it is put back in the destructor, which also runs when an ASSERT ends the test early.
struct Lanes {
    explicit Lanes(int n) { DbTransfer::setImportLanes(n); }
    ~Lanes() { DbTransfer::setImportLanes(-1); }
};

} // namespace

// Large members loaded side by side over connections of their own give the tables, and the reports in their
// order, that loading them one after another over the target's connection gives.
TEST_F(ArchiveTest, MembersLoadedSideBySideGiveWhatOneAfterAnotherGives)
{
    addManyRows(a, 12000);
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());
    QList<QStringList> reports;
    for (int lanes : {0, 3}) {
        const Lanes set(lanes);
        // Static, so that the callbacks can reach it without a capture. It keeps its content from
        // one round to the next and therefore has to be cleared at the start of each.
        static QStringList seen;
        seen.clear();
        DbTransfer::Progress p;
        p.total = [](qint64 n) { seen << "total " + QString::number(n); };
        p.packing = [](int t) { seen << "packing " + QString::number(t); };
        p.tableStart = [](int t, qint64 n) { seen << "start " + QString::number(t) + ' ' + QString::number(n); };
        p.rows = [](int t, qint64 n) { seen << "rows " + QString::number(t) + ' ' + QString::number(n); };
        p.finished = [] { seen << "finished"; };
        const DbTransfer::Result r = DbTransfer::importArchive(b, file, {}, p);
        ASSERT_TRUE(r.ok()) << lanes << ": " << r.describe().toStdString();
        EXPECT_EQ(snapshot(b), snapshot(a)) << lanes;
        EXPECT_EQ(b.queryInt("select count(*) from task_attributes force index (primary)"), 12000) << lanes;
        EXPECT_TRUE(leftovers(b).isEmpty()) << lanes;
        reports << seen;
    }
    EXPECT_TRUE(reports[0].contains("rows 4 12000"));
    // The reports are compared as a sequence. Loads that finish in a different order must
    // therefore not show through; the caller gets the reports in table order all the same.
    EXPECT_EQ(reports[1], reports[0]);
}

// A member loaded beside others that fails, or a stop while others still load, leaves the old tables, no
// staging table and no pipe, and names the failing table; one whose column list changes lands whole.
TEST_F(ArchiveTest, AFailureBesideOtherLoadsLeavesNothingBehind)
{
    addManyRows(a, 12000);
    ASSERT_TRUE(DbTransfer::exportArchive(a, file).ok());
    const QString good = file + ".good";
    ASSERT_TRUE(QFile::copy(file, good));
    const QString folder = fileFolder(b);
    const auto before = snapshot(b);
    const Lanes set(3);
    // Number 5 is already a row of addManyRows(), so note(5, ...) in place of row 11000 gives a
    // repeated key that the server finds, while the statement itself is in order.
    const auto note = [](int i, const QByteArray &text) {
        return "insert into task_notes (objgr,tskid,tsknotes) VALUES (0,'" + QByteArray::number(i).rightJustified(20, '0') +
               "','" + text + "')";
    };
    struct Case {
        const char *name;
        int at; // the notes row (0-based) replaced, -1: none
        QByteArray row;
        DbTransfer::Step stopAt;
        const char *stopTable; // null: no stop
        Error error;
        // An error in the text names the member, task_notes.sql, together with its line. An error
        // from the server or a stop names the table, task_notes, and has no line.
        QString table;
        int line;
    } cases[] = {
        {"a bad value partway", 11000, "insert into task_notes (objgr,tskid,tsknotes) VALUES (0,'x',y)",
         DbTransfer::Step::BeforeSwap, nullptr, Error::BadStatement, "task_notes.sql", 11002},
        {"a repeated key", 11000, note(5, "again"), DbTransfer::Step::BeforeSwap, nullptr, Error::Server, "task_notes", 0},
        {"a stop while later members load", -1, {}, DbTransfer::Step::TableStaged, "task_alarms", Error::Stopped,
         "task_alarms", 0},
        {"a stop before a member loaded beside is taken", -1, {}, DbTransfer::Step::TableStaged, "task_fupermission",
         Error::Stopped, "task_fupermission", 0},
        {"columns change partway", 6000, "insert into task_notes (objgr,tskid) VALUES (0,'changed')",
         DbTransfer::Step::BeforeSwap, nullptr, Error::None, "", 0},
    };
    ZipArchive zip;
    ASSERT_TRUE(zip.open(good, ZipArchive::ReadOnly));
    QByteArray notes;
    ASSERT_TRUE(zip.read("task_notes.sql", notes));
    zip.discard();
    for (const Case &c : cases) {
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(good, file));
        if (c.at >= 0) {
            // Cutting at LF works because each row takes one physical line. Entry 0 is the count,
            // so row at is entry at + 1. Every entry keeps its CR, which is why the replacement
            // needs one as well.
            QList<QByteArray> lines = notes.split('\n');
            ASSERT_GT(lines.size(), c.at + 1);
            lines[c.at + 1] = c.row + '\r';
            const QByteArray member = lines.join('\n');
            rewrite("task_notes.sql", &member);
        }
        const auto stop = [&c](DbTransfer::Step s, const QString &t) {
            // Without a stopTable the answer is false at every step, so the cases that are about a
            // bad row run without being stopped.
            return c.stopTable && s == c.stopAt && t == c.stopTable;
        };
        const DbTransfer::Result r = DbTransfer::importArchive(b, file, {}, {}, stop);
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.describe().toStdString();
        EXPECT_EQ(r.table, c.table) << c.name;
        EXPECT_EQ(r.line, c.line) << c.name;
        // The case that succeeds is the last in the list, because nothing restores b after it. A
        // failing case placed behind it would be compared with a snapshot that no longer applies.
        if (c.error == Error::None) {
            // One row was exchanged for another, so the number of rows stays that of the source,
            // although the change of columns falls in the middle of the member.
            EXPECT_EQ(b.queryInt("select count(*) from task_notes"), a.queryInt("select count(*) from task_notes"))
                << c.name;
            EXPECT_EQ(b.queryInt("select count(*) from task_notes where tskid='changed' and tsknotes is null"), 1)
                << c.name;
            EXPECT_EQ(b.queryInt("select count(*) from task_attributes"), 12000) << c.name;
        } else {
            EXPECT_EQ(snapshot(b), before) << c.name;
        }
        EXPECT_TRUE(leftovers(b).isEmpty()) << c.name;
        EXPECT_TRUE(QDir(folder).entryList(QDir::System | QDir::Files).isEmpty()) << c.name;
    }
}
