#pragma once
// The alarm sound played from the main window's wave (AlarmWave, which the settings may load anew).
#include "AlarmSound.h"

#include <functional>

class TAlarmWave;

class TWaveAlarmSound : public TAlarmSignalSound {
public:
    explicit TWaveAlarmSound(std::function<TAlarmWave *()> wave) : m_wave(std::move(wave)) {}
    void play(bool loop) override;
    void stop() override;

private:
    std::function<TAlarmWave *()> m_wave;
};
