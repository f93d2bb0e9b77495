#pragma once
// The record of a running subtree delete, copy or move, and its repair. The record is written before the
// first row changes and dropped after the last; a copy's rows are written flagged and turn live in one
// statement once every row and dependent row is in. A repair (at the next start, or before the next such
// operation of the group) finishes what the record says: a delete is completed, a copy that had not turned
// live is undone (its rows stay flagged, with their dependents), one that had is completed with the deletion
// of a move's source. Every step may run again after it was cut short itself. The caller holds kTables.
#include <QString>
#include <QStringList>

class DbSession;

namespace TreeEdit::Op {

// Every table a delete, copy or move writes, with the record's.
extern const QStringList kTables;

struct Record {
    QChar kind;             // 'D' delete, 'C' copy, 'M' move
    bool live = false;      // a copy's rows have turned live (set before that statement)
    QString srcTFID, srcPath, tskid; // the subtree deleted or moved; tskid: the object alone (delete only)
    QString dstTFID, top, dstPath;   // the copy's folder, its top path and the object it went under
    int placement = 0;
    QString stamp;
    int uid = 0;
};

bool write(DbSession &db, int objgr, const Record &rec);
// Marks the copy's rows as turning live.
bool markLive(DbSession &db, int objgr, Record &rec);
bool drop(DbSession &db, int objgr);

// Flags the subtree (or the object tskid alone), the dependents of every flagged object under path and the
// parent's tskhaschildren when its level has no live object left. flaggedOk tells whether the flagging of the
// objects itself went through (nothing else is changed when it did not).
bool completeDelete(DbSession &db, int objgr, int uid, const QString &tfid, const QString &path, const QString &tskid,
                    const QString &stamp, bool *parentCleared = nullptr, bool *flaggedOk = nullptr);
// The copy's rows turn live (with the parent's flags for a child copy).
bool finishCopy(DbSession &db, int objgr, const Record &rec);
// The copy's flagged rows take their dependents with them.
bool undoCopy(DbSession &db, int objgr, const Record &rec);

// Finishes the record of the group, if any; false when one is there and could not be finished.
bool repairGroup(DbSession &db, int objgr, int *repaired = nullptr);

} // namespace TreeEdit::Op
