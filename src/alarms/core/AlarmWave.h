#pragma once
// The main window's alarm wave: the file to play, and its player from the sound module, loaded at the first
// play. Without the module or the file the alarm is silent.
#include <QObject>
#include <QString>
#include <memory>

class TSoundPlayer;

class TAlarmWave : public QObject {
public:
    explicit TAlarmWave(QObject *parent = nullptr);
    ~TAlarmWave() override;

    void setSource(const QString &file);
    QString source() const { return m_source; }
    void play(bool loop);
    void stop();
    // Whether the module has been loaded and made the player.
    bool hasPlayer() const { return m_player != nullptr; }

    // The module's file: vantrel_sound.so in the program's folder, unless a test points elsewhere.
    static QString moduleFileName();
    static void setModuleFileName(const QString &path);

private:
    TSoundPlayer *player();

    QString m_source;
    std::unique_ptr<TSoundPlayer> m_player;
    bool m_loadTried = false;
};
