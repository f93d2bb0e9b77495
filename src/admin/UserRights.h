#pragma once
// Rights of users on folders and objects. A user's rights on a folder are the union of his live rows on the
// folder and on every folder above it; on an object, his rights on the object's folder united with his live
// rows on the object and on every object above it in that folder.
#include "BuiltinIds.h"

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

// Where rows are read: the module's object group, the user group and the current user.
struct Scope {
    int objgr = 0;
    int grid = 0;
    int currentUid = 0;
};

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
// Adds the object rows of tskpath in the folder tfid to g, into both rights and grantBits.
void addObjectRows(DbSession &db, const Scope &s, const QString &tfid, const QString &tskpath, Grants &g);

// The current user's rights on a folder: only what his rows grant.
int currentUserFolderRights(DbSession &db, const Scope &s, const QString &tfpath);
// The current user's rights on an object; the administrator (uid 0) holds all five.
int currentUserObjectRights(DbSession &db, const Scope &s, const QString &tfid, const QString &tfpath,
                            const QString &tskpath);

// Names of the live users of the group by uid; maxUid becomes the highest uid read that has an entry.
// Entries of users no longer read are kept, and maxUid is not lowered.
void loadUserNames(DbSession &db, int grid, NameTable &names, int &maxUid);

} // namespace UserRights
