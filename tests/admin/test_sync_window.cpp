// The synchronisation commands of the database menu: with another database through the synchronisation window
// and the chooser, and with an archive file through the import/export window, with the boxes answered.
#include "AppExit.h"
#include "DbArchive.h"
#include "DbSession.h"
#include "DbTransfer.h"
#include "FolderFixture.h"
#include "ImportExportDatabaseForm.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "SelectDatabaseForm.h"
#include "SynchronizeDatabaseForm.h"
#include "TestEnv.h"
#include "ZipArchive.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the synchronisation commands of the main window's menu against two embedded databases that
// start as copies of each other. A test first makes the databases or the archive file differ, then
// installs a responder that answers the dialogs, and only then triggers the menu action. While the
// action runs, the responder presses the buttons of the windows and keeps their state for the
// test. Afterwards the test reads the databases through connections of its own and looks at the
// boxes shown and the window's reload flag. Boxes pile up until they are reset, so a test resets
// them before it expects an exact list.
QStringList shown()
{
    return TestEnv::shownBoxes();
}

PrivateConnection::Params embedded(const QString &db) { return {QString(), "root", QString(), db, 0}; }

// Holds the main window on one database and a second database with equal contents. The tests
// change rows through current and copy, which are separate from the window's own session, so a
// check does not depend on what the window has loaded.
class SyncCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        AppExit::throwOnExit();
        w = MainWindowFixture::make(FolderFixture::newSchemaSession());
        w->HostName.clear();
        w->DBUser = "root";
        // Taken from the session, so that the window, current and the refusal of the window's own
        // database all mean the same name.
        w->DBName = w->Session->DBName;
        w->CurrentUID = 0;
        // The rows 0 and 2 carry the same identity and token as DBUID and DBAdminToken below. They
        // must be written before copyDatabase: the copy, and each archive exported from it, then
        // belongs to the window's database, and a test gets a refusal by changing DBAdminToken
        // alone.
        w->ExecSQL("replace into task_properties (objgr,objid,s1,s2,s3) values (1000,0,NULL,'UID-1','Main')");
        w->ExecSQL("replace into task_properties (objgr,objid,s1,s2,s3) values (1000,2,'token',NULL,NULL)");
        w->DBUID = "UID-1";
        w->DBAdminToken = "token";
        w->DBVersion = DbArchive::versionFromText(
            w->QueryString("select s1 from task_properties where objgr=1000 and objid=1"));
        ASSERT_TRUE(current.open(embedded(w->DBName)));
        // A second copy of the same database.
        other = FolderFixture::newSchemaSession();
        ASSERT_TRUE(copy.open(embedded(other->DBName)));
        // From here on the two databases differ only by what a test adds.
        ASSERT_TRUE(DbTransfer::copyDatabase(current, copy).ok());
        // Only the name is set here; the file exists once a test exports to it.
        file = dir.filePath("a.dbz");
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture, so it must not outlive the test.
        TestEnv::resetDialogs();
        AppExit::setHook(nullptr);
        TestEnv::resetBoxes();
    }
    // The chooser takes db (cancelled when empty), the master toggle as given; file dialogs answer path; the
    // windows run once and close.
    void answerDialogs(const QString &db, bool chosenIsMaster, const QString &path = QString())
    {
        // The texts and the toggle are captured by value because the responder runs later, inside
        // the triggered action, when the arguments of answerDialogs are gone. The branch is chosen
        // by the dialog's class, so the order in which a command opens its dialogs does not
        // matter.
        MsgDlg::setDialogResponder([=, this](QDialog *d) {
            if (auto *c = qobject_cast<TFormSelectConnectToDatabase *>(d)) {
                // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
                // returning int does not allow.
                EXPECT_EQ(c->Mode, 0);
                if (db.isEmpty())
                    return int(QDialog::Rejected);
                // The same empty host and root user as the window has, so a choice differs from
                // the current database by its name alone.
                c->SelHost.clear();
                c->SelUser = "root";
                c->SelPassword.clear();
                c->SelDatabase = db;
                c->SelPort = 3306;
                c->ToolButton1->setChecked(chosenIsMaster);
                return int(QDialog::Accepted);
            }
            if (auto *f = qobject_cast<QFileDialog *>(d)) {
                f->selectFile(path);
                return int(QDialog::Accepted);
            }
            if (auto *f = qobject_cast<TSynchronizeDatabaseForm *>(d)) {
                f->Button1Click();
                // Read between the two clicks: this is the state after the run but before closing,
                // and the flashing ends with the close.
                after.start = f->Button1->isEnabled();
                after.close = f->Button2->isEnabled();
                after.flashing = w->Timer1->isActive();
                after.caption1 = f->RzGroupBox2->title();
                after.caption2 = f->RzGroupBox5->title();
                f->Button2Click();
                return int(QDialog::Accepted);
            }
            if (auto *f = qobject_cast<TImportExportDatabaseForm *>(d)) {
                f->Button1Click();
                after.caption1 = f->RzGroupBox4->title();
                after.caption2 = f->RzGroupBox5->title();
                f->Button2Click();
                return int(QDialog::Accepted);
            }
            // A dialog no branch knows is cancelled, so the test does not wait for input.
            return int(QDialog::Rejected);
        });
    }
    // Turns the chosen columns of four tables into text, so that two databases can be compared
    // with one EXPECT_EQ. An alarm made by alarm("CUR", 1) becomes "CUR|1|m", and its table one
    // entry "task_alarms: CUR|1|m". Columns not listed, such as the stamps of the alarms, do not
    // take part.
    QStringList tables(PrivateConnection &c)
    {
        QStringList out;
        const std::pair<const char *, const char *> columns[] = {{"task_tasks", "objgr,tskid,tskpath"},
                                                                 {"task_alarms", "tskid,taid,tamsg"},
                                                                 {"task_folders", "objgr,tfid,tfpath"},
                                                                 {"task_users", "uid,ulogin,ulastmodifyed"}};
        for (auto [t, cols] : columns) {
            const QString table = QLatin1String(t);
            QStringList rows;
            EXPECT_TRUE(c.queryColumn(QStringLiteral("select concat_ws('|',") + QLatin1String(cols) +
                                          QStringLiteral(") from ") + table,
                                      rows));
            // The query has no order, so the rows are sorted to make equal contents give equal
            // text.
            rows.sort();
            out << table + QStringLiteral(": ") + rows.join(',');
        }
        return out;
    }
    // Asks the server for databases by prefix, not for those of one run; the archive tests expect
    // an empty list once a run has ended, failed or not.
    QStringList temporaryDatabases()
    {
        QStringList names;
        current.queryColumn("SHOW DATABASES LIKE 'vantreltmp%'", names);
        return names;
    }
    // Written only by the window branches of the responder, and kept until the next window runs.
    // The import/export window sets just the captions.
    struct {
        bool start = true, close = true, flashing = false;
        QString caption1, caption2;
    } after;
    // Members are destroyed in reverse order: the connections, declared after the window and the
    // other session, are closed before these two go.
    std::unique_ptr<TFormMain> w;
    std::unique_ptr<DbSession> other;
    PrivateConnection current, copy;
    QTemporaryDir dir;
    QString file;
};

// Builds the insert for one alarm of uid 0. The result points into a static buffer that the next
// call overwrites, so it must be used at once and two results cannot be held together. The id goes
// into the SQL unescaped and must not contain a quote.
const char *alarm(const char *tskid, int taid)
{
    static QByteArray s;
    s = QByteArray("insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg,talastmodifyed,tadeleted) values (0,'") +
        tskid + "',0,0," + QByteArray::number(taid) + ",'m','20240101000000',0)";
    return s.constData();
}

} // namespace

TEST_F(SyncCommandsTest, WithAnotherDatabaseFromTheMenu)
{
    // One row on each side that the other lacks, so a merge has to work in both directions.
    ASSERT_TRUE(current.exec(alarm("CUR", 1)));
    ASSERT_TRUE(copy.exec(alarm("OTH", 1)));
    // A cancelled chooser: both buttons enabled, nothing changed, no reload.
    answerDialogs(QString(), false);
    w->MenuSynhronizeOtherDataBase->trigger();
    EXPECT_TRUE(after.start);
    EXPECT_TRUE(after.close);
    EXPECT_FALSE(w->DBReloadNeeded);
    EXPECT_EQ(current.queryInt("select count(*) from task_alarms where tskid='OTH'"), 0);

    // The chosen database as master: both end with both alarms; only Close stays enabled; the task-bar flashes
    // until the window is closed.
    answerDialogs(other->DBName, true);
    w->MenuSynhronizeOtherDataBase->trigger();
    EXPECT_TRUE(w->SynchronizeDatabaseForm->LastResult.ok()) << w->SynchronizeDatabaseForm->LastResult.describe().toStdString();
    EXPECT_FALSE(after.start);
    EXPECT_TRUE(after.close);
    EXPECT_TRUE(after.flashing);
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_EQ(after.caption1, "L1610");
    EXPECT_EQ(after.caption2, "L1611");
    EXPECT_TRUE(w->DBReloadNeeded);
    EXPECT_EQ(tables(current), tables(copy));
    // Equal tables alone would also result if both rows had been lost; the count shows that both
    // survived.
    EXPECT_EQ(current.queryInt("select count(*) from task_alarms where tskid in ('CUR','OTH')"), 2);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('\n').toStdString();

    // The current database itself is refused; a user other than the administrator gets nothing.
    answerDialogs(w->DBName, false);
    w->MenuSynhronizeOtherDataBase->trigger();
    EXPECT_EQ(shown(), QStringList{"L1560/L1630"});
    // Without this the refusal above would still be in the list compared below.
    TestEnv::resetBoxes();
    w->CurrentUID = 2;
    w->MenuSynhronizeOtherDataBase->trigger();
    EXPECT_EQ(shown(), QStringList{"L163/L164"});
}

TEST_F(SyncCommandsTest, WithAnArchiveFileRoundTrip)
{
    // The archive holds a row the current database lacks, the current database one the archive lacks.
    ASSERT_TRUE(copy.exec(alarm("ARC", 1)));
    ASSERT_TRUE(DbTransfer::exportArchive(copy, file).ok());
    // Added after the export, so this row can reach the file only if the run writes the merged
    // result back.
    ASSERT_TRUE(current.exec(alarm("CUR", 1)));
    answerDialogs(QString(), false, file);
    w->MenuSynchronizeArchiveFile->trigger();
    EXPECT_TRUE(shown().isEmpty()) << shown().join('\n').toStdString();
    EXPECT_TRUE(w->DBReloadNeeded);
    EXPECT_EQ(after.caption1, "L2385");
    EXPECT_EQ(after.caption2, "L2389");
    EXPECT_EQ(current.queryInt("select count(*) from task_alarms where tskid in ('CUR','ARC')"), 2);
    // The file now holds the merged rows: read back, it equals the current database.
    PrivateConnection back;
    // An empty schema of its own, so what is read back comes from the file and not from copy.
    auto fresh = FolderFixture::newSchemaSession();
    ASSERT_TRUE(back.open(embedded(fresh->DBName)));
    ASSERT_TRUE(DbTransfer::importArchive(back, file, {}).ok());
    EXPECT_EQ(tables(back), tables(current));
    EXPECT_TRUE(temporaryDatabases().isEmpty()) << temporaryDatabases().join(',').toStdString();
}

TEST_F(SyncCommandsTest, AnArchiveOfAnotherDatabaseOrABrokenOneChangesNothing)
{
    ASSERT_TRUE(DbTransfer::exportArchive(copy, file).ok());
    answerDialogs(QString(), false, file);
    // Another administrator token: refused before anything is made.
    TestEnv::resetBoxes();
    w->DBAdminToken = "other";
    w->MenuSynchronizeArchiveFile->trigger();
    EXPECT_EQ(shown(), QStringList{"L1624/L2353"});
    EXPECT_FALSE(w->DBReloadNeeded);
    // Put back so that the next run gets past the token check and fails on the broken member
    // instead.
    w->DBAdminToken = "token";

    // A member that is not a row of its table: the import fails, nothing is merged or exported, the file and
    // the current database stay as they were, and the temporary database is gone.
    ZipArchive in;
    ASSERT_TRUE(in.open(file, ZipArchive::ReadOnly));
    // The archive is rebuilt with the other members unchanged, so the replaced one is the only
    // reason for the import to fail.
    QMap<QString, QByteArray> members;
    for (const QString &m : in.members())
        ASSERT_TRUE(in.read(m, members[m]));
    in.discard();
    members["task_alarms.sql"] = "1\r\ndelete from task_alarms\r\n";
    QFile::remove(file);
    ZipArchive out;
    ASSERT_TRUE(out.open(file, ZipArchive::Create));
    for (auto it = members.begin(); it != members.end(); ++it)
        ASSERT_TRUE(out.add(it.key(), it.value()));
    ASSERT_TRUE(out.close());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Taken after the rebuild and before the run. Comparing bytes also notices a file that was
    // written again with the same rows.
    const QByteArray bytes = f.readAll();
    f.close();
    ASSERT_TRUE(current.exec(alarm("CUR", 1)));
    TestEnv::resetBoxes();
    w->MenuSynchronizeArchiveFile->trigger();
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().value(0).startsWith("L1541")) << shown().join('\n').toStdString();
    EXPECT_FALSE(w->DBReloadNeeded);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_EQ(current.queryInt("select count(*) from task_alarms where tskid='CUR'"), 1);
    EXPECT_TRUE(temporaryDatabases().isEmpty());
}

// An edited archive: the administrator's password hash replaced and rights rows added, with newer stamps. Any
// user may synchronise with it; only the administrator's run takes users and rights from it.
TEST_F(SyncCommandsTest, AnEditedArchiveChangesUsersAndRightsOnlyForTheAdministrator)
{
    // Includes the password and the rights tables, which tables() leaves out, as this test is
    // about exactly those.
    auto usersAndRights = [](PrivateConnection &c) {
        QStringList out;
        for (const char *sql : {"select concat_ws('|',grid,uid,uname,ulogin,upwd,ulastmodifyed) from task_users",
                                "select concat_ws('|',objgr,tfid,grid,uid,bv,bc,bd,be,bp) from task_fupermission",
                                "select concat_ws('|',objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp) from task_tupermission"}) {
            QStringList rows;
            EXPECT_TRUE(c.queryColumn(QString::fromLatin1(sql), rows));
            rows.sort();
            out << rows.join(',');
        }
        return out;
    };
    // Both rounds use the same databases. The edits stay in copy, so the administrator's run in
    // round 2 must also bring over the rows of round 1 that the first run left out.
    struct Case {
        int uid;
        bool taken;
    } cases[] = {{5, false}, {0, true}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uid);
        ++n;
        // Round 1 gives 20990101000001 and round 2 20990101000002: newer than the stamps already
        // there, and each round newer than the last. The single digit holds for up to nine rounds.
        const QString stamp = QString("2099010100000%1").arg(n);
        ASSERT_TRUE(copy.exec("update task_users set upwd='$edited$',ulastmodifyed='" + stamp + "' where grid=0 and uid=0"));
        ASSERT_TRUE(copy.exec(QString("insert into task_users (grid,uid,uname,ulogin,upwd,ulastmodifyed,udeleted) "
                                      "values (0,%1,'Intruder','intruder%1','$x$','%2',0)")
                                  .arg(40 + n)
                                  .arg(stamp)));
        // The right is for uid 5, the very user who runs the first case: taken over, it would
        // widen his own rights.
        ASSERT_TRUE(copy.exec(QString("insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,"
                                      "fulastmodifyed,fudeleted) values (0,'ROOTF%1',0,5,1,1,1,1,1,'%2',0)")
                                  .arg(n)
                                  .arg(stamp)));
        ASSERT_TRUE(copy.exec(QString("insert into task_tupermission (objgr,tfid,tskid,grid,uid,bv,bc,bd,be,bp,"
                                      "tulastmodifyed,tudeleted) values (0,'ROOTF','T%1',0,5,1,1,1,1,1,'%2',0)")
                                  .arg(n)
                                  .arg(stamp)));
        ASSERT_TRUE(copy.exec(alarm(QString("ARC%1").arg(n).toLatin1().constData(), 1)));
        ASSERT_TRUE(DbTransfer::exportArchive(copy, file).ok());
        const QStringList before = usersAndRights(current), edited = usersAndRights(copy);
        // If both were equal, the comparisons after the run could not tell a taken archive from an
        // ignored one.
        ASSERT_NE(before, edited);
        TestEnv::resetBoxes();
        // The first round leaves the flag set, which would hide a second run that did nothing.
        w->DBReloadNeeded = false;
        w->CurrentUID = c.uid;
        answerDialogs(QString(), false, file);
        w->MenuSynchronizeArchiveFile->trigger();
        // The run took place; the archive's alarm, the administrator's, reached the current database only in
        // his run.
        EXPECT_TRUE(w->DBReloadNeeded);
        EXPECT_EQ(current.queryInt(QString("select count(*) from task_alarms where tskid='ARC%1'").arg(n)),
                  c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(usersAndRights(current), edited);
            EXPECT_TRUE(shown().isEmpty()) << shown().join('\n').toStdString();
        } else {
            EXPECT_EQ(usersAndRights(current), before);
            EXPECT_EQ(shown(), QStringList{"L1976/L1630"});
            EXPECT_TRUE(w->SynchronizeDatabaseForm->LastResult.leftOut.contains("task_users"));
        }
        EXPECT_TRUE(temporaryDatabases().isEmpty());
    }
}

// A user who is not the administrator synchronises with an edited archive: his rights are read in the current
// database, so the archive's planted row on F1 grants nothing, and his row on F2 lets the rename there through;
// the note lists what was left out.
TEST_F(SyncCommandsTest, AUserWhoIsNotTheAdministratorTakesFromAnEditedArchiveOnlyWhatHisRightsAllow)
{
    // Both sides get the same folders and objects, so the edits below are the only differences.
    // The digit of each name links the rows: O2 lies in F2, whose path is 00001.00002.00002.
    for (PrivateConnection *c : {&current, &copy}) {
        for (const char *f : {"F1", "F2"})
            ASSERT_TRUE(c->exec(QString("insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflastmodifyed,"
                                        "tfdeleted,tflevel) values (0,'%1','00001.00002.0000%2.','20051101000100000001',"
                                        "'%1','20240101000000',0,3)")
                                    .arg(f)
                                    .arg(f[1])));
        for (const char *o : {"O1", "O2"})
            ASSERT_TRUE(c->exec(QString("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,"
                                        "tsklastmodifyed,tskdeleted,tsklevel,tskrootpath) values (0,'F%1','%2','00001.',"
                                        "'00001.00002.0000%1.','%2','20240101000000',0,1,'.')")
                                    .arg(o[1])
                                    .arg(o)));
    }
    // The right that counts: uid 5 has bv and be on F2 in the current database and no row for F1.
    // The archive's row for F1 below sets all five columns and has a far newer stamp.
    ASSERT_TRUE(current.exec("insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,"
                             "fudeleted) values (0,'F2',0,5,1,0,0,1,0,'20240101000000',0)"));
    ASSERT_TRUE(copy.exec("insert into task_fupermission (objgr,tfid,grid,uid,bv,bc,bd,be,bp,fulastmodifyed,"
                          "fudeleted) values (0,'F1',0,5,1,1,1,1,1,'20990101000000',0)"));
    // Stamped before the run: a row stamped after it is refused in a limited run.
    ASSERT_TRUE(copy.exec("update task_tasks set tskname=concat(tskname,' edited'),tsklastmodifyed='20250101000000' "
                          "where tskid in ('O1','O2')"));
    ASSERT_TRUE(DbTransfer::exportArchive(copy, file).ok());
    w->CurrentUID = 5;
    answerDialogs(QString(), false, file);
    w->MenuSynchronizeArchiveFile->trigger();
    ASSERT_TRUE(w->SynchronizeDatabaseForm && w->SynchronizeDatabaseForm->LastResult.ok())
        << w->SynchronizeDatabaseForm->LastResult.describe().toStdString();
    QStringList names;
    ASSERT_TRUE(current.queryColumn("select tskname from task_tasks where tskid in ('O1','O2') order by tskid", names));
    // O1 lies in F1 and keeps its name, O2 lies in F2 and takes the edit. O1 is the one refused
    // row counted below, and a refused row does not make the result fail.
    EXPECT_EQ(names, QStringList({"O1", "O2 edited"}));
    EXPECT_EQ(current.queryInt("select count(*) from task_fupermission where uid=5 and tfid='F1'"), 0);
    EXPECT_EQ(w->SynchronizeDatabaseForm->LastResult.refusedRows.value("task_tasks"), 1);
    EXPECT_EQ(shown(), QStringList{"L1976/L1630"});
}
