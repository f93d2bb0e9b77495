// Two copies of the program moving folders of one database at once, over the network server on 127.0.0.1
// that scripts/test.sh starts. The second copy is this test program again, running only the helper test.
#include "ClientConnect.h"
#include "Dbsqlwork2unit.h"
#include "FolderEdit.h"
#include "FolderFixture.h"
#include "SqlText.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
const char *kHelperDb = "VANTREL_FOLDER_MOVE_DB";
const char *kHelperSeed = "VANTREL_FOLDER_MOVE_SEED";
const int kSiblings = 6;
const int kMoves = 100;

QString user() { return TestEnv::networkUser(); }
QString password() { return TestEnv::networkPassword(); }
std::unique_ptr<DbSession> networkSession(const QString &db) { return TestEnv::networkSession(db); }

// Moves folders of the level in an order of its own: each move picks a folder and a direction.
void moveAtRandom(DbSession &s, const QStringList &ids, quint32 seed)
{
    QRandomGenerator rnd(seed);
    for (int i = 0; i < kMoves; ++i) {
        const QString id = ids[int(rnd.bounded(quint32(ids.size())))];
        const FolderEdit::MoveOutcome o = FolderEdit::moveFolder(s, 0, id, rnd.bounded(2) == 0, QDateTime::currentDateTime());
        ASSERT_NE(o, FolderEdit::MoveOutcome::Failed) << i;
    }
}

QStringList siblingIds(DbSession &s)
{
    QStringList ids;
    for (int n = 1; n <= kSiblings; ++n)
        ids << s.QueryString(QString("select tfid from task_folders where objgr=0 and tfname='top %1'").arg(n));
    return ids;
}
} // namespace

// Run only as the second copy.
TEST(NetworkFolderMoveHelper, Moves)
{
    if (!qEnvironmentVariableIsSet(kHelperDb))
        GTEST_SKIP() << "runs as the second copy only";
    auto s = networkSession(qEnvironmentVariable(kHelperDb));
    ASSERT_TRUE(s);
    const QStringList ids = siblingIds(*s);
    // The first copy starts its moves when it reads this line.
    printf("helper ready\n");
    fflush(stdout);
    moveAtRandom(*s, ids, quint32(qEnvironmentVariableIntValue(kHelperSeed)));
}

TEST(NetworkFolderMove, TwoProcessesMoveAtOnce)
{
    if (qEnvironmentVariableIsSet(kHelperDb))
        GTEST_SKIP();
    ClientConnect::setDefaultPort(TestEnv::networkPort());
    TMySQLDB server("127.0.0.1", user(), password(), QString());
    if (!server.ConnectServer()) {
        if (qEnvironmentVariableIsSet("VANTREL_TEST_NETWORK"))
            FAIL() << "no server on 127.0.0.1:" << TestEnv::networkPort();
        GTEST_SKIP() << "no server on 127.0.0.1:" << TestEnv::networkPort();
    }
    const QString db = QString("vantrel_folders_%1").arg(QCoreApplication::applicationPid());
    server.ExecSQL("DROP DATABASE IF EXISTS " + db);
    server.ExecSQL("CREATE DATABASE " + db + " DEFAULT CHARACTER SET utf8mb4");
    auto s = networkSession(db);
    ASSERT_TRUE(s);
    ASSERT_TRUE(FolderFixture::loadSchema(*s));

    // Six folders of one level, deleted ones between, each with a subtree and objects.
    const QString r = "00001.00002.";
    for (int n = 1; n <= kSiblings; ++n) {
        const QString p = r + QString("%1.").arg(2 * n, 5, 10, QChar('0'));
        const QString top = FolderFixture::addFolder(*s, 0, p);
        s->ExecSQL(QString("update task_folders set tfname='top %1' where tfid=%2").arg(n).arg(SqlText::quoted(top)));
        FolderFixture::addFolder(*s, 0, r + QString("%1.").arg(2 * n + 1, 5, 10, QChar('0')), 1);
        for (int k = 1; k <= 3; ++k) {
            const QString sub = FolderFixture::addFolder(*s, 0, p + QString("%1.").arg(k, 5, 10, QChar('0')));
            FolderFixture::addFolder(*s, 0, p + QString("%1.00001.").arg(k, 5, 10, QChar('0')));
            for (int o = 1; o <= 4; ++o)
                FolderFixture::addObject(*s, 0, sub, QString("%1.").arg(o, 5, 10, QChar('0')));
        }
        FolderFixture::addObject(*s, 0, top, "00001.");
    }
    // Who lies under whom, by id, and the places of the level.
    const auto before = FolderFixture::folderPaths(*s, 0);
    auto parents = [](const QMap<QString, QString> &paths) {
        QMap<QString, QString> byPath, parent;
        for (auto it = paths.begin(); it != paths.end(); ++it)
            byPath[*it] = it.key();
        for (auto it = paths.begin(); it != paths.end(); ++it)
            parent[it.key()] = byPath.value(it->left(it->size() - 6));
        return parent;
    };
    auto places = [](const QMap<QString, QString> &paths) {
        QStringList v = paths.values();
        v.sort();
        return v;
    };

    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHelperDb, db);
    env.insert(kHelperSeed, "7");
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NetworkFolderMoveHelper.Moves"});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray early;
    while (!early.contains("helper ready") && helper.state() == QProcess::Running)
        if (helper.waitForReadyRead(60000))
            early += helper.readAll();
    ASSERT_TRUE(early.contains("helper ready")) << early.toStdString();
    moveAtRandom(*s, siblingIds(*s), 11);
    ASSERT_TRUE(helper.waitForFinished(300000));
    const QString out = QString::fromUtf8(early + helper.readAll());
    EXPECT_EQ(helper.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

    const auto after = FolderFixture::folderPaths(*s, 0);
    EXPECT_EQ(parents(after), parents(before));
    EXPECT_EQ(places(after), places(before));
    EXPECT_TRUE(FolderFixture::misplacedObjects(*s, 0).isEmpty());
    EXPECT_EQ(FolderFixture::parkedRows(*s, 0), 0);
    EXPECT_TRUE(FolderFixture::duplicatePaths(*s, 0).isEmpty());
    EXPECT_EQ(s->QueryInt("select count(*) from task_properties where objid>=100"), 0);
    s->Close();
    server.ExecSQL("DROP DATABASE IF EXISTS " + db);
}
