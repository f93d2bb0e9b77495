// A full disk under the embedded server's data folder during the tree's copy, move and replicate of a large
// subtree: a helper process (this test program) runs over a program folder whose data/ is a small tmpfs mount,
// fills that disk with a file before each write, and tells how the write ended; then it frees the space and
// copies again.
#include "DbSession.h"
#include "DiskSpace.h"
#include "FolderFixture.h"
#include "KillDb.h"
#include "KillHelper.h"
#include "DiskFullRun.h"
#include "SmallDisk.h"
#include "SqlText.h"
#include "TreeEdit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using KillDb::say;
using SqlText::sql;
using namespace TreeEdit;

constexpr qint64 kMB = qint64(1) << 20;
constexpr int kChildren = 20000;
const QString kF = "00001.00002.00001.", kG = "00001.00002.00002.";
const QString kFolderF = "DF000000000000000001", kFolderG = "DF000000000000000002";
const QDateTime kNow(QDate(2026, 3, 4), QTime(10, 0));

QString seg(int n) { return QString("%1.").arg(n, 5, 10, QChar('0')); }

// A top object at 00001. of F with kChildren children, each with a long comment; user 1 holds every right.
bool addSubtree(DbSession &db)
{
    for (const auto &[tfid, path] : {std::pair{kFolderF, kF}, std::pair{kFolderG, kG}})
        if (!db.Exec(sql(u"insert into task_folders (objgr,tfid,tfpath,tftypeid,tfname,tflevel,tfdeleted,"
                         u"tflastmodifyed) values (0,%1,%2,'20051101000100000001','f',3,0,'20050101000000')",
                         {tfid, path})))
            return false;
    const QString comment(400, u'c');
    QStringList rows;
    for (int i = 0; i <= kChildren; ++i) {
        const QString path = i == 0 ? seg(1) : seg(1) + seg(i);
        rows << sql(u"(0,%1,%2,%3,%4,'t',%5,%6,%7,%8,0,'20050101000000')",
                    {kFolderF, QString("DT%1").arg(i, 18, 10, QChar('0')), path, kF, comment, int(path.size()) / 6,
                     "." + path.left(path.size() - 6), i == 0 ? 1 : 0});
        if (rows.size() == 500 || i == kChildren) {
            if (!db.Exec("insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tskname,tskcomment,tsklevel,"
                         "tskrootpath,tskhaschildren,tskdeleted,tsklastmodifyed) values " +
                         rows.join(',')))
                return false;
            rows.clear();
        }
    }
    return FolderFixture::settle(db) && FolderFixture::grantAll(db, 1);
}

int live(DbSession &db, const QString &tfid)
{
    return db.QueryInt(sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=0", {tfid}));
}

} // namespace

TEST(TreeDiskFullHelper, Run)
{
    if (qEnvironmentVariable("VANTREL_TREE_DISK_FULL_HELPER").isEmpty())
        GTEST_SKIP() << "run by the full disk test";
    auto db = KillDb::newDatabase("treediskfull");
    ASSERT_TRUE(db && addSubtree(*db));
    TUserScope scope;
    scope.objgr = 0;
    scope.currentUid = 1;
    scope.settingsUserId = "0001";
    const QString top = db->QueryString(sql(u"select tskid from task_tasks where tfid=%1 and tskpath='00001.'", {kFolderF}));
    int seq = 1;
    auto run = [&](const QString &what) {
        if (what == "copy")
            return copySubtree(*db, scope, kFolderF, "00001.", kFolderG, QString(), kG, tpFolderRoot, 0, seq, kNow, top);
        if (what == "move")
            return moveSubtree(*db, scope, kFolderF, "00001.", kFolderG, QString(), kG, tpFolderRoot, seq, kNow, top);
        return replicateSubtree(*db, scope, kFolderF, "00001.", kF, {1, 2, 3}, seq, kNow, top);
    };
    auto tell = [&](const QString &what, const CopyResult &r) {
        say(QStringLiteral("%1 copies=%2 complete=%3 refusal=%4 caption=%5 full=%6 liveF=%7 liveG=%8 flaggedG=%9 end")
                .arg(what)
                .arg(r.copies)
                .arg(int(r.complete))
                .arg(r.refusal.text)
                .arg(r.refusal.caption)
                .arg(int(DiskSpace::takeFull()))
                .arg(live(*db, kFolderF))
                .arg(live(*db, kFolderG))
                .arg(db->QueryInt(sql(u"select count(*) from task_tasks where tfid=%1 and tskdeleted=1", {kFolderG}))));
    };
    const QString filler = DiskSpace::dataFolder() + "/filler";
    DiskSpace::setReserve(16 * kMB);
    // The disk full before the write (below the reserve), then filling during it (the copy's rows need more than
    // the space left over the reserve).
    for (const auto &[what, left] : {std::pair{"copy", 12}, std::pair{"copy", 20}, std::pair{"move", 20},
                                     std::pair{"replicate", 20}}) {
        ASSERT_TRUE(QFile::resize(filler, 0) || !QFile::exists(filler));
        ASSERT_TRUE(SmallDisk::fillTo(filler, left * kMB));
        tell(QStringLiteral("%1-%2").arg(what).arg(left), run(what));
    }
    // The space freed: the program goes on, the next copy whole.
    ASSERT_TRUE(QFile::remove(filler));
    tell("whole", run("copy"));
    auto server = KillDb::open("mysql");
    ASSERT_TRUE(server);
    KillDb::checkTables(*server);
}

// Skipped where the test may not mount a file system (it needs root).
TEST(TreeDiskFull, CopyMoveAndReplicateStopUndoneAndToldAndTheProgramGoesOnOnceSpaceIsFreed)
{
    DiskFullRun run;
    if (!run.mount("160m"))
        GTEST_SKIP() << "no tmpfs mount here";
    // A write that waited for space would not end: each must end well within this bound.
    ASSERT_TRUE(run.run("TreeDiskFullHelper.Run", "VANTREL_TREE_DISK_FULL_HELPER", 180000));
    KillHelper &h = run.h;
    SCOPED_TRACE(h.out.toStdString());
    const QString all = QString::number(kChildren + 1);
    // Stopped before or during: nothing of the copy live, the source where it was, the full disk told.
    for (const char *what : {"copy-12 ", "copy-20 ", "move-20 ", "replicate-20 "}) {
        const QString l = h.line(what);
        EXPECT_TRUE(l.contains(" copies=0 complete=0 refusal=1943 caption=1945 full=1 liveF=" + all + " liveG=0 "))
            << l.toStdString();
    }
    // The copy stopped during its write: the rows it wrote stay flagged.
    EXPECT_EQ(h.value("copy-12", "flaggedG"), 0);
    EXPECT_GT(h.value("copy-20", "flaggedG"), 0);
    const QString whole = h.line("whole ");
    EXPECT_TRUE(whole.contains(" copies=1 complete=1 refusal=-1 caption=-1 full=0 liveF=" + all + " liveG=" + all))
        << whole.toStdString();
    EXPECT_EQ(h.value("check", "damaged"), 0);
    EXPECT_EQ(h.value("check", "failed"), 0);
}
