#pragma once
// The alarm sound as the notifier uses it: played once or in a loop without waiting, and stopped.
class TAlarmSignalSound {
public:
    virtual ~TAlarmSignalSound() = default;
    virtual void play(bool loop) = 0;
    virtual void stop() = 0;
};
