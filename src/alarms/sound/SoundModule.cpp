// The sound module: a wave file played by Qt Multimedia.
#include "SoundPlayer.h"

#include <QSoundEffect>
#include <QUrl>

namespace {
class TWavePlayer : public TSoundPlayer {
public:
    void setSource(const QString &file) override { m_effect.setSource(QUrl::fromLocalFile(file)); }
    void play(bool loop) override
    {
        // Stopped first, so that a call during a playing sound begins it anew with the new loop
        // count.
        m_effect.stop();
        m_effect.setLoopCount(loop ? QSoundEffect::Infinite : 1);
        m_effect.play();
    }
    void stop() override { m_effect.stop(); }

private:
    QSoundEffect m_effect;
};
} // namespace

// C linkage keeps the name unmangled, equal to VANTREL_SOUND_PLAYER_ENTRY; the caller owns the
// returned player.
extern "C" __attribute__((visibility("default"))) TSoundPlayer *vantrel_make_sound_player() { return new TWavePlayer; }
