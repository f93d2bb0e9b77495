#include "SettingsBackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void put(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QByteArray get(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(SettingsBackup, CopiesTheThreeFilesReplacingOlderCopies)
{
    QTemporaryDir from, to;
    put(from.filePath("vantrel.ini"), "ini\r\n");
    put(from.filePath("vantrel.adm"), QByteArray(509, '\1'));
    put(from.filePath("vantrel.sfg"), "sfg");
    put(from.filePath("vantrel.tfs"), "not a settings backup file");
    for (const char *n : {"vantrel.ini", "vantrel.adm", "vantrel.sfg"})
        put(to.filePath(n), "older copy");
    EXPECT_TRUE(SettingsBackup::copyFiles(from.path(), to.path()).isEmpty());
    EXPECT_EQ(get(to.filePath("vantrel.ini")), "ini\r\n");
    EXPECT_EQ(get(to.filePath("vantrel.adm")), QByteArray(509, '\1'));
    EXPECT_EQ(get(to.filePath("vantrel.sfg")), "sfg");
    EXPECT_FALSE(QFile::exists(to.filePath("vantrel.tfs")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(to.filePath("vantrel.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // it holds the database account
}

TEST(SettingsBackup, MissingSourcesAreNoFailure)
{
    QTemporaryDir from, to;
    put(from.filePath("vantrel.ini"), "ini");
    put(to.filePath("vantrel.adm"), "kept");
    EXPECT_TRUE(SettingsBackup::copyFiles(from.path(), to.path()).isEmpty());
    EXPECT_EQ(get(to.filePath("vantrel.ini")), "ini");
    EXPECT_EQ(get(to.filePath("vantrel.adm")), "kept");
    EXPECT_FALSE(QFile::exists(to.filePath("vantrel.sfg")));
}

TEST(SettingsBackup, SameFolderCopiesNothing)
{
    QTemporaryDir dir;
    put(dir.filePath("vantrel.ini"), "ini");
    EXPECT_TRUE(SettingsBackup::copyFiles(dir.path(), dir.path() + "/./").isEmpty());
    QDir(dir.path()).mkdir("sub");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(),
                        QFile::encodeName(dir.filePath("link")).constData()), 0);
    EXPECT_TRUE(SettingsBackup::copyFiles(dir.path(), dir.filePath("sub/../link")).isEmpty());
    EXPECT_EQ(get(dir.filePath("vantrel.ini")), "ini");
}

TEST(SettingsBackup, NamesEveryFileThatCouldNotBeCopied)
{
    QTemporaryDir from, to;
    put(from.filePath("vantrel.ini"), "ini");
    put(from.filePath("vantrel.adm"), "adm");
    put(from.filePath("vantrel.sfg"), "sfg");
    // A folder where the copy should go cannot be replaced by a file.
    QDir(to.path()).mkdir("vantrel.adm");
    EXPECT_EQ(SettingsBackup::copyFiles(from.path(), to.path()), QStringList{"vantrel.adm"});
    EXPECT_EQ(get(to.filePath("vantrel.ini")), "ini");
    EXPECT_EQ(get(to.filePath("vantrel.sfg")), "sfg");
    // No target folder at all.
    EXPECT_EQ(SettingsBackup::copyFiles(from.path(), to.filePath("none")),
              QStringList({"vantrel.ini", "vantrel.adm", "vantrel.sfg"}));
    // An unreadable source (a folder of that name).
    QTemporaryDir odd, target;
    QDir(odd.path()).mkdir("vantrel.sfg");
    put(odd.filePath("vantrel.ini"), "ini2");
    EXPECT_EQ(SettingsBackup::copyFiles(odd.path(), target.path()), QStringList{"vantrel.sfg"});
    EXPECT_EQ(get(target.filePath("vantrel.ini")), "ini2");
}
