#pragma once
// Which folders a user may view: a folder on which he holds a live rights row, and every folder below it. The
// administrator (uid 0) views every folder.
#include <QString>

namespace FolderView {

// " and exists (...)" that keeps the rows of the folder table named by alias (a name written in code) to the
// folders the user of grid and uid may view; empty for the administrator. A uid below 0 views no folder.
QString condition(const QString &alias, int grid, int uid);

} // namespace FolderView
