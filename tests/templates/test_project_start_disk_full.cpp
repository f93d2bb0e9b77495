// A full disk under the embedded server's data folder during a project start: a helper process (this test
// program) runs over a program folder whose data/ is a small tmpfs mount, fills that disk with a file before
// each start, and tells how the start ended; then it frees the space and starts the project again.
#include "BuiltinIds.h"
#include "DbSession.h"
#include "DiskSpace.h"
#include "FolderFixture.h"
#include "KillDb.h"
#include "KillHelper.h"
#include "ProjectStart.h"
#include "DiskFullRun.h"
#include "SmallDisk.h"
#include "SqlText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using KillDb::say;
using SqlText::sql;

constexpr qint64 kMB = qint64(1) << 20;
constexpr int kTasks = 8000;
const QString kDest = "00001.00002.00001.", kTpl = "00001.00002.00002.";

QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }

// A template folder of kTasks tasks, each with a long comment, beside the destination folder.
bool buildTemplate(DbSession &db)
{
    if (!db.Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tfname,tflevel) values "
                     u"(0,'DEST0000000000000001',%1,'d',3),(0,'TPL00000000000000001',%2,'t',3)",
                     {kDest, kTpl})) ||
        !db.Exec(sql(u"update task_folders set tftypeid=%1 where tfid='TPL00000000000000001'",
                     {BuiltinIds::kTemplateFolderType})))
        return false;
    const QString comment(1000, u'c');
    QStringList rows;
    for (int i = 1; i <= kTasks; ++i) {
        rows << sql(u"(0,'TPL00000000000000001',%1,%2,%3,'S','n',%4,0,'20050101000000',1,'.')",
                    {QString("T%1").arg(i, 19, 10, QChar('0')), seg(i), kTpl, comment});
        if (rows.size() == 500 || i == kTasks) {
            if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskstatusid,tskname,tskcomment,"
                         "tskdeleted,tsklastmodifyed,tsklevel,tskrootpath) values " +
                         rows.join(',')))
                return false;
            rows.clear();
        }
    }
    return FolderFixture::settle(db);
}

} // namespace

TEST(ProjectDiskFullHelper, Run)
{
    if (qEnvironmentVariable("VANTREL_PROJECT_DISK_FULL_HELPER").isEmpty())
        GTEST_SKIP() << "run by the full disk test";
    auto db = KillDb::newDatabase("projectdiskfull");
    ASSERT_TRUE(db && buildTemplate(*db));
    ProjectStart::Request q;
    q.templateTfid = "TPL00000000000000001";
    q.templateTfpath = kTpl;
    q.destTfid = "DEST0000000000000001";
    q.destTfpath = kDest;
    TUserScope scope;
    int starts = 0;
    auto start = [&] {
        q.name = QString("P%1").arg(++starts);
        const ProjectStart::Result r = ProjectStart::start(*db, scope, q, QDateTime::currentDateTime());
        const QString under = kDest + "_%";
        say(QStringLiteral("start %1 written=%2 complete=%3 tasks=%4 refusal=%5 caption=%6 full=%7 liveFolders=%8 "
                           "liveTasks=%9 repaired=%10 flagged=%11 end")
                .arg(starts)
                .arg(int(r.written))
                .arg(int(r.complete))
                .arg(r.tasks)
                .arg(r.refusal.text)
                .arg(r.refusal.caption)
                .arg(int(DiskSpace::takeFull()))
                .arg(db->QueryInt(sql(u"select count(*) from task_folders where tfpath like %1 and tfdeleted=0", {under})))
                .arg(db->QueryInt(sql(u"select count(*) from task_tasks where tsktfpath like %1 and tskdeleted=0",
                                      {under})))
                .arg(ProjectStart::repairInterrupted(*db))
                .arg(db->QueryInt(sql(u"select count(*) from task_tasks where tsktfpath like %1 and tskdeleted=1",
                                      {under}))));
    };
    const QString filler = DiskSpace::dataFolder() + "/filler";
    DiskSpace::setReserve(16 * kMB);
    // Full before the start (below the reserve), then filling during it.
    ASSERT_TRUE(SmallDisk::fillTo(filler, 12 * kMB));
    start();
    ASSERT_TRUE(QFile::resize(filler, 0) && SmallDisk::fillTo(filler, 20 * kMB));
    start();
    ASSERT_TRUE(QFile::remove(filler));
    start();
    auto server = KillDb::open("mysql");
    ASSERT_TRUE(server);
    KillDb::checkTables(*server);
}

// Skipped where the test may not mount a file system (it needs root).
TEST(ProjectDiskFull, StartStopsUndoneAndToldAndTheProgramGoesOnOnceSpaceIsFreed)
{
    DiskFullRun run;
    if (!run.mount("160m"))
        GTEST_SKIP() << "no tmpfs mount here";
    // A start that waited for space would not end: each must end well within this bound.
    ASSERT_TRUE(run.run("ProjectDiskFullHelper.Run", "VANTREL_PROJECT_DISK_FULL_HELPER", 120000));
    KillHelper &h = run.h;
    SCOPED_TRACE(h.out.toStdString());
    // Full before and during: nothing of the project live, no record left, the full disk told.
    for (const char *which : {"start 1 ", "start 2 "}) {
        const QString l = h.line(which);
        EXPECT_TRUE(l.contains(" written=0 complete=0 tasks=0 refusal=1943 caption=1945 full=1 liveFolders=0 "
                               "liveTasks=0 repaired=0 "))
            << l.toStdString();
    }
    // The second one filled the disk while it wrote: the rows it wrote stay flagged.
    EXPECT_EQ(h.value("start 1 ", "flagged"), 0);
    EXPECT_GT(h.value("start 2 ", "flagged"), 0);
    const QString after = h.line("start 3 ");
    EXPECT_TRUE(after.contains(QStringLiteral(" written=1 complete=1 tasks=%1 refusal=-1 caption=-1 full=0 "
                                              "liveFolders=1 liveTasks=%1 repaired=0 ")
                                   .arg(kTasks)))
        << after.toStdString();
    EXPECT_EQ(h.value("check", "damaged"), 0);
    EXPECT_EQ(h.value("check", "failed"), 0);
}
