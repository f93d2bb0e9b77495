#include "InstanceLock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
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

TEST(InstanceLock, ReleasedWhenTheProcessEnds)
{
    QTemporaryDir dir;
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        InstanceLock l(dir.path());
        const char n = static_cast<char>('0' + l.acquire());
        (void)!::write(pipefd[1], &n, 1);
        char c;
        (void)!::read(pipefd[0], &c, 1); // wait for the parent
        ::_exit(0);                      // no destructor runs
    }
    char n = 0;
    ASSERT_EQ(::read(pipefd[0], &n, 1), 1);
    EXPECT_EQ(n, '0');
    InstanceLock whileChildRuns(dir.path());
    EXPECT_EQ(whileChildRuns.acquire(), 1);
    whileChildRuns.release();
    (void)!::write(pipefd[1], "x", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    InstanceLock after(dir.path());
    EXPECT_EQ(after.acquire(), 0);
}

TEST(InstanceLock, UnusableFolderGivesMinusOne)
{
    InstanceLock l(QStringLiteral("/proc/no-such-folder"));
    EXPECT_EQ(l.acquire(), -1);
}
