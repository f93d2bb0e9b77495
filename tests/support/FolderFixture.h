#pragma once
// A database with the program's schema and seed rows, and small builders of folders and objects.
#include "DbSession.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace FolderFixture {

// Runs db.sql of the new-database package on the session, statement by statement.
bool loadSchema(DbSession &db);
// Rows put into empty tables many at a time are not in the engine's log row by row, and a kill before its next
// checkpoint can take them back at recovery: the kill tests write their fixtures out before the kills start, so
// that what a kill can undo is the operation's own work.
bool settle(DbSession &db);
// A session on a new database with the schema loaded.
std::unique_ptr<DbSession> newSchemaSession();

// A folder row (type "Folder" of group 0, no status); a new id when none is given.
QString addFolder(DbSession &db, int objgr, const QString &path, int deleted = 0, const QString &id = QString());
// An object of the folder (its tsktfpath taken from the folder's row).
QString addObject(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, int deleted = 0);

// Every right for user uid (user group 0) on the folder tfid and all below it; the seed's "00001.00002." of
// group 0 when tfid is empty.
bool grantAll(DbSession &db, int uid, const QString &tfid = QString(), int objgr = 0);

// Folder id -> path of a group, all rows.
QMap<QString, QString> folderPaths(DbSession &db, int objgr);
// Objects whose tsktfpath differs from their folder's tfpath ("tskid: tsktfpath != tfpath").
QStringList misplacedObjects(DbSession &db, int objgr);
// Rows of the group with a path under a parking root.
int parkedRows(DbSession &db, int objgr);
// Paths that more than one folder of the group holds.
QStringList duplicatePaths(DbSession &db, int objgr);

} // namespace FolderFixture
