#pragma once
// The countdowns of the main timer's four periodic jobs.
#include <vector>

struct TUserSettings;

enum class TMainTimerJob { AlarmsUpdate, ScanAlarmsUpdate, NetworkUpdate, DesktopUpdate };

struct TMainTimerCountdowns {
    int TimerAlarmsUpdateCountdown = 0;
    int TimerScanAlarmsUpdateCountdown = 0;
    int TimerNetworkUpdateCountdown = 0;
    int TimerDesktopUpdateCountdown = 0;

    // Each countdown starts again from its interval.
    void reload(const TUserSettings &s);
    // One tick of step milliseconds: the jobs whose countdown ran out, in their fixed order
    // (background pass, alarm check, network update, desktop update). A job whose switch is not
    // exactly 1 keeps its countdown.
    std::vector<TMainTimerJob> tick(const TUserSettings &s, int step);
};

namespace MainTimer {
// The timer runs when at least one of the four switches is exactly 1.
bool anyJobEnabled(const TUserSettings &s);
} // namespace MainTimer
