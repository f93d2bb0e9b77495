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
#include "TestEnv.h"

#include <QApplication>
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
