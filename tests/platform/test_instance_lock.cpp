#include "InstanceLock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

TEST(InstanceLock, LowestFreeNumberAndSharedNine)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<InstanceLock>> copies;
    for (int i = 0; i < 10; ++i) {
        copies.push_back(std::make_unique<InstanceLock>(dir.path()));
        EXPECT_EQ(copies.back()->acquire(), i);
        EXPECT_TRUE(copies.back()->held());
    }
    InstanceLock eleventh(dir.path());
    EXPECT_EQ(eleventh.acquire(), 9);
    EXPECT_FALSE(eleventh.held());

    // A number given back is the next one taken.
    copies[3]->release();
    InstanceLock next(dir.path());
    EXPECT_EQ(next.acquire(), 3);
}

// Run as a child of the next test: takes a number, prints it and waits until its input closes.
TEST(InstanceLock, ChildHoldsANumber)
{
    const QString dir = qEnvironmentVariable("VANTREL_LOCK_CHILD_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "only as a child process";
    InstanceLock l(dir);
    std::printf("number=%d\n", l.acquire());
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    ::_exit(0); // no destructor runs
}

TEST(InstanceLock, ReleasedWhenTheProcessEnds)
{
    if (qEnvironmentVariableIsSet("VANTREL_LOCK_CHILD_DIR"))
        GTEST_SKIP();
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_LOCK_CHILD_DIR", dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InstanceLock.ChildHoldsANumber"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("number=") && child.waitForReadyRead(20000))
        out += child.readAllStandardOutput();
    while (!out.contains('\n') && child.waitForReadyRead(5000))
        out += child.readAllStandardOutput();
    EXPECT_TRUE(out.contains("number=0")) << out.constData();
    InstanceLock whileChildRuns(dir.path());
    EXPECT_EQ(whileChildRuns.acquire(), 1);
    whileChildRuns.release();
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(20000));
    InstanceLock after(dir.path());
    EXPECT_EQ(after.acquire(), 0);
}

TEST(InstanceLock, UnusableFolderGivesMinusOne)
{
    InstanceLock l(QStringLiteral("/proc/no-such-folder"));
    EXPECT_EQ(l.acquire(), -1);
}
