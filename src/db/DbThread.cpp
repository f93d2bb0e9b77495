#include "DbThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

struct Job {
    const std::function<void()> *fn;
    std::exception_ptr error;
    bool done = false;
};

class Worker {
public:
    void call(const std::function<void()> &fn)
    {
        Job job{&fn, nullptr, false};
        {
            std::unique_lock lock(m_mutex);
            ensureStarted();
            m_queue.push_back(&job);
        }
        m_wake.notify_one();
        std::unique_lock lock(m_mutex);
        m_doneCv.wait(lock, [&] { return job.done; });
        if (job.error)
            std::rethrow_exception(job.error);
    }

    void stop()
    {
        std::thread t;
        {
            std::unique_lock lock(m_mutex);
            if (!m_thread.joinable())
                return;
            m_stopping = true;
            t = std::move(m_thread);
        }
        m_wake.notify_one();
        t.join();
        std::unique_lock lock(m_mutex);
        m_stopping = false;
    }

    bool onThread() const { return std::this_thread::get_id() == m_id; }

    ~Worker() { stop(); }

private:
    void ensureStarted()
    {
        if (m_thread.joinable())
            return;
        m_thread = std::thread([this] { run(); });
        m_id = m_thread.get_id();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty() && m_stopping)
                break;
            Job *job = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            try {
                (*job->fn)();
            } catch (...) {
                job->error = std::current_exception();
            }
            lock.lock();
            job->done = true;
            m_doneCv.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_doneCv;
    std::deque<Job *> m_queue;
    std::thread m_thread;
    std::atomic<std::thread::id> m_id;
    bool m_stopping = false;
};

Worker &worker()
{
    static Worker w;
    return w;
}

} // namespace

namespace DbThread {

void call(const std::function<void()> &fn)
{
    if (worker().onThread()) {
        fn();
        return;
    }
    worker().call(fn);
}

void stop() { worker().stop(); }
bool onDbThread() { return worker().onThread(); }

} // namespace DbThread
