// The alarm wave loads the sound module, and with it Qt Multimedia, only at its first play.
#include "AlarmWave.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
bool multimediaLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}
} // namespace

TEST(AlarmWave, SoundModuleIsLoadedAtTheFirstPlayOnly)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("alarm.wav"));
    QFile(wav).open(QIODevice::WriteOnly);

    // Without the module the alarm is silent, and nothing else happens.
    TAlarmWave::setModuleFileName(dir.filePath(QStringLiteral("missing.so")));
    {
        TAlarmWave wave;
        wave.setSource(wav);
        wave.play(false);
        wave.stop();
        EXPECT_FALSE(wave.hasPlayer());
    }
    TAlarmWave::setModuleFileName(QString());

    // A wave with no file plays nothing and loads nothing.
    TAlarmWave silent;
    silent.play(true);
    EXPECT_FALSE(silent.hasPlayer());

    TAlarmWave wave;
    wave.setSource(wav);
    ASSERT_TRUE(QFile::exists(TAlarmWave::moduleFileName()));
    EXPECT_FALSE(multimediaLoaded());
    EXPECT_FALSE(wave.hasPlayer());
    wave.play(true);
    EXPECT_TRUE(wave.hasPlayer());
    EXPECT_TRUE(multimediaLoaded());
    EXPECT_EQ(wave.source(), wav);
    wave.stop();
}
