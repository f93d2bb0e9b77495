#include "EmbeddedServer.h"
#include "KillHelper.h"
#include "ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <mysql.h>
#include <sys/stat.h>

TEST(EmbeddedServer, StartArguments)
{
    const QStringList a = EmbeddedServer::arguments("D:\\Organiser\\", "utf8mb4");
    EXPECT_EQ(a, QStringList({"this_program", "--no-defaults", "--basedir=D:/Organiser/",
                              "--datadir=D:/Organiser/data/", "--character-set-server=utf8mb4", "--skip-innodb",
                              "--default-storage-engine=Aria", "--key-buffer-size=1M",
                              "--secure-file-priv=D:/Organiser/sqlfiles/"}));
    EXPECT_EQ(EmbeddedServer::arguments("/opt/v", "cp1251")[3], "--datadir=/opt/v/data/");
    // A folder too long for the old fixed buffers leaves both folder arguments out.
    const QStringList longer = EmbeddedServer::arguments("/" + QString(500, 'x') + "/", "utf8mb4");
    EXPECT_EQ(longer.size(), 7);
    EXPECT_FALSE(longer.join(' ').contains("--basedir"));
}

TEST(EmbeddedServer, RunningServerAnswersStartAgain)
{
    EXPECT_TRUE(EmbeddedServer::running());
}

// The data folder is the program user's alone, as the database folders in it are.
TEST(EmbeddedServer, DataFolderIsPrivate)
{
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QDir(ProgramDir::path()).filePath("data")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

namespace {
const char *const kTempHelperVar = "VANTREL_TEMP_TABLE_HELPER";

// A statement whose temporary table is made on disk (SHOW COLUMNS has text columns); its answer, -1 without a
// connection. tmpdir: the server's temporary folder, when asked.
int schemaQuery(QString *tmpdir = nullptr)
{
    MYSQL *h = mysql_init(nullptr);
    mysql_options(h, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
    if (!mysql_real_connect(h, nullptr, "root", nullptr, nullptr, 0, nullptr, 0)) {
        mysql_close(h);
        return -1;
    }
    if (tmpdir && mysql_query(h, "select @@tmpdir") == 0)
        if (MYSQL_RES *res = mysql_store_result(h)) {
            if (MYSQL_ROW row = mysql_fetch_row(res))
                *tmpdir = QFile::decodeName(row[0]);
            mysql_free_result(res);
        }
    const int rc = mysql_query(h, "SHOW COLUMNS FROM mysql.plugin");
    if (MYSQL_RES *res = mysql_store_result(h))
        mysql_free_result(res);
    mysql_close(h);
    return rc;
}
} // namespace

// The server keeps its temporary tables in a folder of its own, not in the shared one, where another process
// can take a file away between its making and its opening (which crashes the server); the rest of the process
// keeps the shared folder.
TEST(EmbeddedServer, TemporaryTablesAreMadeInTheServersOwnFolder)
{
    QString tmpdir;
    EXPECT_EQ(schemaQuery(&tmpdir), 0);
    EXPECT_EQ(QDir(tmpdir).absolutePath(), QDir(EmbeddedServer::tmpFolder(ProgramDir::path())).absolutePath());
    EXPECT_FALSE(QDir::tempPath().startsWith(ProgramDir::path())) << QDir::tempPath().toStdString();
}

// Run by the test below over its program folder.
TEST(TempTableHelper, Run)
{
    if (qEnvironmentVariableIsEmpty(kTempHelperVar))
        GTEST_SKIP() << "run by the temporary table test";
    const QDir tmp(EmbeddedServer::tmpFolder(ProgramDir::path()));
    std::printf("left=%d\n", int(tmp.entryList(QDir::Files | QDir::Hidden | QDir::System).size()));
    std::printf("env=%s\n", qgetenv("TMPDIR").constData());
    std::printf("query=%d\n", schemaQuery());
    std::fflush(stdout);
}

// The shared temporary folder is unusable (here: missing) and a killed run left its temporary tables in the
// server's folder: the start clears them, the server's statements run, and the process's TMPDIR is as it was.
TEST(EmbeddedServer, TemporaryTablesNeedNotTheSharedFolderAndWhatAKilledRunLeftIsCleared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tmp = EmbeddedServer::tmpFolder(dir.path());
    ASSERT_TRUE(QDir().mkpath(tmp + "/kept"));
    for (const char *name : {"#sql-temptable-1a2b-7-0.MAI", "#sql-temptable-1a2b-7-0.MAD"}) {
        QFile f(tmp + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = dir.filePath("no-such-folder");
    KillHelper h;
    h.startHelper(dir.path(), "TempTableHelper.Run", {{kTempHelperVar, KillHelper::flag(true)}, {"TMPDIR", missing}});
    ASSERT_TRUE(h.waitFor("query=")) << h.ending() << h.out.constData();
    EXPECT_EQ(h.value("left", "left"), 0) << h.out.constData();
    EXPECT_EQ(h.value("query", "query"), 0) << h.out.constData();
    EXPECT_EQ(h.line("env="), "env=" + missing);
    EXPECT_TRUE(QDir(tmp + "/kept").exists());
    EXPECT_TRUE(h.p.waitForFinished(60000));
}
