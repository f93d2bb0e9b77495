// Two copies of the program adding objects to one level at once, over the network server on 127.0.0.1 that
// scripts/test.sh starts. The second copy is this test program again, running only the helper test.
#include "Dbsqlwork2unit.h"
#include "FolderFixture.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TreeEdit.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {
const char *kHelperDb = "VANTREL_TREE_ADD_DB";
const int kAdds = 60;
const QString kF = "00001.00002.00001.";

std::unique_ptr<DbSession> networkSession(const QString &db) { return TestEnv::networkSession(db); }

// Adds after, before, at the end and as children of the level's first objects, in turn.
void addMany(DbSession &s, int uid)
{
    TUserScope scope;
    scope.currentUid = uid;
    scope.settingsUserId = QString("%1").arg(uid, 4, 10, QChar('0'));
    const QString f = s.QueryString("select tfid from task_folders where objgr=0 and tfpath='" + kF + "'");
    const TreeEdit::AddPlace places[] = {TreeEdit::AddPlace::After, TreeEdit::AddPlace::Before,
                                         TreeEdit::AddPlace::LevelEnd, TreeEdit::AddPlace::Child};
    for (int i = 0; i < kAdds; ++i) {
        TreeEdit::NewObject o;
        o.name = QString("u%1 %2").arg(uid).arg(i);
        const QString ref = QString("0000%1.").arg(1 + i % 3);
        const TreeEdit::AddResult r =
            TreeEdit::addObject(s, scope, f, kF, ref, places[i % 4], o, QDateTime::currentDateTime());
        ASSERT_TRUE(r.added) << i;
    }
}
} // namespace

TEST(NetworkTreeAddHelper, Adds)
{
    if (!qEnvironmentVariableIsSet(kHelperDb))
        GTEST_SKIP() << "runs as the second copy only";
    auto s = networkSession(qEnvironmentVariable(kHelperDb));
    ASSERT_TRUE(s);
    printf("helper ready\n");
    fflush(stdout);
    addMany(*s, 2);
}

TEST(NetworkTreeAdd, TwoProcessesAddAtOnceWithDistinctPaths)
{
    if (qEnvironmentVariableIsSet(kHelperDb))
        GTEST_SKIP();
    auto server = networkSession("mysql");
    if (!server) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no network server on port " << TestEnv::networkPort();
        GTEST_SKIP() << "no network server";
    }
    const QString db = QString("vantrel_treeadd_%1").arg(QCoreApplication::applicationPid());
    server->Exec("DROP DATABASE IF EXISTS " + db);
    server->Exec("CREATE DATABASE " + db + " DEFAULT CHARACTER SET utf8mb4");
    auto s = networkSession(db);
    ASSERT_TRUE(s);
    ASSERT_TRUE(FolderFixture::loadSchema(*s));
    const QString f = FolderFixture::addFolder(*s, 0, kF);
    for (const char *p : {"00001.", "00002.", "00003."})
        FolderFixture::addObject(*s, 0, f, p);

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHelperDb, db);
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NetworkTreeAddHelper.Adds"});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray early;
    while (!early.contains("helper ready") && helper.state() == QProcess::Running)
        if (helper.waitForReadyRead(60000))
            early += helper.readAll();
    ASSERT_TRUE(early.contains("helper ready")) << early.toStdString();
    addMany(*s, 1);
    ASSERT_TRUE(helper.waitForFinished(300000));
    const QString out = QString::fromUtf8(early + helper.readAll());
    EXPECT_EQ(helper.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks"), 3 + 2 * kAdds);
    EXPECT_EQ(s->QueryInt("select count(distinct tskpath) from task_tasks"), 3 + 2 * kAdds);
    EXPECT_EQ(s->QueryInt("select count(distinct tskid) from task_tasks"), 3 + 2 * kAdds);
    EXPECT_EQ(s->QueryInt("select count(*) from task_tasks where tsktfpath<>'" + kF + "' or tfid<>'" + f +
                          "' or tskrootpath<>concat('.', left(tskpath, length(tskpath)-6))"),
              0);
    // Live siblings of the top level are numbered without holes.
    const int top = s->QueryInt("select count(*) from task_tasks where tsklevel=1");
    EXPECT_EQ(s->QueryString("select max(tskpath) from task_tasks where tsklevel=1"),
              QString("%1.").arg(top, 5, 10, QChar('0')));
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objgr=1000 and objid>=200"), 0);
    s->Close();
    server->Exec("DROP DATabase IF EXISTS " + db);
}
