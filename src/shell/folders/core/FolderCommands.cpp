/*
 * Works out which folder commands are available, what a key in the folder tree does and how the
 * quick search history grows. The functions touch neither widgets nor the database: callers pass
 * in the context, the flags or the list, and act on the result. The enabled flags that treeKey
 * takes have namesakes in the State built by folderCommandState.
 */
#include "FolderCommands.h"

#include "TreePaths.h"

namespace FolderCommands {

void State::setFolderCommands(bool on)
{
    addFolder = addSubfolder = delFolder = upFolder = dnFolder = on;
    viewSubfoldersFilter = workCalendar = applyFilter = searchSwitch = on;
    folderObjectsFilter = folderQuickSearch = projectStart = makeFolderQuery = on;
}

// Path length decides the case: a segment takes 6 characters, as in "00002.", so 12 is a folder of
// the second level and anything longer lies below it.
State folderCommandState(const Context &c)
{
    State s;
    // Everything starts disabled; the add-in-level command follows the two add flags.
    s.addTaskTask = c.addInLevel;
    if (!c.hasFolder)
        return s;
    s.quickFoldersNavigator = true;
    const bool tasks = c.group == 0;
    const auto listFilters = [&] {
        s.statusItems = s.workPeriod = s.typeFilter = s.performerFilter = true;
        s.imports = tasks;
        s.classifierImport = TreePaths::folderKind(c.path) == TreePaths::FolderKind::Ordinary;
        s.statusMenu = s.workPeriodMenu = s.performerFilterMenu = true;
    };
    const QString &p = c.path;
    if (p.size() > 12) {
        s.setFolderCommands(true);
        // A filter folder keeps the add, delete, move and makeFolderQuery commands but gets no
        // list filters, adding of objects or pasting.
        if (TreePaths::folderKind(p) == TreePaths::FolderKind::Filter) {
            s.viewSubfoldersFilter = s.workCalendar = s.applyFilter = s.searchSwitch = false;
            s.folderObjectsFilter = s.folderQuickSearch = s.projectStart = false;
        } else {
            s.addInFolder = true;
            s.addTaskTask = true;
            listFilters();
            s.pasteFolder = c.clipMode > 0;
        }
        return s;
    }
    s.setFolderCommands(false);
    if (p.size() != 12)
        return s;
    if (p == TreePaths::searchResultsPath()) {
        // Returns before addSubfolder is set, so the search results folder offers filters at most,
        // and none in mode 1.
        const bool on = c.universalSearchMode != 1;
        s.statusItems = s.workPeriod = s.typeFilter = on;
        return s;
    }
    s.addSubfolder = true;
    if (p == TreePaths::ordinaryRootPath()) {
        s.viewSubfoldersFilter = s.workCalendar = s.applyFilter = s.searchSwitch = true;
        s.folderQuickSearch = s.folderObjectsFilter = s.projectStart = s.makeFolderQuery = true;
        listFilters();
    }
    return s;
}

Key treeKey(int key, Qt::KeyboardModifiers mods, const Enabled &e, bool editing)
{
    if (editing)
        return Key::None;
    // Drops flags such as KeypadModifier, which would otherwise make the exact comparisons below
    // fail for keys of the numeric pad.
    mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        return Key::Rename;
    case Qt::Key_F5:
        return Key::Refresh;
    case Qt::Key_Up:
        return mods == Qt::ControlModifier && e.upFolder ? Key::MoveUp : Key::None;
    case Qt::Key_Down:
        return mods == Qt::ControlModifier && e.dnFolder ? Key::MoveDown : Key::None;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier)
            return e.addFolder ? Key::AddFolder : Key::None;
        return mods == Qt::AltModifier && e.addSubfolder ? Key::AddSubfolder : Key::None;
    case Qt::Key_Delete:
        return mods == Qt::NoModifier && e.delFolder ? Key::Delete : Key::None;
    default:
        return Key::None;
    }
}

bool addToHistory(QStringList &items, const QString &text)
{
    // A repeated text is left where it stands, not moved to the top, and false tells the caller
    // the list is unchanged.
    if (text.isEmpty() || items.contains(text, Qt::CaseInsensitive))
        return false;
    items.prepend(text);
    return true;
}

} // namespace FolderCommands
