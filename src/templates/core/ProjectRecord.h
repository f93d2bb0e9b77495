#pragma once
// The record of a running project start and its repair. The record is written before the first row and
// dropped after the last. The copies are written flagged deleted under the project's two new folders (the copy
// of the template folder in the tasks group, the project data folder in the objects group) and turn live in a
// few statements once every row is in; the record says whether that had begun. The caller holds the locks.
#include <QString>

class DbSession;

namespace ProjectStart::Record {

struct Fields {
    bool live = false;   // the copies are turning live (set before those statements)
    QString stamp;       // of every row the run writes
    QString destTfid;    // the folder the project went under
    QString topTfid, topPath;   // the copy of the template folder
    QString dataTfid;           // the project data folder (empty without template objects)
};

bool write(DbSession &db, const Fields &f);
bool markLive(DbSession &db, Fields &f);
bool drop(DbSession &db);
// found false without a record; false when the read failed.
bool read(DbSession &db, Fields &f, bool *found);

// The copies turn live, and the destination is marked expanded.
bool finish(DbSession &db, const Fields &f);
// The flagged copies take their dependents with them.
bool undo(DbSession &db, const Fields &f);

} // namespace ProjectStart::Record
