#pragma once
// The folder tree of a link picker: the folders of the target group on which the current user holds a live
// permission row, each shown with its whole subtree, and the condition that limits a search to them.
#include <QString>
#include <QStringList>
#include <vector>

class DbSession;

namespace PickerFolders {

inline const QString kOrdinaryTop = QStringLiteral("00001.00002.");
inline const QString kSearchResults = QStringLiteral("00001.00003.");
inline const QString kFilterTop = QStringLiteral("00001.00001.");
inline const QString kGroupTop = QStringLiteral("00001.");

// The top-most permitted paths in the order read (no strict ancestor of one is another), then the
// search-results folder unless the group's top folder is among them; and " or tsktfpath like '<path>%'"
// for each top path that is an ordinary folder or the group's top folder.
struct TPermitted {
    QStringList topPaths;
    QString permittedPathsSQL;
};
// paths: the permitted folder paths ordered by path.
TPermitted permitted(const QStringList &paths);

// The permitted folder paths of the user in group pobjgr, ordered by path.
QString permittedStatement(int pobjgr, int grid, int uid);
// permitted() over the user's folders as they are now, read by their ids: a search takes it anew each time.
QString permittedPathsNow(DbSession &db, int pobjgr, int grid, int uid);
// The condition on the folder row alias (task_folders) of a list statement that it lies in a folder the user
// holds a live permission row on, as the tree shows them, read by folder id when the statement runs.
QString permittedFolderCondition(const QString &alias, int grid, int uid);

struct TNode {
    QString tfid, path, name;
    int image = 0, selectedImage = 0;
    bool expanded = false; // the folder's tfexpanded
    int parent = -1;       // index of the parent node, -1 for a top node
};
struct TTree {
    std::vector<TNode> nodes; // in tree order: every node after its parent, children in path order
    QString permittedPathsSQL;
};
// The whole tree: the permitted top paths, each with its live subtree of ordinary and search-results folders.
// A failed read gives what was read before it (no node, no condition when the permissions fail).
TTree load(DbSession &db, int pobjgr, int grid, int uid);

// The folder rows of group pobjgr as the tree reads them (tfid, tfpath, tfname, icons, tfexpanded), by path.
QString foldersStatement(int pobjgr);

} // namespace PickerFolders
