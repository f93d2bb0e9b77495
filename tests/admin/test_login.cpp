#include "DbSession.h"
#include "DbThread.h"
#include "LoginCore.h"
#include "LoginRows.h"
#include "NewDatabase.h"
#include "Passwords.h"
#include "ProgramDir.h"
#include "SecretStore.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <argon2.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

// The service's library is loaded by name at the first call; without a session bus nothing is kept or found.
TEST(SecretStore, LibraryLoadsAndNothingIsKeptWithoutABus)
{
    EXPECT_TRUE(SecretStore::libraryPresent());
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(SecretStore::available());
    EXPECT_FALSE(SecretStore::store(QStringLiteral("k"), QStringLiteral("label"), QStringLiteral("secret")));
    EXPECT_FALSE(SecretStore::lookup(QStringLiteral("k")).has_value());
    SecretStore::clear(QStringLiteral("k"));
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

TEST(Passwords, HashVerifyAndLegacy)
{
    const QString h = Passwords::hash("s3cret'\\");
    EXPECT_TRUE(Passwords::isHash(h));
    EXPECT_NE(h, Passwords::hash("s3cret'\\")); // salted
    EXPECT_TRUE(Passwords::verify(h, "s3cret'\\"));
    EXPECT_FALSE(Passwords::verify(h, "s3cret"));
    EXPECT_TRUE(Passwords::verify("plain", "plain"));
    EXPECT_FALSE(Passwords::verify("plain", "Plain"));
    EXPECT_EQ(Passwords::digest("admin|admin"), Passwords::digest("admin|admin"));
    EXPECT_NE(Passwords::digest("admin|admin"), Passwords::digest("admin|admin2"));
    EXPECT_EQ(Passwords::digest("x").size(), 64);
}

// "пароль'\" hashed by libsodium's crypto_pwhash_str (argon2id, 2 passes, 64 MiB, one lane), as every stored
// hash was written before.
const QString kOneLaneHash = QStringLiteral(
    "$argon2id$v=19$m=65536,t=2,p=1$fmt9bvTZIQtaIO5E0l21dA$yiua4Exg8gfckroVdkPG6mLZk3AC/ytvu9wPAAv7pP8");
const QString kOneLanePassword = QString::fromUtf8("пароль'\\");

// A new hash has four lanes of the same cost; every hash checks with the cost written in it, so the stored
// one-lane hashes still verify and a hash whose cost was edited does not.
TEST(Passwords, FourLaneHashesAndStoredOneLaneHashes)
{
    const QString h = Passwords::hash(kOneLanePassword);
    EXPECT_TRUE(h.startsWith("$argon2id$v=19$m=65536,t=2,p=4$")) << h.toStdString();
    EXPECT_TRUE(Passwords::verify(h, kOneLanePassword));
    EXPECT_FALSE(Passwords::verify(h, QString::fromUtf8("пароль'")));
    EXPECT_TRUE(Passwords::verify(kOneLaneHash, kOneLanePassword));
    EXPECT_FALSE(Passwords::verify(kOneLaneHash, QString::fromUtf8("Пароль'\\")));
    EXPECT_FALSE(Passwords::verify(QString(h).replace(",p=4$", ",p=1$"), kOneLanePassword));
    EXPECT_FALSE(Passwords::verify(QString(kOneLaneHash).replace(",p=1$", ",p=4$"), kOneLanePassword));
    EXPECT_FALSE(Passwords::verify("$argon2id$v=19$garbage", kOneLanePassword));
    EXPECT_FALSE(Passwords::verify("$argon2id$v=19$m=65536,t=2,p=4$", ""));

    const QString cur = Passwords::hash("x");
    struct Case {
        QString stored;
        bool rehash;
    } cases[] = {
        {cur, false},
        {kOneLaneHash, true},                                                          // fewer lanes
        {"plain", true},                                                               // legacy plain text
        {QString(cur).replace("m=65536,", "m=32768,"), true},                          // less memory
        {QString(cur).replace(",t=2,", ",t=1,"), true},                                // fewer passes
        {QString(cur).replace("$argon2id$", "$argon2i$"), true},                       // another variant
        {QString(cur).replace("$v=19$", "$v=16$"), true},                              // an older version
        {QString(cur).replace("$v=19$", "$"), true},                                   // no version: the oldest
        {QString(cur).left(cur.lastIndexOf('$') + 11), true},                          // a short tag
        {QString(cur).replace("m=65536,t=2,p=4", "m=131072,t=3,p=8"), false},          // stronger
        {"$argon2id$v=19$garbage", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Passwords::needsRehash(c.stored), c.rehash) << c.stored.toStdString();
}

// Hashes, checks and tokens are those of the reference implementations: a new hash checks with libargon2's
// own verification and one of libargon2 with ours, a changed salt or tag does not; the administrator's token
// is libsodium's crypto_pwhash (argon2id, one lane) of its salt and text, as every database holds it.
TEST(Passwords, SameAsTheReferenceImplementations)
{
    const QByteArray pwd = QString::fromUtf8("пароль'\\ x").toUtf8();
    const QString ours = Passwords::hash(QString::fromUtf8(pwd));
    EXPECT_EQ(argon2_verify(ours.toLatin1().constData(), pwd.constData(), size_t(pwd.size()), Argon2_id), ARGON2_OK);
    EXPECT_NE(argon2_verify(ours.toLatin1().constData(), "x", 1, Argon2_id), ARGON2_OK);
    const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    char theirs[256];
    ASSERT_EQ(argon2id_hash_encoded(2, 65536, 4, pwd.constData(), size_t(pwd.size()), salt, sizeof salt, 32, theirs,
                                    sizeof theirs),
              ARGON2_OK);
    EXPECT_TRUE(Passwords::verify(QString::fromLatin1(theirs), QString::fromUtf8(pwd)));
    EXPECT_FALSE(Passwords::verify(QString::fromLatin1(theirs), "x"));
    const QString t = QString::fromLatin1(theirs);
    const qsizetype tagAt = t.lastIndexOf('$') + 1, saltAt = t.lastIndexOf('$', tagAt - 2) + 1;
    auto flipped = [&](qsizetype at) {
        QString c = t;
        c[at] = c[at] == u'A' ? u'B' : u'A';
        return c;
    };
    EXPECT_FALSE(Passwords::verify(flipped(saltAt), QString::fromUtf8(pwd)));
    EXPECT_FALSE(Passwords::verify(flipped(tagAt), QString::fromUtf8(pwd)));
    EXPECT_FALSE(Passwords::verify(t.left(t.size() - 1) + "=", QString::fromUtf8(pwd))); // not canonical base64
    EXPECT_FALSE(Passwords::verify(t.left(tagAt), QString::fromUtf8(pwd)));               // no tag

    for (const auto &[login, password] : std::vector<std::pair<QString, QString>>{
             {"admin", "admin"}, {QString::fromUtf8("Админ"), QString::fromUtf8("пароль")}, {"a|b", ""}}) {
        const QByteArray saltSource = "vantrel administrator token|" + login.toUtf8();
        unsigned char tokenSalt[crypto_pwhash_SALTBYTES];
        crypto_generichash(tokenSalt, sizeof tokenSalt, reinterpret_cast<const unsigned char *>(saltSource.constData()),
                           static_cast<unsigned long long>(saltSource.size()), nullptr, 0);
        const QByteArray text = login.toUtf8() + '|' + password.toUtf8();
        unsigned char out[32];
        ASSERT_EQ(crypto_pwhash(out, sizeof out, text.constData(), static_cast<unsigned long long>(text.size()),
                                tokenSalt, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                crypto_pwhash_ALG_ARGON2ID13),
                  0);
        EXPECT_EQ(Passwords::adminTokenDigest(login, password).toStdString(),
                  QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex().toStdString());
    }
}

class LoginCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        s = TestEnv::newSession();
        s->ExecSQL("CREATE TABLE task_users (grid int, uid int, uname varchar(255), ulogin varchar(255), "
                   "upwd varchar(255), ulastmodifyed char(14), udeleted int DEFAULT 0)");
        add(0, 0, "Администратор", "admin", "admin", 0);
        add(0, 1, "O'Brien", "o'brien\\x", "pa'ss\\", 0);
        add(0, 2, "Gone", "gone", "gone", 1);
        add(1, 3, "Other group", "group", "group", 0);
        add(0, 4, "Hashed", "hashed", Passwords::hash("right"), 0);
        add(0, 8, "One lane", "onelane", kOneLaneHash, 0);
    }
    void add(int grid, int uid, const QString &name, const QString &login, const QString &pwd, int deleted)
    {
        s->ExecSQL(QString("INSERT INTO task_users VALUES (%1,%2,%3,%4,%5,'20050101000000',%6)")
                       .arg(grid)
                       .arg(uid)
                       .arg(SqlText::quoted(name), SqlText::quoted(login), SqlText::quoted(pwd))
                       .arg(deleted));
    }
    std::unique_ptr<DbSession> s;
};

TEST_F(LoginCoreTest, MatchesLiterallyAndRefusesTheRest)
{
    struct Case {
        const char *login, *password;
        int uid;
    } cases[] = {
        {"admin", "admin", 0},          // the administrator is a match
        {"admin", "wrong", -1},
        {"o'brien\\x", "pa'ss\\", 1},   // quotes and backslashes taken literally
        {"o'brien\\x", "pa", -1},
        {"' OR '1'='1", "' OR '1'='1", -1},
        {"gone", "gone", -1},           // soft-deleted
        {"group", "group", -1},         // another user group
        {"hashed", "right", 4},
        {"hashed", "wrong", -1},
        {"onelane", "пароль'\\", 8},        // a one-lane hash written by libsodium
        {"onelane", "wrong", -1},
        {"", "", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoginCore::findUser(*s, c.login, c.password), c.uid) << c.login << " / " << c.password;
    EXPECT_EQ(LoginCore::userName(*s, 1), "O'Brien");
}

TEST_F(LoginCoreTest, LegacyPlainPasswordReplacedByItsHash)
{
    ASSERT_EQ(LoginCore::findUser(*s, "admin", "admin"), 0);
    const QString stored = s->QueryString("SELECT upwd FROM task_users WHERE uid=0");
    EXPECT_TRUE(Passwords::isHash(stored));
    EXPECT_NE(s->QueryString("SELECT ulastmodifyed FROM task_users WHERE uid=0"), "20050101000000");
    EXPECT_EQ(LoginCore::findUser(*s, "admin", "admin"), 0);
    EXPECT_EQ(LoginCore::findUser(*s, "admin", stored), -1); // the hash itself is no password
}

// A row without a password (NULL, as the column allows) has no password to match: not even the empty one.
TEST_F(LoginCoreTest, NoStoredPasswordMatchesNothing)
{
    s->ExecSQL("INSERT INTO task_users VALUES (0,5,'No password','nopwd',NULL,'20050101000000',0)");
    add(0, 6, "Empty password", "emptypwd", "", 0);
    EXPECT_EQ(LoginCore::findUser(*s, "nopwd", ""), -1);
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_users WHERE uid=5 AND upwd IS NULL"), 1);
    EXPECT_EQ(LoginCore::findUser(*s, "emptypwd", ""), 6); // an empty password is one
}

// The administrator's token follows his stored login, whatever letter case he typed it in.
TEST_F(LoginCoreTest, AdminTokenUsesTheStoredLogin)
{
    s->ExecSQL("CREATE TABLE task_properties (objgr int, objid int, s1 text, s2 text, s3 text)");
    const QString token = Passwords::adminTokenDigest("admin", "admin");
    ASSERT_EQ(LoginCore::findUser(*s, "ADMIN", "admin"), 0);
    EXPECT_EQ(s->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2").toStdString(), token.toStdString());
    ASSERT_EQ(LoginCore::findUser(*s, "Admin ", "admin"), 0);
    EXPECT_EQ(s->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2").toStdString(), token.toStdString());
}

// A check begun ahead answers the login it was begun for; when the stored password changed in between, or the
// login asks for another user or password, the answer comes from the rows read at the login.
TEST_F(LoginCoreTest, CheckBegunAheadIsTakenOnlyForTheSameRows)
{
    LoginCore::checkAhead(*s, "hashed", "right");
    EXPECT_EQ(LoginCore::findUser(*s, "hashed", "right"), 4);

    LoginCore::checkAhead(*s, "hashed", "right");
    s->ExecSQL("UPDATE task_users SET upwd='" + Passwords::hash("changed") + "' WHERE uid=4");
    EXPECT_EQ(LoginCore::findUser(*s, "hashed", "right"), -1);

    LoginCore::checkAhead(*s, "hashed", "changed");
    EXPECT_EQ(LoginCore::findUser(*s, "hashed", "right"), -1);
    EXPECT_EQ(LoginCore::findUser(*s, "hashed", "changed"), 4);

    LoginCore::checkAhead(*s, "admin", "admin");
    EXPECT_EQ(LoginCore::findUser(*s, "o'brien\\x", "pa'ss\\"), 1);
    // An account added after the check began (a second row of the login) is seen.
    LoginCore::checkAhead(*s, "admin", "other");
    add(0, 7, "Second admin login", "admin", "other", 0);
    EXPECT_EQ(LoginCore::findUser(*s, "admin", "other"), 7);
}

// The check begun on the database thread right after the server's start reads the rows over its own
// connection: the login keeps it for the same rows (quotes and backslashes in the login included) and checks
// again when the stored password changed in between; a read that fails begins nothing and reports nothing.
TEST_F(LoginCoreTest, CheckBegunAfterTheServersStartIsKeptOnlyForTheSameRows)
{
    auto early = [&](const QString &db, const QString &login, const QString &password) {
        DbThread::call([&] { LoginCore::checkAheadEarly(db, "root", QString(), login, password); });
        return LoginCore::takeEarlyCheck();
    };
    ASSERT_TRUE(early(s->DBName, "o'brien\\x", "pa'ss\\"));
    EXPECT_TRUE(LoginCore::checkAhead(*s, "o'brien\\x", "pa'ss\\"));
    EXPECT_EQ(LoginCore::findUser(*s, "o'brien\\x", "pa'ss\\"), 1);

    ASSERT_TRUE(early(s->DBName, "hashed", "right"));
    EXPECT_TRUE(LoginCore::checkAhead(*s, "hashed", "right"));
    EXPECT_EQ(LoginCore::findUser(*s, "hashed", "right"), 4);

    ASSERT_TRUE(early(s->DBName, "hashed", "right"));
    s->ExecSQL("UPDATE task_users SET upwd='" + Passwords::hash("changed") + "' WHERE uid=4");
    EXPECT_FALSE(LoginCore::checkAhead(*s, "hashed", "right"));
    EXPECT_EQ(LoginCore::findUser(*s, "hashed", "right"), -1);

    TestEnv::trace().clear();
    EXPECT_FALSE(early("no_such_database_here", "admin", "admin"));
    EXPECT_FALSE(early(s->DBName, "nobody", "admin"));
    EXPECT_FALSE(early(s->DBName, "admin", QString()));
    EXPECT_TRUE(TestEnv::trace().isEmpty()) << TestEnv::trace().join("\n").toStdString();
    EXPECT_EQ(LoginCore::findUser(*s, "admin", "admin"), 0);
}

// The login of the administrator need not wait for his token: a stale stored token is replaced by the one of
// this password, either at the login or when the token made ahead is settled, and the window's copy follows.
TEST_F(LoginCoreTest, AdminTokenMadeAheadReplacesAStaleOneWhenSettled)
{
    s->ExecSQL("CREATE TABLE task_properties (objgr int, objid int, s1 text, s2 text, s3 text)");
    s->ExecSQL("INSERT INTO task_properties (objgr,objid,s1) VALUES (1000,2,'stale')");
    LoginCore::checkAhead(*s, "admin", "admin");
    ASSERT_EQ(LoginCore::findUser(*s, "admin", "admin"), 0);
    QString token = s->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2");
    EXPECT_TRUE(LoginCore::settleAdminToken(*s, token, true));
    const QString want = Passwords::adminTokenDigest("admin", "admin");
    EXPECT_EQ(token.toStdString(), want.toStdString());
    EXPECT_EQ(s->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2").toStdString(),
              want.toStdString());
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_properties"), 1);
    // Nothing is pending any more.
    EXPECT_TRUE(LoginCore::settleAdminToken(*s, token, false));
}

// A check begun ahead makes, beside the match, the hash of a legacy plain password and the administrator's
// token; the login writes them as the check at the login would, and a second check begun for the same rows
// keeps the first.
TEST_F(LoginCoreTest, CheckBegunAheadMakesTheHashAndTheToken)
{
    s->ExecSQL("CREATE TABLE task_properties (objgr int, objid int, s1 text, s2 text, s3 text)");
    LoginCore::checkAhead(*s, "admin", "admin");
    LoginCore::checkAhead(*s, "admin", "admin");
    EXPECT_EQ(LoginCore::adminTokenDigest("admin", "admin"), Passwords::adminTokenDigest("admin", "admin"));
    EXPECT_EQ(LoginCore::adminTokenDigest("admin", "other"), Passwords::adminTokenDigest("admin", "other"));
    ASSERT_EQ(LoginCore::findUser(*s, "admin", "admin"), 0);
    const QString stored = s->QueryString("SELECT upwd FROM task_users WHERE uid=0");
    EXPECT_TRUE(Passwords::isHash(stored));
    EXPECT_TRUE(Passwords::verify(stored, "admin"));
    EXPECT_EQ(s->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2").toStdString(),
              Passwords::adminTokenDigest("admin", "admin").toStdString());

    // A wrong password begun ahead writes nothing.
    s->ExecSQL("UPDATE task_users SET upwd='admin' WHERE uid=0");
    s->ExecSQL("DELETE FROM task_properties");
    LoginCore::checkAhead(*s, "admin", "wrong");
    EXPECT_EQ(LoginCore::findUser(*s, "admin", "wrong"), -1);
    EXPECT_EQ(s->QueryString("SELECT upwd FROM task_users WHERE uid=0"), "admin");
    EXPECT_EQ(s->QueryInt("SELECT COUNT(*) FROM task_properties"), 0);
}

// A matching hash weaker than a new one is replaced by a new hash, with the row's stamp, at the login checked
// there or ahead; the password still logs in, a wrong one changes nothing, and a current hash stays as it is.
TEST_F(LoginCoreTest, WeakerHashReplacedAfterTheLogin)
{
    auto stored = [&](int uid) { return s->QueryString(SqlText::sql(u"SELECT upwd FROM task_users WHERE uid=%1", {uid})); };
    auto stamp = [&](int uid) {
        return s->QueryString(SqlText::sql(u"SELECT ulastmodifyed FROM task_users WHERE uid=%1", {uid}));
    };
    EXPECT_EQ(LoginCore::findUser(*s, "onelane", "wrong"), -1);
    EXPECT_EQ(stored(8), kOneLaneHash);

    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "checked ahead" : "checked at the login");
        s->ExecSQL(SqlText::sql(u"UPDATE task_users SET upwd=%1, ulastmodifyed='20050101000000' WHERE uid=8",
                                {kOneLaneHash}));
        if (ahead)
            LoginCore::checkAhead(*s, "onelane", kOneLanePassword);
        ASSERT_EQ(LoginCore::findUser(*s, "onelane", kOneLanePassword), 8);
        const QString now = stored(8);
        EXPECT_TRUE(now.startsWith("$argon2id$v=19$m=65536,t=2,p=4$")) << now.toStdString();
        EXPECT_FALSE(Passwords::needsRehash(now));
        EXPECT_NE(stamp(8), "20050101000000");
        EXPECT_EQ(LoginCore::findUser(*s, "onelane", kOneLanePassword), 8);
        EXPECT_EQ(stored(8), now);
    }

    const QString current = stored(4);
    EXPECT_EQ(LoginCore::findUser(*s, "hashed", "right"), 4);
    EXPECT_EQ(stored(4), current);
    EXPECT_EQ(stamp(4), "20050101000000");
}

// The copy of a login's stored rows beside the embedded server's tables: read back as written, only for the
// database and login it was written for, with owner-only access; anything else in its place gives no rows.
TEST(LoginRows, CopyIsReadOnlyForItsDatabaseAndLogin)
{
    const QString file = TestEnv::programDir() + "rows-copy";
    const std::vector<LoginRows::Row> rows = {{0, "admin ", kOneLaneHash, false},
                                              {3, QString::fromUtf8("Ad min\nю"), QString(), true},
                                              {7, "ADMIN", "plain 'x' \\ y", false}};
    ASSERT_TRUE(LoginRows::writeCache(file, "db1", "admin", rows));
    auto mode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(), 0600);
    // A copy that was there with a wider mode is replaced by one of owner-only access.
    ::chmod(QFile::encodeName(file).constData(), 0644);
    ASSERT_TRUE(LoginRows::writeCache(file, "db1", "admin", rows));
    EXPECT_EQ(mode(), 0600);
    const auto back = LoginRows::readCache(file, "db1", "admin");
    ASSERT_TRUE(back);
    EXPECT_TRUE(LoginRows::same(*back, rows));
    EXPECT_FALSE(LoginRows::readCache(file, "db2", "admin"));
    EXPECT_FALSE(LoginRows::readCache(file, "db1", "Admin"));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    for (const QByteArray &bad : {text.left(text.size() - 1), text.left(text.indexOf('\n', 30)), QByteArray(),
                                  QByteArray(text).replace("vantrel login rows 1", "vantrel login rows 2"),
                                  QByteArray(text).replace(" 0 ", " 2 "), text + "5 0 !! xx\n"}) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        EXPECT_FALSE(LoginRows::readCache(file, "db1", "admin")) << bad.toStdString();
    }
    LoginRows::dropCache(file);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(LoginRows::readCache(file, "db1", "admin"));
    EXPECT_FALSE(LoginRows::writeCache(TestEnv::programDir() + "no/such/folder/rows", "db1", "admin", rows));
}

// The rows of a login in the package's users' member: group 0, not deleted, the login without letter case or
// trailing blanks, by uid, values unquoted as the server reads them; a member it cannot read gives none. The
// package's own rows are those of a database made from it, so a first start's check is kept.
TEST(LoginRows, PackageRowsAreThoseOfTheDatabaseMadeFromIt)
{
    const QString member = QString::fromUtf8(
        "4\r\n"
        "insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) VALUES "
        "(0,5,'Второй','ADMIN ','it''s \\\\ \\'x\\'','20051101000000',0),(0,2,'Gone','admin','g','20051101000000',1)\r\n"
        "insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) VALUES "
        "(1,3,'Other group','admin','o','20051101000000',0)\r\n"
        "insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) VALUES "
        "(0,0,'Администратор','admin',NULL,'20051101000000',0)");
    const auto rows = LoginRows::fromMember(member, "admin");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(LoginRows::same(*rows, {{0, "admin", QString(), true}, {5, "ADMIN ", "it's \\ 'x'", false}}));
    for (const QString &bad : {QString("1\r\ninsert into task_users (grid,uid,ulogin,upwd,udeleted) VALUES (0,0,'admin','a)"),
                               QString("1\r\ninsert into task_users (grid,uid,ulogin,upwd) VALUES (0,0,'admin','a')"),
                               QString("1\r\ninsert into task_users (grid,uid,ulogin,upwd,udeleted) VALUES (0,0,'admin','a',0,1)"),
                               QString("1\r\nupdate task_users set upwd='a'")})
        EXPECT_FALSE(LoginRows::fromMember(bad, "admin")) << bad.toStdString();
    EXPECT_FALSE(LoginRows::fromPackage(TestEnv::programDir() + "no-package", "admin"));

    const auto fromPackage = LoginRows::fromPackage(ProgramDir::path(), "admin");
    ASSERT_TRUE(fromPackage);
    ASSERT_FALSE(fromPackage->empty());
    NewDatabase::Package package;
    package.folder = ProgramDir::path();
    const QString name = TestEnv::newDatabase("pkgrows");
    ASSERT_EQ(NewDatabase::ensureDatabase(name, "root", QString(), package), NewDatabase::Outcome::Created);
    DbSession s;
    s.DBName = name;
    ASSERT_TRUE(s.Open());
    std::vector<LoginRows::Row> made;
    TMySQLQuery &q = *s.Query4;
    q.OpenSQL("SELECT uid, ulogin, upwd FROM task_users WHERE grid=0 AND udeleted=0 AND ulogin='admin' ORDER BY uid");
    for (; !q.Eof; q.Next()) {
        LoginRows::Row r;
        r.stored = q.FieldByName("upwd").AsString();
        r.null = q.FieldByName("upwd").IsNull();
        r.uid = q.FieldByName("uid").AsInteger();
        r.login = q.FieldByName("ulogin").AsString();
        made.push_back(r);
    }
    q.Close();
    EXPECT_TRUE(LoginRows::same(*fromPackage, made));
    s.ExecSQL("DROP DATABASE " + name);
}

// A check begun before the server's start from rows known then answers a login only when the database holds
// the same rows: a wrong password, a stored hash changed since, another uid or another login in the known rows
// each give the answer of the database's rows, whether the rows were read after the server's start or only by
// the login (after a check of the tables). The rows of a login are copied for the next start as they stand
// after it, with the new hash it stored.
TEST_F(LoginCoreTest, CheckBegunBeforeTheServersStartIsTakenOnlyForTheSameRows)
{
    const QString forged = Passwords::hash("forged");
    const QString right = s->QueryString("SELECT upwd FROM task_users WHERE uid=4");
    struct Case {
        const char *what;
        std::vector<LoginRows::Row> known;
        const char *password;
        int uid;
    } cases[] = {
        {"the same rows", {{4, "hashed", right, false}}, "right", 4},
        {"a wrong password", {{4, "hashed", right, false}}, "forged", -1},
        {"a changed stored hash", {{4, "hashed", forged, false}}, "forged", -1},
        {"another uid", {{0, "hashed", forged, false}}, "forged", -1},
        {"another login", {{4, "Hashed", forged, false}}, "forged", -1},
        {"another row beside", {{4, "hashed", right, false}, {9, "hashed", forged, false}}, "forged", -1},
        {"the changed hash, right password", {{4, "hashed", forged, false}}, "right", 4},
    };
    for (const bool readAfterStart : {true, false})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (readAfterStart ? ", rows read after the start" : ", rows read at the login"));
            LoginCore::checkAheadBefore(c.known, "hashed", c.password);
            if (readAfterStart)
                DbThread::call([&] { LoginCore::checkAheadEarly(s->DBName, "root", QString(), "hashed", c.password); });
            EXPECT_TRUE(LoginCore::takeEarlyCheck());
            LoginCore::checkAhead(*s, "hashed", c.password);
            EXPECT_EQ(LoginCore::findUser(*s, "hashed", c.password), c.uid);
        }

    // The legacy plain password of the administrator: the copy holds the hash that replaced it.
    const QString file = TestEnv::programDir() + "rows-after-login";
    LoginCore::checkAheadBefore({{0, "admin", "admin", false}}, "admin", "admin");
    ASSERT_EQ(LoginCore::findUser(*s, "admin", "admin"), 0);
    ASSERT_TRUE(LoginCore::keepRowsCache(file, s->DBName, "admin"));
    EXPECT_FALSE(LoginCore::keepRowsCache(file, s->DBName, "hashed")); // not the login just read
    const auto kept = LoginRows::readCache(file, s->DBName, "admin");
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ((*kept)[0].stored, s->QueryString("SELECT upwd FROM task_users WHERE uid=0"));
    EXPECT_TRUE(Passwords::isHash((*kept)[0].stored));
    LoginCore::checkAheadBefore(*kept, "admin", "admin");
    DbThread::call([&] { LoginCore::checkAheadEarly(s->DBName, "root", QString(), "admin", "admin"); });
    EXPECT_TRUE(LoginCore::takeEarlyCheck());
    EXPECT_TRUE(LoginCore::checkAhead(*s, "admin", "admin"));
    EXPECT_EQ(LoginCore::findUser(*s, "admin", "admin"), 0);
    LoginRows::dropCache(file);
}
