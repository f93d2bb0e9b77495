#include "ChildSignal.h"

#include <QProcess>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
std::atomic<int> urgSeen{0};
void onUrg(int) { ++urgSeen; }

// SIGURG is ignored by default, so a stray one reaches no other process of the run harmfully; here it is counted.
struct UrgCount {
    struct sigaction old {};
    UrgCount()
    {
        struct sigaction sa {};
        sa.sa_handler = onUrg;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGURG, &sa, &old);
        urgSeen = 0;
    }
    ~UrgCount() { sigaction(SIGURG, &old, nullptr); }
};
}

// Only a running process this program started is signalled: never pid 0 or below (the group, every process),
// this process, its parent, or a child that has ended (its pid reads 0 then).
TEST(ChildSignal, OnlyARunningChildOfOurOwn)
{
    UrgCount urg;
    for (const qint64 pid : {qint64(0), qint64(-1), qint64(::getpid()), qint64(::getppid()), qint64(1)}) {
        EXPECT_FALSE(ChildSignal::isOwnRunningChild(pid)) << pid;
        EXPECT_FALSE(ChildSignal::send(pid, SIGURG)) << pid;
    }

    QProcess ended;
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    ASSERT_TRUE(ended.waitForFinished(30000));
    EXPECT_FALSE(ChildSignal::send(ended, SIGURG));
    EXPECT_FALSE(ChildSignal::send(ended.processId(), SIGURG));
    EXPECT_EQ(urgSeen.load(), 0) << "a signal reached this process";

    // A child, and its child, are signalled while they run.
    QProcess running;
    running.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60 & p=$!; echo $p; wait $p")});
    ASSERT_TRUE(running.waitForReadyRead(30000));
    const qint64 grandchild = running.readLine().trimmed().toLongLong();
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(ChildSignal::isOwnRunningChild(running.processId()));
    EXPECT_TRUE(ChildSignal::isOwnRunningChild(grandchild));
    EXPECT_TRUE(ChildSignal::send(grandchild, SIGKILL));
    ASSERT_TRUE(running.waitForFinished(30000));
    EXPECT_EQ(running.exitCode(), 128 + SIGKILL); // wait answers the killed child's status

    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted(30000));
    EXPECT_TRUE(ChildSignal::send(sleeper, SIGKILL));
    ASSERT_TRUE(sleeper.waitForFinished(30000));
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(ChildSignal::send(sleeper, SIGKILL));
    EXPECT_EQ(urgSeen.load(), 0);
}
