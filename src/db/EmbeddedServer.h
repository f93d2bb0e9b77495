#pragma once
// The MariaDB server inside this process, over the data folder beside the program.
#include <QString>
#include <QStringList>

namespace EmbeddedServer {

// The start arguments for a program folder (ending in "/") and a character set.
QStringList arguments(const QString &programDir, const QString &charset);
// Starts the server once per process; false when it cannot start (the folder unusable included). After
// beginStart it waits for that start and answers it, whatever the arguments.
bool start(const QString &programDir, const QString &charset);
// Queues the start on the database thread and returns at once; false when the folder or the character set
// is unusable (nothing is queued then).
bool beginStart(const QString &programDir, const QString &charset);
bool running();
// Stops the database thread, then the server. The server cannot start again in this process.
void stop();

} // namespace EmbeddedServer
