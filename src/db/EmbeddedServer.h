#pragma once
// The MariaDB server inside this process, over the data folder beside the program.
#include <QString>
#include <QStringList>

namespace EmbeddedServer {

// The start arguments for a program folder (ending in "/") and a character set.
QStringList arguments(const QString &programDir, const QString &charset);
// Starts the server once per process; false when it cannot start (the folder unusable included).
bool start(const QString &programDir, const QString &charset);
bool running();
// Stops the database thread, then the server. The server cannot start again in this process.
void stop();

} // namespace EmbeddedServer
