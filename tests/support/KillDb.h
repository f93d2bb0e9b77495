#pragma once
// The databases of a kill test's helper process: sessions as root on the embedded server over the helper's
// program folder, statements run on the server itself, and the helper's lines on its standard output.
#include "DbSession.h"
#include "TableCheck.h"

#include <QString>
#include <functional>
#include <memory>

namespace KillDb {

// One line on standard output, flushed at once: the test reads it while the helper runs.
void say(const QString &line);
// A session as root on the database; null when it does not open.
std::unique_ptr<DbSession> open(const QString &name);
// A statement on the server, outside any database.
void serverExec(const QString &statement);
// The database made anew with the program's schema; null when that failed.
std::unique_ptr<DbSession> newDatabase(const QString &name);

// What the start-up does first after a run that did not stop: every table checked, told in the line
// "check damaged=<n> failed=<n> checked=<n>" and, when a table is damaged, "damaged <tables>".
TableCheck::Result checkTables(DbSession &server);
// After the check: the killed helper's database handed to tell (its repair and its state), then dropped.
void tellAndDrop(const QString &name, const std::function<void(DbSession &)> &tell);

} // namespace KillDb
