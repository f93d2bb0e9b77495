/*
 * Asks for the current wave at each call; without one, nothing happens.
 */
#include "AlarmSoundWave.h"

#include "AlarmWave.h"

void TWaveAlarmSound::play(bool loop)
{
    if (TAlarmWave *w = m_wave ? m_wave() : nullptr)
        w->play(loop);
}

void TWaveAlarmSound::stop()
{
    if (TAlarmWave *w = m_wave ? m_wave() : nullptr)
        w->stop();
}
