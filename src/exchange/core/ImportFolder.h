#pragma once
// The mark of a folder made for an import or an update before its locked run. The mark goes in before the
// folder is made (its parent and the moment, with the connection that makes it), then names the folder, and goes
// when the run has ended; a run killed meanwhile leaves it. The repair flags a marked folder that holds nothing
// and no folder, once its maker is gone: on the embedded server at the next start, on a network server when its
// connection is no longer there (a folder that holds rows, flagged or live, is the import record's to repair).
#include <QDateTime>
#include <QString>

class DbSession;

namespace ImportFolder {

// The mark of a folder about to be made under the folder parentTfid, kept as the current one; false when it could
// not be written. Stale marks of others are repaired first.
bool begin(DbSession &db, int objgr, const QString &parentTfid, const QDateTime &now);
// The current mark names the folder made.
bool name(DbSession &db, const QString &tfid);
// The current mark goes: the run has ended (or the folder was not made).
bool end(DbSession &db);

// Flags the empty folders of the marks whose makers are gone, and drops those marks; the folders flagged.
// atStart: the embedded start, when no maker of a mark is left.
int repair(DbSession &db, bool atStart);

} // namespace ImportFolder
