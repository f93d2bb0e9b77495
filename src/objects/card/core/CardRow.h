#pragma once
// The object card's row: the one statement that reads an object with its five catalog entries, and the
// single-column write of a card editor with the stamp and the user who wrote.
#include "UserScope.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class DbSession;

namespace CardRow {

// The eight date and time columns in the card's reading order.
enum TDateColumn : int { dcPDB = 0, dcPDE, dcPTB, dcPTE, dcFDB, dcFDE, dcFTB, dcFTE, dcCount };
extern const std::array<const char *, dcCount> kDateColumns;

struct TRow {
    QString tfid, tskid, path, tfpath;
    QString typeId, priorityId, statusId, resultId, nextActionId;
    QString name, comment, result, nextAction;
    std::array<std::optional<QString>, dcCount> dates; // empty optional: NULL
    double pduration = 0, fduration = 0, pcost = 0, fcost = 0;
    double pdurUnitsMul = 0, fdurUnitsMul = 0;
    int pdurUnitsId = 0, fdurUnitsId = 0;
    int isProtected = 0, hasChildren = 0, expanded = 0, deleted = 0, level = 0;
    QString lastModified;
    // The stored text of the columns a card write checks (kCheckedColumns), as read.
    QHash<QString, std::optional<QString>> stored;
};

// The columns whose value a card write compares with the one the card read.
extern const QStringList kCheckedColumns;

// The live object tskid of group objgr joined with its type, priority, status, result and next-action entries
// of the same group; false when there is no such row (deleted, or an entry missing) or the statement failed.
bool read(DbSession &db, int objgr, const QString &tskid, TRow &row);
QString readStatement(int objgr, const QString &tskid);

// "update task_tasks set <column>=<value>, tsklastmodifyed='<stamp>',tsklmuid=<uid> where objgr=<objgr> and
// tskid='<tskid>'"; value is a piece of SQL made by sql() (a quoted text, a number, NULL).
QString rowUpdate(const QString &assignments, const QString &stamp, int uid, int objgr, const QString &tskid);
QString fieldUpdate(const QString &column, const QString &value, const QString &stamp, int uid, int objgr,
                    const QString &tskid);

// Live rows with the object id tskid in group objgr (0 or 1); -1 when the statement failed.
int liveCount(DbSession &db, int objgr, const QString &tskid);

// True when catalog typegroup of group objgr holds the entry typeId live.
bool catalogEntryLive(DbSession &db, int objgr, int typegroup, const QString &typeId);

// The live objects of the subtree at path (the object itself included) with their type ids, by path.
struct TTypedObject {
    QString tskid, typeId;
};
QList<TTypedObject> subtreeTypes(DbSession &db, int objgr, const QString &tfid, const QString &path);
// Every live object of that subtree takes the type typeId under the stamp and user; false when the update failed.
bool setSubtreeType(DbSession &db, int objgr, const QString &tfid, const QString &path, const QString &typeId,
                    const QString &stamp, int uid);
// The live objects of the subtree whose status is one of statuses take the priority.
void handDownPriority(DbSession &db, int objgr, const QString &tfid, const QString &path, const QString &priority,
                      const QStringList &statuses, const QString &stamp, int uid);

enum class TWrite { Written, Gone, Failed, NoRight, Conflict };
// Runs a field update and tells what became of it: Gone when the object is deleted or missing (no row was
// touched), Failed when the server refused the statement.
TWrite write(DbSession &db, const QString &statement, int objgr, const QString &tskid);

// The object as the table holds it under a write's lock.
struct TPlace {
    QString tfid, path, tfpath, stamp;
};

// The tables every locked card write holds: the objects, the folders and the rights rows.
QStringList placeTables();
// Under the lock of placeTables() and extraTables: the live object tskid by its id, its live folder and the
// current user's right on it (his folder rows and object rows; the administrator holds all). Gone when the object
// or its folder is deleted, NoRight when the right bit is not held, Failed when the lock or a read failed; else
// work runs inside the lock with the place and answers Written, or Failed when it reports a failure.
// The same reads under the caller's lock of placeTables(): Written with the place, else Gone, NoRight or Failed.
TWrite placeLocked(DbSession &db, const TUserScope &scope, int objgr, const QString &tskid, int right, TPlace &place);
TWrite withPlace(DbSession &db, const TUserScope &scope, int objgr, const QString &tskid, int right,
                 const QStringList &extraTables, const std::function<bool(const TPlace &)> &work,
                 TPlace *placeOut = nullptr);

// The columns of program-made assignments ("a=1, b='x, y'", "c=NULL").
QStringList assignedColumns(const QString &assignments);

// A card write with what the card read: the stamp and the checked columns' values (null: no check).
struct TWriteResult {
    TWrite outcome = TWrite::Failed;
    TPlace place;                      // Written: where the object is now
    QString column;                    // Conflict: the first column another member changed since the read
    std::optional<QString> otherValue; // Conflict: its stored value (empty optional: NULL)
    QString otherStamp;                // Conflict: the row's stamp now
};
// What a write does after its row in the same locked step (the hand-down to the subtree where the object is
// now), with the tables it needs beside placeTables(); false from work: a failed statement.
struct TAlso {
    QStringList tables;
    std::function<bool(DbSession &, const TPlace &)> work;
};
// Writes assignments into the live object tskid by id under the lock, with the edit right checked there. A
// checked column whose stored value is no longer the one in base (another member wrote it since the card read the
// row, whatever the stamps say: two writes in one second share a stamp) refuses with Conflict and writes nothing.
TWriteResult writeChecked(DbSession &db, const TUserScope &scope, int objgr, const QString &tskid,
                          const QString &assignments, const TRow *base, const QString &stamp,
                          const TAlso &also = {});
// The stored text of the checked columns of a row now, into row.stored; false when it could not be read.
bool readStored(DbSession &db, int objgr, const QString &tskid, TRow &row);

// The list caption of an object: with alignMethod 1 the outline number of the path, a blank and the name;
// otherwise (level - 1) x alignCount blanks before the same.
QString rowCaption(const QString &path, const QString &name, int alignMethod, int alignCount);
// The name a row caption shows: what follows the outline number and its blank.
QString captionName(const QString &caption);

// A stored date or time as the card shows it: "0000-00-00" the zero date, 10 characters a date, else a time.
struct TDateTimeValue {
    bool zero = false;
    int year = 0, month = 0, day = 0; // a date
    int hour = 0, minute = 0, second = 0; // a time
    bool isDate = false;
};
TDateTimeValue parseStored(const QString &text);

} // namespace CardRow
