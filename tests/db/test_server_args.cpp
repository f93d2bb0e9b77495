#include "EmbeddedServer.h"

#include <gtest/gtest.h>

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
