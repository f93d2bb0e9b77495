// A full disk under the embedded server's data folder during an archive import: a helper process (this test
// program) runs over a program folder whose data/ is a small tmpfs mount, imports an archive with the disk full
// before, then with the disk filling during the import (large members loaded over side connections), and
// tells how each import ended; then it frees the space and imports again.
#include "DbTransfer.h"
#include "DiskSpace.h"
#include "KillDb.h"
#include "KillHelper.h"
#include "DiskFullRun.h"
#include "SmallDisk.h"
#include "TableCheck.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using KillDb::say;

constexpr qint64 kMB = qint64(1) << 20;
// The archive's rows: alarms and notes, large enough to be loaded beside the import's own connection, the
// notes some 40 MB; the database before the import holds a few rows of another letter.
constexpr int kAlarmsAfter = 12000, kNotesAfter = 40000, kAlarmsBefore = 300, kNotesBefore = 200;

PrivateConnection::Params embedded(const QString &db) { return {QString(), QStringLiteral("root"), QString(), db, 0}; }

bool fill(PrivateConnection &c, char side, int alarms, int notes)
{
    if (!c.exec("delete from task_alarms") || !c.exec("delete from task_notes"))
        return false;
    QStringList rows;
    auto flush = [&](const QString &head) {
        const bool ok = rows.isEmpty() || c.exec(head + rows.join(','));
        rows.clear();
        return ok;
    };
    const QString alarmsHead = "insert into task_alarms (objgr,tskid,grid,uid,taid,tamsg) values ";
    for (int i = 0; i < alarms; ++i) {
        rows << QStringLiteral("(0,'%1',0,0,1,'%2')").arg(i, 20, 10, QLatin1Char('0')).arg(QLatin1Char(side));
        if (rows.size() == 500 && !flush(alarmsHead))
            return false;
    }
    if (!flush(alarmsHead))
        return false;
    const QString notesHead = "insert into task_notes (objgr,tskid,tsknotes) values ";
    const QString text = QString(QLatin1Char(side)).repeated(1000);
    for (int i = 0; i < notes; ++i) {
        rows << QStringLiteral("(0,'%1','%2')").arg(i, 20, 10, QLatin1Char('0')).arg(text);
        if (rows.size() == 500 && !flush(notesHead))
            return false;
    }
    return flush(notesHead);
}


} // namespace

TEST(ArchiveDiskFullHelper, Run)
{
    if (qEnvironmentVariable("VANTREL_ARCHIVE_DISK_FULL_HELPER").isEmpty())
        GTEST_SKIP() << "run by the full disk test";
    ASSERT_TRUE(KillDb::newDatabase("archivefull"));
    PrivateConnection c;
    ASSERT_TRUE(c.open(embedded("archivefull")));
    const QString file = TestEnv::programDir() + QStringLiteral("/full.dbz");
    ASSERT_TRUE(fill(c, 'A', kAlarmsAfter, kNotesAfter));
    ASSERT_TRUE(DbTransfer::exportArchive(c, file).ok());
    ASSERT_TRUE(fill(c, 'B', kAlarmsBefore, kNotesBefore));
    ASSERT_TRUE(c.exec("OPTIMIZE TABLE task_notes, task_alarms"));
    const QString pipes = c.queryString("SELECT @@secure_file_priv");
    int imports = 0;
    auto import = [&] {
        QElapsedTimer took;
        took.start();
        const DbTransfer::Result r = DbTransfer::importArchive(c, file, {});
        const qint64 ms = took.elapsed();
        QStringList tables;
        c.queryColumn("SHOW TABLES", tables);
        const int staging = int(tables.filter(QLatin1String(TableCheck::kNewSuffix)).size() +
                                tables.filter(QLatin1String(TableCheck::kOldSuffix)).size());
        const int pipesLeft =
            pipes.isEmpty() ? 0 : int(QDir(pipes).entryList({"load-*.pipe"}, QDir::System | QDir::Hidden).size());
        auto count = [&](const char *sql) { return int(c.queryInt(QString::fromLatin1(sql))); };
        say(QStringLiteral("import %1 ms=%2 ok=%3 diskFull=%4 full=%5 notesA=%6 notesB=%7 alarmsA=%8 alarmsB=%9 "
                           "staging=%10 pipes=%11 %12")
                .arg(++imports)
                .arg(ms)
                .arg(int(r.ok()))
                .arg(int(r.error == DbTransfer::Error::DiskFull))
                .arg(int(DiskSpace::takeFull()))
                .arg(count("select count(*) from task_notes where tsknotes like 'A%'"))
                .arg(count("select count(*) from task_notes where tsknotes like 'B%'"))
                .arg(count("select count(*) from task_alarms where tamsg='A'"))
                .arg(count("select count(*) from task_alarms where tamsg='B'"))
                .arg(staging)
                .arg(pipesLeft)
                .arg(r.describe()));
    };
    const QString filler = DiskSpace::dataFolder() + "/filler";
    DiskSpace::setReserve(32 * kMB);
    // Full before the import (below the reserve), then filling during it (the rows need more than the space
    // left over the reserve).
    ASSERT_TRUE(SmallDisk::fillTo(filler, 24 * kMB));
    import();
    ASSERT_TRUE(QFile::resize(filler, 0) && SmallDisk::fillTo(filler, 48 * kMB));
    import();
    // Filling during it with one side lane: the lane stops after the largest member, before the members the
    // import waits for.
    DbTransfer::setImportLanes(1);
    ASSERT_TRUE(QFile::resize(filler, 0) && SmallDisk::fillTo(filler, 48 * kMB));
    import();
    DbTransfer::setImportLanes(-1);
    // The space freed: the next import whole.
    ASSERT_TRUE(QFile::remove(filler));
    import();
    auto server = KillDb::open("mysql");
    ASSERT_TRUE(server);
    KillDb::checkTables(*server);
}

// Skipped where the test may not mount a file system (it needs root).
TEST(ArchiveDiskFull, ImportStopsUndoneLeavesNoStagingAndGoesOnOnceSpaceIsFreed)
{
    DiskFullRun run;
    if (!run.mount("256m"))
        GTEST_SKIP() << "no tmpfs mount here";
    // An import that waited for space would not end: each must end well within this bound.
    ASSERT_TRUE(run.run("ArchiveDiskFullHelper.Run", "VANTREL_ARCHIVE_DISK_FULL_HELPER", 120000));
    KillHelper &h = run.h;
    const QString before = h.line("import 1 "), during = h.line("import 2 "), oneLane = h.line("import 3 "),
                  after = h.line("import 4 ");
    SCOPED_TRACE(h.out.toStdString());
    std::printf("%s\n%s\n%s\n%s\n", qPrintable(before), qPrintable(during), qPrintable(oneLane), qPrintable(after));
    const QString unchanged = QStringLiteral(" notesA=0 notesB=%1 alarmsA=0 alarmsB=%2 staging=0 pipes=0 ")
                                  .arg(kNotesBefore)
                                  .arg(kAlarmsBefore);
    // Full before: refused before anything is written, told.
    EXPECT_TRUE(before.contains(" ok=0 diskFull=1 full=1" + unchanged)) << before.toStdString();
    // Full during: stopped, nothing swapped in, no staging copy or pipe left, told.
    // (The server may refuse a write for want of space before the watch's next look: the flag is not asked.)
    for (const QString &l : {during, oneLane})
        EXPECT_TRUE(l.contains(" ok=0 diskFull=1 ") && l.contains(unchanged)) << l.toStdString();
    // Space freed: whole.
    EXPECT_TRUE(after.contains(QStringLiteral(" ok=1 diskFull=0 full=0 notesA=%1 notesB=0 alarmsA=%2 alarmsB=0 staging=0 "
                                              "pipes=0 ")
                                   .arg(kNotesAfter)
                                   .arg(kAlarmsAfter)))
        << after.toStdString();
    EXPECT_EQ(h.value("check", "damaged"), 0);
    EXPECT_EQ(h.value("check", "failed"), 0);
}
