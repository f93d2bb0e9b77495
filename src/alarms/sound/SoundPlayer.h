#pragma once
// The player of the alarm sound, made by the sound module beside the program (vantrel_sound.so), so that the
// program starts without Qt Multimedia and the audio libraries behind it.
#include <QString>

class TSoundPlayer {
public:
    virtual ~TSoundPlayer() = default;
    virtual void setSource(const QString &file) = 0;
    virtual void play(bool loop) = 0;
    virtual void stop() = 0;
};

using TMakeSoundPlayer = TSoundPlayer *();
#define VANTREL_SOUND_PLAYER_ENTRY "vantrel_make_sound_player"
