// The main window on a program folder whose data/ holds no database: the start-up makes it from the
// package and normalises it.
#include "QtPrint.h"
#include "DbSession.h"
#include "Mainunit.h"
#include "Passwords.h"
#include "ProgramDir.h"
#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(MainSchema, FreshDataFolderGetsTheWholeDatabaseAndItsIdentity)
{
    TestEnv::resetBoxes();
    for (const char *f : {"db.tsf", "db.dbz"})
        ASSERT_TRUE(QFile::exists(ProgramDir::file(f)));
    TFormMain w;
    ASSERT_TRUE(w.DBConnected());
    EXPECT_EQ(w.DBName, "vantrelpe");
    EXPECT_EQ(w.QueryInt("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='vantrelpe'"), 14);
    EXPECT_EQ(w.DBVersion, "1.2.1102");
    EXPECT_EQ(w.DBUID.size(), 14);
    EXPECT_EQ(w.QueryString("SELECT s2 FROM task_properties WHERE objgr=1000 AND objid=0"), w.DBUID);
    // A digest of the administrator's row as it was at start (the login then replaces a plain password).
    EXPECT_EQ(w.DBAdminToken, Passwords::digest("admin|admin"));
    EXPECT_FALSE(w.DBAdminToken.contains("admin"));
    EXPECT_EQ(w.INIFileVersion, "1.2.7.32");

    QFile log(ProgramDir::file("trace.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList texts;
    for (const QString &l : QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts))
        texts << l.section(' ', 2); // after the date and the time
    const qsizetype from = texts.indexOf("DBConnect end...");
    ASSERT_GE(from, 0);
    EXPECT_EQ(texts.mid(from, 7),
              QStringList({"DBConnect end...", "UDate tested...", "StartDBVersion...1.2.1102", "CurrentDBVersion...1.2.1102",
                           "CurrentINIVersion...1.2.7.32", "DBCorrect done...", "DBNormalize done..."}));
}
