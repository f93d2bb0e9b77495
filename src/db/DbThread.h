#pragma once
// Every call into the MariaDB client library runs on this one thread; the caller waits for the answer.
// (The embedded server reads the caller's stack bounds at every statement, which is slow on the main thread.)
#include <functional>
#include <memory>

namespace DbThread {

// Runs fn on the database thread and waits. Called on the database thread itself, it runs fn at once.
void call(const std::function<void()> &fn);
// Queues fn to run on the database thread and returns at once; jobs run in the order they come, so a later
// call waits for it. What fn throws is dropped.
void post(std::function<void()> fn);
// Ends the thread. The next call starts a new one. The embedded server initialises the thread when it
// starts on it; its owner ends that use before stopping the thread.
void stop();
bool onDbThread();

// A database thread of one connection's own, for work that runs beside the database thread: the same call
// and post, on a thread that calls mysql_thread_init when it starts and mysql_thread_end when the lane goes.
class Lane {
public:
    Lane();
    ~Lane();
    Lane(const Lane &) = delete;
    Lane &operator=(const Lane &) = delete;
    void call(const std::function<void()> &fn);
    void post(std::function<void()> fn);
    bool onThread() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace DbThread
