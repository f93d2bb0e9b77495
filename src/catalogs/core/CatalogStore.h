#pragma once
// Reads and writes of catalog entries (task_types rows) on a session: the lists of a catalog, new entries,
// names, icons, the in-use check, soft deletion, reordering and the copy that a paste makes.
#include "CatalogKey.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DbSession;

// One task_types row as the catalogs read it. Texts of NULL columns are null strings; the value kind, format
// and flags are their decimal text, empty for NULL. Icons read NULL as 0.
struct TTypeEntry {
    QString id, name;
    int iconC = 0, iconO = 0;
    int prot = 0;
    int sortOrder = 0;
    QString potTypeId;
    QString execPath, valType, valDefault, valErrMsg, valRowSrc, valFormat, valFlags, valRules;
};

namespace CatalogStore {

// "yyyymmddhhnnss" of a clock reading.
QString stamp(const QDateTime &t);
// A new entry id: the stamp, the last two digits of the milliseconds, the last four digits of n.
QString newTypeId(const QString &stamp, int milliseconds, int n);

// The live entries of a catalog as the entry list shows them: common entries only for a common key, the
// entries bound to the key's object type otherwise; by sort order.
QList<TTypeEntry> catalogEntries(DbSession &db, const TCatalogKey &key);
// Every live entry of a type group of an object group (common and bound), by sort order: id, name, icons,
// sort order and bound type.
QList<TTypeEntry> liveEntries(DbSession &db, int objgr, int typegroup);
// The entries of a type group bound to typeId first, then the common ones, each part by sort order.
QList<TTypeEntry> entriesForType(DbSession &db, int objgr, int typegroup, const QString &typeId);
// The next actions of a group: all of them, or only the common ones and those bound to typeId.
QList<TTypeEntry> nextActions(DbSession &db, int objgr, bool all, const QString &typeId);

// The largest sort number of the live entries of the type group (common and bound alike), -1 when none.
int maxSortOrder(DbSession &db, int objgr, int typegroup);
// Inserts a new entry at the end of the key's catalog; answers its id (empty when the insert failed).
// errorMessage is the default error message of a new attribute type.
QString addEntry(DbSession &db, const TCatalogKey &key, const QString &stamp, int milliseconds,
                 const QString &errorMessage);
void rename(DbSession &db, int objgr, int typegroup, const QString &id, const QString &name, const QString &stamp);
// The closed (open = false) or open icon.
void setIcon(DbSession &db, int objgr, int typegroup, const QString &id, bool open, int icon, const QString &stamp);

enum TInUse : int { iuFree = 0, iuProtected = 1, iuInUse = 2 };
// 1 protected or gone, 2 referenced, 0 free. A count that cannot be read counts as a reference.
int checkInUse(DbSession &db, int objgr, int typegroup, const QString &id);
// A live entry of the catalog (any bound type); false when none or the read failed.
bool readEntry(DbSession &db, int objgr, int typegroup, const QString &id, TTypeEntry &entry);
void markDeleted(DbSession &db, int objgr, int typegroup, const QString &id, const QString &stamp);
// Soft-deletes every attribute value of an attribute type in the object group.
void deleteAttrValues(DbSession &db, int objgr, int attrgroup, const QString &id, const QString &stamp);
// Swaps the sort number of the entry with its neighbour above (up) or below in the key's catalog; false
// when it has none.
bool moveEntry(DbSession &db, const TCatalogKey &key, const QString &id, bool up, const QString &stamp);
// Inserts a copy of entry id of the source catalog at the end of the target catalog; answers the new id
// (empty when the source is gone or the insert failed). Value settings are copied between attribute types;
// an attribute-type target of another source gets the settings of a new attribute type.
QString pasteEntry(DbSession &db, int srcObjgr, int srcTypegroup, const QString &id, const TCatalogKey &target,
                   const QString &stamp, int milliseconds, const QString &errorMessage);

} // namespace CatalogStore
