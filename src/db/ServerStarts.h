#pragma once
// What a network start knows of the server since this program's last start there: whether the server started
// again (after a crash, a full disk, its administrator's restart) and whether a statement of this program's
// writes was stopped in the server's wait for space. Either may have left tables damaged that the server still
// opens; the start then checks them, kept in a file of the program folder.
#include "TableCheck.h"

#include <QString>

class DbSession;

namespace ServerStarts {

// A statement of a write on the server was stopped in its wait for space: the next start there checks every
// table whole.
void markStopped(const QString &host, unsigned port);

struct Check {
    bool stopped = false;   // a stopped statement was marked since the last start
    bool restarted = false; // the server started since the last start (or no start was kept)
    TableCheck::Result result;
};
// At a network start over database: every table checked whole after a stopped statement, quickly after the
// server's own restart, not at all otherwise; a damaged table repaired where the engine can, a table a cut
// rebuild left without its name given it back. The server's start is kept for the next start.
Check atStart(DbSession &db, const QString &host, unsigned port, const QString &database);

} // namespace ServerStarts
