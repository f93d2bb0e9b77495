#pragma once
// The MariaDB server inside this process, over the data folder beside the program.
#include <QString>
#include <QStringList>
#include <functional>

#include "TableCheck.h"

namespace EmbeddedServer {

// The start arguments for a program folder (ending in "/") and a character set.
QStringList arguments(const QString &programDir, const QString &charset);
// Starts the server once per process; false when it cannot start (the folder unusable included). After
// beginStart it waits for that start and answers it, whatever the arguments.
bool start(const QString &programDir, const QString &charset);
// Queues the start on the database thread and returns at once; false when the folder or the character set
// is unusable (nothing is queued then). afterCleanStart runs there next, when the server started over a new
// data folder or one whose last run stopped cleanly (its tables need no check first).
bool beginStart(const QString &programDir, const QString &charset, std::function<void()> afterCleanStart = {});
bool running();
// True when the server itself ran over the data folder and did not start (its engine refused the folder), as
// opposed to a start refused before the server was handed the folder.
bool refusedToStart();
// The folder of the files that statements may read and write: "sqlfiles/" in the program folder.
QString fileFolder(const QString &programDir);
// The server's folder of temporary tables: "sqltmp" in the program folder, emptied at each start.
QString tmpFolder(const QString &programDir);

// The data folder is opened by one process: a lock file in it, held from the first start on.
enum class FolderLock { Taken, Busy, Failed };
// Takes the lock of the data folder of a program folder (made when missing); Taken again when this process
// holds it already. beginStart takes it itself and queues nothing when another process holds it.
FolderLock lockDataFolder(const QString &programDir);
// The data folder's lock file, beside which the clean-stop mark lives.
QString lockFileName();
QString cleanStopMarkName();
// False when the server started over a data folder whose last run did not stop the server cleanly (the mark
// that stop() writes was missing); a new data folder counts as clean.
bool lastStopWasClean();
// The tables the last start found split by a swap cut short, and mended before the server opened them.
const TableCheck::SplitTables &splitTablesAtStart();
// The stop of this run leaves no clean-stop mark (a damaged table was found): the next start checks again.
void withholdCleanMark();
// Stops the database thread, then the server. The server cannot start again in this process.
void stop();

} // namespace EmbeddedServer
