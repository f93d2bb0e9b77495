#pragma once
// Restarting the program: the new copy is started at once and waits, bounded, until this copy has ended and
// let its data folder go, so the two never run the embedded server over one folder.
#include <QString>
#include <functional>

namespace ProgramRestart {

// The environment mark of a copy started by launch().
inline constexpr char kMark[] = "VANTREL_RESTARTED";

// Starts the program's own executable, detached, without arguments, with the mark set. False when it could not
// be started. Tests replace the start.
bool launch();
void setLauncher(std::function<bool(const QString &program)> launcher);

// True in a copy that launch() started; the mark is removed, so that it does not pass on.
bool isRestartedCopy();

// Takes the data folder's lock, waiting up to timeoutMs (-1: the bound set, 30 s unless set otherwise) while
// another copy holds it; true when taken.
bool waitForDataFolder(const QString &programDir, int timeoutMs = -1);
// The bound of that wait; the program the tests run sets a shorter one.
void setWaitBound(int ms);
int waitBound();

} // namespace ProgramRestart
