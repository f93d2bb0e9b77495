#include "ProgramDir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The folder is read before the application object exists (the server's start needs it there); it must be the
// one the application names.
TEST(ProgramDir, WithoutOverrideIsTheApplicationsFolder)
{
    const QString kept = ProgramDir::path();
    ProgramDir::setOverride(QString());
    const QString own = ProgramDir::path();
    const QString file = ProgramDir::file("sub\\name.txt");
    ProgramDir::setOverride(kept);
    EXPECT_EQ(own, QCoreApplication::applicationDirPath() + '/');
    EXPECT_EQ(file, own + "sub/name.txt");
    EXPECT_EQ(ProgramDir::path(), kept);
}
