#include "AlarmSoundWave.h"

#include <QSoundEffect>

void TWaveAlarmSound::play(bool loop)
{
    QSoundEffect *w = m_wave ? m_wave() : nullptr;
    if (!w)
        return;
    w->stop();
    w->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    w->play();
}

void TWaveAlarmSound::stop()
{
    if (QSoundEffect *w = m_wave ? m_wave() : nullptr)
        w->stop();
}
