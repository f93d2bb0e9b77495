#pragma once
// Reads of the catalogs (task_types): the live entries of one type group of an object group, and type names.
#include <QList>
#include <QString>

class DbSession;

namespace CatalogReads {

// Type groups of task_types that the main window reads.
enum : int { FolderTypes = 1, ObjectStatuses = 4, FolderStatuses = 11 };

struct TypeEntry {
    QString id, name;
    int iconC = -1, iconO = -1; // the pictures of the closed and the open entry
};

// The live entries of typegroup in the object group, in their sort order.
QList<TypeEntry> liveTypes(DbSession &db, int objgr, int typegroup);
// The name of the entry typeId of typegroup; empty when there is none.
QString typeName(DbSession &db, int objgr, int typegroup, const QString &typeId);

} // namespace CatalogReads
