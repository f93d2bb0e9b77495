#pragma once
// Changes of the folder tree of one object group: adding, deleting and moving folders, their properties and
// expanded state.
#include "UserScope.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <utility>

class DbSession;

namespace FolderEdit {

// The highest number a segment holds.
constexpr int kMaxSegmentNumber = 99999;

// A language line pair of a message box: text and caption.
struct Message {
    int text = -1;
    int caption = -1;
};

// The stamp of a write: local time as yyyymmddhhnnss.
QString stamp(const QDateTime &t);
// A new folder id: the stamp, two digits of the milliseconds and the last four digits of the folder's number.
QString newFolderId(const QDateTime &t, int number);

// ---- adding ----
struct NewFolder {
    QString typeId;
    QString statusId;
    QString name;
};

enum class AddOutcome {
    Added,
    Ignored,    // a subfolder below level 40: refused without a message
    TopFolder,  // a subfolder of the top folder
    BesideRoot, // a folder beside a root or the top folder
    LevelFull,  // the level's next number would pass 99999
    Gone,       // the folder is deleted or no longer in the table
    Failed,     // a statement failed (traced)
};
struct AddResult {
    AddOutcome outcome = AddOutcome::Failed;
    QString id;
    QString path;
};

// The last subfolder of the folder parentId, or the last folder of the level of the folder currentId. The
// folder's path and the level's numbers are read under a lock of the folder table, so two copies of the
// program adding at once get different numbers.
AddResult addSubfolder(DbSession &db, int objgr, const QString &parentId, const NewFolder &f, const QDateTime &now);
AddResult addFolderInLevel(DbSession &db, int objgr, const QString &currentId, const NewFolder &f,
                           const QDateTime &now);
// The message of a refused or failed add (no text for Added and Ignored).
Message addMessage(AddOutcome outcome, bool subfolder);

// ---- deleting ----
enum class DeleteOutcome {
    Deleted,
    Protected, // a protected folder (message 175/173)
    Cancelled, // the user answered No
    Gone,      // the folder is no longer in the table
    Changed,   // another user added to it after the question: nothing was changed (message 1853/173)
    Failed,    // the tables could not be locked, nothing was changed
    CutShort,  // a statement failed; the record stays and the repair completes the delete
};
// Soft-deletes the folder tfid of the scope's group with its subfolders, their objects and the dependents of
// both; the objects are stamped with the scope's current user. One locked operation with a record written
// before the first change: a delete cut short is completed by repairParkedFolders at the next start, or
// before the next folder move or delete of the group.
// ask gets the language line of the question (172, 174 or 1290; caption 173) and answers Yes.
DeleteOutcome deleteFolder(DbSession &db, const TUserScope &scope, const QString &tfid, int protectedFlag,
                           const std::function<bool(int line)> &ask, const QDateTime &now);
// After folders under tfpath were marked deleted: soft-deletes the live attributes, object rights, user links,
// object links (both directions) and alarms of every object under tfpath, then the live folder rights rows of
// the deleted folders under tfpath.
void deleteFolderDependents(DbSession &db, int objgr, const QString &tfpath, const QString &stamp);

// ---- moving ----
enum class MoveOutcome {
    Moved,
    Root,    // a root or the top folder (178/177 up, 181/180 down)
    First,   // the first live folder of its level moved up (176/177)
    Last,    // the last live folder of its level moved down (179/180)
    Gone,    // the folder is deleted or no longer in the table
    Failed,  // the tables could not be locked, or a statement failed and the move was undone or completed
};
// Swaps the folder tfid with the previous (up) or next (down) live folder of its level, with both subtrees
// and their objects. The folder's path is read again under a lock of the tables, so a move made by another
// copy of the program in the meantime is taken into account.
MoveOutcome moveFolder(DbSession &db, int objgr, const QString &tfid, bool up, const QDateTime &now);
Message moveMessage(MoveOutcome outcome, bool up);

// Brings back every folder move that was cut short (a lost connection or an ended process): a move is
// undone until both subtrees are parked and completed after that. Rows under the parking root that no
// move record explains go back to their places when those are free. A folder delete cut short is
// completed. Answers the number of moves and deletes repaired.
int repairParkedFolders(DbSession &db);

// ---- properties ----
// One column of the folder row (tftypeid, tfname, tfcomment, tffilter, tfstatusid) with a new stamp, under the
// lock of task_folders: a folder another user deleted meanwhile is not written (FolderGone), nor one on which
// the user of scope no longer holds the edit right (RightGone; the administrator holds every right).
enum class ColumnWrite { Written, Failed, FolderGone, RightGone };
ColumnWrite setFolderColumn(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &column,
                            const QString &value, const QString &stamp);
// The language line of a refused column write (caption first, then text); -1 for none.
std::pair<int, int> columnWriteMessage(ColumnWrite w);
// The folder's expanded state, a view setting written without a stamp.
void setFolderExpanded(DbSession &db, int objgr, const QString &tfid, bool expanded);

struct FolderRow {
    bool found = false;
    QString path, typeId, name, comment, filter, statusId;
    int protectedFlag = 0;
};
// The row of a folder, deleted or not.
FolderRow readFolder(DbSession &db, int objgr, const QString &tfid);

} // namespace FolderEdit
