#pragma once
// The user's view options of an object group (task_settings, one row per group and settings key): the row a
// user without one gets from the group's defaults (task_settings_default), and the options the main window
// reads and writes as the user works.
#include "UserScope.h"

#include <QString>

class DbSession;

namespace ViewOptions {

// Gives the scope's user a row of the group, copied from the group's defaults, when he has none yet.
void ensureUserRow(DbSession &db, const TUserScope &s);

// The last folder and whether the folder's and the object's property panes are open; a missing value of a
// pane reads as open. found is false without a row.
struct PaneOptions {
    bool found = false;
    QString lastFolder;
    bool folderProperties = true;
    bool objectProperties = true;
};
PaneOptions readPanes(DbSession &db, const TUserScope &s);

bool setLastFolder(DbSession &db, const TUserScope &s, const QString &tfid);
bool setFolderPropertiesShown(DbSession &db, const TUserScope &s, bool shown);
bool setObjectPropertiesShown(DbSession &db, const TUserScope &s, bool shown);

} // namespace ViewOptions
