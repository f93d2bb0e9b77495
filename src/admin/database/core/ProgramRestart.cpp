/*
 * Starts a second copy of the program and lets that copy wait for the data folder. launch() hands
 * the new process an environment with the mark in it, isRestartedCopy() reads and removes that
 * mark, and waitForDataFolder() polls the embedded server's folder lock. The launcher and the wait
 * bound are namespace-wide state, so they have to be set before the calls that use them.
 */
#include "ProgramRestart.h"

#include "EmbeddedServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace ProgramRestart {

namespace {
std::function<bool(const QString &)> g_launcher;
int g_waitBound = 30000;
} // namespace

void setWaitBound(int ms) { g_waitBound = ms; }
int waitBound() { return g_waitBound; }

void setLauncher(std::function<bool(const QString &)> launcher) { g_launcher = std::move(launcher); }

bool launch()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (g_launcher)
        return g_launcher(program);
    QProcess p;
    p.setProgram(program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kMark), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    return p.startDetached();
}

// The answer can be had once per process: a second call finds no mark and returns false.
bool isRestartedCopy()
{
    if (!qEnvironmentVariableIsSet(kMark))
        return false;
    qunsetenv(kMark);
    return true;
}

bool waitForDataFolder(const QString &programDir, int timeoutMs)
{
    if (timeoutMs < 0)
        timeoutMs = g_waitBound;
    QElapsedTimer waited;
    waited.start();
    // The lock is tried before the clock is read, so a timeout of 0 still makes one attempt. With
    // 250 ms the tries fall near 0, 100, 200 and 300 ms. A result other than Busy or Taken ends
    // the wait at once with false.
    for (;;) {
        const EmbeddedServer::FolderLock l = EmbeddedServer::lockDataFolder(programDir);
        if (l != EmbeddedServer::FolderLock::Busy)
            return l == EmbeddedServer::FolderLock::Taken;
        if (waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
}

} // namespace ProgramRestart
