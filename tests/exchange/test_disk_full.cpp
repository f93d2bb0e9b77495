// A full disk under the embedded server's data folder: a helper process (this test program) runs over a program
// folder whose data/ is a small tmpfs mount, fills that disk with a file while an MS Project import writes, and
// tells how the import ended; then it frees the space and imports again.
#include "DiskSpace.h"
#include "TestEnv.h"
#include "DbSession.h"
#include "DbHooks.h"
#include "ClientConnect.h"
#include "FolderFixture.h"
#include "ImportRecord.h"
#include "KillDb.h"
#include "KillHelper.h"
#include "LocaleProvider.h"
#include "OutlookCsv.h"
#include "OutlookImport.h"
#include "OwnServer.h"
#include "DiskFullRun.h"
#include "SmallDisk.h"
#include "ProgramDir.h"
#include "ProjectImport.h"
#include "QuietQuery.h"
#include "ServerStarts.h"
#include "SqlText.h"
#include "TableCheck.h"
#include "TskPack.h"

#include <QDir>
#include <cstdio>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using KillDb::say;
using SqlText::sql;

constexpr int kRows = 20000;
constexpr qint64 kMB = qint64(1) << 20;
const QString kNames = QStringLiteral("Outline Number;Outline Level;Name;Notes");

QStringList projectLines()
{
    QStringList lines{"Outline Number;Outline Level;Name;Notes"};
    const QString note(400, u'n');
    for (int i = 1; i <= kRows; ++i)
        lines << QString::number(i) + ";1;\"Task " + QString::number(i) + "\";\"" + note + "\"";
    return lines;
}


int count(DbSession &db, const QString &statement) { return db.QueryInt(statement); }


// The server started, with a new database of the program's schema on it; null (the cause in its log) if not.
std::unique_ptr<DbSession> startedWithDatabase(OwnServer &server, const QString &name)
{
    if (!server.start())
        return nullptr;
    {
        auto root = server.session("mysql");
        if (!root || !root->Exec("CREATE DATABASE " + name + " DEFAULT CHARACTER SET utf8mb4"))
            return nullptr;
    }
    auto db = server.session(name);
    return db && FolderFixture::loadSchema(*db) ? std::move(db) : nullptr;
}
} // namespace

TEST(DiskFullHelper, Run)
{
    if (qEnvironmentVariable("VANTREL_DISK_FULL_HELPER").isEmpty())
        GTEST_SKIP() << "run by the full disk test";
    auto db = KillDb::newDatabase("diskfull");
    ASSERT_TRUE(db);
    const ProjectImport::Plan plan = ProjectImport::read(projectLines(), kNames, "FS");
    ASSERT_EQ(plan.rows.size(), size_t(kRows));
    const QString base = FolderFixture::addFolder(*db, 0, "00001.00002.00001.");
    ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,"
                             u"tskdeleted,tsklastmodifyed) values (0,%1,'B0000000000000000001','00001.',"
                             u"'00001.00002.00001.','base',1,'.',0,'20050101000000')",
                             {base})));
    int imports = 0;
    auto importInto = [&](const QString &path) {
        OutlookImport::Target to;
        to.objgr = 0;
        to.tfpath = path;
        to.tfid = FolderFixture::addFolder(*db, 0, path);
        to.defaults = {QString(), "T", "P", "S", "R", "N"};
        OutlookImport::Options o;
        const int first = ++imports * 100000;
        o.makeId = [first](int n) { return QStringLiteral("R%1").arg(first + n, 19, 10, QLatin1Char('0')); };
        QElapsedTimer took;
        took.start();
        const ProjectImport::Summary s = ProjectImport::write(*db, plan, to, o);
        say(QStringLiteral("import %1 ms=%2 written=%3 notWritten=%4 full=%5 live=%6 folderLive=%7 records=%8 base=%9")
                .arg(imports)
                .arg(took.elapsed())
                .arg(s.written)
                .arg(int(s.notWritten))
                .arg(int(DiskSpace::takeFull()))
                .arg(count(*db, sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=0", {to.tfid})))
                .arg(count(*db, sql(u"select count(*) from task_folders where tfid=%1 and tfdeleted=0", {to.tfid})))
                .arg(count(*db, "select count(*) from task_properties where objgr=1000 and objid=620"))
                .arg(count(*db, sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=0", {base}))));
    };
    const QString filler = DiskSpace::dataFolder() + "/filler";
    DiskSpace::setReserve(16 * kMB);
    // The disk is full before the import (below the reserve), then fills during it (the import's rows need more
    // than the space left over the reserve).
    ASSERT_TRUE(SmallDisk::fillTo(filler, 12 * kMB));
    importInto("00001.00002.00002.");
    ASSERT_TRUE(QFile::resize(filler, 0) && SmallDisk::fillTo(filler, 20 * kMB));
    importInto("00001.00002.00003.");
    // The space freed: the program goes on, the next import whole.
    ASSERT_TRUE(QFile::remove(filler));
    importInto("00001.00002.00004.");
    auto server = KillDb::open("mysql");
    ASSERT_TRUE(server);
    KillDb::checkTables(*server);
}

// The MS Outlook tasks import over the same small disk: full before, filling during, then space freed.
TEST(OutlookDiskFullHelper, Run)
{
    if (qEnvironmentVariable("VANTREL_OUTLOOK_DISK_FULL_HELPER").isEmpty())
        GTEST_SKIP() << "run by the full disk test";
    LocaleProvider::setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    auto db = KillDb::newDatabase("outlookdiskfull");
    ASSERT_TRUE(db);
    // Every row a long note, every second one a reminder (an alarm).
    OutlookCsv::Table file;
    const QString note(400, u'n');
    for (int i = 1; i <= kRows; ++i) {
        OutlookCsv::Row r;
        const bool reminder = i % 2 == 0;
        r.values = {QStringLiteral("task %1").arg(i), "05.03.2006", "", reminder ? "True" : "False",
                    reminder ? "04.03.2006" : "", reminder ? "9:30" : "", "", "", "", "", "", "", note};
        file.rows.push_back(r);
    }
    const QString base = FolderFixture::addFolder(*db, 0, "00001.00002.00001.");
    ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,"
                             u"tskdeleted,tsklastmodifyed) values (0,%1,'B0000000000000000001','00001.',"
                             u"'00001.00002.00001.','base',1,'.',0,'20050101000000')",
                             {base})));
    int imports = 0;
    auto importInto = [&](const QString &path) {
        OutlookImport::Target to;
        to.objgr = 0;
        to.tfpath = path;
        to.tfid = FolderFixture::addFolder(*db, 0, path);
        to.defaults = {QString(), "T", "P", "S", "R", "N"};
        OutlookImport::Options o;
        o.words.reminderOn = "True";
        const int first = ++imports * 100000;
        o.makeId = [first](int n) { return QStringLiteral("R%1").arg(first + n, 19, 10, QLatin1Char('0')); };
        const OutlookImport::Summary s = OutlookImport::importTasks(*db, file, to, o);
        say(QStringLiteral("import %1 written=%2 alarms=%3 failed=%4 full=%5 tasks=%6 alarmRows=%7 base=%8 end")
                .arg(imports)
                .arg(s.written)
                .arg(s.alarms)
                .arg(s.failed)
                .arg(int(DiskSpace::takeFull()))
                .arg(count(*db, sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=0", {to.tfid})))
                .arg(count(*db, sql(u"select count(*) from task_alarms where tadeleted=0 and tskid like %1",
                                    {QStringLiteral("R%1%").arg(imports, 14, 10, QLatin1Char('0'))})))
                .arg(count(*db, sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=0", {base}))));
    };
    const QString filler = DiskSpace::dataFolder() + "/filler";
    DiskSpace::setReserve(16 * kMB);
    ASSERT_TRUE(SmallDisk::fillTo(filler, 12 * kMB));
    importInto("00001.00002.00002.");
    ASSERT_TRUE(QFile::resize(filler, 0) && SmallDisk::fillTo(filler, 20 * kMB));
    importInto("00001.00002.00003.");
    ASSERT_TRUE(QFile::remove(filler));
    importInto("00001.00002.00004.");
    auto server = KillDb::open("mysql");
    ASSERT_TRUE(server);
    KillDb::checkTables(*server);
}

TEST(OutlookDiskFull, TasksImportStopsNothingKeptToldAndTheProgramGoesOnOnceSpaceIsFreed)
{
    DiskFullRun run;
    if (!run.mount("160m"))
        GTEST_SKIP() << "no tmpfs mount here";
    ASSERT_TRUE(run.run("OutlookDiskFullHelper.Run", "VANTREL_OUTLOOK_DISK_FULL_HELPER", 120000));
    KillHelper &h = run.h;
    SCOPED_TRACE(h.out.toStdString());
    const QString all = QString::number(kRows), half = QString::number(kRows / 2);
    // Full before and during: no task and no alarm of the import left live, every row counted as not written, told.
    for (const char *which : {"import 1 ", "import 2 "}) {
        const QString l = h.line(which);
        EXPECT_TRUE(l.contains(" written=0 alarms=0 failed=" + all + " full=1 tasks=0 alarmRows=0 base=1 end"))
            << l.toStdString();
    }
    const QString after = h.line("import 3 ");
    EXPECT_TRUE(after.contains(" written=" + all + " alarms=" + half + " failed=0 full=0 tasks=" + all +
                               " alarmRows=" + half + " base=1 end"))
        << after.toStdString();
    EXPECT_EQ(h.value("check", "damaged"), 0);
    EXPECT_EQ(h.value("check", "failed"), 0);
}

// Skipped where the test may not mount a file system (it needs root).
TEST(DiskFull, ImportStopsWithinSecondsUndoneAndTheProgramGoesOnOnceSpaceIsFreed)
{
    DiskFullRun run;
    if (!run.mount("160m"))
        GTEST_SKIP() << "no tmpfs mount here";
    // A write that waited for space would not end: each import must end well within this bound.
    ASSERT_TRUE(run.run("DiskFullHelper.Run", "VANTREL_DISK_FULL_HELPER", 120000));
    KillHelper &h = run.h;
    const QString before = h.line("import 1 "), during = h.line("import 2 "), after = h.line("import 3 ");
    SCOPED_TRACE(h.out.toStdString());
    // Full before: nothing written, the folder flagged, told.
    EXPECT_TRUE(before.contains(" written=0 notWritten=1 full=1 live=0 folderLive=0 records=0 base=1")) << before.toStdString();
    // Full during: stopped, undone whole, told.
    EXPECT_TRUE(during.contains(" notWritten=1 full=1 live=0 folderLive=0 records=0 base=1")) << during.toStdString();
    // Space freed: whole.
    EXPECT_TRUE(after.contains(QStringLiteral(" written=%1 notWritten=0 full=0 live=%1 folderLive=1 records=0 base=1")
                                   .arg(kRows)))
        << after.toStdString();
    EXPECT_EQ(h.value("check", "damaged"), 0);
    EXPECT_EQ(h.value("check", "failed"), 0);
}

// A network server of the test's own whose data folder is a small tmpfs: its disk fills during an MS Project
// import. The client cannot see that disk; the server makes the statement wait for space, and that wait stops
// the import, undone, with the message naming the server. Space freed, the next import is whole.
TEST(ServerDiskFull, ImportStopsInTheServersWaitForSpaceUndoneAndTheProgramGoesOnOnceSpaceIsFreed)
{
    OwnServer server;
    ASSERT_TRUE(QDir().mkpath(server.dataFolder()));
    SmallDisk disk(server.dataFolder(), "160m");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs mount here";
    auto db = startedWithDatabase(server, "diskfull_net");
    ASSERT_TRUE(db) << server.log().toStdString();
    const QString base = FolderFixture::addFolder(*db, 0, "00001.00002.00001.");
    ASSERT_TRUE(db->Exec(sql(u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tsklevel,tskrootpath,"
                             u"tskdeleted,tsklastmodifyed) values (0,%1,'B0000000000000000001','00001.',"
                             u"'00001.00002.00001.','base',1,'.',0,'20050101000000')",
                             {base})));
    const ProjectImport::Plan plan = ProjectImport::read(projectLines(), kNames, "FS");
    int imports = 0;
    auto importInto = [&](const QString &path, QString *folder) {
        OutlookImport::Target to;
        to.objgr = 0;
        to.tfpath = path;
        to.tfid = *folder = FolderFixture::addFolder(*db, 0, path);
        to.defaults = {QString(), "T", "P", "S", "R", "N"};
        OutlookImport::Options o;
        const int first = ++imports * 100000;
        o.makeId = [first](int n) { return QStringLiteral("R%1").arg(first + n, 19, 10, QLatin1Char('0')); };
        return ProjectImport::write(*db, plan, to, o);
    };
    auto live = [&](const QString &tfid) {
        return count(*db, sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=0", {tfid}));
    };

    // A few MB left: the import's rows need more.
    const QString filler = server.dataFolder() + "/filler";
    ASSERT_TRUE(SmallDisk::fillTo(filler, 8 * kMB, server.dataFolder()));
    // A statement left waiting would wait as long as the disk is full: space is freed after a while, and the
    // import then ends whole instead of stopped.
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    std::thread freer([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(45), [&] { return ended; }))
            QFile::resize(filler, 0);
    });
    QString during;
    const ProjectImport::Summary s = importInto("00001.00002.00002.", &during);
    {
        std::lock_guard lock(m);
        ended = true;
    }
    cv.notify_all();
    freer.join();
    EXPECT_TRUE(s.notWritten);
    EXPECT_TRUE(DiskSpace::takeFull());
    EXPECT_EQ(DiskSpace::fullLine(), 1857);
    EXPECT_EQ(DiskSpace::fullPlace(), "127.0.0.1");
    EXPECT_EQ(live(during), 0);
    EXPECT_EQ(live(base), 1);

    // Space freed. A statement stopped in that wait leaves the server's Aria log stopped (every later write
    // fails) until the server starts again, as its administrator would start it: then the program goes on, the
    // next import whole and not told of a full disk, nothing committed before the cut one lost.
    ASSERT_TRUE(QFile::remove(filler));
    db.reset();
    server.stop();
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    db = server.session("diskfull_net");
    ASSERT_TRUE(db);
    QString after;
    const ProjectImport::Summary whole = importInto("00001.00002.00003.", &after);
    EXPECT_FALSE(whole.notWritten);
    EXPECT_EQ(whole.written, kRows);
    EXPECT_EQ(live(after), kRows);
    EXPECT_EQ(live(base), 1);
    EXPECT_EQ(live(during), 0);
    EXPECT_FALSE(DiskSpace::takeFull());
    auto root = server.session("mysql");
    ASSERT_TRUE(root);
    // The table the stopped statement wrote may be marked crashed by the server: repaired, every table usable.
    const TableCheck::Result c = TableCheck::checkAll(*root);
    EXPECT_TRUE(c.failed.isEmpty()) << c.failed.join(u',').toStdString();
}

// A member beside the test's write (a process of its own, as another member's program): it saves long notes, a
// statement after another, until one fails, and tells how its last statement ended and what it was told.
TEST(ServerMemberHelper, Run)
{
    const QString port = qEnvironmentVariable("VANTREL_SERVER_MEMBER_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "run by the network full disk test";
    ClientConnect::setDefaultPort(port.toUInt());
    DbSession db;
    db.HostName = QStringLiteral("127.0.0.1");
    db.DBUser = TestEnv::networkUser();
    db.DBPwd = TestEnv::networkPassword();
    db.DBName = qEnvironmentVariable("VANTREL_SERVER_MEMBER_DB");
    ASSERT_TRUE(db.Open());
    int told = 0;
    QString toldServer;
    DbHooks::setServerDiskFull([&](const QString &server) {
        ++told;
        toldServer = server;
    });
    say("member ready");
    const QString note(1000, u'm');
    int statements = 0;
    bool ok = true;
    for (; ok && statements < 60; ++statements) {
        QStringList rows;
        for (int i = 0; i < 1000; ++i)
            rows << sql(u"(0,%1,%2)", {QStringLiteral("M%1").arg(statements * 1000 + i, 19, 10, QLatin1Char('0')), note});
        ok = db.Exec("insert into task_notes (objgr,tskid,tsknotetext) values " + rows.join(u','));
    }
    std::printf("member's last error: %s\n", qPrintable(db.LastError()));
    say(QStringLiteral("member statements=%1 failed=%2 errno=%3 full=%4 line=%5 place=%6 told=%7 toldServer=%8 "
                       "dropped=%9 reads=%10 end")
            .arg(statements)
            .arg(int(!ok))
            .arg(db.LastErrno())
            .arg(int(DiskSpace::fullSeen()))
            .arg(DiskSpace::fullSeen() ? DiskSpace::fullLine() : 0)
            .arg(DiskSpace::fullSeen() ? DiskSpace::fullPlace() : QStringLiteral("-"))
            .arg(told)
            .arg(toldServer.isEmpty() ? QStringLiteral("-") : toldServer)
            .arg(int(db.Dropped()))
            .arg(db.QueryInt("select 1")));
}

// Another member's statement waits in the server's wait for space on the database while the test's write runs
// on other tables: the write's watch stops it with the write's own, and that member's program learns that its
// statement was stopped for the server's disk (its connection open, its user told) instead of waiting for good.
TEST(ServerDiskFull, AnotherMembersStatementInTheWaitForSpaceIsStoppedWithTheWriteAndHeIsTold)
{
    OwnServer server;
    ASSERT_TRUE(QDir().mkpath(server.dataFolder()));
    SmallDisk disk(server.dataFolder(), "160m");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs mount here";
    const QString name = "diskfull_member";
    auto db = startedWithDatabase(server, name);
    ASSERT_TRUE(db) << server.log().toStdString();
    const ProjectImport::Plan plan = ProjectImport::read(projectLines(), kNames, "FS");
    OutlookImport::Target to;
    to.objgr = 0;
    to.tfpath = "00001.00002.00002.";
    to.tfid = FolderFixture::addFolder(*db, 0, to.tfpath);
    to.defaults = {QString(), "T", "P", "S", "R", "N"};
    OutlookImport::Options o;
    o.makeId = [](int n) { return QStringLiteral("R%1").arg(100000 + n, 19, 10, QLatin1Char('0')); };
    const QString filler = server.dataFolder() + "/filler";
    ASSERT_TRUE(SmallDisk::fillTo(filler, 8 * kMB, server.dataFolder()));

    QTemporaryDir memberDir;
    KillHelper member;
    member.startHelper(memberDir.path(), "ServerMemberHelper.Run",
                       {{"VANTREL_SERVER_MEMBER_PORT", QString::number(server.port())},
                        {"VANTREL_SERVER_MEMBER_DB", name}});
    ASSERT_TRUE(member.waitFor("member ready")) << member.out.toStdString() << member.ending();
    // A statement left waiting would wait as long as the disk is full: space is freed after a while.
    std::mutex m;
    std::condition_variable cv;
    bool ended = false, freed = false;
    std::thread freer([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return ended; }))
            freed = QFile::resize(filler, 0);
    });
    auto watcher = server.session("mysql");
    ASSERT_TRUE(watcher);
    const QString waits = sql(u"select count(*) from information_schema.processlist where db=%1 and state=%2",
                              {name, QString::fromLatin1(DiskSpace::kWaitingForSpace)});
    QElapsedTimer t;
    t.start();
    while (watcher->QueryInt(waits) < 1 && member.p.state() != QProcess::NotRunning && t.elapsed() < 50000)
        QThread::msleep(100);
    const bool memberWaited = watcher->QueryInt(waits) >= 1;
    // The write, on tables the member's statement does not hold.
    const ProjectImport::Summary s = ProjectImport::write(*db, plan, to, o);
    const bool memberEnded = member.waitFor("member statements", 30000);
    {
        std::lock_guard lock(m);
        ended = true;
    }
    cv.notify_all();
    freer.join();
    if (!memberEnded)
        member.kill();
    SCOPED_TRACE(member.out.toStdString());
    ASSERT_TRUE(memberWaited);
    // Both ended while the disk was still full.
    EXPECT_FALSE(freed);
    // The write: stopped, undone, told.
    EXPECT_TRUE(s.notWritten);
    EXPECT_TRUE(DiskSpace::takeFull());
    EXPECT_EQ(DiskSpace::fullLine(), 1857);
    EXPECT_EQ(count(*db, sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=0", {to.tfid})), 0);
    // The member: its statement stopped (not left to end once space was freed), told once that the server's
    // disk is full, its connection open.
    const QString l = member.line("member ");
    EXPECT_TRUE(l.contains(" failed=1 ") && l.contains(" full=1 line=1857 place=127.0.0.1 told=1 toldServer=127.0.0.1 "
                                                    "dropped=0 reads=1 end"))
        << l.toStdString();
    member.p.waitForFinished(30000);
}

// A table's rebuild on a network server, which a KILL QUERY does not stop once begun, is not begun when the
// server tells (its disks plugin) that its disk holds less than the table over the reserve; space freed, it runs.
TEST(ServerDiskFull, APacksRebuildIsNotBegunBelowTheServersReserveAndRunsOnceSpaceIsFreed)
{
    OwnServer server;
    ASSERT_TRUE(QDir().mkpath(server.dataFolder()));
    SmallDisk disk(server.dataFolder(), "160m");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs mount here";
    server.setArguments({QStringLiteral("--plugin-load-add=disks")});
    const QString name = "diskfull_pack";
    auto db = startedWithDatabase(server, name);
    ASSERT_TRUE(db) << server.log().toStdString();
    ASSERT_TRUE(db->Exec("insert into task_alarms (objgr,tskid,grid,uid,taid,tadeleted) values "
                         "(0,'A0000000000000000001',0,1,1,0),(0,'A0000000000000000001',0,1,2,1)"));
    const QString flagged = "select count(*) from task_alarms where tadeleted=1";
    const TskPack::Table &alarms = TskPack::kTables[0];
    ASSERT_STREQ(alarms.name, "task_alarms");
    DiskSpace::setReserve(16 * kMB);
    const QString filler = server.dataFolder() + "/filler";
    ASSERT_TRUE(SmallDisk::fillTo(filler, 8 * kMB, server.dataFolder()));
    EXPECT_FALSE(TskPack::Pass().rebuild(*db, alarms));
    EXPECT_TRUE(DiskSpace::takeFull());
    EXPECT_EQ(DiskSpace::fullLine(), 1857);
    EXPECT_EQ(DiskSpace::fullPlace(), "127.0.0.1");
    EXPECT_EQ(count(*db, flagged), 1);
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(TskPack::Pass().rebuild(*db, alarms));
    EXPECT_FALSE(DiskSpace::takeFull());
    EXPECT_EQ(count(*db, flagged), 0);
    EXPECT_EQ(count(*db, "select count(*) from task_alarms"), 1);
    DiskSpace::setReserve(-1);
}

// The tables of database that a check of the server's own (rows and keys) finds damaged; nothing is repaired.
QStringList damagedTables(DbSession &db, const QString &database)
{
    QStringList damaged;
    std::vector<QStringList> tables;
    if (!QuietQuery::select(db.DBConnection, "SHOW FULL TABLES FROM " + database + " WHERE Table_type='BASE TABLE'", &tables))
        return {"(no tables)"};
    for (const QStringList &t : tables) {
        std::vector<QStringList> rows;
        QuietQuery::select(db.DBConnection, "CHECK TABLE " + database + "." + t.value(0), &rows);
        bool ok = false;
        for (const QStringList &r : rows) {
            if (r.value(2).toLower() == "error")
                ok = false;
            else if (r.value(2).toLower() == "status")
                ok = r.value(3) == "OK" || r.value(3).contains("up to date");
        }
        if (!ok)
            damaged << t.value(0);
    }
    return damaged;
}

// An insert stopped in the server's wait for space, then the server started again by its administrator: the next
// network start checks every table whole and repairs what the stop left damaged, naming it; a start after the
// server's own restart alone checks quickly; a start with neither checks nothing.
TEST(ServerDiskFull, ANetworkStartAfterAStoppedInsertAndTheServersRestartChecksAndRepairsTheTables)
{
    OwnServer server;
    ASSERT_TRUE(QDir().mkpath(server.dataFolder()));
    SmallDisk disk(server.dataFolder(), "160m");
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs mount here";
    const QString name = "diskfull_check";
    auto db = startedWithDatabase(server, name);
    ASSERT_TRUE(db) << server.log().toStdString();
    QFile::remove(ProgramDir::file("vantrel.servers"));
    // The first start there kept the server's start.
    ServerStarts::atStart(*db, "127.0.0.1", server.port(), name);
    const ProjectImport::Plan plan = ProjectImport::read(projectLines(), kNames, "FS");
    auto importInto = [&](const QString &path, int first) {
        OutlookImport::Target to;
        to.objgr = 0;
        to.tfpath = path;
        to.tfid = FolderFixture::addFolder(*db, 0, path);
        to.defaults = {QString(), "T", "P", "S", "R", "N"};
        OutlookImport::Options o;
        o.makeId = [first](int n) { return QStringLiteral("R%1").arg(first + n, 19, 10, QLatin1Char('0')); };
        return ProjectImport::write(*db, plan, to, o);
    };
    // Rows in the tables before, so that the stopped statement's keys go into filled indexes.
    ASSERT_FALSE(importInto("00001.00002.00001.", 100000).notWritten);
    const QString filler = server.dataFolder() + "/filler";
    ASSERT_TRUE(SmallDisk::fillTo(filler, 8 * kMB, server.dataFolder()));
    const ProjectImport::Summary stopped = importInto("00001.00002.00002.", 200000);
    ASSERT_TRUE(stopped.notWritten);
    ASSERT_TRUE(DiskSpace::takeFull());
    ASSERT_TRUE(QFile::remove(filler));
    db.reset();
    server.stop();
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    db = server.session(name);
    ASSERT_TRUE(db);

    const ServerStarts::Check after = ServerStarts::atStart(*db, "127.0.0.1", server.port(), name);
    std::printf("network start after a stopped insert: tables checked %d, damaged %d, repaired %d (%s), failed %d\n",
                after.result.checked, int(after.result.damaged.size()), int(after.result.repaired.size()),
                qPrintable(after.result.repaired.join(',')), int(after.result.failed.size()));
    EXPECT_TRUE(after.stopped);
    EXPECT_TRUE(after.restarted);
    EXPECT_GE(after.result.checked, 14);
    EXPECT_EQ(after.result.failed, QStringList());
    EXPECT_EQ(after.result.damaged, after.result.repaired);
    // What the server's own check finds now: nothing damaged.
    EXPECT_EQ(damagedTables(*db, name), QStringList());

    // Nothing since: no check. The server's restart alone: a quick one.
    const ServerStarts::Check again = ServerStarts::atStart(*db, "127.0.0.1", server.port(), name);
    EXPECT_FALSE(again.stopped || again.restarted);
    EXPECT_EQ(again.result.checked, 0);
    db.reset();
    server.stop();
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    db = server.session(name);
    ASSERT_TRUE(db);
    const ServerStarts::Check restarted = ServerStarts::atStart(*db, "127.0.0.1", server.port(), name);
    EXPECT_FALSE(restarted.stopped);
    EXPECT_TRUE(restarted.restarted);
    EXPECT_GE(restarted.result.checked, 14);
}
