#pragma once
// A MariaDB server of the test's own, beside the run's shared one: its own data folder and a free port on
// 127.0.0.1, with the account of TestEnv, that the test kills, stops for a while and starts again.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class DbSession;

class OwnServer {
public:
    OwnServer() = default;
    ~OwnServer();
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    // The first call makes the data folder and picks the port; a later one starts the server again on both.
    // True once it answers.
    bool start();
    // SIGTERM, as its administrator stops it: the server ends cleanly; waits for the process to end.
    void stop();
    // SIGKILL, as a crash or a power cut leaves it; waits for the process to end.
    void kill();
    // SIGSTOP and SIGCONT: the server holds its connections and answers nothing meanwhile.
    void pause();
    void resume();
    unsigned port() const { return m_port; }
    // Options added to the server's command line from the next start on.
    void setArguments(const QStringList &extra) { m_extra = extra; }
    // The server's data folder, made on the first start (a test may mount a file system there before it).
    QString dataFolder() const;
    // A session on database db of this server (the process-wide port set to it); null when it cannot be opened.
    std::unique_ptr<DbSession> session(const QString &db) const;
    // Why start failed: the server's log.
    QString log() const;

private:
    bool runServer();
    bool answers() const;
    bool client(const QString &sql) const;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    unsigned m_port = 0;
    QStringList m_extra;
    bool m_installed = false;
};
