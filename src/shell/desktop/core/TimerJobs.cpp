/*
 * Keeps one countdown for each of the main timer's periodic jobs and reports which jobs are due.
 * reload fills the countdowns from the settings; after that each tick lowers those of the enabled
 * jobs, restarts the ones that ran out and returns their jobs for the caller to run.
 */
#include "TimerJobs.h"

#include "UserSettings.h"

void TMainTimerCountdowns::reload(const TUserSettings &s)
{
    TimerAlarmsUpdateCountdown = s.TimerAlarmsUpdateInterval;
    TimerScanAlarmsUpdateCountdown = s.TimerScanAlarmsUpdateInterval;
    TimerNetworkUpdateCountdown = s.TimerNetworkUpdateInterval;
    TimerDesktopUpdateCountdown = s.TimerDesktopUpdateInterval;
}

std::vector<TMainTimerJob> TMainTimerCountdowns::tick(const TUserSettings &s, int step)
{
    struct Slot {
        int enabled;
        int interval;
        // A reference, so the changes made through the table reach the member itself.
        int &countdown;
        TMainTimerJob job;
    };
    Slot jobs[] = {
        {s.TimerAlarmsUpdateEnabled, s.TimerAlarmsUpdateInterval, TimerAlarmsUpdateCountdown, TMainTimerJob::AlarmsUpdate},
        {s.TimerScanAlarmsUpdateEnabled, s.TimerScanAlarmsUpdateInterval, TimerScanAlarmsUpdateCountdown,
         TMainTimerJob::ScanAlarmsUpdate},
        {s.TimerNetworkUpdateEnabled, s.TimerNetworkUpdateInterval, TimerNetworkUpdateCountdown,
         TMainTimerJob::NetworkUpdate},
        {s.TimerDesktopUpdateEnabled, s.TimerDesktopUpdateInterval, TimerDesktopUpdateCountdown,
         TMainTimerJob::DesktopUpdate},
    };
    std::vector<TMainTimerJob> due;
    for (Slot &j : jobs) {
        if (j.enabled != 1)
            continue;
        j.countdown -= step;
        if (j.countdown < 1) {
            // Restarts from the full interval and drops any overshoot: with 500 left and a step of
            // 1000, the countdown reaches -500 and is set to the interval, not to the interval
            // less 500.
            j.countdown = j.interval;
            due.push_back(j.job);
        }
    }
    return due;
}

namespace MainTimer {
bool anyJobEnabled(const TUserSettings &s)
{
    return s.TimerNetworkUpdateEnabled == 1 || s.TimerDesktopUpdateEnabled == 1 || s.TimerAlarmsUpdateEnabled == 1 ||
           s.TimerScanAlarmsUpdateEnabled == 1;
}
} // namespace MainTimer
