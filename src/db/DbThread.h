#pragma once
// Every call into the MariaDB client library runs on this one thread; the caller waits for the answer.
// (The embedded server reads the caller's stack bounds at every statement, which is slow on the main thread.)
#include <functional>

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

} // namespace DbThread
