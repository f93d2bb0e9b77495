#pragma once
// Which commands the kind of the current folder allows, which folder command a key of the folder tree
// gives, and the history of the folder quick search.
#include <QString>
#include <QStringList>
#include <Qt>

namespace FolderCommands {

// The enabled state of the commands that the folder panel sets.
struct State {
    // The thirteen folder commands.
    bool addFolder = false, addSubfolder = false, delFolder = false, upFolder = false, dnFolder = false;
    bool viewSubfoldersFilter = false, workCalendar = false, applyFilter = false, searchSwitch = false;
    bool folderObjectsFilter = false, folderQuickSearch = false, projectStart = false, makeFolderQuery = false;
    // Objects may be added in the folder (AddInFolderEnabled).
    bool addInFolder = false;
    // The add-in-level command, enabled by either add flag.
    bool addTaskTask = false;
    // The status items MenuTskStatus0..4 (and 5, 6 in the tasks module), work period, type and performer filters.
    bool statusItems = false, workPeriod = false, typeFilter = false, performerFilter = false;
    bool pasteFolder = false;
    // MenuImportDataMSProject2002, MenuSynhronizeMSOutlook2002, MenuImportDataMSOutlook2002 and
    // MenuImportDataMSOutlook2002Calendar; MenuImportDataBIGStruct stays disabled here.
    bool imports = false;
    // MenuImportDataClassificator: objects of any group, into a subfolder of an ordinary folder.
    bool classifierImport = false;
    bool statusMenu = false, workPeriodMenu = false, performerFilterMenu = false;
    bool quickFoldersNavigator = false;

    void setFolderCommands(bool on);
};

struct Context {
    bool hasFolder = false;
    QString path;              // the folder's path (the previous one when its row could not be read)
    int group = 0;             // the module
    int universalSearchMode = 0;
    int clipMode = 0;          // an object is marked for pasting when above 0
    bool addInLevel = false;   // AddInLevelEnabled
};

State folderCommandState(const Context &c);

// Folder commands that the tree's keys reach.
enum class Key { None, Rename, MoveUp, MoveDown, AddFolder, AddSubfolder, Delete, Refresh };
struct Enabled {
    bool addFolder = false, addSubfolder = false, delFolder = false, upFolder = false, dnFolder = false;
};
// The command of a key with its modifiers; a command key needs exactly its modifiers and an enabled
// button, Enter, F2 and F5 need neither. Nothing while a label is edited.
Key treeKey(int key, Qt::KeyboardModifiers mods, const Enabled &enabled, bool editing);

// Puts text at the top of the history unless it is empty or already there (letter case aside).
bool addToHistory(QStringList &items, const QString &text);

} // namespace FolderCommands
