// The database menu's commands, the import/export window and the task-bar flashing, driven through the menu
// actions with the boxes and dialogs answered.
#include "AppExit.h"
#include "DbSession.h"
#include "DiskSpace.h"
#include "DbTransfer.h"
#include "FolderFixture.h"
#include "ImportExportDatabaseForm.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "Passwords.h"
#include "ProgramRestart.h"
#include "SelectDatabaseForm.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TraceLog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Boxes are compared as two text codes joined by a slash, such as "L1536/L2354". A test that
// expects an exact list also proves that no other box came up.
QStringList shown()
{
    return TestEnv::shownBoxes();
}

// Each test gets its own main window on a new schema, with the exit, the launcher of the new copy,
// the boxes, the dialogs and the inputs replaced by hooks. A test queues its answers first, fires
// a menu action through trigger(), then reads the boxes, the launch count, afterRun and the
// database.
class DatabaseCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        // A request to end the program becomes an exception that trigger() catches, so a test can
        // go on and check what the command left behind.
        AppExit::throwOnExit();
        // Counts the restarts instead of starting a process. Returning true reports that the new
        // copy started; the false case is tried in ChangeOfUserAndOfDatabaseRestart.
        ProgramRestart::setLauncher([this](const QString &) {
            ++launches;
            return true;
        });
        w = MainWindowFixture::make(FolderFixture::newSchemaSession());
        // An empty host with user root and no password is also how the tests open their own
        // connections to these databases, so the window and the tests reach the same data.
        w->HostName.clear();
        w->DBUser = "root";
        w->DBPwd.clear();
        w->DBName = w->Session->DBName;
        w->CurrentUID = 0;
        // The version comes from the database itself, so an archive made from the same schema is
        // not newer than the window. The test of a newer archive lowers this field.
        w->DBVersion = DbArchive::versionFromText(
            w->QueryString("select s1 from task_properties where objgr=1000 and objid=1"));
        // A disabled QAction ignores trigger(), so a command left disabled would do nothing and
        // the tests expecting no effect would still pass.
        for (QAction *a : {w->MenuChangeDBName, w->MenuCreateDatabase, w->MenuDeleteDatabase, w->MenuImportOtherDataBase,
                           w->MenuImportDatabaseFile, w->MenuExportOtherDataBase, w->MenuExportDatabaseFile,
                           w->dxBBRunSQLQueryFile, w->N147, w->N150, w->N155})
            a->setEnabled(true);
        file = dir.filePath("a.dbz");
    }
    void TearDown() override
    {
        // The hooks outlive the fixture, and the dialog responder and the launcher capture this,
        // so they must be cleared before the object goes.
        TestEnv::resetDialogs();
        MsgDlg::setInputResponder(nullptr);
        ProgramRestart::setLauncher(nullptr);
        AppExit::setHook(nullptr);
        TestEnv::resetBoxes();
    }
    // Triggers the command; true when it ended the program (a restart).
    bool trigger(QAction *a)
    {
        // The exception leaves the command at the point where it asked to exit, so nothing after
        // that point in the command runs.
        try {
            a->trigger();
        } catch (const AppExit::Requested &) {
            return true;
        }
        return false;
    }
    // Dialogs: file dialogs answer path; the import/export window runs once and closes; the chooser takes sel.
    void answerDialogs(const QString &path, const PrivateConnection::Params &sel = {})
    {
        // The path and the selection are captured by value, and the responder stays installed for
        // later triggers until answerDialogs is called again. A dialog of a kind not listed here
        // is rejected.
        MsgDlg::setDialogResponder([this, path, sel](QDialog *d) {
            if (auto *f = qobject_cast<QFileDialog *>(d)) {
                // An empty path plays the user cancelling the file dialog.
                if (path.isEmpty())
                    return int(QDialog::Rejected);
                f->selectFile(path);
                return int(QDialog::Accepted);
            }
            if (auto *f = qobject_cast<TImportExportDatabaseForm *>(d)) {
                // The state is sampled between the two clicks because Button2Click stops the
                // flashing; read later, the timer would always be idle. afterRun is written only
                // here, so a command that never opens this window leaves the values of the run
                // before.
                f->Button1Click();
                afterRun.startEnabled = f->Button1->isEnabled();
                afterRun.flashing = w->Timer1->isActive();
                afterRun.doneCaption = f->RzGroupBox5->title();
                afterRun.bar = f->RzProgressBar3->value();
                f->Button2Click();
                return int(QDialog::Accepted);
            }
            if (auto *c = qobject_cast<TFormSelectConnectToDatabase *>(d)) {
                // An empty database name plays a cancelled chooser.
                if (sel.database.isEmpty())
                    return int(QDialog::Rejected);
                c->SelHost = sel.host;
                c->SelUser = sel.user;
                c->SelPassword = sel.password;
                c->SelDatabase = sel.database;
                // A port of 0 in the selection is replaced by the test server's port, while any
                // other port is passed on as given.
                c->SelPort = sel.port ? sel.port : TestEnv::networkPort();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
    }
    void answerInputs(QStringList answers)
    {
        // The queue is shared so that every copy of the responder takes from the same list. Each
        // prompt consumes one answer in order.
        auto queue = std::make_shared<QStringList>(answers);
        MsgDlg::setInputResponder([queue](const QString &, const QString &, QString &value) {
            // A used-up queue answers as Cancel, so answerInputs({}) cancels the very first prompt
            // and a list of one entry cancels the second.
            if (queue->isEmpty())
                return false;
            value = queue->takeFirst();
            return true;
        });
    }
    QString otherDatabase()
    {
        QString name;
        // The session is held until the fixture is destroyed; callers get only the name and open a
        // connection of their own.
        others.push_back(FolderFixture::newSchemaSession());
        name = others.back()->DBName;
        return name;
    }
    // The defaults are the opposite of a successful run (Start enabled, no flashing, bar at -1),
    // so the checks for false, true and 100 can pass only if the window really ran.
    struct {
        bool startEnabled = true, flashing = false;
        QString doneCaption;
        int bar = -1;
    } afterRun;
    std::unique_ptr<TFormMain> w;
    std::vector<std::unique_ptr<DbSession>> others;
    QTemporaryDir dir;
    QString file;
    int launches = 0;
};

} // namespace

TEST_F(DatabaseCommandsTest, ExportToAFileNeverRestartsAndFlashesUntilClosed)
{
    w->DBTitle = "Main";
    answerDialogs(file);
    EXPECT_FALSE(trigger(w->MenuExportDatabaseFile));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(launches, 0);
    EXPECT_FALSE(afterRun.startEnabled);
    // This was taken while the window was still open; the timer check below is made after it
    // closed, when the flashing must be over.
    EXPECT_TRUE(afterRun.flashing);
    EXPECT_EQ(afterRun.doneCaption, "L2387");
    EXPECT_EQ(afterRun.bar, 100);
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(shown().isEmpty()) << shown().join('\n').toStdString();
    // The proposed name is the title and the time.
    EXPECT_TRUE(w->ImportExportDatabaseForm->SaveDialog->selectedFiles().first().endsWith(".dbz"));
    // A cancelled file dialog: no success, Start enabled again.
    answerDialogs(QString());
    // Start was left disabled by the first run, so finding it enabled shows that the window ran
    // again and recorded the cancelled attempt.
    EXPECT_FALSE(trigger(w->MenuExportDatabaseFile));
    EXPECT_TRUE(afterRun.startEnabled);
    EXPECT_FALSE(afterRun.flashing);
}

TEST_F(DatabaseCommandsTest, ImportFromAFileChecksTheAdministratorThenReplacesAndRestarts)
{
    // The archive of another database, with an alarm the current one lacks and the admin token "admin|secret".
    const QString other = otherDatabase();
    // The parameters are host, user, password, database and port, in that order.
    PrivateConnection o;
    ASSERT_TRUE(o.open({QString(), "root", QString(), other, 0}));
    // Row 91 is the marker: its count in the current database is 0 while nothing was imported and
    // 1 once the contents were replaced.
    ASSERT_TRUE(o.exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) values (0,'x',0,0,91,'from the file')"));
    // Written before the export, so the token travels inside the archive. The login asked for at
    // the import is then tried against "admin" and "secret".
    ASSERT_TRUE(o.exec(SqlText::sql(u"replace into task_properties (objgr,objid,s1) values (1000,2,%1)",
                                    {Passwords::adminTokenDigest("admin", "secret")})));
    ASSERT_TRUE(DbTransfer::exportArchive(o, file).ok());
    answerDialogs(file);

    // A wrong password is refused and changes nothing.
    answerInputs({"admin", "wrong"});
    // Yes is queued even for the wrong password, so the refusal cannot come from a confirmation
    // that was declined.
    TestEnv::boxes().answers = {MsgDlg::Yes};
    EXPECT_FALSE(trigger(w->MenuImportDatabaseFile));
    EXPECT_TRUE(shown().contains("L1536/L2354")) << shown().join('\n').toStdString();
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where taid=91"), 0);
    EXPECT_EQ(launches, 0);
    EXPECT_TRUE(afterRun.startEnabled);

    // Cancelling the login prompt ends silently.
    TestEnv::resetBoxes();
    // The empty list of boxes below also shows that nothing is asked or announced before the login
    // prompt.
    answerInputs({});
    EXPECT_FALSE(trigger(w->MenuImportDatabaseFile));
    EXPECT_TRUE(shown().isEmpty());

    // The right login and password: replaced, then the restart.
    TestEnv::resetBoxes();
    answerInputs({"admin", "secret"});
    TestEnv::boxes().answers = {MsgDlg::Yes};
    // The window is still usable after the caught exit, so the queries below read the replaced
    // contents through its own session.
    EXPECT_TRUE(trigger(w->MenuImportDatabaseFile));
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where taid=91"), 1);
    EXPECT_TRUE(w->DBReloadNeeded);
    EXPECT_EQ(launches, 1);
    // The restart is announced.
    EXPECT_EQ(shown().last(), "L2730/L2731");
}

TEST_F(DatabaseCommandsTest, ImportFromAFileOnAFullDiskSaysSoAndChangesNothing)
{
    const QString other = otherDatabase();
    PrivateConnection o;
    ASSERT_TRUE(o.open({QString(), "root", QString(), other, 0}));
    ASSERT_TRUE(o.exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) values (0,'x',0,0,92,'from the file')"));
    ASSERT_TRUE(o.exec(SqlText::sql(u"replace into task_properties (objgr,objid,s1) values (1000,2,%1)",
                                    {Passwords::adminTokenDigest("admin", "secret")})));
    ASSERT_TRUE(DbTransfer::exportArchive(o, file).ok());
    answerDialogs(file);
    // A reserve larger than any disk: the disk counts as full.
    DiskSpace::setReserve(qint64(1) << 60);
    // The reserve is shared by the whole process, so a destructor puts it back even when the test
    // is left early; otherwise later tests would see a full disk too.
    struct Reserve {
        ~Reserve() { DiskSpace::setReserve(-1); }
    } reserve;
    // The right login and a Yes take the import past its earlier checks, which leaves the disk as
    // the reason for stopping.
    answerInputs({"admin", "secret"});
    TestEnv::boxes().answers = {MsgDlg::Yes};
    EXPECT_FALSE(trigger(w->MenuImportDatabaseFile));
    // value() gives an empty string for index -1, so an empty list fails the comparison here,
    // where last() would be invalid.
    EXPECT_EQ(shown().value(shown().size() - 1), "L1943/L1945") << shown().join('\n').toStdString();
    // The refusal must not leave the full-disk mark set behind it.
    EXPECT_FALSE(DiskSpace::fullSeen());
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where taid=92"), 0);
    EXPECT_EQ(launches, 0);
}

TEST_F(DatabaseCommandsTest, ImportOfANewerArchiveOrABrokenOneIsRefused)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under the archive's name stands for a damaged file. Its single box differs from
    // the one for a newer archive in the first code only.
    f.write("not a zip");
    f.close();
    answerDialogs(file);
    EXPECT_FALSE(trigger(w->MenuImportDatabaseFile));
    EXPECT_EQ(shown(), QStringList{"L1534/L2353"});

    PrivateConnection c;
    ASSERT_TRUE(c.open({QString(), "root", QString(), w->DBName, 0}));
    // A valid archive of the current database takes the place of the broken file, and the
    // responder installed above still picks the same path.
    ASSERT_TRUE(DbTransfer::exportArchive(c, file).ok());
    TestEnv::resetBoxes();
    // Lowering the window's version makes an ordinary archive count as newer, so no special
    // archive has to be built.
    w->DBVersion = "1.0.0001";
    EXPECT_FALSE(trigger(w->MenuImportDatabaseFile));
    EXPECT_EQ(shown(), QStringList{"L1535/L2353"});
    EXPECT_EQ(launches, 0);
}

TEST_F(DatabaseCommandsTest, ImportFromAnotherDatabaseReplacesTheCurrentOne)
{
    const QString other = otherDatabase();
    PrivateConnection o;
    ASSERT_TRUE(o.open({QString(), "root", QString(), other, 0}));
    // The marker row has an empty text, so the copy is checked for carrying an empty value as well
    // as the row itself.
    ASSERT_TRUE(o.exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) values (0,'x',0,0,92,'')"));
    answerDialogs(QString(), {QString(), "root", QString(), other, 0});
    // Unlike the import from a file, no login answers are prepared: the one box expected is the
    // announcement of the restart.
    EXPECT_TRUE(trigger(w->MenuImportOtherDataBase));
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where taid=92"), 1);
    EXPECT_EQ(w->QueryString("select tamsg from task_alarms where taid=92"), "");
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(shown(), QStringList{"L2730/L2731"});

    // Export onto the current database itself is refused.
    TestEnv::resetBoxes();
    // The same empty host and the same name as the window's own database make source and target
    // identical.
    answerDialogs(QString(), {QString(), "root", QString(), w->DBName, 0});
    EXPECT_FALSE(trigger(w->MenuExportOtherDataBase));
    EXPECT_EQ(shown(), QStringList{"L1560/L2353"});
    // A cancelled chooser leaves the flag cleared.
    answerDialogs(QString());
    EXPECT_FALSE(trigger(w->MenuImportOtherDataBase));
    EXPECT_FALSE(w->DBReloadNeeded);
    EXPECT_TRUE(afterRun.startEnabled);
}

// The team's database made on a server from the package takes the administrator's embedded database by "Export
// to another database", the server's port taken from the server list.
TEST_F(DatabaseCommandsTest, ExportFillsTheTeamsDatabaseOnAServer)
{
    if (qEnvironmentVariableIsEmpty("VANTREL_TEST_NETWORK"))
        GTEST_SKIP() << "no network server";
    // The database is left empty because the connection is needed to create it; sel adds the name
    // later.
    PrivateConnection::Params server{"127.0.0.1", TestEnv::networkUser(), TestEnv::networkPassword(), QString(),
                                     TestEnv::networkPort()};
    PrivateConnection s;
    ASSERT_TRUE(s.open(server));
    // The process id in the name keeps test runs on a shared server apart.
    const QString team = QStringLiteral("vantrelexp%1").arg(QCoreApplication::applicationPid());
    s.exec("DROP DATABASE IF EXISTS " + team);
    // Creates the target with its tables first, since the export fills an existing database. The
    // enum values are compared as int so that a failure prints a readable number.
    ASSERT_EQ(int(DbTransfer::createDatabase(s, team, TestEnv::programDir()).error), int(DbTransfer::CreateError::None));
    // The marker goes into the window's database and is looked for on the server, which proves the
    // direction of the copy.
    w->ExecSQL("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) values (0,'x',0,0,93,'embedded')");
    PrivateConnection::Params sel = server;
    sel.database = team;
    answerDialogs(QString(), sel);
    // An export leaves the current database as it was, so the program goes on running.
    EXPECT_FALSE(trigger(w->MenuExportOtherDataBase)); // no restart
    PrivateConnection t;
    ASSERT_TRUE(t.open(sel));
    EXPECT_EQ(t.queryString("select tamsg from task_alarms where taid=93"), "embedded");
    EXPECT_EQ(launches, 0);
    s.exec("DROP DATABASE IF EXISTS " + team);
}

TEST_F(DatabaseCommandsTest, CreateADatabaseSwitchesToItAndRestarts)
{
    const QString typed = QString("Win%1").arg(QCoreApplication::applicationPid());
    // File dialogs and the chooser are cancelled here, yet the import/export window still runs,
    // which is where doneCaption comes from.
    answerDialogs(QString());
    // The blank makes the name invalid. It is refused with one box and no restart.
    answerInputs({"bad name"});
    EXPECT_FALSE(trigger(w->MenuCreateDatabase));
    EXPECT_EQ(shown(), QStringList{"L1539/L2384"});
    TestEnv::resetBoxes();
    answerInputs({typed});
    EXPECT_TRUE(trigger(w->MenuCreateDatabase));
    // The stem is put in front and the typed letter case is kept: with process id 123, "Win123"
    // becomes "vantrelWin123".
    EXPECT_EQ(w->DBName, "vantrel" + typed);
    EXPECT_EQ(afterRun.doneCaption, "L2388");
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(shown(), QStringList{"L2729/L2731"});
    PrivateConnection made;
    ASSERT_TRUE(made.open({QString(), "root", QString(), "vantrel" + typed, 0}));
    // The new database must already hold the administrator's row, group 0 and uid 0, or nobody
    // could log in after the restart.
    EXPECT_EQ(made.queryInt("select count(*) from task_users where grid=0 and uid=0"), 1);
}

TEST_F(DatabaseCommandsTest, ANameTypedWithTheStemGetsItOnce)
{
    // With process id 123 the typed name is "vantrel123b" and must stay so, not become
    // "vantrelvantrel123b".
    const QString typed = QString("vantrel%1b").arg(QCoreApplication::applicationPid());
    answerDialogs(QString());
    answerInputs({typed});
    EXPECT_TRUE(trigger(w->MenuCreateDatabase)) << shown().join('\n').toStdString();
    EXPECT_EQ(w->DBName, typed);
    EXPECT_EQ(launches, 1);
}

TEST_F(DatabaseCommandsTest, DeleteNeverTheCurrentDatabase)
{
    const QString victim = "vantreldel" + QString::number(QCoreApplication::applicationPid());
    w->ExecSQL("CREATE DATABASE " + victim);
    answerDialogs(QString(), {QString(), "root", QString(), victim, 0});
    TestEnv::boxes().answers = {MsgDlg::Yes};
    trigger(w->MenuDeleteDatabase);
    // The server's own list of databases is asked, so the check does not depend on what the
    // command reported.
    EXPECT_EQ(w->QueryInt("select count(*) from information_schema.SCHEMATA where SCHEMA_NAME='" + victim + "'"), 0);
    // The current one: refused even when the chooser offered it.
    const QString current = "vantrelcur" + QString::number(QCoreApplication::applicationPid());
    w->ExecSQL("CREATE DATABASE " + current);
    // Only the window's DBName changes while its session stays on the fixture's database, so the
    // refusal must come from comparing the chosen name with DBName.
    w->DBName = current;
    TestEnv::resetBoxes();
    // With Yes queued, a surviving database is due to the refusal and not to a declined
    // confirmation.
    TestEnv::boxes().answers = {MsgDlg::Yes};
    answerDialogs(QString(), {QString(), "root", QString(), current, 0});
    trigger(w->MenuDeleteDatabase);
    EXPECT_TRUE(shown().contains("L1560/L1546")) << shown().join('\n').toStdString();
    EXPECT_EQ(w->QueryInt("select count(*) from information_schema.SCHEMATA where SCHEMA_NAME='" + current + "'"), 1);
    // Only the administrator.
    w->CurrentUID = 3;
    TestEnv::resetBoxes();
    // The chooser would still offer the database, but the one box expected is the refusal for a
    // user whose uid is not 0.
    trigger(w->MenuDeleteDatabase);
    EXPECT_EQ(shown(), QStringList{"L163/L164"});
}

TEST_F(DatabaseCommandsTest, RenameStoresTheTitleWithoutQuotes)
{
    w->DBTitle = "Old";
    w->CurrentUserName = "Ann";
    // Both kinds of quotes are dropped and the single backslash is kept, which also tests its
    // escaping in the SQL statement.
    answerInputs({"My \"new\" 'base' \\ here"});
    trigger(w->MenuChangeDBName);
    EXPECT_EQ(w->DBTitle, "My new base \\ here");
    EXPECT_EQ(w->QueryString("select s3 from task_properties where objgr=1000 and objid=0"), "My new base \\ here");
    // The window title is rebuilt at once from the new title and the user's name, without a
    // restart.
    EXPECT_EQ(w->windowTitle(), "My new base \\ here [Ann] - L260");
    // Cancel changes nothing; a failed update keeps the old title.
    answerInputs({});
    trigger(w->MenuChangeDBName);
    EXPECT_EQ(w->DBTitle, "My new base \\ here");
    // A title over its column by trailing blanks only is refused before the write: the old title stays.
    TestEnv::resetBoxes();
    // 65530 letters and 6 blanks make 65536 characters, one more than the 65535 bytes of a MySQL
    // TEXT column. The server cuts surplus trailing blanks with no more than a warning, so the
    // length must be checked before the write.
    answerInputs({QString(65530, 't') + QString(6, ' ')});
    trigger(w->MenuChangeDBName);
    EXPECT_EQ(w->DBTitle, "My new base \\ here");
    EXPECT_EQ(w->QueryString("select s3 from task_properties where objgr=1000 and objid=0"), "My new base \\ here");
    EXPECT_EQ(shown(), QStringList{"L2787/L1548"});
    // Without its row the update changes nothing, which is how the failed write is brought about.
    // DBTitle may follow only a write that succeeded.
    w->ExecSQL("delete from task_properties where objgr=1000 and objid=0");
    answerInputs({"Other"});
    trigger(w->MenuChangeDBName);
    EXPECT_EQ(w->DBTitle, "My new base \\ here");
    // contains() is used because the box of the overlong title is still in the list.
    EXPECT_TRUE(shown().contains("L1562/L1548"));
}

TEST_F(DatabaseCommandsTest, OwnLoginAndPassword)
{
    // Gives the administrator a known current password, already hashed. The next row owns the
    // login "taken" for the duplicate case.
    w->ExecSQL(SqlText::sql(u"update task_users set upwd=%1 where grid=0 and uid=0", {Passwords::hash("old")}));
    w->ExecSQL("insert into task_users values (0,4,'user 4','taken','x','20050101000000',0)");
    // The inputs are the current password, the new login and the new password. Each case breaks
    // one rule: "elevenchars" is 11 characters against a limit of 10, and the long password is 256
    // against 255.
    struct Case {
        QStringList inputs;
        QString box;
    } cases[] = {
        {{"wrong"}, "L1552/L1550"},
        {{"old", "", "p"}, "L1555/L1550"},
        {{"old", "elevenchars", "p"}, "L1556/L1550"},
        {{"old", "ten", QString(256, 'p')}, "L1556/L1550"},
        {{"old", "taken", "p"}, "L1557/L1550"},
    };
    for (const Case &c : cases) {
        TestEnv::resetBoxes();
        answerInputs(c.inputs);
        trigger(w->N155);
        // Exactly one box per case: the first broken rule ends the command without a second
        // message.
        EXPECT_EQ(shown(), QStringList{c.box}) << c.inputs.join(',').toStdString();
    }
    EXPECT_EQ(w->QueryString("select ulogin from task_users where grid=0 and uid=0"), "admin");
    // Exactly 10 and 255 characters, one's own login, quotes and backslashes: stored as typed, the password hashed.
    const QString pwd = QString(254, 'x') + "'";
    TestEnv::resetBoxes();
    TestEnv::boxes().answers = {MsgDlg::Yes};
    // "ad'min\890" counts 10 characters with its quote and one backslash, and pwd is 254 + 1 =
    // 255, so both sit on their limits.
    answerInputs({"old", "ad'min\\890", pwd});
    trigger(w->N155);
    EXPECT_EQ(w->QueryString("select ulogin from task_users where grid=0 and uid=0"), "ad'min\\890");
    const QString stored = w->QueryString("select upwd from task_users where grid=0 and uid=0");
    EXPECT_TRUE(Passwords::isHash(stored));
    EXPECT_TRUE(Passwords::verify(stored, pwd));
    // The window's copy of the token is made from login and password together, so it has to be
    // renewed when either changes.
    EXPECT_EQ(w->DBAdminToken, Passwords::adminTokenDigest("ad'min\\890", pwd));
    // Neither the password nor its hash may reach the window's trace or the test environment's,
    // although both were part of this change.
    for (const QString &line : w->TraceLines->lines() + TestEnv::trace())
        EXPECT_FALSE(line.contains(stored) || line.contains(pwd));
}

TEST_F(DatabaseCommandsTest, ScriptRunsEveryLineForTheAdministratorOnly)
{
    const QString script = dir.filePath("s.psql");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two inserts with a blank line between them and CRLF line ends: the second one shows whether
    // the script goes on after a line that failed.
    f.write("insert into task_alarms (objgr,tskid,grid,uid,taid) values (0,'s',0,0,93)\r\n\r\n"
            "insert into task_alarms (objgr,tskid,grid,uid,taid) values (0,'s',0,0,94)\r\n");
    f.close();
    answerDialogs(script);
    // The same script is first tried as another user; no row may appear before the administrator
    // runs it.
    w->CurrentUID = 2;
    trigger(w->dxBBRunSQLQueryFile);
    EXPECT_EQ(shown(), QStringList{"L163/L164"});
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where tskid='s'"), 0);
    w->CurrentUID = 0;
    TestEnv::trace().clear();
    // Remembers how many lines the trace had, so that only entries added by the run are searched
    // for errors.
    const QStringList earlier = w->TraceLines->lines();
    trigger(w->dxBBRunSQLQueryFile);
    // Both rows arrive, so the error of the blank line does not stop the lines after it.
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where tskid='s'"), 2);
    // The blank line goes to the server as it is, which refuses an empty statement: one trace entry, with no
    // statement and the server's text, for it and none for the others.
    const QStringList errors = w->TraceLines->lines().mid(earlier.size()).filter("DB Query error");
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().endsWith("DB Query error: \nQuery was empty")) << errors.first().toStdString();
}

TEST_F(DatabaseCommandsTest, ChangeOfUserAndOfDatabaseRestart)
{
    // Any non-empty value will do: the command must empty the signature before the restart.
    w->DefaultUserSignature = "something";
    EXPECT_TRUE(trigger(w->N147));
    EXPECT_TRUE(w->DefaultUserSignature.isEmpty());
    EXPECT_EQ(launches, 1);
    answerDialogs(QString());
    // A cancelled chooser means no restart, so the count stays at the 1 left by the change of
    // user.
    EXPECT_FALSE(trigger(w->N150));
    EXPECT_EQ(launches, 1);
    // A restart that cannot start the new copy keeps this one.
    ProgramRestart::setLauncher([](const QString &) { return false; });
    // trigger() returning false means that no exit was requested once the launcher reported
    // failure, so the user is not left without a running program.
    EXPECT_FALSE(trigger(w->N147));
}

// The database chosen is kept in the user's settings before the restart, so that the new copy opens it.
TEST_F(DatabaseCommandsTest, AChangeOfDatabaseKeepsTheChoiceAndRestarts)
{
    const QString other = otherDatabase();
    answerDialogs(QString(), {QString(), "root", QString(), other, 0});
    EXPECT_TRUE(trigger(w->N150));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(w->DBName, other);
    // A second window reads the settings afresh, so the values compared were really saved and are
    // not just held in the first window.
    TFormMain next;
    next.LoadUserINI();
    EXPECT_EQ(next.DBName, other);
    EXPECT_TRUE(next.HostName.isEmpty());
    EXPECT_EQ(next.DBUser, "root");
}

TEST_F(DatabaseCommandsTest, FlashingStopsWhenTheProgramIsActivated)
{
    EXPECT_EQ(w->Timer1->interval(), 1000);
    EXPECT_FALSE(w->Timer1->isActive());
    w->StartFlashWindow();
    // Starting twice is allowed: one activation must still stop the flashing completely.
    w->StartFlashWindow();
    EXPECT_TRUE(w->Timer1->isActive());
    // One tick is called directly instead of waiting for the 1000 ms interval, and the flashing is
    // still ended by the activation after it.
    w->Timer1Timer();
    w->ApplicationEvents1Activate();
    EXPECT_FALSE(w->Timer1->isActive());
    w->StartFlashWindow();
    TImportExportDatabaseForm *f = w->importExportForm();
    f->SetMode(3);
    // Closing the import/export window is the second way to stop the flashing, here without any
    // run having taken place.
    f->Button2Click();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(f->windowTitle(), "L2379");
    EXPECT_EQ(f->RzGroupBox4->title(), "L2383");
    // The captions come from SetMode(3) alone. This one is the same code that the export to a file
    // showed when it was done.
    EXPECT_EQ(f->DoneCaption, "L2387");
}
