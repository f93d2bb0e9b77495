#include "DbThread.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// The scheduler's state letter of a thread of this process ('S' sleeping, 'R' running or runnable).
char threadState(long tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray s = f.readAll();
    const int close = s.lastIndexOf(')');
    return close >= 0 && close + 2 < s.size() ? s[close + 2] : '?';
}
} // namespace

// Callers on several threads: every job runs on the one database thread, each caller's jobs in its order.
TEST(DbThread, CallsFromSeveralThreadsRunThereInOrder)
{
    constexpr int kThreads = 4, kCalls = 3000;
    std::vector<std::vector<int>> seen(kThreads);
    int elsewhere = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i)
                DbThread::call([&] {
                    if (!DbThread::onDbThread())
                        ++elsewhere;
                    seen[size_t(t)].push_back(i);
                });
        });
    for (auto &c : callers)
        c.join();
    EXPECT_EQ(elsewhere, 0);
    for (const auto &s : seen) {
        ASSERT_EQ(s.size(), size_t(kCalls));
        EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
    }
    EXPECT_FALSE(DbThread::onDbThread());
}

// A job longer than the callers' spin, one that throws, a call made from inside a job, and a posted job
// that a later call waits for.
TEST(DbThread, SlowThrowingNestedAndPostedJobs)
{
    int value = 0;
    DbThread::call([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        value = 1;
    });
    EXPECT_EQ(value, 1);
    EXPECT_THROW(DbThread::call([] { throw std::runtime_error("failed"); }), std::runtime_error);
    DbThread::call([&] { DbThread::call([&] { value = 2; }); });
    EXPECT_EQ(value, 2);

    std::atomic<int> posted{0};
    DbThread::post([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        posted = 1;
    });
    DbThread::post([] { throw std::runtime_error("dropped"); });
    int seenThere = -1;
    DbThread::call([&] { seenThere = posted; });
    EXPECT_EQ(seenThere, 1);
}

// Between statements the database thread sleeps: after a burst of calls it stops looking for work.
TEST(DbThread, IdleThreadSleeps)
{
    long tid = 0;
    for (int i = 0; i < 1000; ++i)
        DbThread::call([&] { tid = long(::syscall(SYS_gettid)); });
    char state = '?';
    for (int i = 0; i < 200 && state != 'S'; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state = threadState(tid);
    }
    EXPECT_EQ(state, 'S');
}
