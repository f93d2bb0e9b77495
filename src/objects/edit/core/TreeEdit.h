#pragma once
// Object tree editing over the session: record ids, positions and level gaps, adding objects, opening an
// object, soft deletion with its cascade and the subtree copy engine. The tables are not transactional, so
// each operation reads what it needs before its first write, takes the tables' write locks where two copies
// of the program could give two objects one place, and leaves what a failure cut short to the repair at start.
#include "UserScope.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class DbSession;
namespace RollUp {
struct TSettings;
}

namespace TreeEdit {

constexpr int kMaxLevelNumber = 99999;
constexpr int kMaxObjectPathLength = 180; // 30 levels

// A language line pair of a message box: text and caption (-1 none).
struct Message {
    int text = -1;
    int caption = -1;
    bool shown() const { return text >= 0; }
};
// The refusals of this folder's operations.
inline constexpr Message kLevelFull{1500, 1501};  // the next number of a level would pass 99999
inline constexpr Message kTooDeep{1502, 1501};    // a copy would pass 30 levels
inline constexpr Message kLocked{1503, 1501};     // the tables could not be locked
inline constexpr Message kCascadeFailed{1504, 1505};
inline constexpr Message kCopyFailed{1506, 1501};
inline constexpr Message kDateRange{1442, 1501}; // shifted dates would leave the years 1 to 9999
inline constexpr Message kNotOrdinary{195, 196};
inline constexpr Message kFolderGone{1851, 1501}; // the folder was deleted by another user meanwhile
inline constexpr Message kObjectGone{1862, 1501}; // the object was deleted or moved by another user meanwhile
inline constexpr Message kChildrenAdded{2040, 1501}; // another user added objects under the one to delete
inline constexpr Message kRightGone{2041, 164};      // the user's right on the folder was removed meanwhile

// ---- ids and positions ----
// The stamp of a write: local time as yyyymmddhhnnss.
QString stamp(const QDateTime &t);
// A record id: the stamp, the last two digits of the milliseconds and the last four digits of counter.
QString makeTskId(const QDateTime &t, int counter);
// The same over the clock, read once for the date and time and once for the milliseconds.
QString makeTskId(int counter);

// The next free number of the level under parent in the folder of path tfpath, deleted rows counted:
// one above the highest. 1 for an empty level; -1 when the read failed.
int nextLevelNumber(DbSession &db, int objgr, const QString &tfpath, const QString &parent);

// Renumbers the level of the object at tskpath in folder tfid (path tfpath) and answers a free path in it:
// where 0 just before that object, 1 just after it, any other value after the last live sibling. Live
// siblings are numbered without holes, deleted ones follow; subtrees take their sibling's new number. The
// caller holds the lock of task_tasks and task_properties. Empty when the level would pass 99999 numbers
// (nothing is changed then) or a statement failed (the repair at the next start puts the rows back).
QString openLevelGap(DbSession &db, const TUserScope &scope, const QString &tskpath, const QString &tfid,
                     const QString &tfpath, int where, const QDateTime &now, Message *refusal = nullptr);

// Puts back the rows of every level renumbering that was cut short, each to its place before it began
// (or, once every row was renumbered, to its new place). Answers the number of renumberings repaired.
int repairParkedObjects(DbSession &db);

// The folder of a write as the table holds it, read under the writer's lock of task_folders: its path now and
// whether it is live. ok false when the read failed.
struct FolderNow {
    bool ok = false, live = false;
    QString path;
};
FolderNow folderNow(DbSession &db, int objgr, const QString &tfid);
// The object a command chose, by its id, as the table holds it under the writer's lock: its path now (another
// user's insert, delete or move on its level renumbers it) and whether it is live. ok false when the read failed.
struct ObjectNow {
    bool ok = false, live = false;
    QString path;
};
ObjectNow objectNow(DbSession &db, int objgr, const QString &tfid, const QString &tskid);
// The path of object tskid where it is now, into path; false with refusal set to failed when it could not be
// read, or to kObjectGone when it is deleted or in another folder.
bool takePathNow(DbSession &db, int objgr, const QString &tfid, const QString &tskid, const Message &failed,
                 Message &refusal, QString &path);

// Whether the current user of scope holds the right bit on the object at tskpath of folder tfid (empty tskpath:
// on the folder), read by the folder's id under the caller's lock of Op::lockedTables(); false with refusal
// kRightGone when he does not. The administrator (uid 0) holds every right.
bool holdsRight(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskpath, int bit,
                Message &refusal);

// ---- adding ----
// The defaults of a new object: DefaultTypeIDs entries 1..5, the name, the duration-unit values (",a,b,c,d").
struct NewObject {
    QString typeId, priorityId, statusId, resultId, nextActionId;
    QString name;
    QString durUnits = QStringLiteral(",1,1,1,1");
};
// Where the new object goes: after or before the reference object, at the end of its level, as its last child
// or as the last object at level 1 of the folder.
enum class AddPlace { After, Before, LevelEnd, Child, FolderRoot };
struct AddResult {
    bool added = false;
    QString id, path;
    Message refusal;
};
// Adds one object in folder tfid of the scope's group, relative to the object refPath (empty for FolderRoot),
// with its default attributes. The folder's path is read by its id under the lock (tfpath, the window's, is not
// written): a folder deleted meanwhile refuses with kFolderGone. With refId the reference object is taken by its
// id under the lock, at its path now (refPath is the window's): one deleted or moved meanwhile refuses with
// kObjectGone. A child of a level-30 object is not made (no message); a folder that is not an ordinary one
// refuses FolderRoot with 195/196.
AddResult addObject(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tfpath,
                    const QString &refPath, AddPlace place, const NewObject &obj, const QDateTime &now,
                    const QString &refId = QString());
// The default attributes of a new object of type typeId: main, address and channels (contacts and units),
// additional. Answers the number of rows written.
int addTypeAttributes(DbSession &db, int objgr, const QString &typeId, const QString &tskid, const QDateTime &now);

// ---- opening an object ----
// Opens every collapsed live ancestor of the object; true when a row changed.
bool expandAncestors(DbSession &db, const TUserScope &scope, int objgr, const QString &tfid, const QString &tskpath,
                     const QDateTime &now);
// The object's path (looked up when tskpath is empty, deleted or not) after its ancestors were expanded.
QString prepareGoto(DbSession &db, const TUserScope &scope, int objgr, const QString &tfid, const QString &tskid,
                    const QString &tskpath, const QDateTime &now);

// ---- deleting ----
// Ids of the objects of the subtree at tskpath in folder tfid, deleted or not (only the flagged ones with
// flaggedOnly); false when the read failed.
bool subtreeIds(DbSession &db, int objgr, const QString &tfid, const QString &tskpath, QStringList *ids,
                bool flaggedOnly = false);
// Flags the live attributes, object rights, user links, links both ways and alarms of the objects ids.
void deleteDependents(DbSession &db, int objgr, const QString &tfid, const QStringList &ids, const QString &stamp);
// Flags the subtree at tskpath in folder tfid with its dependents and clears the parent's tskhaschildren when
// its level has no live object left, under the tables' write locks and with a record that lets the repair
// complete a delete cut short. The ids are read first: when that fails nothing is flagged (traced,
// kCascadeFailed).
Message deleteSubtree(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskpath,
                      const QDateTime &now);
// The delete command on the current object: the subtree when it has live children, else the object alone; then
// the cascade over the subtree and the parent's tskhaschildren. With tskid the object is taken by its id under
// the lock, at its path now (tskpath is the window's): one deleted meanwhile, or moved to another folder,
// refuses with kObjectGone and nothing is deleted. Its live children are read under the lock too: wholeSubtree
// says that the user confirmed the deletion of a subtree; when he confirmed the object alone and another user
// added children meanwhile, kChildrenAdded refuses. The user's delete right is read under the lock (kRightGone).
// With rollUp the parent's ancestors are rolled up where the object is now, in the same locked step and under
// the operation's record.
struct DeleteResult {
    Message refusal;
    bool parentCleared = false;
    bool subtree = false;  // live children were deleted with it
    bool rolledUp = false; // the roll-up wrote a parent
};
bool hasLiveChildren(DbSession &db, int objgr, const QString &tfpath, const QString &tskpath);
DeleteResult deleteObject(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tfpath,
                          const QString &tskid, const QString &tskpath, bool wholeSubtree, const QDateTime &now,
                          const RollUp::TSettings *rollUp = nullptr);
// Finishes every delete, copy or move that was cut short (see TskOperation.h); answers how many.
int repairInterruptedOperations(DbSession &db);

// ---- copying ----
enum TTskPlacement { tpChild = 0, tpFolderRoot = 1, tpInLevel = 2 };
struct CopyResult {
    QString newId;    // the copy of the source object; empty when nothing was copied
    QString newPath;
    int rows = 0;     // objects copied
    int copies = 0;   // copies of the subtree made
    bool complete = false; // every row and dependent row was written
    Message refusal;
};
// What a copy, move or replicate does besides its rows: with beside 0 or 1 (an in-level placement) the copy goes
// just before or after the reference object where it is now, in the same locked step (the level renumbered
// around it); with rollUp the parents of the copies and of a move's source are rolled up where they are now,
// in the same locked step and under the operation's record, so that a kill before it leaves it to the repair.
struct CopyOptions {
    int beside = -1;
    const RollUp::TSettings *rollUp = nullptr;
};

// Copies the live subtree at srcPath of folder srcTFID with notes, attributes, rights, user links, links both
// ways and alarms to the placement in folder dstTFID (path dstTFPath). Links between two objects of the subtree
// go between their copies; the rows a copy of such a link gives between a copy and a source are written flagged.
// idSeq is the running number of the ids (read and stored back). A copy that would pass 30 levels or 99999
// numbers is refused before anything is written. The destination's path is read by dstTFID under the lock
// (dstTFPath is the caller's and is not written); a destination folder deleted meanwhile refuses with
// kFolderGone, as does a source folder deleted meanwhile. With srcId the source is taken by its id under the
// lock, at its path now (srcPath is the window's): one deleted or moved to another folder meanwhile refuses
// with kObjectGone. With dstId the destination's reference object of a child or in-level placement is taken
// the same way (dstPath is the window's).
CopyResult copySubtree(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                       const QString &dstTFID, const QString &dstPath, const QString &dstTFPath, int placement,
                       int shiftDays, int &idSeq, const QDateTime &now, const QString &srcId = QString(),
                       const QString &dstId = QString(), const CopyOptions &options = {});
// Copies of the subtree at path beside it, one a day shift, in one locked, recorded operation: each as a
// copy in its level would be, at the next numbers of the level. With a refusal (kLevelFull) the copies that
// fit are made. With id the object is taken by its id under the lock, as by copySubtree.
CopyResult replicateSubtree(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &path,
                            const QString &tfpath, const std::vector<int> &shifts, int &idSeq, const QDateTime &now,
                            const QString &id = QString(), const CopyOptions &options = {});
// A move: the copy and the deletion of the source as one locked, recorded operation; the source is flagged
// only once the copy is complete. The source is taken as by copySubtree; a destination inside the source as it
// stands now refuses with kObjectGone. The destination's reference object is taken by dstId as by copySubtree.
// Each reads the user's rights under its lock: the create right at the destination, a move's delete right on
// its source (kRightGone).
CopyResult moveSubtree(DbSession &db, const TUserScope &scope, const QString &srcTFID, const QString &srcPath,
                       const QString &dstTFID, const QString &dstPath, const QString &dstTFPath, int placement,
                       int &idSeq, const QDateTime &now, const QString &srcId = QString(),
                       const QString &dstId = QString(), const CopyOptions &options = {});

// Joins quoted ids into IN lists that fit a statement of maxBytes (the server's packet less room for the rest).
QStringList inLists(const QStringList &ids, int maxBytes);

} // namespace TreeEdit
