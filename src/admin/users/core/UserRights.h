#pragma once
// Rights of users on folders and objects. A user's rights on a folder are the union of his live rows on the
// folder and on every folder above it; on an object, his rights on the object's folder united with his live
// rows on the object and on every object above it in that folder.
#include "BuiltinIds.h"
#include "UserScope.h"

#include <QList>
#include <QString>
#include <array>

class DbSession;

namespace UserRights {

// The bits of a right (BuiltinIds.h) by their names here.
enum : int { View = urView, Create = urCreate, Delete = urDelete, Edit = urEdit, Permissions = urRights, All = urAll };

// One entry per uid 0..99.
constexpr int kUsers = kMaxUsers;
using Table = std::array<int, kUsers>;
using NameTable = std::array<QString, kUsers>;

// Where rows are read and written: the module's object group, the user group and the current user.
using Scope = TUserScope;

// The rights of every user on one folder or object. A uid without an entry (100 and more) is left out of the
// tables; the current user's rights are also kept in current, whatever his uid.
struct Grants {
    Table rights{};    // effective rights
    Table grantBits{}; // the bits that came from rows (the view right of the search-results folder excluded)
    int current = 0;
    void clear();
};

inline bool hasEntry(int uid) { return uid >= 0 && uid < kUsers; }
// The entry of uid; 0 for a uid without an entry.
int entry(const Table &t, int uid);
// The five columns bv, bc, bd, be, bp of a row as bits; only the value 1 grants.
int rowBits(int bv, int bc, int bd, int be, int bp);

// The path and every path above it, each in single quotes, joined by commas ("'00001.00002.','00001.'").
QString pathList(const QString &path);

// Folder rights of all users on the folder of tfpath; with searchResultsRule the current user also gets the
// view right on the group's search-results folder.
Grants folderRights(DbSession &db, const Scope &s, const QString &tfpath, bool searchResultsRule);
// The same keyed by the folder's id: its path as it is now and the rows on it and above it, read in one
// statement, so that a folder another user moved since the window read its path keeps its own rights and never
// takes those of the folder now at that path. Not for a caller's LOCK TABLES (the statement uses aliases).
Grants folderRightsOf(DbSession &db, const Scope &s, const QString &tfid, bool searchResultsRule);
// Adds the object rows of tskpath in the folder tfid to g, into both rights and grantBits.
void addObjectRows(DbSession &db, const Scope &s, const QString &tfid, const QString &tskpath, Grants &g);

// The current user's rights on a folder: only what his rows grant.
int currentUserFolderRights(DbSession &db, const Scope &s, const QString &tfpath);
int currentUserFolderRightsOf(DbSession &db, const Scope &s, const QString &tfid);
// The current user's rights on an object; the administrator (uid 0) holds all five. The folder's part is keyed by
// tfid (tfpath is not read).
int currentUserObjectRights(DbSession &db, const Scope &s, const QString &tfid, const QString &tfpath,
                            const QString &tskpath);

// Names of the live users of the group by uid; maxUid becomes the highest uid read that has an entry.
// Entries of users no longer read are kept, and maxUid is not lowered.
void loadUserNames(DbSession &db, int grid, NameTable &names, int &maxUid);
// The live users of the group in uid order, for a pick list.
struct GroupUser {
    int uid = 0;
    QString name;
};
QList<GroupUser> groupUsers(DbSession &db, int grid);

// ---- writing: the one writer of the rights rows (task_fupermission, task_tupermission) ----
// Rows carry the five bits of rights as the columns bv..bp and the stamp of their last change.

// Whether uid has a row on folder tfid that is live (deleted false) or deleted.
bool hasFolderRow(DbSession &db, const Scope &s, const QString &tfid, int uid, bool deleted);
// The rows of a creator (the scope's current user) on a new folder or object. Nothing is written for uid 0 or
// less. False when the insert failed.
bool addFolderRightsRow(DbSession &db, const Scope &s, const QString &tfid, int rights, const QString &stamp);
bool addObjectRightsRow(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int rights,
                        const QString &stamp);
// Gives uid the rights on folder tfid: his deleted row there is made live with them, else a new row is written.
bool grantFolderRights(DbSession &db, const Scope &s, const QString &tfid, int uid, int rights, const QString &stamp);
// Marks uid's row on folder tfid deleted.
bool deleteFolderRow(DbSession &db, const Scope &s, const QString &tfid, int uid, const QString &stamp);
// Sets (on) or clears one right (View .. Permissions) in uid's row on folder tfid.
bool setFolderRight(DbSession &db, const Scope &s, const QString &tfid, int uid, int bit, bool on,
                    const QString &stamp);

// Whether uid has a row on object tskid of folder tfid that is live (deleted false) or deleted.
bool hasObjectRow(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid, bool deleted);
// Gives uid the rights on the object: his deleted row there is made live with them, else a new row is written.
bool grantObjectRights(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid, int rights,
                       const QString &stamp);
// The bits of every user's own live rows on the object, by uid; -1 for a user without a row.
Table objectOwnRows(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid);
// The bits of uid's own live row on the object; -1 when he has none.
int objectRowBits(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid);
// Sets (on) or clears one right (View .. Permissions) in uid's row on the object.
bool setObjectRight(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid, int bit,
                    bool on, const QString &stamp);
// Marks uid's row on the object deleted.
bool deleteObjectRow(DbSession &db, const Scope &s, const QString &tfid, const QString &tskid, int uid,
                     const QString &stamp);

} // namespace UserRights
