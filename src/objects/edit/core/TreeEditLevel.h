#pragma once
// Object tree editing, the level commands and links: moving an object up and down among its siblings, the
// level sort by twelve keys and the sequential renumbering, moving a subtree into a free place, and the links
// made by a drop (a finish-to-start link between two tasks, a link to an object of the multi-link window).
#include "TreeEdit.h"

#include <QMap>
#include <QString>
#include <QStringList>

class DbSession;

namespace TreeEdit {

// Gives the siblings of the level under prefix in folder tfid (path tfpath) new numbers: each map takes the old
// segment of a sibling to its new one (live and deleted siblings apart); a sibling's subtree takes its new number.
// The new segments must differ from each other and from every segment left out of the maps. Every row is
// written once, in one statement; a level whose map does not fit one statement goes through the parking
// folders under the renumbering record, so that the repair at start puts back what a failure cut short.
// Rows that keep their place take the stamp only when stampAlso (a condition on task_tasks) holds for them.
// The caller holds the lock of task_tasks and task_properties and has run repairLevelRenumbering. False when
// a statement failed.
bool renumberSiblings(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tfpath,
                      const QString &prefix, const QMap<QString, QString> &live, const QMap<QString, QString> &deleted,
                      const QString &st, const QString &stampAlso = QString());
// Sends every renumbering through the parking folders, whatever its size (for the tests of the repair).
void renumberThroughParking(bool always);
// Puts back a renumbering of the group cut short; false when one is there and could not be repaired.
bool repairLevelRenumbering(DbSession &db, int objgr);

// The outcome of a level command: whether rows changed, the current object's new path, the refusal shown.
struct LevelResult {
    bool done = false;
    QString path;
    Message refusal;
};

inline constexpr Message kFirstInLevel{205, 206};
inline constexpr Message kLastInLevel{207, 208};

// The level commands take their object by its id and read under their lock its folder, its path and its
// siblings as they are now, and the user's edit right on it: an object deleted or moved to another folder
// meanwhile refuses with kObjectGone, a deleted folder with kFolderGone, a right taken away with kRightGone,
// and nothing is written; an object another user's write renumbered is acted on where it is now.

// Exchanges the object tskid (live) with its previous (up) or next live sibling, each with its subtree.
// Deleted siblings between keep their numbers; record ids do not change.
LevelResult moveInLevel(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid, bool up,
                        const QDateTime &now);

// The twelve keys of the level sort.
enum TTskLevelSort {
    tlsPriorityDown = 0,
    tlsPriorityUp,
    tlsStatusDown,
    tlsStatusUp,
    tlsStatusUpPriorityDown,
    tlsStatusDownPriorityDown,
    tlsDatesDown,
    tlsDatesUp,
    tlsNameDown,
    tlsNameUp,
    tlsTypeDown,
    tlsTypeUp,
    tlsCount
};
// The columns a key is made of, as read for one sibling; a catalog column is empty when the row has none.
struct SortKeyRow {
    QString path;
    QString name;
    QString pdateb, ptimeb, pdatee, ptimee; // as the server gives them; null reads as empty
    bool pdatebNull = true, ptimebNull = true, pdateeNull = true, ptimeeNull = true;
    bool hasPriority = false, hasStatus = false, hasType = false; // the catalog row exists
    int prioritySort = 0, statusSort = 0, typeSort = 0;
};
// The key of a sibling under mode; empty (the lowest key) when a catalog row it needs is missing.
QString levelSortKey(int mode, const SortKeyRow &r);
// Orders the texts (key followed by path) as the mode asks, with the collation of the user's locale: case
// ignored in the ascending modes, observed in the descending ones (7 and 9, which reverse the comparison).
void sortLevelTexts(int mode, QStringList &texts);

// Sorts the level of the object tskid by mode; live siblings take 1..n in key order, deleted ones follow in
// their order. Every row of the level and below it under the parent takes the stamp.
LevelResult sortLevel(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid, int mode,
                      const QDateTime &now);
// Numbers the level of the object tskid 1..n in its order, deleted siblings after; rows that keep their path are
// not written.
LevelResult renumberLevel(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &tskid,
                          const QDateTime &now);

// Moves the subtree at from (folder tfid) to the free path to, keeping ids; false when a statement failed.
bool rePathSubtree(DbSession &db, const TUserScope &scope, const QString &tfid, const QString &from, const QString &to,
                   const QDateTime &now);

// ---- objects by id ----
// An object as a command keeps it between a drop or a cut and the action: id, path, folder and folder path.
struct TObjRef {
    QString id, path, tfid, tfpath;
    bool valid() const { return !id.isEmpty() && !tfid.isEmpty(); }
};
// The live object of the group with ref's id and folder, with its present path and folder path; invalid when
// it is gone.
TObjRef liveObject(DbSession &db, int objgr, const TObjRef &ref);
// The stored path (tskpath) and folder path (tsktfpath) of an object, deleted or not; empty when missing.
QString objectPath(DbSession &db, int objgr, const QString &tfid, const QString &tskid);
QString objectFolderPath(DbSession &db, int objgr, const QString &tfid, const QString &tskid);
// The id of the live object at tskpath of the folder; empty when none.
QString liveIdAtPath(DbSession &db, int objgr, const QString &tfid, const QString &tskpath);
// A task copied to go on: its fact dates (and, with plan, its plan dates) cleared under the stamp and user.
void clearCopiedDates(DbSession &db, const QString &tskid, bool plan, const QString &stamp, int uid);
// The task's live alarms flagged removed.
void dropAlarms(DbSession &db, const QString &tskid);

// ---- links made by a drop (LinkStore::writeLink writes them) ----
// True when the task predID (folder predTFID) already follows followerID (folder followerTFID) through live
// predecessor links, or is that task: a link making the follower follow it would close a cycle.
bool linkWouldCycle(DbSession &db, const QString &followerTFID, const QString &followerID, const QString &predTFID,
                    const QString &predID);

} // namespace TreeEdit
