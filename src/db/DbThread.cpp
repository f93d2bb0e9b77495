#include "DbThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <mysql.h>
#include <thread>

namespace DbThread {
namespace {

// How long each side keeps looking before it sleeps: a statement that answers within this time is taken
// without a sleep and a wake-up, and a program with nothing to do sleeps after it.
constexpr auto kSpin = std::chrono::microseconds(50);

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Polls ready() until it answers true or the spin time is over.
template <typename F>
bool spinUntil(F ready)
{
    const auto end = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            if (ready())
                return true;
            cpuRelax();
        }
        if (std::chrono::steady_clock::now() >= end)
            return ready();
        // On a busy machine the other side may be waiting for this processor.
        std::this_thread::yield();
    }
}

struct Job {
    const std::function<void()> *fn = nullptr;
    std::function<void()> owned; // a posted job: the worker runs it and deletes the job
    std::exception_ptr error;
    std::atomic<bool> done{false};
    bool callerSleeps = false; // under the worker's mutex
};

class Worker {
public:
    // A lane's thread is the client library's for its whole run.
    explicit Worker(bool ownsLibraryThread = false) : m_library(ownsLibraryThread) {}

    // On the worker's own thread a call or post runs at once.
    void call(const std::function<void()> &fn)
    {
        if (onThread()) {
            fn();
            return;
        }
        Job job;
        job.fn = &fn;
        enqueue(&job);
        if (!spinUntil([&] { return job.done.load(std::memory_order_acquire); })) {
            std::unique_lock lock(m_mutex);
            job.callerSleeps = true;
            m_doneCv.wait(lock, [&] { return job.done.load(std::memory_order_acquire); });
        }
        if (job.error)
            std::rethrow_exception(job.error);
    }

    void post(std::function<void()> fn)
    {
        if (onThread()) {
            fn();
            return;
        }
        auto *job = new Job;
        job->owned = std::move(fn);
        enqueue(job);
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

    void enqueue(Job *job)
    {
        bool wake = false;
        {
            std::unique_lock lock(m_mutex);
            ensureStarted();
            m_queue.push_back(job);
            m_queued.store(static_cast<int>(m_queue.size()), std::memory_order_release);
            wake = m_workerSleeps;
        }
        if (wake)
            m_wake.notify_one();
    }

    // The next job, or null when the thread is to end.
    Job *next()
    {
        spinUntil([&] { return m_queued.load(std::memory_order_acquire) > 0; });
        std::unique_lock lock(m_mutex);
        if (m_queue.empty() && !m_stopping) {
            m_workerSleeps = true;
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            m_workerSleeps = false;
        }
        if (m_queue.empty())
            return nullptr;
        Job *job = m_queue.front();
        m_queue.pop_front();
        m_queued.store(static_cast<int>(m_queue.size()), std::memory_order_release);
        return job;
    }

    void run()
    {
        if (m_library)
            mysql_thread_init();
        while (Job *job = next()) {
            if (job->owned) {
                try {
                    job->owned();
                } catch (...) {
                }
                delete job;
                continue;
            }
            try {
                (*job->fn)();
            } catch (...) {
                job->error = std::current_exception();
            }
            // The caller may return as soon as it sees done, so whether it sleeps is read first, under the
            // mutex it sets that under.
            bool sleeps;
            {
                std::unique_lock lock(m_mutex);
                sleeps = job->callerSleeps;
                job->done.store(true, std::memory_order_release);
            }
            if (sleeps)
                m_doneCv.notify_all();
        }
        if (m_library)
            mysql_thread_end();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_doneCv;
    std::deque<Job *> m_queue;
    std::atomic<int> m_queued{0};
    std::thread m_thread;
    std::atomic<std::thread::id> m_id;
    bool m_stopping = false;
    bool m_workerSleeps = false;
    const bool m_library;
};

Worker &worker()
{
    static Worker w;
    return w;
}

} // namespace

void call(const std::function<void()> &fn) { worker().call(fn); }
void post(std::function<void()> fn) { worker().post(std::move(fn)); }

void stop() { worker().stop(); }
bool onDbThread() { return worker().onThread(); }

struct Lane::Impl {
    Worker worker{true};
};

Lane::Lane() : d(std::make_unique<Impl>()) {}
Lane::~Lane() { d->worker.stop(); }

void Lane::call(const std::function<void()> &fn) { d->worker.call(fn); }
void Lane::post(std::function<void()> fn) { d->worker.post(std::move(fn)); }

bool Lane::onThread() const { return d->worker.onThread(); }

} // namespace DbThread
