#include "ChildSignal.h"

#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
// The state letter and the parent of pid from /proc; false when pid is gone.
bool readStat(qint64 pid, char &state, qint64 &parent)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = f.readAll();
    // "pid (comm) S ppid ...": the command may hold spaces and parentheses, so read after the last ')'.
    const qsizetype close = s.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> rest = s.mid(close + 1).trimmed().split(' ');
    if (rest.size() < 2 || rest[0].isEmpty())
        return false;
    bool ok = false;
    state = rest[0][0];
    parent = rest[1].toLongLong(&ok);
    return ok;
}
}

namespace ChildSignal {

bool isOwnRunningChild(qint64 pid)
{
    const qint64 self = qint64(::getpid());
    if (pid <= 0 || pid == self)
        return false;
    char state = 0;
    qint64 parent = 0;
    if (!readStat(pid, state, parent) || state == 'Z' || state == 'X')
        return false;
    // Up the parents, a bounded walk, until this process or the start of the tree.
    for (int depth = 0; depth < 16 && parent > 1; ++depth) {
        if (parent == self)
            return true;
        char s = 0;
        if (!readStat(parent, s, parent))
            return false;
    }
    return false;
}

bool send(qint64 pid, int sig)
{
    return isOwnRunningChild(pid) && ::kill(pid_t(pid), sig) == 0;
}

bool send(const QProcess &p, int sig)
{
    return p.state() != QProcess::NotRunning && send(p.processId(), sig);
}

}
