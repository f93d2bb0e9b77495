#pragma once
// Pauses the main timer for a scope and resumes it on every way out, an exception included.
#include <functional>

class TimerPauseGuard {
public:
    // owner offers PauseTimerMain() and ResumeTimerMain().
    template <class Owner>
    explicit TimerPauseGuard(Owner &owner) : m_resume([&owner] { owner.ResumeTimerMain(); })
    {
        owner.PauseTimerMain();
    }
    ~TimerPauseGuard() { resumeNow(); }
    TimerPauseGuard(const TimerPauseGuard &) = delete;
    TimerPauseGuard &operator=(const TimerPauseGuard &) = delete;

    // Resumes before the scope ends; later calls and the destructor do nothing more.
    void resumeNow()
    {
        if (m_resume) {
            auto r = std::move(m_resume);
            m_resume = nullptr;
            r();
        }
    }
    // Leaves the timer paused (the operation restarts the program).
    void dismiss() { m_resume = nullptr; }

private:
    std::function<void()> m_resume;
};
