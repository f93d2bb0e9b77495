#pragma once
// The alarm sound played by Qt Multimedia from the main window's wave (AlarmWave, which the settings may load
// anew).
#include "AlarmSound.h"

#include <functional>

class QSoundEffect;

class TWaveAlarmSound : public TAlarmSignalSound {
public:
    explicit TWaveAlarmSound(std::function<QSoundEffect *()> wave) : m_wave(std::move(wave)) {}
    void play(bool loop) override;
    void stop() override;

private:
    std::function<QSoundEffect *()> m_wave;
};
