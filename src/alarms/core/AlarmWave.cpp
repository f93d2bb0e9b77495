/*
 * Plays a sound file through a player object that a library loaded at run time creates. setSource
 * keeps the file name until a player exists, play obtains the player on demand, and stop acts only
 * on one already made. The library path in g_moduleFile is shared by the whole process.
 */
#include "AlarmWave.h"

#include "../sound/SoundPlayer.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {
QString g_moduleFile;
} // namespace

TAlarmWave::TAlarmWave(QObject *parent) : QObject(parent) {}

TAlarmWave::~TAlarmWave() = default;

QString TAlarmWave::moduleFileName()
{
    if (!g_moduleFile.isEmpty())
        return g_moduleFile;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel_sound.so");
}

void TAlarmWave::setModuleFileName(const QString &path) { g_moduleFile = path; }

void TAlarmWave::setSource(const QString &file)
{
    m_source = file;
    if (m_player)
        m_player->setSource(file);
}

TSoundPlayer *TAlarmWave::player()
{
    if (m_player || m_loadTried)
        return m_player.get();
    // Set before the attempt, so a failed load is not repeated at each play; a module path changed
    // afterwards has no effect on this object.
    m_loadTried = true;
    // The module stays loaded to the process's end; its players are the waves' own.
    QLibrary lib(moduleFileName());
    lib.setLoadHints(QLibrary::PreventUnloadHint);
    if (!lib.load())
        return nullptr;
    auto *make = reinterpret_cast<TMakeSoundPlayer *>(lib.resolve(VANTREL_SOUND_PLAYER_ENTRY));
    if (!make)
        return nullptr;
    m_player.reset(make());
    // Hands over a file that was set before the player existed.
    if (m_player && !m_source.isEmpty())
        m_player->setSource(m_source);
    return m_player.get();
}

void TAlarmWave::play(bool loop)
{
    if (m_source.isEmpty())
        return;
    if (TSoundPlayer *p = player())
        p->play(loop);
}

void TAlarmWave::stop()
{
    if (m_player)
        m_player->stop();
}
