#pragma once
// The one way a test signals a process: only a process this test program started (a child, or a child's child
// such as a page renderer) that still runs. A pid of 0 or below is never signalled: kill(0, ...) reaches the
// whole process group, kill(-1, ...) every process the user may signal.
#include <QtGlobal>

class QProcess;

namespace ChildSignal {
// True when pid is above 0, is not this process, has not ended (a zombie has) and descends from this process.
bool isOwnRunningChild(qint64 pid);
// Sends sig to pid when isOwnRunningChild(pid); true when it was sent.
bool send(qint64 pid, int sig);
// Sends sig to the process p started, while p still runs; true when it was sent.
bool send(const QProcess &p, int sig);
}
