#pragma once
// Which folders of an object group a user sees: the subtrees of the folders he holds a live rights row on,
// plus the group's search-results folder, under the folder-status filter.
#include "UserScope.h"

#include <QList>
#include <QString>
#include <QStringList>

class DbSession;
struct st_mysql;
typedef struct st_mysql MYSQL;

namespace FolderTree {

inline const QString kTopPath = QStringLiteral("00001.");
inline const QString kFilterRoot = QStringLiteral("00001.00001.");
inline const QString kFolderRoot = QStringLiteral("00001.00002.");
inline const QString kSearchResults = QStringLiteral("00001.00003.");

struct TFolderRow {
    QString tfid, tfpath, tftypeid, typeName, tfname, tfcomment, tffilter;
    int typeiconc = 0, typeicono = 0, tfprotected = 0, tfexpanded = 0;
    int level() const { return static_cast<int>(tfpath.size() / 6); }
};

// " and (tfstatusid='a' or tfstatusid='b')" for the chosen statuses in their order; empty for none.
QString statusCondition(const QStringList &statusIds);

// The paths of the folders the user holds a live rights row on (any bits), in path order. Run on the
// session's connection without trace (traced: through Query4); a failure gives no paths.
QStringList permittedPaths(DbSession &s, const TUserScope &scope, bool traced = false);
// The top-most of the paths (in order): a path is left out when a proper prefix of whole segments is taken.
QStringList topMostPaths(const QStringList &paths);
// The folder condition of the list and of its keyword CurrentUserTaskFolders, read when the list is built:
// "concat(ttsk.tfid) IN (...)" over the ids of the live folders under a live folder that lies under the ordinary-folder
// root (or is the top folder) and on which the user holds a live rights row, by the folders' paths at that moment,
// in one select; empty when there are none or the select failed. Keyed by folder id, so that a folder another
// member moves after the tree loaded never takes the list into another group's folder or out of the user's own.
QString userTaskFolders(DbSession &s, const TUserScope &scope);
// The same on a connection of its own (the analysis view's), without trace; failed tells a failed select.
QString userTaskFolders(MYSQL *connection, const TUserScope &scope, bool *failed = nullptr);
// The roots of the tree: the top-most paths, then the search-results folder unless the top folder or the
// search-results folder is among them.
QStringList treeRoots(const QStringList &topMost);

// The live folders of one root (the root included) whose type is a folder type of the group, in path order,
// under the status condition. Runs on Query4; a failure is traced and gives no rows.
QList<TFolderRow> subtreeRows(DbSession &s, int objgr, const QString &root, const QString &condition);

// For each row of one subtree, the index of the row its node goes under, -1 for a top-level node: the
// nearest shown folder above it, so that a folder whose parent is filtered out still sits under its
// closest shown ancestor.
QList<int> parentIndexes(const QList<TFolderRow> &subtree);

struct TTreeLoad {
    QStringList roots;
    QList<QList<TFolderRow>> subtrees; // the rows of each root, in the order of roots
};
// The whole decision of one tree load.
TTreeLoad load(DbSession &s, const TUserScope &scope, const QString &condition);

// The query builder's picker: the ordinary folders (path under "00001.00002.", that folder included) of the
// user's roots, root after root; no filter folders, no search results, no top folder.
QList<TFolderRow> queryBuilderRows(DbSession &s, const TUserScope &scope);

} // namespace FolderTree
