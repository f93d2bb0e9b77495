// The main window on a program folder whose data/ holds no database: the start-up makes it from the
// package and normalises it.
#include "QtPrint.h"
#include "DbSession.h"
#include "LoginCore.h"
#include "Mainunit.h"
#include "NewDatabase.h"
#include "Passwords.h"
#include "ProgramDir.h"
#include "SchemaFixture.h"
#include "StartAhead.h"
#include "TraceLog.h"
#include "TestEnv.h"
#include "Win1251.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QProgressBar>
#include <gtest/gtest.h>

TEST(MainSchema, FreshDataFolderGetsTheWholeDatabaseAndItsIdentity)
{
    TestEnv::resetBoxes();
    for (const char *f : {"db.tsf", "db.dbz"})
        ASSERT_TRUE(QFile::exists(ProgramDir::file(f)));
    TFormMain w;
    ASSERT_TRUE(w.DBConnected());
    EXPECT_EQ(w.DBName, "vantrelpe");
    EXPECT_EQ(w.QueryInt("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='vantrelpe'"), 14);
    EXPECT_EQ(w.DBVersion, "1.2.1102");
    EXPECT_EQ(w.DBUID.size(), 14);
    EXPECT_EQ(w.QueryString("SELECT s2 FROM task_properties WHERE objgr=1000 AND objid=0"), w.DBUID);
    // The digest of the administrator's login and plain password, the same after the login has replaced the
    // stored password by its salted hash and in every database with the same administrator.
    EXPECT_EQ(w.DBAdminToken, Passwords::adminTokenDigest("admin", "admin"));
    EXPECT_FALSE(w.DBAdminToken.contains("admin"));
    EXPECT_TRUE(Passwords::isHash(w.QueryString("SELECT upwd FROM task_users WHERE uid=0")));
    EXPECT_NE(Passwords::adminTokenDigest("admin", "other"), w.DBAdminToken);
    EXPECT_NE(Passwords::adminTokenDigest("root", "admin"), w.DBAdminToken);
    EXPECT_EQ(w.INIFileVersion, "1.2.7.32");

    QFile log(ProgramDir::file("trace.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList texts;
    for (const QString &l : QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts))
        texts << l.section(' ', 2); // after the date and the time
    const qsizetype from = texts.indexOf("DBConnect end...");
    ASSERT_GE(from, 0);
    EXPECT_EQ(texts.mid(from, 7),
              QStringList({"DBConnect end...", "UDate tested...", "StartDBVersion...1.2.1102", "CurrentDBVersion...1.2.1102",
                           "CurrentINIVersion...1.2.7.32", "DBCorrect done...", "DBNormalize done..."}));
}

// The administrator token has a stable input: the next start (the password now a salted hash) and another
// database made with the same administrator give the same token.
TEST(MainSchema, AdministratorTokenStaysAfterTheFirstLoginAndAcrossDatabases)
{
    TestEnv::resetBoxes();
    QString token;
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        token = w.DBAdminToken;
        ASSERT_FALSE(token.isEmpty());
    }
    {
        TFormMain w;
        ASSERT_TRUE(w.DBConnected());
        EXPECT_TRUE(Passwords::isHash(w.QueryString("SELECT upwd FROM task_users WHERE uid=0")));
        EXPECT_EQ(w.DBAdminToken, token);
    }
    NewDatabase::Package package;
    package.folder = ProgramDir::path();
    ASSERT_EQ(NewDatabase::ensureDatabase("token_other", QString(), QString(), package), NewDatabase::Outcome::Created);
    DbSession other;
    other.DBName = "token_other";
    ASSERT_TRUE(other.Open());
    EXPECT_EQ(LoginCore::findUser(other, "admin", "admin"), 0);
    EXPECT_EQ(other.QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=2"), token);
    other.ExecSQL("DROP DATABASE token_other");
    other.Close();
}

// The notes text of an old database is filled under the progress window, which is gone at the end.
TEST(MainSchema, NotesTextIsFilledUnderItsProgressWindow)
{
    TestEnv::resetBoxes();
    TFormMain w;
    w.Session = SchemaFixture::oldDatabase();
    ASSERT_TRUE(w.Session);
    // Stored notes: braces and backslashes as their substitution letters.
    for (int i = 1; i <= 3; ++i)
        w.ExecSQL(QString("INSERT INTO task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) VALUES "
                          "(0,'2005110100120000000%1','%2rtf1 note %1%2par%3','20050101000000')")
                      .arg(i)
                      .arg(QString(QChar(0xF5)) + QChar(0xFD), QString(QChar(0xFD)), QString(QChar(0xF9))));
    for (int i = 1; i <= 3; ++i)
        w.ExecSQL(QString("INSERT INTO task_tasks (objgr,tfid,tskid,tskpath,tskpriorityid) VALUES "
                          "(0,'20051101000000000010','2005110100120000000%1','0000%1.','x')")
                      .arg(i));
    struct Watch : QObject {
        int shown = 0, maximum = -1, last = -1;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && o->objectName() == "FormTextProcess") {
                ++shown;
                maximum = o->findChild<QProgressBar *>("ProgressBar1")->maximum();
            }
            if (e->type() == QEvent::Hide && o->objectName() == "FormTextProcess")
                last = o->findChild<QProgressBar *>("ProgressBar1")->value();
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    w.DBNormalize();
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(w.DBVersion, "1.2.1102");
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(watch.maximum, 6);
    EXPECT_EQ(watch.last, 6);
    EXPECT_EQ(w.FormTextProcess, nullptr);
    EXPECT_EQ(w.QueryString("SELECT tsknotetext FROM task_notes WHERE tskid='20051101001200000002'"), "note 2");
}

namespace {

// Columns of every table in physical order and every index with its columns.
QStringList shape(DbSession &db)
{
    return SchemaFixture::rows(db, "SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE, "
                                   "IFNULL(CHARACTER_SET_NAME,''), IS_NULLABLE FROM information_schema.COLUMNS WHERE "
                                   "TABLE_SCHEMA=DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION") +
           SchemaFixture::rows(db, "SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME FROM "
                                   "information_schema.STATISTICS WHERE TABLE_SCHEMA=DATABASE() ORDER BY TABLE_NAME, "
                                   "INDEX_NAME, SEQ_IN_INDEX") +
           SchemaFixture::rows(db, "SELECT objgr, objid, s1, s2, s3 FROM task_properties ORDER BY objgr, objid") +
           SchemaFixture::rows(db, "SELECT objgr, typegroup, typeid, typename, typesortorder FROM task_types "
                                   "ORDER BY objgr, typegroup, typeid");
}

// What the window's normalisation gave and told, with the database's name left out.
struct Normalised {
    QStringList schema, trace, boxes, settingsFile;
    QStringList identity;
    bool operator==(const Normalised &) const = default;
};

void PrintTo(const Normalised &n, std::ostream *os)
{
    *os << (n.identity + n.trace + n.boxes).join(" / ").toStdString();
}

Normalised normaliseIn(TFormMain &w, std::unique_ptr<DbSession> db, const QString &name, bool ahead,
                       const QString &iniVersion, int icons)
{
    w.Session = std::move(db);
    w.HostName.clear();
    w.DBName = name;
    w.DBUser = w.Session->DBUser;
    w.DBPwd = w.Session->DBPwd;
    w.INIFileVersion = iniVersion;
    w.UseStdIconsMain = w.UseStdIconsQBuilder = icons;
    // A database without an id gets one from the clock, in the second each run takes.
    const QString stamp = QStringLiteral("yyyyMMddhhmmss");
    const QString before = QDateTime::currentDateTime().toString(stamp);
    if (ahead)
        StartAhead::normalizeAhead(name, w.DBUser, w.DBPwd, w, false);
    QFile::remove(ProgramDir::file("vantrel.ini"));
    TestEnv::resetBoxes();
    w.TraceLines->clear();
    w.DBNormalize();
    w.LoadProgressValues();
    Normalised n;
    n.schema = shape(*w.Session);
    for (const QString &l : w.TraceLines->lines())
        n.trace << l.section(u' ', 2).replace(name, "<db>");
    for (const MsgDlg::Request &r : TestEnv::boxes().shown)
        n.boxes << r.caption + ": " + r.text;
    const QString after = QDateTime::currentDateTime().toString(stamp);
    const bool madeNow = w.DBUID.size() == stamp.size() && w.DBUID >= before && w.DBUID <= after;
    // Two runs may fall in different seconds: the id made by the clock is compared as made, in every place.
    if (madeNow) {
        n.schema.replaceInStrings(w.DBUID, QStringLiteral("<made by the run>"));
        n.trace.replaceInStrings(w.DBUID, QStringLiteral("<made by the run>"));
    }
    n.identity = QStringList{w.DBVersion, madeNow ? QStringLiteral("<made by the run>") : w.DBUID, w.DBTitle, w.DBAdminToken, w.INIFileVersion,
                             QString::number(w.UseStdIconsMain), QString::number(w.UseStdIconsQBuilder), w.windowTitle()};
    n.identity += QStringList(w.ProgressResultIDs.begin(), w.ProgressResultIDs.end());
    QStringList lines;
    if (Win1251::readLines(ProgramDir::file("vantrel.ini"), lines))
        n.settingsFile = lines.replaceInStrings(name, "<db>");
    return n;
}

} // namespace

// The normalisation run on the database thread right after the server's start leaves the database, the settings
// and the window as the one the start-up sequence runs after the connection, and tells the same in its place.
TEST(MainSchema, NormalisationAheadGivesWhatTheStartUpSequenceGives)
{
    struct Case {
        const char *name;
        const char *iniVersion;
        int icons;
        std::function<void(DbSession &)> make;
    };
    const Case cases[] = {
        {"an older version, icons reset by the settings' version, a title, the administrator's password plain",
         "1.2.7.29", 0,
         [](DbSession &db) {
             db.ExecSQL("DELETE FROM task_types WHERE typegroup=11");
             db.ExecSQL("ALTER TABLE task_folders DROP INDEX idxtfstid, DROP COLUMN tfstatusid");
             db.ExecSQL("UPDATE task_properties SET s1='Версия 1.2.1008, Vantrel' WHERE objgr=1000 AND objid=1");
             db.ExecSQL("UPDATE task_properties SET s2='20060101120000', s3='Офис' WHERE objgr=1000 AND objid=0");
             db.ExecSQL("DELETE FROM task_properties WHERE objgr=1000 AND objid=2");
             db.ExecSQL("UPDATE task_users SET upwd='admin' WHERE uid=0");
             // Repairs of the start: a note without its object.
             db.ExecSQL("INSERT INTO task_notes (objgr,tskid,tsknotes,tsknotelastmodifyed) VALUES "
                        "(0,'20060101000000000099','x','')");
         }},
        {"a step that fails", "1.2.7.32", 1,
         [](DbSession &db) {
             db.ExecSQL("UPDATE task_properties SET s1='Версия 1.1.0305, Vantrel' WHERE objgr=1000 AND objid=1");
             db.ExecSQL("RENAME TABLE task_plink TO task_plink_away");
         }},
    };
    TFormMain w;
    ASSERT_TRUE(w.DBConnected());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString aheadName, plainName;
        auto ahead = SchemaFixture::packageDatabase(&aheadName);
        auto plain = SchemaFixture::packageDatabase(&plainName);
        ASSERT_TRUE(ahead && plain);
        c.make(*ahead);
        c.make(*plain);
        const Normalised a = normaliseIn(w, std::move(ahead), aheadName, true, c.iniVersion, c.icons);
        const Normalised p = normaliseIn(w, std::move(plain), plainName, false, c.iniVersion, c.icons);
        EXPECT_EQ(a, p);
        EXPECT_TRUE(a.trace.contains("DBCorrect done..."));
    }

    // A database old enough for the notes text is left to the start-up sequence and its progress window; a run
    // ahead is taken only for its own database and settings.
    QString oldName, name;
    auto old = SchemaFixture::oldDatabase(&oldName);
    ASSERT_TRUE(old);
    StartAhead::normalizeAhead(oldName, "root", QString(), w, false);
    EXPECT_FALSE(StartAhead::takeSchema(QString(), oldName, "root", QString(), w.INIFileVersion, w.UseStdIconsMain,
                                        w.UseStdIconsQBuilder, false));
    EXPECT_EQ(old->QueryString("SELECT s1 FROM task_properties WHERE objgr=1000 AND objid=1"), "Версия 0.9, Vantrel");
    auto current = SchemaFixture::packageDatabase(&name);
    ASSERT_TRUE(current);
    StartAhead::normalizeAhead(name, "root", QString(), w, false);
    EXPECT_FALSE(StartAhead::takeSchema(QString(), name, "root", QString(), "1.2.7.0", w.UseStdIconsMain, w.UseStdIconsQBuilder,
                                        false));
    StartAhead::normalizeAhead(name, "root", QString(), w, false);
    EXPECT_FALSE(StartAhead::takeSchema(QString(), name, "root", QString(), w.INIFileVersion, w.UseStdIconsMain,
                                        w.UseStdIconsQBuilder, true));
    StartAhead::normalizeAhead(name, "root", QString(), w, false);
    EXPECT_FALSE(StartAhead::takeSchema("127.0.0.1", name, "root", QString(), w.INIFileVersion, w.UseStdIconsMain,
                                        w.UseStdIconsQBuilder, false));
    EXPECT_FALSE(StartAhead::takeRepairs());
    StartAhead::normalizeAhead(name, "root", QString(), w, false);
    EXPECT_TRUE(StartAhead::takeSchema(QString(), name, "root", QString(), w.INIFileVersion, w.UseStdIconsMain,
                                       w.UseStdIconsQBuilder, false));
    EXPECT_TRUE(StartAhead::takeRepairs());
    EXPECT_FALSE(StartAhead::takeRepairs());
}
